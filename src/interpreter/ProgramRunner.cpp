#include "interpreter/ProgramRunner.h"

#include "interpreter/BlockTokenizer.h"
#include "interpreter/InterpreterPorts.h"
#include "interpreter/ProgramHost.h"
#include "interpreter/RunnerPorts.h"
#include "interpreter/RunSupport.h"
#include "interpreter/RunTimes.h"
#include "interpreter/SubprogramFlow.h"
#include "links/BoardGuard.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/ControllerServices.h"
#include "links/SpindleDrive.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/BoardPosition.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/PartSetup.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <algorithm>
#include <QFile>
#include <QScopeGuard>
#include <utility>

namespace {
const QString kRunRefused = QStringLiteral("the program cannot run on the machine.");
} // namespace

void ProgramRunner::StopProgram() {
    s_.stopper.StopProgram();
}

void ProgramRunner::RunProgram(int16_t& skipChecks) {
    ProgramText& program = p_.program;
    RunState& run = p_.run;
    MachineState& m = p_.machine;
    const QString savedPath = program.ProgramPath;
    // Only the Continue that asked for it goes on in a subprogram file.
    const QString subFile = std::exchange(resumeSubFile_, QString());
    const bool fromLine = std::exchange(fromLine_, false);
    run.TerminatedAbnormally = false;
    run.StoppedForFile = false;
    run.RunReachedEnd = false;
    p_.link.LimitStop = 0;

    if (isRx720Card(p_.settings.CardType) && m.MachineMode == 1) {
        // Nothing goes to a board whose link is closed (never opened, or closed when the
        // board stopped answering), nor runs from a position the operator rejected; the
        // operator is told why nothing moves and what to do.
        if (p_.link.RX720InUse == 0) {
            run.ProgramRunning = 0;
            p_.prompts.messageBox(ControllerOfflineText(), MsgButtons::OkOnly, MsgIcon::Exclamation,
                                  ::ControllerOfflineTitle());
            return;
        }
        if (!BoardAllows(p_.link, m, p_.settings, p_.prompts, BoardNeed::KnownPosition,
                         kRunRefused)) {
            run.ProgramRunning = 0;
            return;
        }
    }
    run.RunUnderWay = true;
    // The path a stop leaves belongs to the run: one that reached its end leaves nothing for
    // Continue to complete, however it got there. A run that got to its lines and stopped
    // leaves its record, written once the clean-up has put the operator's program back; one
    // that never got there leaves the record it found (a Continue's, say).
    bool linesBegan = false;
    const auto runOver = qScopeGuard([this, &run, &linesBegan] {
        run.RunUnderWay = false;
        if (run.RunReachedEnd)
            run.forgetStopped();
        else if (linesBegan)
            RecordStoppedRun();
    });
    savedPath_ = savedPath;
    savedFlag_ = program.ProgramSaved;
    cleanUpOwed_ = true;
    s_.store.clearMainProgramLost();
    run.TimingFileName = TimingFileNameFor(program.ProgramPath);
    s_.records.setProgramName(program.ProgramPath);
    m.RoundingErrors.ClearAccumulatedErrors();
    run.LoopTotal = 0;
    run.ThreadingMove = 0;

    // The run executes what the editor shows: the run copy is written and read back whatever
    // the program's name, as a program without one (after Close, say) would otherwise run the
    // line list left from the program before. When it cannot be written nothing runs.
    program.ProgramPath = runCopyPath();
    program.ProgramTitle = QStringLiteral("Autorun.tmp");
    start_.reset();
    const QString written = p_.host.editorText();
    if (!p_.host.SmartSave(2)) {
        StopProgram();
        p_.window.CleanUp(0);
        cleanUp();
        return;
    }
    start_ = StartProgram{written, p_.host.editorText(), program.ProgramLines,
                          program.ProgramLineCount, program.ProgramLineCapacity};
    if (m.MachineMode != 0 && p_.link.RX720InUse != 0) {
        p_.commands.DriverSend(QStringLiteral("Q"), true);
        p_.commands.DriverGet(QString(), QStringLiteral("Q"), true, true);
    }
    m.ContourActive = p_.settings.RX720ContinuousContouring ? -1 : 0;
    p_.controller.ResetContourBuffer();

    s_.flow.setRunningProgram(savedPath);
    if (skipChecks != 0) {
        skipChecks = 0;
        if (!subFile.isEmpty() && !reloadSubprogramFile(subFile)) {
            cleanUp();
            return;
        }
    } else if (!startChecks()) {
        cleanUp();
        return;
    }

    InterpreterState& in = p_.interp;
    // Nothing a typed line or an earlier run left decides this run's end.
    in.mcode = 0;
    in.IWord = 0;
    in.KWord = 0;
    in.RWord = 0;
    // A stop in the shield's wait leaves the drives' power as the stop set it.
    const bool shieldClosed = m.MachineMode == 0 || shieldCheck();
    if (m.MachineMode != 0) {
        if (shieldClosed)
            p_.controller.SetDrivePower(15);
        ProgramPositionFromCounters(m);
    }
    s_.records.LogProgramStart();
    // The way to the start line is the run's own: a stop on it ends the run as a stop in its
    // lines does (the lines then run none), but leaves no run to take up, as nothing of the
    // start line has run.
    bool refused = false;
    linesBegan = !fromLine || startFromLine(refused);
    // A start the lines before it refused has said why, and nothing has run: no run to end.
    if (refused) {
        cleanUp();
        return;
    }
    m.ProgramOutputs = ProgramSwitchedOutputStates(m);
    const std::optional<bool> end = runLines();
    // A run that did not carry out its end stands where the board stands, read once the run's
    // closing stop has reached the board (a contour block may have run on until then). The
    // M02 that runs the last contour block sets mcode 2 whether or not a stop comes meanwhile:
    // only the end carried out counts.
    const bool stopped = !run.RunReachedEnd;
    if (end)
        endOfRun(*end);
    if (stopped)
        s_.stopper.TakeBoardPosition();
    cleanUp();
}

