#include "engine/RunEngine.h"

#include "interpreter/DecoderMath.h"
#include "interpreter/ProgramHost.h"
#include "links/ControllerLink.h"
#include "links/SpindleDrive.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/OperatorPrompts.h"
#include "settings/TextCodec.h"
#include "settings/VbValue.h"
#include "SystemState.h"

#include <QFileInfo>

namespace {
std::optional<ControllerBoard> boardOver(SystemState& sys, const RunEngine::Ports& p,
                                         MoveWatcher& watch, StepScale& scale,
                                         SpindleSwitch& spindle) {
    if (!p.controllerPorts)
        return std::nullopt;
    const ControllerPorts& c = *p.controllerPorts;
    return std::make_optional<ControllerBoard>(
        ControllerBoard::Records{p.link, sys.Settings, sys.Machine, sys.Run, sys.Interpreter,
                                 sys.Program},
        ControllerBoard::Services{c.port, c.card, p.clock, p.pump, p.statusBar, p.prompts,
                                  c.commLog, c.offlineDialog, watch, scale, c.lock, c.encoderBoard,
                                  c.window, spindle, p.errors, c.driveStartup, c.usbDevice,
                                  c.usbReconnect});
}
} // namespace

RunEngine::RunEngine(SystemState& sys, Ports p)
    : sys_(sys), ports_(p), controller_(p.link), commands_(p.link),
      steps_(sys.Settings, sys.Machine, sys.Run, p.errors), motion_(sys.Settings, steps_),
      machineServices_(sys.Machine, sys.Tools, p.prompts, steps_),
      motionStartup_(sys.Machine, sys.Part), decoderValues_(sys.Interpreter), watch_(*this),
      scale_(steps_), outputs_(*this), board_(boardOver(sys, p, watch_, scale_, outputs_)),
      commandsUsed_(board_ ? static_cast<CommandLayer&>(board_->commands()) : commands_),
      controllerUsed_(board_ ? static_cast<ControllerServices&>(board_->controller())
                             : controller_),
      linkStartupUsed_(board_ ? static_cast<LinkStartup&>(board_->startup()) : linkStartup_),
      drivesUsed_(p.drives ? *p.drives : drives_),
      runTimes_(sys.Settings, sys.Machine, sys.Run, decoderValues_, steps_),
      units_(sys.Settings, sys.Tools, sys.Part, sys.Machine, sys.Run, sys.View.lengths(), p.pump,
             p.errors),
      status_(p.status ? *p.status
                       : ownStatus_.emplace(StatusDisplay::Parts{
                             sys.Machine, sys.Settings, sys.Run, decoderValues_, p.paths,
                             sys.FileAccessed, p.statusView, p.prompts})),
      screen_(p.screen ? *p.screen
                       : ownScreen_.emplace(LatheScreen::Parts{
                             sys.View, sys.Machine, sys.Part, sys.Tools, sys.Run, decoderValues_,
                             p.canvas, status_, p.screenHost, p.statusBar, p.pump, p.prompts,
                             p.errors, p.paths, sys.FileAccessed})),
      moveBoard_(board_), panelStop_(window_),
      threadingUsed_(p.threading ? *p.threading : threading_),
      toolTraceUsed_(p.toolTrace ? *p.toolTrace : toolTrace_),
      diagnosticsViewUsed_(p.diagnosticsView ? *p.diagnosticsView : diagnosticsView_),
      supervision_([&]() -> std::optional<MoveSupervision> {
          if (!board_)
              return std::nullopt;
          return std::make_optional<MoveSupervision>(
              MoveSupervision::Records{sys.Machine, sys.Run, sys.Settings, sys.Interpreter, p.link,
                                       p.spindle, sys.Diagnostics, sys.Messages},
              MoveSupervision::Services{board_->commands(), steps_, status_, toolTraceUsed_,
                                        diagnosticsViewUsed_, p.statusBar, drivesUsed_,
                                        threadingUsed_, p.dialogs, outputs_, panelStop_, stopper_,
                                        p.prompts, p.clock, p.pump});
      }()),
      machineMoves_([&]() -> std::optional<MachineMoves> {
          if (!board_)
              return std::nullopt;
          return std::make_optional<MachineMoves>(
              MachineMoves::Records{sys.Machine, sys.Run, sys.Settings, sys.Interpreter, sys.Part,
                                    p.link, p.spindle, sys.Messages, p.paths, sys.FileAccessed},
              MachineMoves::Services{board_->commands(), board_->controller(), steps_,
                                     *supervision_, moveBoard_, drivesUsed_, p.dialogs, moves_,
                                     status_, stopper_, p.prompts, p.statusBar});
      }()),
      machineMotion_([&]() -> std::optional<MachineMotionServices> {
          if (!board_)
              return std::nullopt;
          return std::make_optional<MachineMotionServices>(motion_, *supervision_, moveBoard_,
                                                           p.dialogs);
      }()),
      moverUsed_(machineMoves_ ? static_cast<MachineMover&>(*machineMoves_) : mover_),
      motionUsed_(machineMotion_ ? static_cast<MotionServices&>(*machineMotion_) : motion_),
      promptOperation_(p.prompts),
      operationUsed_(p.operationWindow ? *p.operationWindow : promptOperation_),
      operationDisplay_(screen_, sys.View), spindleOutputs_([&]() -> std::optional<SpindleOutputs> {
          if (!board_)
              return std::nullopt;
          return std::make_optional<SpindleOutputs>(
              SpindleOutputs::Records{sys.Machine, sys.Settings, sys.Run, sys.Interpreter, p.link,
                                      p.spindle},
              SpindleOutputs::Services{board_->board(), board_->commands(), drivesUsed_, window_,
                                       operationUsed_, stopper_, p.prompts, p.clock, p.pump,
                                       *supervision_});
      }()),
      toolChanger_([&]() -> std::optional<ToolChanger> {
          if (!board_)
              return std::nullopt;
          return std::make_optional<ToolChanger>(
              ToolChanger::Records{sys.Machine, sys.Settings, sys.Tools, sys.Run, p.link},
              ToolChanger::Services{board_->commands(), board_->board(), *spindleOutputs_, steps_,
                                    window_, operationUsed_, operationDisplay_, p.statusBar,
                                    stopper_, p.prompts, p.clock, p.pump});
      }()),
      homing_([&]() -> std::optional<Homing> {
          if (!board_)
              return std::nullopt;
          return std::make_optional<Homing>(
              Homing::Records{sys.Machine, sys.Run, sys.Settings, sys.Tools, sys.Part,
                              sys.Interpreter, p.link, p.spindle},
              Homing::Services{board_->commands(), board_->board(), *machineMoves_, moves_, steps_,
                               window_, operationUsed_, operationDisplay_, stopper_,
                               p.controllerPorts->lock, p.statusBar, linkStartupUsed_, p.prompts,
                               p.clock, p.pump, p.errors});
      }()),
      boardMachineServices_([&]() -> std::optional<BoardMachineServices> {
          if (!board_)
              return std::nullopt;
          return std::make_optional<BoardMachineServices>(*spindleOutputs_, *toolChanger_, *homing_,
                                                          *machineMoves_, *supervision_, steps_);
      }()),
      motionStartupUsed_(homing_ ? static_cast<MotionStartup&>(*homing_) : motionStartup_),
      machineServicesUsed_(boardMachineServices_
                               ? static_cast<MachineServices&>(*boardMachineServices_)
                               : machineServices_),
      moves_(
          {sys.Machine, sys.Run, decoderValues_, screen_, status_, runTimes_, moverUsed_, p.pump}),
      window_(p.controls, screen_, status_, p.errors), parts_{sys.Run,
                                                              sys.Interpreter,
                                                              sys.Machine,
                                                              sys.Settings,
                                                              sys.Part,
                                                              sys.Tools,
                                                              sys.Program,
                                                              p.link,
                                                              p.prompts,
                                                              p.pump,
                                                              p.clock,
                                                              p.statusBar,
                                                              p.errors,
                                                              p.host,
                                                              window_,
                                                              p.dialogs,
                                                              machineServicesUsed_,
                                                              controllerUsed_,
                                                              commandsUsed_,
                                                              p.paths.dataFolder(),
                                                              &sys.SpindleLink},
      log_(p.paths.dataFolder()), store_(parts_), stopper_(parts_, store_), records_(parts_, log_),
      syntax_(sys.Run, sys.Program.ProgramLines, p.syntaxErrors),
      tokenizer_(p.clock, sys.Interpreter, syntax_),
      words_(sys.Interpreter, sys.Machine, sys.Run, sys.Settings, p.pump, p.runDisplay, p.errors),
      vars_(sys.Interpreter, {sys.Settings, sys.Tools, sys.Part, sys.Machine}, words_, tokenizer_,
            p.prompts, stopper_, p.errors),
      flow_(parts_, words_, stopper_, store_),
      mcodes_(parts_, {words_, vars_, moves_, stopper_, flow_, records_}),
      dwell_(words_, sys.Run, p.statusBar, p.clock, p.pump, &motionUsed_),
      arcs_({sys.Interpreter, sys.Machine, sys.Run, sys.Settings, p.link, sys.Messages, moves_,
             commandsUsed_, controllerUsed_, motionUsed_, status_, stopper_, p.prompts, p.clock,
             p.pump, p.errors}),
      cycles_({sys.Interpreter, sys.Machine, sys.Run, sys.Settings, p.spindle, sys.Messages, words_,
               moves_, controllerUsed_, motionUsed_, drivesUsed_, dwell_, p.statusBar, stopper_,
               p.prompts, p.pump, p.errors}),
      decoder_({sys.Interpreter, sys.Machine, sys.Run,       sys.Settings,    p.link,
                p.spindle,       words_,      vars_,         tokenizer_,      units_,
                arcs_,           cycles_,     dwell_,        moves_,          mcodes_,
                flow_,           stopper_,    commandsUsed_, controllerUsed_, drivesUsed_,
                status_,         p.prompts,   p.clock,       p.pump,          p.errors}),
      runner_(parts_, {decoder_, mcodes_, tokenizer_, stopper_, flow_, store_, records_}),
      meta_(sys.Part, sys.Settings, sys.Tools, units_, vars_, p.prompts),
      resume_(
          {sys.Machine, sys.Run, sys.Interpreter, sys.Settings, moves_, steps_, controllerUsed_}) {}

