#include "interpreter/RunSupport.h"
#include "interpreter/ProgramHost.h"
#include "interpreter/RunnerPorts.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/ControllerServices.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/BoardPosition.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "settings/TextCodec.h"

#include <QTime>

namespace runner {
void warn(OperatorPrompts& prompts, const QString& text) {
    prompts.messageBox(text, MsgButtons::OkOnly, MsgIcon::Exclamation,
                       QStringLiteral("System Message"));
}

bool isCard(const MachineSettings& settings, const char* upperName) {
    return settings.CardType.compare(QLatin1String(upperName), Qt::CaseInsensitive) == 0;
}

int32_t wholeSecondsOfDay(const Clock& clock) {
    return clock.now().time().msecsSinceStartOfDay() / 1000;
}

float secondsOfDay(const Clock& clock) {
    return static_cast<float>(clock.now().time().msecsSinceStartOfDay()) / 1000.0f;
}
} // namespace runner

QString runner::stoppedForWriteText(const QString& path, WriteFailure why) {
    return QStringLiteral("Program Stopped.\r\rCannot write ") + path + QStringLiteral(": ") +
           programWriteError(path, why).description + QLatin1Char('.');
}

QString runner::stoppedForReadText(const QString& path, int16_t errNumber) {
    return QStringLiteral("Program Stopped.\r\rCannot read ") + path + QStringLiteral(": ") +
           errorDescription(errNumber) + QLatin1Char('.');
}

QString MainProgramStore::workFilePath() const {
    return p_.appFolder + QStringLiteral("/work.tmp");
}

namespace {
// A file's failure said at once, or handed to a caller that stops the run before it says it.
void tell(OperatorPrompts& prompts, const QString& text, QString* why) {
    if (why)
        *why = text;
    else
        runner::warn(prompts, text);
}
} // namespace

bool MainProgramStore::RestoreMainProgram(QString* why) {
    ProgramText& program = p_.program;
    if (!program.SubFileLoaded)
        return true;
    program.ProgramPath = workFilePath();
    const int16_t err = copyWritten_ ? p_.host.load2(0) : Err::FileNotFound;
    if (err != 0) {
        p_.run.StoppedForFile = true;
        tell(p_.prompts, runner::stoppedForReadText(program.ProgramPath, err), why);
        lost_ = true;
    }
    copyWritten_ = false;
    program.ProgramPath = program.SavedProgramPath;
    program.SubFileLoaded = false;
    return err == 0;
}

bool MainProgramStore::Save3(QString* failure) {
    const ProgramText& program = p_.program;
    QString text;
    for (int32_t i = 1; i <= program.ProgramLineCount && i < program.ProgramLines.size(); ++i) {
        text += program.ProgramLines.at(i);
        text += QLatin1String("\r\n");
        MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
    }
    WriteFailure why = WriteFailure::Other;
    copyWritten_ =
        !program.ProgramPath.isEmpty() && writeCp1252File(program.ProgramPath, text, &why);
    if (!copyWritten_) {
        p_.run.StoppedForFile = true;
        tell(p_.prompts, runner::stoppedForWriteText(program.ProgramPath, why), failure);
    }
    return copyWritten_;
}

void RunStopper::StopProgram() {
    // The board is read before anything else is sent to it: its counters say where the stop
    // left the tool, and the outputs go off only then.
    TakeBoardPosition();
    p_.machineServices.AllOutputsOff();
    p_.window.UpdateStatusLabels();
    p_.run.stop();
    p_.run.MoveMode = 0;
    p_.machine.RotaryScale = 1.0f;
    p_.window.setProgressVisible(false);
    ResetAfterStop();
    woundUpAt_ = p_.run.Stops;
}

void RunStopper::StopProgramForFault() {
    if (p_.machine.MachineMode == 1 && p_.link.RX720InUse != 0)
        p_.commands.StopRun();
    StopProgram();
}

void RunStopper::WindUpStoppedLine() {
    if (woundUpAt_ != p_.run.Stops)
        StopProgram();
    else
        TakeBoardPosition();
}

void RunStopper::TakeBoardPosition() {
    MachineState& m = p_.machine;
    if (m.MachineMode == 0)
        return;
    // Asks only a board whose link is open; after a loss mxpos and mzpos hold its last reading.
    // Counters the operator refused (the position is unknown) are not the position either: the
    // last one the program knew stands until the position is set again.
    if (!m.PositionUnknown)
        p_.controller.ReadCounters();
    TakePositionFromCounters(m);
    if (m.GraphicsMode != 0)
        p_.window.MovePenTo();
    p_.window.UpdatePositionCounters();
}

void RunStopper::ResetAfterStop() {
    p_.controller.ResendAfterStop();
    // The lines the run stopped in are those of the subprogram file, which Continue takes up.
    if (p_.program.SubFileLoaded && p_.run.RunUnderWay && !p_.run.RunReachedEnd)
        p_.run.Path.subFile = p_.program.ProgramPath;
    store_.RestoreMainProgram();
    p_.window.UpdateOutputButtons();
    p_.window.UpdatePositionCounters();
    p_.controller.SetDrivePower(10);
}

void RunRecords::LogProgramStart() {
    if (!log_.LogProgramStart(p_.run.TimingFileName, programName_, p_.machine.MachineMode != 0,
                              p_.clock.now()))
        recordLost_ = true;
}

void RunRecords::LogProgramEnd() {
    RunState& run = p_.run;
    run.RunEndTime = runner::wholeSecondsOfDay(p_.clock);
    if (run.RunEndTime < run.RunStartTime)
        run.RunEndTime += 86400;
    if (!log_.LogProgramEnd(run.TimingFileName, run.RunTimes,
                            {run.RunStartTime, run.RunEndTime, run.TerminatedAbnormally},
                            p_.machine.MachineMode != 0, p_.clock.now()))
        recordLost_ = true;
}

void RunRecords::StartNextPass() {
    LogProgramEnd();
    p_.run.RunTimes.ResetRunTimes();
    p_.run.RunStartTime = runner::wholeSecondsOfDay(p_.clock);
    LogProgramStart();
}