void ProgramRunner::RecordStoppedRun() {
    RunState& run = p_.run;
    const MachineState& m = p_.machine;
    const InterpreterState& in = p_.interp;
    const StoppedPath& path = run.Path;
    // A chained file's lines are not the program's: nothing of such a run can be taken up.
    if (linesReplaced_) {
        run.forgetStopped();
        return;
    }
    StoppedRun r;
    r.held = true;
    r.programPath = p_.program.ProgramPath;
    r.programText = p_.host.editorText();
    r.line = run.CurrentLine;
    r.loopCount = run.LoopCount;
    r.loopTotal = run.LoopTotal;
    r.subStack = in.SubStack;
    r.subStackIndex = in.SubStackIndex;
    // The turret's line, the line to carry out again and the line under way lie inside the calls
    // that stand at the stop; a piece may be an earlier line's, from before a call or a return.
    // Inside a subprogram the line is the subprogram's own, which is no line to run from.
    int32_t again = 0;
    int32_t calling = in.callingLine();
    if (path.turretLine != 0) {
        again = path.turretLine;
    } else if (!path.pieces.empty()) {
        again = path.pieces.front().line;
        calling = path.pieces.front().callLine;
    } else if (path.rerunLine != 0) {
        again = path.rerunLine;
    } else {
        again = run.LoopCount > 0 ? run.CurrentLine : run.CurrentLine + 1;
    }
    r.runAgainCalls = calling != 0;
    r.runAgainLine = std::max(r.runAgainCalls ? calling : again, int32_t{1});
    r.units = p_.settings.Units;
    r.machine = p_.drive ? NamedDriveSettings(p_.settings, *p_.drive) : p_.settings;
    r.offsetX = m.CoordOffsetX;
    r.offsetZ = m.CoordOffsetZ;
    r.incremental = m.IncrementalMode;
    r.arcCentreMode = m.ArcCenterMode;
    r.gcode = in.CurrentGCode;
    r.modalGCode = in.ModalGCode;
    r.feed = m.FeedSpeed;
    r.programX = m.ProgramX;
    r.programZ = m.ProgramZ;
    r.moveStartX = m.MoveStartX;
    r.moveStartZ = m.MoveStartZ;
    r.moveStartOffsetX = m.MoveStartOffsetX;
    r.moveStartOffsetZ = m.MoveStartOffsetZ;
    r.tool = m.CurrentTool;
    r.xToolOffset = p_.tools.XToolOffset;
    r.zToolOffset = p_.tools.ZToolOffset;
    r.atX = m.MachineMode != 0 ? m.mxpos : m.PlotX;
    r.atZ = m.MachineMode != 0 ? m.mzpos : m.PlotZ;
    // The stop read the board's counters just now; with the position unknown they were not read,
    // and a read that brought no report left an earlier one's.
    r.axisCountersKnown = m.MachineMode != 0 && !m.PositionUnknown && p_.link.AxisCountersCurrent &&
                          p_.link.RX720InUse != 0;
    r.axisCounters = p_.link.AxisCounters;
    if (const int16_t lock = p_.settings.ToolChangeLockOutput; lock >= 1 && lock <= 8) {
        r.lockOnsSent = p_.link.OutputOnsSent[size_t(lock)];
        r.lockOnsConfirmed = p_.link.OutputOnsConfirmed[size_t(lock)];
    }
    if (!path.subFile.isEmpty())
        r.subFileText = p_.program.SubFileText;
    r.spindleState = m.SavedSpindleState;
    r.programSpindleState = m.ProgramSpindleState;
    r.spindleSpeed = m.SpindleSpeed;
    r.sWord = in.SWord;
    r.cssOn = in.CssOn;
    r.cssSurfaceSpeed = in.CssSurfaceSpeed;
    r.cssSValue = in.CssSValue;
    r.commandedRpm = m.CommandedRpm;
    r.driveRpm = m.CommandedRpm != 0 || !p_.drive ? m.CommandedRpm : p_.drive->svLastRpm;
    r.outputs = m.ProgramOutputs;
    r.outputOrder = m.ProgramOutputOrder;
    run.Stopped = std::move(r);
}

