#include "interpreter/MCodes.h"

#include "interpreter/BlockTokenizer.h"
#include "interpreter/LineText.h"
#include "interpreter/PathRecord.h"
#include "interpreter/ProgramVariables.h"
#include "interpreter/Rehearsal.h"
#include "interpreter/RunnerPorts.h"
#include "interpreter/RunSupport.h"
#include "interpreter/SubprogramFlow.h"
#include "interpreter/WordReader.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/ControllerServices.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/BoardPosition.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/PartSetup.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

namespace {
// Output 1, the spindle's, is switched by the spindle commands, not here.
constexpr int16_t kCoolantOutput = 2, kVacuumOutput = 3, kAux1Output = 4, kChuckOutput = 6,
                  kAux3Output = 7, kAux4Output = 8;
} // namespace

bool MCodes::machineMode() const {
    return p_.machine.MachineMode != 0;
}

void MCodes::output(int16_t outputNo, int16_t state, int16_t& flag) {
    if (!machineMode())
        return;
    p_.controller.NewHvControl(outputNo, state);
    flag = state;
    ProgramSwitchedOutput(p_.machine, outputNo, state);
}

void MCodes::ProcessMCode() {
    MachineState& m = p_.machine;
    RunWindow& w = p_.window;
    const LineRun line(p_.run);
    if (m.MachineMode == 1 && p_.link.RX720InUse != 0 && m.ContourActive != 0) {
        p_.controller.RefreshCounters();
        p_.controller.ResetContourBuffer();
    }
    // The moves of an open contour block run to their end first; a stop meanwhile (the pause
    // box, a lost board) leaves the code undone.
    if (line.stopped())
        return;

    const int16_t code = p_.interp.mcode;
    if (p_.run.rehearsing() && rehearse(code))
        return;
    switch (code) {
    case 0:
    case 1:
        stopBox(code);
        break;
    case 2:
        // A typed M02 ends its own line and nothing else: no program runs to be ended, and the
        // next run must not find the code and end before its first line.
        if (p_.run.InteractiveRunning != 0) {
            p_.interp.mcode = 0;
            break;
        }
        p_.part.ProgramTested = 1;
        p_.run.ProgramEnded = 1;
        p_.run.RunReachedEnd = true;
        if (machineMode())
            p_.controller.ReadCounters();
        w.UpdateStatusLabels();
        s_.stopper.StopProgram();
        return;
    case 3:
    case 4: {
        const int16_t direction = code == 3 ? 1 : 2;
        m.ProgramSpindleState = direction;
        w.UpdateStatusLabels();
        if (machineMode()) {
            m.SpindleState = direction;
            p_.machineServices.StartSpindle();
            m.SavedSpindleState = m.SpindleState;
        }
        break;
    }
    case 5:
        m.ProgramSpindleState = 0;
        // Continue starts the spindle as the program last left it: stopped, after M05.
        m.SavedSpindleState = 0;
        w.UpdateStatusLabels();
        if (machineMode()) {
            m.SpindleSpeed = 0;
            m.SpindleState = 0;
            m.SpindleStarted = 0;
            p_.machineServices.SpindleCommand(0);
            w.UpdateOutputButtons();
        }
        break;
    case 6:
        if (!toolChange())
            return;
        break;
    case 8:
    case 9: {
        const int16_t on = code == 8 ? 1 : 0;
        if (machineMode())
            p_.controller.NewHvControl(kCoolantOutput, on);
        w.UpdateStatusLabels();
        m.CoolantOn = on;
        ProgramSwitchedOutput(m, kCoolantOutput, on);
        break;
    }
    case 10:
    case 11:
        w.UpdateStatusLabels();
        output(kVacuumOutput, code == 10 ? 1 : 0, m.VacuumOn);
        break;
    case 12:
    case 13:
        output(kAux1Output, code == 12 ? 1 : 0, m.Aux1On);
        break;
    case 17:
        s_.flow.ReturnFromSubprogram();
        break;
    case 25:
        // Stopped part-way, the return is made again by Continue, from wherever the tool is.
        path_record::RunAgain(p_.run);
        returnToStart();
        break;
    case 26: {
        path_record::RunAgain(p_.run);
        w.UpdateStatusLabels();
        // Homing, so that reaching the sensor is not taken for a limit closure ending the run.
        OperationState homing(p_.run);
        homing.moveMode(2);
        p_.machineServices.HomeToLimits(p_.settings.XLimitDir, p_.settings.ZLimitDir);
        break;
    }
    case 29:
        if (machineMode())
            HomeToLimitAndStore(p_.interp.a2);
        break;
    case 39:
    case 40:
        output(kChuckOutput, code == 39 ? 1 : 0, m.ChuckClosed);
        break;
    case 41:
    case 42:
        output(kAux3Output, code == 41 ? 1 : 0, m.Aux3On);
        break;
    case 43:
    case 44:
        output(kAux4Output, code == 43 ? 1 : 0, m.Aux4On);
        break;
    case 66:
        jogInsideProgram();
        break;
    case 94:
        rawCommand();
        break;
    case 95:
        if (m.MachineMode == 1 && !WaitForExternalSignal()) {
            s_.stopper.StopProgram();
            return;
        }
        break;
    case 97:
        if (!waitForInput())
            return;
        break;
    case 99:
        p_.run.LoopCount = 0;
        p_.run.CurrentLine = 0;
        s_.records.StartNextPass();
        break;
    default:
        break;
    }
    if (code != 17 && code != 25)
        w.UpdateOutputButtons();
}

