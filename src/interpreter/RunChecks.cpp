// The operations the main window uses around a run: the program-in-memory test, the
// tool-at-start and untested-program questions, the interactive command and the line selection.
#include "interpreter/ProgramRunner.h"

#include "interpreter/InterpreterPorts.h"
#include "interpreter/ProgramHost.h"
#include "interpreter/RunnerPorts.h"
#include "interpreter/RunSupport.h"
#include "links/ControllerServices.h"
#include "platform/Clock.h"
#include "platform/OperatorPrompts.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/PartSetup.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <cmath>

bool ProgramRunner::CheckProgramInMemory(QString& prompt) {
    ProgramText& program = p_.program;
    if (program.ProgramLineCount < 1 && !p_.host.editorText().isEmpty()) {
        // The editor's text reaches the line list through the run copy. The operator's program
        // keeps its path, name and saved mark: an untitled program written only to the run copy,
        // which the next run overwrites, is still asked about before New, Open or Exit drop it.
        const QString path = program.ProgramPath;
        const QString title = program.ProgramTitle;
        const bool saved = program.ProgramSaved;
        program.ProgramPath = runCopyPath();
        program.ProgramTitle = QStringLiteral("Autorun.tmp");
        const bool copied = p_.host.SmartSave(1);
        program.ProgramPath = path;
        program.ProgramTitle = title;
        program.ProgramSaved = saved;
        // The save has told why there is no copy to run; the editor still holds the program, so
        // "No Program in Memory" would not be true.
        if (!copied)
            return true;
    }
    if (prompt.endsWith(QLatin1Char('!')) || prompt.endsWith(QLatin1String("!1"))) {
        if (p_.host.editorText().isEmpty() || program.ProgramLineCount <= 0) {
            if (prompt.endsWith(QLatin1Char('1')))
                prompt.chop(1);
            runner::warn(p_.prompts, prompt + QStringLiteral("   No Program in Memory "));
            return true;
        }
    }
    return false;
}

namespace {
// The size of one motor step in program units, never below half a ten-thousandth.
float stepSize(int16_t stepsInRev, float screwPitch, bool metric) {
    float step = 1.0f / (static_cast<float>(stepsInRev) * screwPitch);
    if (metric)
        step *= 25.4f;
    if (!std::isfinite(step) || step < 0.00005f)
        step = 0.00005f;
    return step;
}

bool within(float position, float start, float step) {
    return roundDecimalsHalfEven(std::fabs(static_cast<double>(position) - start), 5) < step;
}
} // namespace

void ProgramRunner::CheckToolAtStart() {
    MachineState& m = p_.machine;
    const MachineSettings& s = p_.settings;
    const PartSetup& part = p_.part;
    const bool metric = s.Units.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
    const float xStep = stepSize(s.XStepsInRev, s.XScrewPitch, metric);
    const float zStep = stepSize(s.ZStepsInRev, s.ZScrewPitch, metric);
    const bool machine = m.MachineMode == 1;
    const float x = machine ? m.mxpos : m.PlotX;
    const float z = machine ? m.mzpos : m.PlotZ;
    if (within(x, part.XStartPos, xStep) && within(z, part.ZStartPos, zStep))
        return;

    const double asked = p_.clock.seconds();
    const MsgAnswer answer =
        p_.prompts.messageBox(QStringLiteral("Tool not at start. Auto return to start?"),
                              MsgButtons::YesNoCancel, MsgIcon::Question);
    p_.run.UserWaitSeconds += static_cast<float>(p_.clock.seconds() - asked);
    if (answer == AnswerYes) {
        // A stop that came meanwhile (a board lost on the way, the operator's Stop) ends the
        // run here: the return to start is not set going again over it.
        const uint32_t stops = p_.run.Stops;
        p_.controller.StopJog();
        if (p_.run.Stops != stops)
            return;
        p_.run.ProgramRunning = -1;
        if (m.MachineMode == 0) {
            m.PlotX = part.XStartPos;
            m.PlotZ = part.ZStartPos;
        }
        p_.interp.mcode = 25;
        s_.mcodes.ProcessMCode();
    } else if (answer == AnswerNo) {
        s_.stopper.ResetAfterStop();
    } else {
        p_.window.clearTag();
        p_.window.CleanUp(-1);
    }
}

void ProgramRunner::AskMachineUntested(int16_t& answer) {
    if (p_.run.ProgramRunning == 0) {
        answer = 2;
        return;
    }
    answer = 0;
    if (p_.machine.MachineMode != 1 || p_.part.ProgramTested != 0)
        return;
    const double asked = p_.clock.seconds();
    const MsgAnswer a = p_.prompts.messageBox(
        QStringLiteral("Untested part program should be tested before machining!\rMachine anyway?"),
        MsgButtons::YesNo, MsgIcon::Exclamation);
    p_.run.UserWaitSeconds += static_cast<float>(p_.clock.seconds() - asked);
    answer = a == AnswerYes ? 1 : 2;
}

bool ProgramRunner::RunInteractiveCommand(const QString& command) {
    const QString before = p_.host.editorText();
    const QString path = p_.program.ProgramPath;
    QString text = before;
    if (p_.window.programFileLabel() == QLatin1String("<UNTITLED>"))
        p_.program.ProgramPath = p_.appFolder + QStringLiteral("/untitled.tmp");
    else if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1String("\r\n");
    text += command;
    text += QLatin1String("\r\n");
    p_.host.setEditorText(text);
    if (!p_.host.Save2(0)) {
        // The file still holds what it held before: read back, it would replace the operator's
        // program in the editor. The save has said why; the command is not run.
        p_.host.setEditorText(before);
        p_.program.ProgramPath = path;
        return false;
    }
    p_.host.load2(0);
    return true;
}

std::optional<std::pair<int32_t, int32_t>> ProgramRunner::EditorLineRange(const QString& text,
                                                                          int32_t lineNumber) {
    const QLatin1String crlf("\r\n");
    qsizetype start = 0;
    for (int32_t i = 1; i < lineNumber; ++i) {
        const qsizetype found = text.indexOf(crlf, start);
        if (found < 0)
            return std::nullopt;
        start = found + 2;
    }
    const qsizetype end = text.indexOf(crlf, start);
    if (end < 0)
        return std::nullopt;
    return std::pair{static_cast<int32_t>(start), static_cast<int32_t>(end - start)};
}

void ProgramRunner::SelectEditorLine(int32_t lineNumber) {
    if (const auto range = EditorLineRange(p_.host.editorText(), lineNumber))
        p_.window.selectEditorText(range->first, range->second);
}