// As its call did: the main program's lines (the run copy's) are kept in the work file, and the
// subprogram file is loaded in their place until its return puts them back.
bool ProgramRunner::reloadSubprogramFile(const QString& file) {
    ProgramText& program = p_.program;
    program.SavedProgramPath = program.ProgramPath;
    program.ProgramPath = s_.store.workFilePath();
    if (!s_.store.Save3()) {
        program.ProgramPath = program.SavedProgramPath;
        StopProgram();
        return false;
    }
    program.ProgramPath = file;
    program.SubFileLoaded = true;
    if (const int16_t err = p_.host.load2(0); err != 0) {
        program.SubFileLoaded = false;
        p_.run.StoppedForFile = true;
        runner::warn(p_.prompts, runner::stoppedForReadText(file, err));
        program.ProgramPath = program.SavedProgramPath;
        StopProgram();
        return false;
    }
    program.SubFileText = program.LoadedText;
    return true;
}

bool ProgramRunner::startChecks() {
    RunState& run = p_.run;
    QString prompt = QStringLiteral("to Run!1");
    if (CheckProgramInMemory(prompt)) {
        run.ProgramRunning = 0;
        return false;
    }
    // Every stop from here on (a board lost during the return to start, the operator's Stop)
    // ends the run before it begins: nothing further is asked or sent.
    const uint32_t stops = run.Stops;
    if (p_.settings.PromptReturnToStart && run.ProgramRunning != 0)
        CheckToolAtStart();
    if (run.ProgramRunning == 0 || run.Stops != stops) {
        StopProgram();
        return false;
    }
    run.CurrentLine = 0;
    p_.interp.SubStackIndex = 0;
    p_.interp.ModalGCode = 0;
    if (p_.machine.MachineMode != 0) {
        int16_t answer = 0;
        AskMachineUntested(answer);
        if (answer == 2 || run.Stops != stops) {
            StopProgram();
            return false;
        }
        p_.machineServices.ZeroSpindleSpeed(p_.settings.HomeSpeedPotSteps);
    }
    return true;
}

bool ProgramRunner::shieldCheck() {
    const MachineState& m = p_.machine;
    bool spindleStopped = false;
    // Until the shield reads closed; each turn the operator is asked to close it (the box is
    // the wait's pace and its bound). A stop ends it.
    MachineWait shieldWait(p_.clock, p_.pump, p_.run);
    shieldWait.frozen().every(1).until(
        [&] {
            p_.commands.DriverSend(QStringLiteral("s"), true);
            p_.commands.DriverGet(QString(), QStringLiteral("S"), true, true);
            if (!p_.commands.answered())
                return true;
            p_.controller.WaitForReply(QStringLiteral("S"));
            const int32_t shield = p_.link.StatusArray[3];
            if (shield == 0 && m.MachineMode == 1) {
                if (spindleStopped)
                    p_.machineServices.SpindleCommand(1);
                // The spindle's time to settle, the window live: a stop ends it, and the
                // run goes on to nothing more.
                MachineWait(shieldWait).frozen(false).every(1).settle(1.0);
                spindleStopped = false;
            }
            if ((p_.link.RX720InUse == 0 && m.MachineMode == 1) || shield == 0 ||
                m.MachineMode == 0)
                return true;
            if (shield == 1 && m.MachineMode == 1) {
                p_.machineServices.SpindleCommand(0);
                spindleStopped = true;
            }
            p_.prompts.messageBox(
                QStringLiteral(" Shield is open! Close shield to start machining... "),
                MsgButtons::OkOnly, MsgIcon::None, QStringLiteral("System Message"));
            return false;
        },
        MachineWait::kNoTimeBound);
    return !shieldWait.stopped();
}