bool MCodes::rehearse(int16_t code) {
    MachineState& m = p_.machine;
    RunState& run = p_.run;
    const InterpreterState& in = p_.interp;
    const auto refuse = [&](const char* does) {
        rehearsal::refuse(run, in, QString::fromLatin1(does));
        return true;
    };
    const auto switchOutput = [&](int16_t outputNo, int16_t state) {
        m.ProgramOutputs[size_t(outputNo)] = state;
        return true;
    };
    // Where the run stops the spindle (M05, M01's box, a hand tool change) the next S word turns
    // the speed potentiometer from nought: so also before the start line.
    const auto potFromNought = [&] {
        if (run.Rehearsing == RunState::Rehearsal::Machine)
            m.SpindleSpeed = 0;
    };
    switch (code) {
    case 0:
    case 1: {
        if (code == 1)
            potFromNought();
        // The box's answer decides whether the program goes on: asked now, as the start line
        // lies beyond it.
        const MsgAnswer answer = p_.prompts.messageBox(
            QStringLiteral("Line ") + QString::number(rehearsal::mainProgramLine(run, in)) +
                QStringLiteral(" stops the program (M0") + QString::number(code) +
                QStringLiteral(") and waits for the operator.\r\rGo on to the start line as "
                               "if Continue had been pressed?"),
            MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("System Message"));
        if (answer != AnswerYes)
            run.refuseRehearsal(QString());
        return true;
    }
    case 2:
    case 99:
        // The end of the program, or of its pass: the runner finds the start line not reached.
        return true;
    case 3:
    case 4:
        m.ProgramSpindleState = code == 3 ? 1 : 2;
        return true;
    case 5:
        m.ProgramSpindleState = 0;
        potFromNought();
        return true;
    case 6:
        if (p_.settings.ToolChangePause != 0)
            potFromNought();
        return rehearseToolChange();
    case 8:
    case 9:
        return switchOutput(kCoolantOutput, code == 8 ? 1 : 0);
    case 10:
    case 11:
        return switchOutput(kVacuumOutput, code == 10 ? 1 : 0);
    case 12:
    case 13:
        return switchOutput(kAux1Output, code == 12 ? 1 : 0);
    case 39:
    case 40:
        return switchOutput(kChuckOutput, code == 39 ? 1 : 0);
    case 41:
    case 42:
        return switchOutput(kAux3Output, code == 41 ? 1 : 0);
    case 43:
    case 44:
        return switchOutput(kAux4Output, code == 43 ? 1 : 0);
    case 25:
        // The return to the start point, where it ends: the offsets dropped.
        p_.interp.CurrentGCode = 0;
        m.CoordOffsetX = 0;
        m.CoordOffsetZ = 0;
        m.TargetX = m.ProgramX = m.PlotX = p_.part.XStartPos;
        m.TargetZ = m.ProgramZ = m.PlotZ = p_.part.ZStartPos;
        return true;
    case 26:
        return refuse("homes to the limit sensors (M26)");
    case 29:
        return refuse("homes an axis to its limit sensor (M29)");
    case 66:
        return refuse("opens the jog window (M66)");
    case 94:
        return refuse("sends a command to the controller (M94)");
    case 95:
        return refuse("waits for the external signal (M95)");
    case 97:
        return refuse("waits for an input of the controller (M97)");
    default:
        // M17's return and the codes that do nothing take their own way.
        return false;
    }
}