void RunEngine::StartRunTimes() {
    RunState& run = sys_.Run;
    run.RunStartTime = runner::wholeSecondsOfDay(ports_.clock);
    run.RunSummaryPending = 1;
    run.UserWaitSeconds = 0;
    run.EstimatedSeconds = 0;
    run.RunTimes.ResetRunTimes();
}

// What has made the stopped run untrue since its stop, that no event gave it up for: its
// program's text or name, the units, the machine parameters, the tool or its offsets. Empty
// when nothing has.
QString RunEngine::changedSinceStop() const {
    const StoppedRun& r = sys_.Run.Stopped;
    if (sys_.Program.ProgramPath != r.programPath || ports_.host.editorText() != r.programText)
        return QStringLiteral("The program has been changed");
    if (sys_.Settings.Units.compare(r.units, Qt::CaseInsensitive) != 0)
        return QStringLiteral("The units have been switched");
    if (!sameRunMachine(r.machine, NamedDriveSettings(sys_.Settings, sys_.SpindleLink)))
        return StoppedRun::machineChangedText();
    if (sys_.Machine.CurrentTool != r.tool)
        return QStringLiteral("The tool has been changed");
    if (sys_.Tools.XToolOffset != r.xToolOffset || sys_.Tools.ZToolOffset != r.zToolOffset)
        return QStringLiteral("The tool offsets have been changed");
    return QString();
}