// The line loop. Returns whether the run reached its end (M02 or past the last line), false
// when it was stopped, and nothing when an abort request ended it.
std::optional<bool> ProgramRunner::runLines() {
    RunState& run = p_.run;
    InterpreterState& in = p_.interp;
    ProgramText& program = p_.program;
    RunWindow& w = p_.window;
    const QString m02 = QStringLiteral("m02");

    while (run.ProgramRunning == -1) {
        const bool timed = p_.machine.MachineMode != 0;
        const float lineStart = timed ? runner::secondsOfDay(p_.clock) : 0.0f;
        const float waitAtStart = run.UserWaitSeconds;

        if (run.LoopCount > 0) {
            --run.LoopCount;
            const bool noPass = run.LoopTotal < run.LoopCount || run.LoopCount <= 0;
            w.ShowLoopPass(noPass ? QStringLiteral("0")
                                  : QString::number(run.LoopTotal - run.LoopCount + 1));
        }
        if (run.LoopCount == 0)
            ++run.CurrentLine;
        if (in.mcode == 2)
            return true;
        if (run.CurrentLine > program.ProgramLineCount) {
            in.a2 = m02;
            s_.decoder.DecodeNC();
            return true;
        }
        if (run.CurrentLine == 1)
            program.LineWindowReset = -1;

        const int32_t n = run.CurrentLine;
        const bool hasText =
            n >= 1 && n < program.ProgramLines.size() && !program.ProgramLines.at(n).isEmpty();
        if (hasText) {
            w.HighLightLine();
            if (!program.SubFileLoaded && program.ProgramLineCount > 0) {
                const int32_t max = w.progressMaximum();
                const int32_t value = w.progressValue();
                w.setProgressValue(value < max ? value + 1 : max);
            }
            // Shares the line's text; the decoder's rewrite detaches it.
            in.a2 = program.ProgramLines.at(n);
            const bool comment = in.a2.startsWith(QLatin1Char('/'));
            // Stop in the pause box or in the Syntax Error window ends the run before anything
            // of the line is done: no move, output or message of it; the loop ends at its next
            // test.
            const LineRun line(run);
            if (run.SingleStepMode == 1 && n < program.ProgramLineCount &&
                !(comment && run.SkipComments == -1))
                p_.dialogs.ShowKeyPause();
            if (!line.stopped() && w.checkSyntaxTicked() &&
                !in.a2.startsWith(QLatin1String("M25"), Qt::CaseInsensitive))
                s_.tokenizer.CheckBlockSyntax(in.a2);
            // Stopped before it began (in the single-step box or the Syntax Error window),
            // the line is Continue's to carry out.
            if (line.stopped())
                run.Path.rerunLine = n;
            if (!line.stopped()) {
                s_.decoder.DecodeNC();
                if (line.stopped())
                    keepStoppedLine(n);
                // The last line's open contour block is run by an end of its own, unless a stop
                // during the line has ended the run before its end.
                if (!line.stopped() && run.CurrentLine == program.ProgramLineCount &&
                    p_.link.ContourBlockOpen) {
                    in.a2 = m02;
                    s_.decoder.DecodeNC();
                }
                // A line that ended with all it gave the board carried out leaves nothing of
                // the path to complete; an open contour block keeps its lines until it has run.
                if (!line.stopped() && !p_.link.ContourBlockOpen && !p_.link.Contour.Active)
                    run.Path.clear();
            }
            MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
            MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
            if (run.AbortRequest != 0) {
                run.AbortRequest = 0;
                StopProgram();
                return std::nullopt;
            }
        }
        if (timed)
            bookLine(lineStart, waitAtStart);
    }
    return false;
}