// The change as the lines before a start line leave it: the program's tool, and on the machine
// the position counted from its offsets, as the change's counter load would count it.
bool MCodes::rehearseToolChange() {
    MachineState& m = p_.machine;
    const ToolTable& tools = p_.tools;
    const std::optional<double> word = ToolWord(p_.interp.a2);
    if (!word) {
        rehearsal::refuse(p_.run, p_.interp,
                          QStringLiteral("asks for the tool to change to (M06 without T)"));
        return true;
    }
    const int16_t tool = toInt16(*word).value_or(0);
    if (tool < 1 || tool > tools.ToolCount) {
        rehearsal::refuse(p_.run, p_.interp,
                          QStringLiteral("changes to tool ") +
                              numberText(static_cast<float>(*word)) +
                              QStringLiteral(", which the tool table does not hold (M06)"));
        return true;
    }
    if (tool == m.CurrentTool)
        return true;
    const auto at = [](int16_t t) { return static_cast<size_t>(t); };
    if (p_.run.Rehearsing == RunState::Rehearsal::Machine) {
        const float scale = NonZero(p_.settings.MachineScale);
        m.PlotX -= (tools.XToolOffset[at(tool)] - tools.XToolOffset[at(m.CurrentTool)]) / scale;
        m.PlotZ -= (tools.ZToolOffset[at(tool)] - tools.ZToolOffset[at(m.CurrentTool)]) / scale;
    }
    m.CurrentTool = tool;
    return true;
}

void MCodes::stopBox(int16_t code) {
    RunState& run = p_.run;
    if (code == 1)
        SaveRestoreSpindleCoolant(0);
    p_.window.UpdateStatusLabels();
    const double opened = p_.clock.seconds();
    const RunDialogs::StopChoice choice = p_.dialogs.ShowStopWindow(
        code == 0 ? QStringLiteral("M00 Temporary STOP !") : QStringLiteral("M01 Temporary STOP !"),
        p_.interp.StopMessage, run.SingleStepMode == 1);
    if (choice.stop) {
        run.SingleStepMode = 0;
        run.MoveMode = 0;
        run.stop();
    } else {
        run.SingleStepMode = choice.singleStep ? 1 : 0;
    }
    run.UserWaitSeconds += static_cast<float>(p_.clock.seconds() - opened);
    if (machineMode())
        p_.controller.ReadCounters();
    if (code == 1 && run.running())
        SaveRestoreSpindleCoolant(1);
}

bool MCodes::toolChange() {
    RunState& run = p_.run;
    if (machineMode()) {
        p_.controller.ReadCounters();
        p_.window.UpdatePositionCounters();
    }
    p_.window.UpdateStatusLabels();
    if (p_.settings.ToolChangePause != 0)
        SaveRestoreSpindleCoolant(0);

    const double started = p_.clock.seconds();
    int16_t toolNo = 0;
    float xOffset = 0, zOffset = 0;
    const int16_t result = p_.machineServices.ToolChange(p_.interp.a2, toolNo, xOffset, zOffset);
    if (machineMode()) {
        p_.controller.ReadCounters();
        p_.window.UpdatePositionCounters();
    }
    run.UserWaitSeconds += static_cast<float>(p_.clock.seconds() - started);

    if (result < 0) {
        s_.stopper.StopProgram();
        // Carried out again by Continue (unless its turret was sent on), a hand change is
        // made with the spindle still, and it starts the spindle itself once the tool is in.
        if (p_.settings.ToolChangePause != 0 && run.RunUnderWay)
            run.Path.rerunSpindleStill = true;
        return false;
    }
    if (run.StopCode > 0 && run.StopCode < 9) {
        p_.prompts.messageBox(QStringLiteral("Unexpected limit switch closure"), MsgButtons::OkOnly,
                              MsgIcon::Exclamation, QStringLiteral("System Message"));
    }
    if (!run.running())
        return false;
    if (p_.settings.ToolChangePause != 0)
        SaveRestoreSpindleCoolant(1);
    return true;
}