// The run's place in the program, its frame and modal state and its spindle, as the stop left
// them: whatever ran meanwhile (a typed line, Run From Line's window, the editor's caret) wrote
// the same fields.
void RunEngine::putBackStoppedRun() {
    const StoppedRun& r = sys_.Run.Stopped;
    RunState& run = sys_.Run;
    MachineState& m = sys_.Machine;
    InterpreterState& in = sys_.Interpreter;
    run.CurrentLine = r.line;
    run.LoopCount = r.loopCount;
    run.LoopTotal = r.loopTotal;
    in.SubStack = r.subStack;
    in.SubStackIndex = r.subStackIndex;
    m.CoordOffsetX = r.offsetX;
    m.CoordOffsetZ = r.offsetZ;
    m.IncrementalMode = r.incremental;
    m.ArcCenterMode = r.arcCentreMode;
    in.CurrentGCode = r.gcode;
    in.ModalGCode = r.modalGCode;
    m.FeedSpeed = r.feed;
    m.ProgramX = r.programX;
    m.ProgramZ = r.programZ;
    m.MoveStartX = r.moveStartX;
    m.MoveStartZ = r.moveStartZ;
    m.MoveStartOffsetX = r.moveStartOffsetX;
    m.MoveStartOffsetZ = r.moveStartOffsetZ;
    m.ProgramOutputs = r.outputs;
    m.ProgramOutputOrder = r.outputOrder;
    m.CommandedRpm = r.commandedRpm;
    m.SavedSpindleState = r.spindleState;
    m.ProgramSpindleState = r.programSpindleState;
    m.SpindleSpeed = r.spindleSpeed;
    in.SWord = r.sWord;
    in.CssOn = r.cssOn;
    in.CssSurfaceSpeed = r.cssSurfaceSpeed;
    in.CssSValue = r.cssSValue;
}