// A line stopped part-way that gave the board no path of its own (a dwell, a tool change, a
// spindle start and its wait, a homing) is Continue's to carry out again from its start: going
// on with the next line would leave the machine as the program did not ask, with the old tool,
// say. Not so a line whose stop was its own work (M00 or M01 answered Stop, M02), a line that
// sent the program elsewhere (a call, a jump), nor a tool change whose turret had been sent on,
// which Continue refuses.
void ProgramRunner::keepStoppedLine(int32_t n) {
    RunState& run = p_.run;
    const InterpreterState& in = p_.interp;
    StoppedPath& path = run.Path;
    if (!run.RunUnderWay || run.RunReachedEnd || run.CurrentLine != n || path.turretLine == n)
        return;
    const bool mLine = in.a2.startsWith(QLatin1Char('M'), Qt::CaseInsensitive);
    if (mLine && in.mcode >= 0 && in.mcode <= 2)
        return;
    // The line under way made the last pieces, if any; an earlier piece of the same number is
    // another line's (another file's, or an earlier pass through a jump).
    if (!path.pieces.empty() && path.pieces.back().line == n)
        return;
    path.rerunLine = n;
}

void ProgramRunner::bookLine(float lineStart, float waitAtStart) {
    RunState& run = p_.run;
    const float now = runner::secondsOfDay(p_.clock);
    if (!(now > lineStart))
        return;
    const float d = now - lineStart;
    const float w = run.UserWaitSeconds - waitAtStart;
    const QStringView head = QStringView(p_.interp.a2).left(3);
    const auto is = [&](const char* code) {
        return head.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
    };
    const int16_t tool = p_.machine.CurrentTool;
    if (is("M00") || is("M01") || is("M66")) {
        run.RunTimes.AddRunTime(kWaitUserCategory, d);
    } else if (is("M06")) {
        run.RunTimes.AddRunTime(kWaitToolChangeCategory, d);
    } else if (w > 0 && w < d) {
        run.RunTimes.AddRunTime(tool, d - w);
        run.RunTimes.AddRunTime(kWaitUserCategory, w);
    } else {
        run.RunTimes.AddRunTime(tool, d);
    }
}

QString ProgramRunner::MachineSummary(int32_t elapsed, float userWaitSeconds, bool stopped) {
    QStringList lines{stopped ? QStringLiteral("Program Stopped.")
                              : QStringLiteral("End of Program."),
                      QString(), QStringLiteral("Elapsed Time:  ") + FormatRunTime(elapsed)};
    if (userWaitSeconds > 0 && userWaitSeconds < static_cast<float>(elapsed)) {
        const int32_t machining =
            toInt32(static_cast<double>(static_cast<float>(elapsed) - userWaitSeconds)).value_or(0);
        lines << QString() << QStringLiteral("Machining Time:  ") + FormatRunTime(machining)
              << QStringLiteral("Time Waiting for User:  ") +
                     FormatRunTime(toInt32(static_cast<double>(userWaitSeconds)).value_or(0));
    }
    return lines.join(QLatin1String("\r\n"));
}

QString ProgramRunner::ControllerOfflineText() {
    return ::ControllerOfflineText(kRunRefused);
}

QString ProgramRunner::EstimateSummary(float estimatedSeconds, bool stopped) {
    return (stopped ? QStringLiteral("Program Stopped.") : QStringLiteral("End of Program.")) +
           QStringLiteral("\r\n\r\nEstimated Running Time:  ") +
           FormatRunTime(toInt32(static_cast<double>(estimatedSeconds)).value_or(0));
}