void MCodes::returnToStart() {
    MachineState& m = p_.machine;
    const LineRun line(p_.run);
    p_.interp.CurrentGCode = 0;
    p_.window.UpdateStatusLabels();
    p_.controller.ReadCounters();
    m.CoordOffsetX = 0;
    m.CoordOffsetZ = 0;

    const int16_t tool = m.CurrentTool;
    const bool sideTool = tool >= 0 && tool < ToolTable::kSize &&
                          p_.tools.ToolRotation[static_cast<size_t>(tool)] == 1;
    // Axis letters on the line choose the order; without them the tool does.
    const QString text = p_.interp.a2 + (sideTool ? QStringLiteral("ZX") : QStringLiteral("XZ"));
    const bool zFirst = text.indexOf(QLatin1Char('Z')) < text.indexOf(QLatin1Char('X'));
    ReturnAxisToToolStart(zFirst ? QStringLiteral("Z") : QStringLiteral("X"));
    ReturnAxisToToolStart(zFirst ? QStringLiteral("X") : QStringLiteral("Z"));

    m.CoordOffsetX = 0;
    m.CoordOffsetZ = 0;
    // A stopped return did not get to the start point (its second axis was not even sent).
    if (line.stopped() && machineMode()) {
        s_.stopper.TakeBoardPosition();
        return;
    }
    m.ProgramX = p_.part.XStartPos;
    m.ProgramZ = p_.part.ZStartPos;
}

void MCodes::ReturnAxisToToolStart(const QString& axis) {
    MachineState& m = p_.machine;
    const QChar a = axis.isEmpty() ? QChar() : axis.at(0).toUpper();
    const auto currentX = [&] { return machineMode() ? m.mxpos : m.PlotX; };
    const auto currentZ = [&] { return machineMode() ? m.mzpos : m.PlotZ; };
    if (a == QLatin1Char('X')) {
        m.TargetX = p_.part.XStartPos;
        m.TargetZ = currentZ();
        s_.moves.LinearMove();
        p_.controller.ReadCounters();
        m.TargetX = currentX();
    } else if (a == QLatin1Char('Z')) {
        m.TargetZ = p_.part.ZStartPos;
        m.TargetX = currentX();
        s_.moves.LinearMove();
        p_.controller.ReadCounters();
        p_.window.UpdatePositionCounters();
        m.TargetZ = currentZ();
    }
}

