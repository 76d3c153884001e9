#include "display/InteractiveCommand.h"

#include "interpreter/DecoderPorts.h"
#include "interpreter/ProgramHost.h"
#include "motion/MoveSeams.h"
#include "settings/BoardPosition.h"
#include "settings/ErrorReporter.h"
#include "settings/InterpreterState.h"
#include "settings/MachineState.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"

namespace {
const QString kAcceptProc = QStringLiteral("frmInteractiveCmd.cmdAccept_Click ( )");
}

void InteractiveCommand::Load() {
    p_.run.InteractiveRunning = 0;
}

void InteractiveCommand::Cancel() {
    const bool wasRunning = p_.run.typedLineRunning();
    p_.run.InteractiveRunning = 0;
    // Clearing the flag only ends the supervision of a typed move; the board would go on with
    // it on its own while the window reads "Idle".
    if (executing_ && wasRunning) {
        p_.run.stop();
        if (p_.ports.stopMotion)
            p_.ports.stopMotion();
    }
}

bool InteractiveCommand::executing() const {
    return executing_ && p_.run.typedLineRunning();
}

void InteractiveCommand::Pause() {
    if (!executing() || !p_.ports.showPause)
        return;
    p_.run.PauseSource = 0;
    p_.ports.showPause();
}

QString InteractiveCommand::commandText(const QString& text) {
    QString command = text.left(kCommandLength);
    while (command.endsWith(QLatin1Char(' ')))
        command.chop(1);
    return command;
}

bool InteractiveCommand::Accept(const QString& text) {
    RunState& run = p_.run;
    MachineState& m = p_.machine;
    // The window stays live while its line is carried out, for Cancel; a second line (Accept
    // clicked again, Enter or Space on it) would be worked out from the counters in mid-move
    // and queued on the board behind the first. It is refused whole, the window left open.
    const OperationClaim line(run.Operation, OperationKind::TypedLine);
    if (!line)
        return true;
    const QString command = commandText(text);
    // The board may have been lost since the window opened, or since the last line: each line
    // is let through on its own, and a refused one does nothing at all.
    if (!command.isEmpty() && p_.ports.boardAllows && !p_.ports.boardAllows())
        return true;
    run.StopCode = 0;
    if (m.MachineMode != 0 && m.GraphicsMode == 0) {
        // The drawing pen stands where the machine is.
        m.TargetX = m.mxpos + m.CoordOffsetX;
        m.TargetZ = m.mzpos + m.CoordOffsetZ;
        p_.plotter.MovePenTo();
    }
    m.TargetX = m.ProgramX;
    m.TargetZ = m.ProgramZ;
    run.beginTypedLine();
    p_.display.UpdateStatusLabels();

    if (command.isEmpty()) {
        run.InteractiveRunning = 0;
        return false;
    }
    InterpreterState& in = p_.interp;
    ProgramText& program = p_.program;
    in.a2 = command;
    if (p_.ports.runInteractiveCommand && !p_.ports.runInteractiveCommand(command)) {
        // The window stays open with the command, to be given again once it can be saved.
        run.InteractiveRunning = 0;
        p_.display.UpdateStatusLabels();
        return true;
    }
    // The line joins the program and runs on the machine's state as the stop left it: the
    // stopped run's program, line and frame are no longer what Continue would take up.
    run.dropStopped(QStringLiteral("A line has been typed in Interactive Command"));
    program.ProgramSaved = false;
    p_.host.AddProgramLine(program.ProgramLineCapacity);
    if (program.ProgramLineCount >= 0 && program.ProgramLineCount < program.ProgramLines.size())
        program.ProgramLines[program.ProgramLineCount] = command;
    run.CurrentLine = program.ProgramLineCount;
    in.a2 = command;
    // The status names the line while it runs; what the line itself showed on the way (a
    // delay's count, say) is over with it.
    if (p_.ports.showStatus)
        p_.ports.showStatus(QStringLiteral("STATUS: Typed Line ") + command);
    if (p_.ports.decodeLine) {
        executing_ = true;
        p_.ports.decodeLine();
        executing_ = false;
    }
    if (p_.ports.showStatus)
        p_.ports.showStatus(QStringLiteral("STATUS: Idle"));
    // Whatever stopped the line (Cancel, the pause box, a sensor, a drive, a lost board), the
    // next line starts where the board stands, not at the target this one did not reach. The
    // supervision may have shown an older reading on its way out, so the counters are read once
    // the stopped line is over.
    if (run.Stops != run.TypedLineStops && p_.ports.windUpStop)
        p_.ports.windUpStop();
    // What the decoder left unreported is this command's failure; the window stays usable.
    if (in.PendingError != 0) {
        p_.errors.ReportError(in.PendingError, kAcceptProc);
        in.PendingError = 0;
    }
    return true;
}