void ProgramRunner::endOfRun(bool reachedEnd) {
    RunState& run = p_.run;
    MachineState& m = p_.machine;
    RunWindow& w = p_.window;
    MachineWait::turn<MachineWait::Turn::AfterStop>(p_.pump);
    // Only a run that got to its end has tested the program; a stop part-way has not.
    if (reachedEnd && run.RunReachedEnd)
        p_.part.ProgramTested = 1;
    run.ProgramEnded = 1;
    w.HighLightLine();
    if (p_.program.ProgramLineCount > 0)
        w.setProgressValue(w.progressMaximum());
    w.CleanUp(-1);
    if (run.TerminatedAbnormally)
        SelectEditorLine(run.CurrentLine);
    run.LoopTotal = 0;

    if (run.RunSummaryPending > 0) {
        StopProgram();
        if (m.GraphicsMode != 0) {
            const int16_t running = run.ProgramRunning;
            run.ProgramRunning = -1;
            w.PlotMove();
            run.ProgramRunning = running;
        }
        if (m.MachineMode != 0) {
            s_.records.LogProgramEnd();
            const int32_t elapsed = run.RunEndTime - run.RunStartTime;
            // Only M02 (or the last line) carried out ends the program; a run ended before it
            // by the operator, a refused question, a limit sensor or a board that stopped
            // answering is a stopped one.
            const bool stopped = !run.RunReachedEnd || p_.link.LimitStop != 0 ||
                                 (isRx720Card(p_.settings.CardType) && p_.link.RX720InUse == 0);
            QString summary = MachineSummary(elapsed, run.UserWaitSeconds, stopped);
            // The log's failure is told once the machine has stopped, never in the middle of a cut.
            if (s_.records.recordLost())
                summary += QStringLiteral("\r\rThe run log ") + run.TimingFileName +
                           QStringLiteral(" could not be written. This run's times are not in it.");
            p_.prompts.messageBox(summary, MsgButtons::OkOnly, MsgIcon::None,
                                  QStringLiteral("System Message"));
        } else {
            run.RunEndTime = runner::wholeSecondsOfDay(p_.clock);
            if (run.RunEndTime < run.RunStartTime)
                run.RunEndTime += 86400;
            if (m.GraphicsMode != 0 && run.EstimatedSeconds > 0) {
                // A drawing stopped part-way estimates only the part drawn, and says so.
                p_.prompts.messageBox(
                    EstimateSummary(run.EstimatedSeconds, run.StoppedForFile || !run.RunReachedEnd),
                    MsgButtons::OkOnly, MsgIcon::None, QStringLiteral("System Message"));
            }
        }
        MachineWait::turn<MachineWait::Turn::AfterStop>(p_.pump);
        run.RunSummaryPending = 0;
    }
    if (m.MachineMode != 0 && p_.link.RX720InUse != 0) {
        p_.commands.DriverSend(QStringLiteral("Q"), true);
        p_.commands.DriverGet(QString(), QStringLiteral("Q"), true, true);
    }
    p_.controller.ResetContourBuffer();
    p_.interp.mcode = 0;
}

void ProgramRunner::AbandonRun() {
    if (!cleanUpOwed_)
        return;
    StopProgram();
    cleanUp();
}

void ProgramRunner::cleanUp() {
    if (!cleanUpOwed_)
        return;
    cleanUpOwed_ = false;
    const QString savedPath = savedPath_;
    ProgramText& program = p_.program;
    p_.machine.RoundingErrors.ClearAccumulatedErrors();
    p_.run.TerminatedAbnormally = false;
    s_.store.RestoreMainProgram();
    const QString work = s_.store.workFilePath();
    if (!program.SubFileLoaded && QFile::exists(work))
        QFile::remove(work);
    const bool replaced = program.ProgramPath != runCopyPath() || s_.store.mainProgramLost();
    linesReplaced_ = replaced;
    s_.store.clearMainProgramLost();
    if (start_)
        putBackStartProgram(replaced);
    start_.reset();
    program.ProgramPath = savedPath;
    program.ProgramSaved = savedFlag_;
    s_.flow.setRunningProgram(QString());
    p_.host.ExtractFilename(program.ProgramPath);
    program.ProgramTitle = program.ShortFileName;
}

void ProgramRunner::putBackStartProgram(bool replaced) {
    ProgramText& program = p_.program;
    const QString editor = p_.host.editorText();
    if (replaced) {
        // A chained file replaced the program for the run only, or a subprogram file's text
        // stayed because the main program could not be read back. The editor and the line
        // list get back the program the run started with, which the path, name and saved mark
        // put back afterwards describe; its lines were not the ones run, so Continue has none
        // left.
        if (editor != start_->shown)
            p_.host.setEditorText(start_->shown);
        program.ProgramLines = start_->lines;
        program.ProgramLineCount = start_->lineCount;
        program.ProgramLineCapacity = start_->lineCapacity;
        p_.run.CurrentLine = program.ProgramLineCount;
    } else if (editor != start_->shown && editor != start_->written) {
        // The window shows the run copy again at the end of a run; a copy that another program
        // has replaced meanwhile holds someone else's text, which must not stand under the
        // operator's file name.
        p_.host.setEditorText(start_->shown);
    }
}

QString ProgramRunner::runCopyPath() const {
    return p_.appFolder + QStringLiteral("/Autorun.tmp");
}