void MCodes::jogInsideProgram() {
    MachineState& m = p_.machine;
    if (m.ControllerOnline == 0)
        return;
    const LineRun line(p_.run);
    const float savedX = m.mxpos, savedZ = m.mzpos;
    const std::array<int32_t, 7> countersBefore = p_.link.StatusArray;
    m.mxpos = 0;
    m.mzpos = 0;
    const double opened = p_.clock.seconds();
    p_.dialogs.ShowJogWindow(isRx720Card(p_.settings.CardType));
    p_.run.UserWaitSeconds += static_cast<float>(p_.clock.seconds() - opened);

    if (line.stopped()) {
        // Stopped while the window was open (a board given up, say): nothing is reloaded, so
        // the board's counters keep the place the tool was jogged to, and the position is the
        // one the board last reported (the jog's reads), or the one before the window when it
        // reported none.
        if (p_.link.StatusArray == countersBefore) {
            m.mxpos = savedX;
            m.mzpos = savedZ;
        }
        s_.stopper.TakeBoardPosition();
        return;
    }
    const float jogX = m.mxpos, jogZ = m.mzpos;
    const bool jogRead = p_.link.StatusArray != countersBefore;
    m.mxpos = savedX;
    m.mzpos = savedZ;
    ProgramPositionFromCounters(m);
    const int32_t xSteps = p_.machineServices.XToSteps(savedX);
    const int32_t zSteps = p_.machineServices.ZToSteps(savedZ);
    p_.commands.DriverSend(QStringLiteral("L%1,%2,0,0").arg(xSteps).arg(zSteps), true);
    p_.commands.DriverGet(QString(), QStringLiteral("L"), true, true);
    m.RoundingErrors.ClearAccumulatedErrors();
    // A load the board did not take leaves its counters where the jog left the tool: that is
    // the position, and the run cannot go on from the one it meant to load.
    if (!p_.commands.loadTaken(xSteps, zSteps)) {
        if (jogRead) {
            m.mxpos = jogX;
            m.mzpos = jogZ;
        }
        p_.controller.ReadCounters();
        ProgramPositionFromCounters(m);
        p_.window.UpdatePositionCounters();
        s_.stopper.StopProgram();
        if (p_.link.RX720InUse != 0)
            p_.prompts.messageBox(
                QStringLiteral("The controller did not take the position after the jog: the "
                               "position shown is where the jog left the tool. The run is "
                               "stopped."),
                MsgButtons::OkOnly, MsgIcon::Exclamation, QStringLiteral("System Message"));
        return;
    }
    p_.window.SyncCanvell();
    p_.window.UpdatePositionCounters();
}

QString MCodes::lineAsWritten() const {
    const ProgramText& program = p_.program;
    const int32_t n = p_.run.CurrentLine;
    if (n >= 1 && n <= program.ProgramLineCount && n < program.ProgramLines.size()) {
        const QString& raw = program.ProgramLines.at(n);
        if (raw.startsWith(QLatin1String("M94"), Qt::CaseInsensitive))
            return QStringLiteral("M94") + raw.mid(3);
    }
    return p_.interp.a2;
}

void MCodes::rawCommand() {
    MachineState& m = p_.machine;
    if (!isRx720Card(p_.settings.CardType) || p_.link.RX720InUse == 0 || m.MachineMode != 1)
        return;
    p_.controller.ReadCounters();
    p_.window.UpdatePositionCounters();
    // The read lets the pause key act: a run stopped there sends no command of the line.
    if (!p_.run.running())
        return;
    // Controller commands are case-sensitive: the argument goes out as the program wrote it.
    const QString command = BlockTokenizer::GetCommandArgument(u"M94", lineAsWritten());
    if (command.isEmpty())
        return;
    p_.controller.LogRawCommand(command);
    p_.commands.DriverSend(command, true);
    p_.commands.DriverGet(QString(), command.left(1), true, true);
    if (command.at(0) == QLatin1Char('M') || command.at(0) == QLatin1Char('m')) {
        p_.machineServices.WatchMove(true);
        p_.controller.ReadCounters();
        p_.window.UpdatePositionCounters();
        ProgramPositionFromCounters(m);
    }
}

bool MCodes::WaitForExternalSignal() {
    const double started = p_.clock.seconds();
    p_.window.setProgressVisible(false);
    bool signalled = false;
    bool timedOut = false;
    // Stop and the pause key stay live while the signal is awaited: the board's status word is
    // read every 10 ms, at most 60 s.
    MachineWait(p_.clock, p_.pump, p_.run)
        .until(
            [&] {
                const double elapsed = p_.clock.seconds() - started;
                if (!p_.run.running())
                    return true;
                if (elapsed >= 60.0) {
                    timedOut = true;
                    return true;
                }
                SetStatusPanel(p_.status, 2,
                               QStringLiteral("Waiting for external signal: ") +
                                   formatNumber(60.0 - elapsed, u"##.#"));
                p_.commands.DriverSend(QStringLiteral("s"), true);
                p_.commands.DriverGet(QString(), QStringLiteral("S"), true, true);
                if (!p_.commands.answered())
                    return true;
                p_.controller.WaitForReply(QStringLiteral("S"));
                // The signal is bit value 32 of the status word: the RX720 answers with the word
                // alone, a plug-in card's driver puts it in the second status value.
                const int64_t word =
                    isRx720Card(p_.settings.CardType)
                        ? toInt32(ParseDecimal(p_.link.CommandResponse)).value_or(0)
                        : toInt16(p_.link.StatusArray[2]).value_or(0);
                signalled = (word & 32) != 0;
                return signalled;
            },
            MachineWait::kNoTimeBound);
    p_.window.setProgressVisible(true);
    // A stop or a lost board has told the operator already; a wait that ran out says so here.
    if (timedOut)
        runner::warn(p_.prompts, QStringLiteral("External signal not received: program stopped."));
    return signalled;
}