// What of the machine and the files the stopped run goes on with no longer stands as its stop
// left it: the subprogram file it stopped in, as it reads now; the turret, whatever turns it (the
// board's counter of axis 3, the switchings on of an electric turret's lock output the board
// took), and the counter of axis 4 (when it is no speed potentiometer), as the board reports
// them now. What the board does not report is not known, which is no more "unchanged" than a
// change is. The refusal's text (empty when the controller, given up, has said why already);
// none when all stands. Nothing gives the record up: Continue compares again each time it is
// pressed.
std::optional<QString> RunEngine::machineChangedSinceStop() {
    const StoppedRun& r = sys_.Run.Stopped;
    const MachineState& m = sys_.Machine;
    const MachineSettings& set = sys_.Settings;
    const ControllerLink& link = ports_.link;
    const QString& subFile = sys_.Run.Path.subFile;
    if (!subFile.isEmpty()) {
        const std::optional<QString> now = readCp1252File(subFile);
        if (!now || *now != r.subFileText)
            return StoppedPathResume::DroppedText(QStringLiteral("The subprogram file ") +
                                                      QFileInfo(subFile).fileName() +
                                                      QStringLiteral(" has been changed"),
                                                  r.runAgainLine, r.runAgainCalls);
    }
    if (m.MachineMode != 1)
        return std::nullopt;
    const int16_t lock = set.ToolChangeLockOutput;
    if (set.Axis3Type == 2 && set.ToolChangeLock && lock >= 1 && lock <= 8) {
        const auto n = size_t(lock);
        if (link.OutputOnsConfirmed[n] != r.lockOnsConfirmed)
            return StoppedPathResume::TurretTurnedText(m.CurrentTool, r.runAgainLine,
                                                       r.runAgainCalls, false);
        if (link.OutputOnsSent[n] != r.lockOnsSent)
            return StoppedPathResume::NotKnownText(
                QStringLiteral("The controller did not confirm every switching on of output ") +
                    QString::number(lock) + QStringLiteral(", which turns the Tool Turret"),
                QStringLiteral("whether the turret has been turned since the program stopped"),
                r.runAgainLine, r.runAgainCalls);
    }
    if (m.PositionUnknown || link.RX720InUse == 0)
        return std::nullopt;
    const QString countersUnknown = QStringLiteral(
        "whether the Tool Turret or axis 4 has been moved since the program stopped");
    if (!r.axisCountersKnown)
        return StoppedPathResume::NotKnownText(
            QStringLiteral("The controller did not report its counters when the program stopped"),
            countersUnknown, r.runAgainLine, r.runAgainCalls);
    const uint32_t reports = link.AxisCounterReports;
    controllerUsed_.ReadCounters();
    if (link.AxisCounterReports == reports) {
        // A controller given up meanwhile has said so, and that the operation is stopped.
        if (link.RX720InUse == 0)
            return QString();
        return StoppedPathResume::NotKnownText(
            QStringLiteral("The controller did not report its counters when Continue asked for "
                           "them"),
            countersUnknown, r.runAgainLine, r.runAgainCalls);
    }
    if (link.AxisCounters[2] != r.axisCounters[2])
        return StoppedPathResume::TurretTurnedText(m.CurrentTool, r.runAgainLine, r.runAgainCalls,
                                                   true);
    if (set.Axis4Type != 2 && link.AxisCounters[3] != r.axisCounters[3])
        return StoppedPathResume::DroppedText(QStringLiteral("Axis 4 has been moved"),
                                              r.runAgainLine, r.runAgainCalls);
    return std::nullopt;
}