namespace {
// Bit `bit` of a reading, as value Mod 2^(bit+1) >= 2^bit.
bool bitSet(int64_t value, int bit) {
    const int64_t weight = int64_t{1} << bit;
    return value % (2 * weight) >= weight;
}
} // namespace

bool MCodes::waitForInput() {
    InterpreterState& in = p_.interp;
    s_.words.ReadVars();
    if (in.PendingError != 0) {
        p_.errors.ReportError(in.PendingError, QStringLiteral("ProcessMCode ( ) mcode = 97"));
        in.PendingError = 0;
    }
    if (!in.IWordPresent) {
        runner::warn(p_.prompts, QStringLiteral("I parameter missing!"));
        s_.stopper.StopProgram();
        return false;
    }
    const bool strobel = runner::isCard(p_.settings, "STROBEL PLUS");
    const bool rx720 = isRx720Card(p_.settings.CardType);
    if (!strobel && !rx720) {
        runner::warn(p_.prompts, QStringLiteral("Strobel Plus or RX720 required to use M97."));
        s_.stopper.StopProgram();
        return false;
    }
    // The input number is checked as the conditional jump checks it, so no reading can test a
    // bit the board does not have.
    const int16_t n = toInt16(in.IWord).value_or(-1);
    if (n < 0 || (strobel && n > 6) || (rx720 && n > 8)) {
        p_.prompts.messageBox(QStringLiteral("Input number not valid!"), MsgButtons::OkOnly,
                              MsgIcon::None, QStringLiteral("System Message"));
        s_.stopper.StopProgram();
        return false;
    }
    if (machineMode()) {
        // The input is read as fast as the board answers, the window live between readings; a
        // stop ends the wait. The operator's wait: no bound of its own.
        bool lost = false;
        MachineWait(p_.clock, p_.pump, p_.run)
            .every(1)
            .until(
                [&] {
                    if (!p_.run.running())
                        return true;
                    p_.commands.DriverSend(QStringLiteral("s"), true);
                    p_.commands.DriverGet(QString(), QStringLiteral("S"), true, true);
                    // A board given up before it answered ends the wait, and the run with it.
                    lost = !p_.commands.answered();
                    if (lost)
                        return true;
                    if (strobel)
                        return !bitSet(p_.link.StatusArray[2], n + 7);
                    const int32_t v = toInt32(ParseDecimal(p_.link.CommandResponse)).value_or(0);
                    return bitSet(v, n + 7);
                },
                MachineWait::kNoTimeBound);
        if (lost)
            return false;
    }
    in.IWord = 0;
    return true;
}