// The drive is sent the speed the program last sent it before it is started, so that it does
// not start at one set by hand since the stop; with constant surface speed on, the speed for
// where the tool stands, as the program's G96 line works it out. False when the drive did not
// take it or a stop came meanwhile.
bool RunEngine::sendProgramSpindleSpeed() {
    const MachineState& m = sys_.Machine;
    const InterpreterState& in = sys_.Interpreter;
    const MachineSettings& set = sys_.Settings;
    const SpindleDriveLink& drive = ports_.spindle;
    const bool sorvex = set.SerialSpindleControl == 1 && drive.SorvexOnline;
    const bool teco = !sorvex && set.Teco7300CVSpindle && drive.Teco7300CVPresent;
    if (!sorvex && !teco)
        return true;
    const int32_t rpm =
        in.CssOn ? toInt32(CssToRpm(static_cast<float>(in.CssSValue), m.mxpos * set.UnitsScale))
                       .value_or(0)
                 : sys_.Run.Stopped.driveRpm;
    if (rpm == 0)
        return true;
    const int32_t result =
        sorvex ? drivesUsed_.svSetSpindleSpeed(rpm, 0) : drivesUsed_.Teco7300_SetSpeed(rpm, false);
    return result != kDriveRefused && sys_.Run.running();
}

// The outputs the program had switched are put back as it had them, off ones off too, in the
// order it switched them, each only while no stop has come (an output's relay delay is a wait).
bool RunEngine::putBackProgramOutputs() {
    MachineState& m = sys_.Machine;
    for (const int16_t n : m.ProgramOutputOrder) {
        if (!sys_.Run.running())
            return false;
        const auto i = size_t(n);
        int16_t& shown = *m.outputFlag(n);
        if (m.OutputStates[i] == m.ProgramOutputs[i] && shown == m.ProgramOutputs[i])
            continue;
        controllerUsed_.NewHvControl(n, m.ProgramOutputs[i]);
        shown = m.ProgramOutputs[i];
    }
    window_.UpdateOutputButtons();
    return sys_.Run.running();
}

bool RunEngine::TakeUpStoppedRun() {
    RunState& run = sys_.Run;
    place_.reset();
    const auto refuse = [this](const QString& text) {
        if (!text.isEmpty())
            ports_.prompts.messageBox(text, MsgButtons::OkOnly, MsgIcon::Exclamation,
                                      QStringLiteral("System Message"));
        runner_.StopProgram();
        return false;
    };
    if (run.Stopped.held) {
        if (const QString why = changedSinceStop(); !why.isEmpty())
            run.dropStopped(why);
        else
            putBackStoppedRun();
    }
    if (!run.Stopped.held && !run.Stopped.dropped.isEmpty())
        return refuse(StoppedPathResume::DroppedText(run.Stopped.dropped,
                                                     run.Stopped.droppedRunAgainLine,
                                                     run.Stopped.droppedRunAgainCalls));
    if (run.Stopped.held) {
        const std::optional<QString> text = machineChangedSinceStop();
        // A stop during the read ends Continue there: nothing is compared or said after it.
        if (run.ProgramRunning == 0) {
            runner_.StopProgram();
            return false;
        }
        if (text)
            return refuse(*text);
    }
    const StoppedPathResume::Place place = resume_.Locate();
    using Verdict = StoppedPathResume::Place::Verdict;
    if (place.verdict == Verdict::FromStartOnly || place.verdict == Verdict::Moved ||
        place.verdict == Verdict::TurretUnknown) {
        // Run From Line offers the line the box names.
        run.Stopped.runAgainLine = place.runAgainLine();
        run.Stopped.runAgainCalls = place.callLine != 0;
        return refuse(StoppedPathResume::RefusalText(place));
    }
    place_ = place;
    return true;
}