void MCodes::SaveRestoreSpindleCoolant(int16_t mode) {
    MachineState& m = p_.machine;
    if (mode == 0) {
        SpindleCoolantSnapshot = {m.CoolantOn, m.SpindleState};
        if (!machineMode())
            return;
        m.SpindleSpeed = 0;
        m.SpindleState = 0;
        m.SpindleStarted = 0;
        p_.machineServices.SpindleCommand(0);
        p_.controller.NewHvControl(kCoolantOutput, 0);
        m.CoolantOn = 0;
        p_.window.UpdateOutputButtons();
        return;
    }
    if (!machineMode())
        return;
    // The spindle's start waits (the drive's spin-up, the relay's settle): a stop meanwhile has
    // switched everything off, and the coolant is not switched on again after it.
    const LineRun restore(p_.run);
    if (SpindleCoolantSnapshot[1] > 0) {
        m.SpindleState = SpindleCoolantSnapshot[1];
        p_.machineServices.StartSpindle();
        m.SavedSpindleState = m.SpindleState;
    }
    if (restore.stopped())
        return;
    if (SpindleCoolantSnapshot[0] > 0) {
        m.CoolantOn = SpindleCoolantSnapshot[0];
        p_.controller.NewHvControl(kCoolantOutput, m.CoolantOn);
    }
}

void MCodes::HomeToLimitAndStore(const QString& line) {
    MachineState& m = p_.machine;
    RunState& run = p_.run;
    const MachineSettings& s = p_.settings;
    const float startX = m.mxpos, startZ = m.mzpos;
    const QString name = ProgramVariables::GetParenContent(line);
    const qsizetype at = line.indexOf(QLatin1String("29"));
    if (at < 0)
        return;
    const QString rest = line.mid(at + 2).trimmed();
    const QChar axis = rest.isEmpty() ? QChar() : rest.at(0).toUpper();
    const bool isX = axis == QLatin1Char('X');
    if (!isX && axis != QLatin1Char('Z'))
        return;
    if ((isX ? s.XLimitDir : s.ZLimitDir) == 0) {
        runner::warn(p_.prompts,
                     (isX ? QStringLiteral(" X-Limit sensors are not available!")
                          : QStringLiteral(" Z-Limit sensors are not available!")) +
                         QStringLiteral("\r You may use the M29 function only if you have a "
                                        "limit set.\r Choose the Options-Machine Parameters "
                                        "Limit Sensor menu to define limit settings."));
        return;
    }

    const QString procName = QStringLiteral("ProcessMCode ( ) mcode = 29");
    p_.controller.SetDrivePower(15);
    const double stepsPerUnit = isX ? double(s.XStepsInRev) * double(s.XScrewPitch)
                                    : double(s.ZStepsInRev) * double(s.ZScrewPitch);
    float travel = 0;
    if (s.UnitsScale == 0)
        p_.errors.ReportError(Err::DivisionByZero, procName);
    else
        travel = 50.0f / s.UnitsScale * static_cast<float>(isX ? s.XLimitDir : s.ZLimitDir);
    TargetOneAxis(m, isX, travel);
    p_.interp.CurrentGCode = 1;
    OperationState homing(run);
    homing.moveMode(2);
    if (stepsPerUnit == 0)
        p_.errors.ReportError(Err::DivisionByZero, procName);
    else
        m.FeedSpeed = static_cast<float>(s.MaximumUnrampedSpeed / stepsPerUnit);
    p_.window.MovePenTo();
    p_.machineServices.MachineMove(false);
    p_.window.MovePenTo();
    homing.restore();

    const auto rereadCounters = [&] {
        p_.controller.chkRX_Count(QString());
        TakePositionFromCounters(m);
        p_.window.UpdatePositionCounters();
    };
    if (!run.running()) {
        if (p_.link.RX720InUse != 0)
            rereadCounters();
        else
            p_.controller.EncoderMaybe();
        return;
    }
    if (p_.link.RX720InUse != 0) {
        p_.controller.QueryStopReason(QStringLiteral("/"));
        const QString& reply = p_.link.CommandResponse;
        const bool known = reply.size() >= 2 && reply.at(0) == QLatin1Char('/') &&
                           reply.at(1) >= QLatin1Char('0') && reply.at(1) <= QLatin1Char('8');
        if (known) {
            for (int i = 1; i <= 6; ++i)
                p_.link.StatusArray[static_cast<size_t>(i)] = 0;
        } else {
            rereadCounters();
        }
    }
    float value = isX ? m.mxpos : m.mzpos;
    if (m.IncrementalMode == 1)
        value -= isX ? startX : startZ;
    s_.variables.SetVarByName(name, value);
    ProgramPositionFromCounters(m);
}