bool RunEngine::ResumeStoppedRun() {
    if (!place_ && !TakeUpStoppedRun())
        return false;
    MachineState& m = sys_.Machine;
    RunState& run = sys_.Run;
    const StoppedPathResume::Place place = *place_;
    place_.reset();
    // The stop switched the spindle off: it runs again as the program last had it, started and
    // waited for (up to speed) as the program's M03 does, before anything feeds.
    // A hand tool change carried out again first is made with the spindle still; the change
    // starts it again, as the program had it, once the tool is in.
    const bool spindleStill = place.rerunLine > 0 && run.Path.rerunSpindleStill;
    const uint32_t stopsBefore = run.Stops;
    const QString subFile = run.Path.subFile;
    const bool spindleMayTurn = m.SpindleState != 0 || spindleOutputsOn();
    // Each step below begins only while no stop has come since Continue was pressed: a stop
    // during the step before (the counter read, a question) has ended the run.
    if (run.ProgramRunning == 0) {
        runner_.StopProgram();
        return false;
    }
    // The coolant and the program's other outputs, as the program had them, before the
    // spindle starts: the program switched them before its first feed, most often before its
    // spindle too (M08 before M03), and an operator's output left on is off before anything
    // turns.
    if (m.MachineMode == 1 && !putBackProgramOutputs()) {
        runner_.StopProgram();
        return false;
    }
    m.SpindleState = m.SavedSpindleState;
    if (m.SpindleState == 0 && m.MachineMode == 1 && spindleMayTurn) {
        // A spindle the program had stopped stands again before anything feeds, whoever started
        // it since the stop.
        m.SpindleSpeed = 0;
        m.SpindleStarted = 0;
        machineServicesUsed_.SpindleCommand(0);
        window_.UpdateOutputButtons();
    } else if (m.SpindleState > 0 && m.MachineMode == 1 && !spindleStill) {
        if (!sendProgramSpindleSpeed()) {
            // A drive that did not take the speed stops the run; one given up over it is named
            // as a Continue pressed with the drive off line names it.
            const bool stopped = run.Stops != stopsBefore;
            runner_.StopProgram();
            if (!stopped)
                SpindleDriveAllowsContinue();
            return false;
        }
        m.SpindleStarted = 0;
        machineServicesUsed_.StartSpindle();
        // A drive that tripped on this start and was given up (its box answered No) stopped
        // the run with the spindle standing: the operator is told what brings it back, as a
        // Continue pressed with the drive already off line tells it. The stopped run is kept.
        if (!SpindleDriveAllowsContinue()) {
            runner_.StopProgram();
            return false;
        }
    }
    // The stopped line is completed along its own path from where the board stands; nothing of
    // an operation the stop did not end is.
    if (run.ProgramRunning == 0 || !resume_.Complete(place)) {
        runner_.StopProgram();
        return false;
    }
    // A line stopped before it did anything, or part-way through work that gave the board no
    // path, runs again. In a line's repeats the stopped pass is owed again: the count that the
    // run loop takes one from as it begins a pass is raised by it.
    if (place.rerunLine > 0) {
        if (run.LoopCount > 0 && run.CurrentLine == place.rerunLine)
            ++run.LoopCount;
        else
            run.CurrentLine = place.rerunLine - 1;
    }
    runner_.ResumeInSubprogramFile(subFile);
    return true;
}

// The spindle's outputs (1 forward, 5 reverse) as the board last confirmed them: one it was sent
// off for but never confirmed counts as on.
bool RunEngine::spindleOutputsOn() {
    constexpr uint16_t kSpindleOutputs = (1u << 1) | (1u << 5);
    return board_ && (board_->board().outputsConfirmedOn() & kSpindleOutputs) != 0;
}

bool RunEngine::SpindleDriveAllowsContinue() {
    if (sys_.Machine.MachineMode != 1 || !NamedSpindleDriveOffLine(sys_.Settings, sys_.SpindleLink))
        return true;
    ports_.prompts.messageBox(SpindleDriveOffLineText(DriveOffLineAt::Continue), MsgButtons::OkOnly,
                              MsgIcon::Exclamation, QStringLiteral("System Message"));
    return false;
}

void RunEngine::ArmRun(bool singleStep) {
    RunState& run = sys_.Run;
    const MachineState& m = sys_.Machine;
    if (m.GraphicsMode == 1)
        run.PlotResult = 0;
    if (m.MachineMode == 1)
        run.StopCode = 0;
    run.AbortRequest = 0;
    run.SingleStepMode = singleStep ? 1 : 0;
    run.ProgramRunning = -1;
    // A new run leaves nothing of a stopped one for Continue to complete, nor a subprogram file
    // to go on in.
    run.forgetStopped();
    runner_.ResumeInSubprogramFile(QString());
}
