#pragma once

#include "display/LatheScreen.h"
#include "display/ScreenRunWindow.h"
#include "display/StatusDisplay.h"
#include "display/ViewWindow.h"
#include "interpreter/BlockTokenizer.h"
#include "interpreter/CannedCycles.h"
#include "interpreter/CircularMove.h"
#include "interpreter/Dwell.h"
#include "interpreter/LineDecoder.h"
#include "interpreter/MCodes.h"
#include "interpreter/MetaCommands.h"
#include "interpreter/ProgramRunner.h"
#include "interpreter/ProgramVariables.h"
#include "interpreter/RunnerParts.h"
#include "interpreter/RunSupport.h"
#include "interpreter/RunTimes.h"
#include "interpreter/SubprogramFlow.h"
#include "interpreter/SyntaxErrorDialog.h"
#include "interpreter/WordReader.h"
#include "links/CommandLayer.h"
#include "links/ControllerBoard.h"
#include "links/ControllerPorts.h"
#include "links/ControllerServices.h"
#include "links/LinkStartup.h"
#include "links/OfflineCommandLayer.h"
#include "links/SpindleDrive.h"
#include "motion/BoardMachineServices.h"
#include "motion/MachineMoves.h"
#include "motion/MotionStartup.h"
#include "motion/MoveBoardServices.h"
#include "motion/MoveExecution.h"
#include "motion/MoveSeams.h"
#include "motion/MoveSupervision.h"
#include "motion/NoControllerServices.h"
#include "motion/OfflineDecoderServices.h"
#include "motion/OperationPorts.h"
#include "motion/RunTimeEstimate.h"
#include "motion/StateDecoderValues.h"
#include "motion/StepConversion.h"
#include "motion/StoppedPathResume.h"
#include "settings/MessageTexts.h"
#include "settings/UnitConversion.h"

#include <optional>

struct ControllerLink;
struct SpindleDriveLink;
struct SystemState;
class AppPaths;
class Canvas;
class Clock;
class ErrorReporter;
class EventPump;
class OperatorPrompts;
class ProgramHost;
class RunDialogs;
class RunDisplay;
class ScreenHost;
class StatusSink;
class StatusView;
class SyntaxErrorPrompt;

// The run engine of Graphic, Machine and Both mode, wired once over the shared records: the
// interpreter's front end, the line decoder with its arcs and cycles, the runner with its M
// codes, program flow, stopper and run records, move execution with step conversion and the
// run-time book, the board's command layer and links, the spindle drives, homing and the tool
// changer, and the lathe screen and status display that draw and show the run. It is the one
// place that chooses between the board's services and the offline stand-ins, so the rooms it
// wires never need to know which one they are talking to. The main window, the tests and the
// benchmarks build one over their own window-side ports.
class RunEngine {
public:
    // What the engine needs of the window around it and of the platform.
    struct Ports {
        ProgramHost& host;
        RunControls& controls;
        RunDialogs& dialogs;
        SyntaxErrorPrompt& syntaxErrors;
        RunDisplay& runDisplay;
        ScreenHost& screenHost;
        StatusView& statusView;
        StatusSink& statusBar;
        OperatorPrompts& prompts;
        EventPump& pump;
        Clock& clock;
        ErrorReporter& errors;
        const AppPaths& paths;
        Canvas& canvas;
        ControllerLink& link;
        SpindleDriveLink& spindle;
        // The main window's own screen and status display, so that there is one of each; when
        // absent (tests, benchmarks) the engine builds its own over the canvas.
        LatheScreen* screen = nullptr;
        StatusDisplay* status = nullptr;
        // The controller links; when absent (tests, benchmarks) every controller call runs
        // against the offline stand-ins.
        const ControllerPorts* controllerPorts = nullptr;
        // The serial spindle drives; when absent the offline stand-in.
        SpindleDrives* drives = nullptr;
        // Their threading slow-down; when absent nothing slows the spindle.
        ThreadingSpindle* threading = nullptr;
        // The tool followed on the picture during machine moves; when absent it is not.
        ToolTrace* toolTrace = nullptr;
        // The diagnostics window's speed readout; when absent there is none.
        DiagnosticsSpeedView* diagnosticsView = nullptr;
        // The window's spindle tag, tool-change question and settings save; when absent a kept
        // tag and message boxes.
        OperationWindow* operationWindow = nullptr;
    };
    RunEngine(SystemState& sys, Ports ports);
    RunEngine(const RunEngine&) = delete;
    RunEngine& operator=(const RunEngine&) = delete;

    // Run/Step preparation of the run record: the run's start time, the pending summary, the
    // operator wait, the estimate and the run-time table start afresh.
    void StartRunTimes();
    // The last run's results cleared and the run flags set as a run begins (single step or not).
    void ArmRun(bool singleStep);

    ProgramRunner& runner() { return runner_; }
    LineDecoderPort& decoder() { return decoder_; }
    MetaCommands& metaCommands() { return meta_; }
    // The M codes of the line in the interpreter record, for the tool chest's tool change.
    MCodeHandler& mCodes() { return mcodes_; }
    LatheScreen& screen() { return screen_; }
    StatusDisplay& status() { return status_; }
    RunStopper& stopper() { return stopper_; }
    MoveSink& moves() { return moves_; }
    // Continue's completion of the path a stopped run left.
    StoppedPathResume& resume() { return resume_; }
    // Continue's first step, before it asks anything: the stopped run's record taken up. One
    // given up since the stop, or made untrue (another program text, the units, the tool or its
    // offsets), or a path that cannot be completed from where the tool stands, is refused with a
    // box that says why and what to do; otherwise the run's line, frame and modal state are put
    // back as the stop left them. So is a machine the controller does not report well enough to
    // compare with the stop's: what it does not say is not known. False when refused; the run
    // has then been stopped.
    bool TakeUpStoppedRun();
    // Continue's work before the run goes on (TakeUpStoppedRun first, unless it was just done):
    // the spindle as the program last had it (started and waited for, or stopped), and the
    // stopped path completed. False when the run does not go on; it has then been stopped.
    bool ResumeStoppedRun();
    // Continue's first step in Machine mode: the spindle the set-up names must be one that can
    // be started and confirmed turning before anything feeds. A serial drive off line (given up
    // over a fault) cannot: Continue is refused with a box that says what to do, and nothing is
    // sent. True when the run may go on.
    bool SpindleDriveAllowsContinue();
    UnitConversion& units() { return units_; }
    StepConversion& steps() { return steps_; }
    // The controller, spindle drive and motion services, for the start-up.
    CommandLayer& commands() { return commandsUsed_; }
    ControllerServices& controller() { return controllerUsed_; }
    MachineServices& machineServices() { return machineServicesUsed_; }
    SpindleDrives& drives() { return drivesUsed_; }
    LinkStartup& linkStartup() { return linkStartupUsed_; }
    // The board links, when the engine was given controller ports.
    ControllerBoard* board() { return board_ ? &*board_ : nullptr; }
    // Machine moves and their supervision, when the engine was given controller ports.
    MachineMoves* machineMoves() { return machineMoves_ ? &*machineMoves_ : nullptr; }
    MoveSupervision* supervision() { return supervision_ ? &*supervision_ : nullptr; }
    MotionStartup& motionStartup() { return motionStartupUsed_; }
    // Homing, return to start and the Control menu's sequences, when there is a board.
    Homing* homing() { return homing_ ? &*homing_ : nullptr; }
    OperationWindow& operation() { return operationUsed_; }
    // The spindle and output switching and the tool change, when there is a board.
    SpindleOutputs* spindleOutputs() { return spindleOutputs_ ? &*spindleOutputs_ : nullptr; }
    ToolChanger* toolChanger() { return toolChanger_ ? &*toolChanger_ : nullptr; }

private:
    SystemState& sys_;
    Ports ports_;

    // Controller, spindle drive and motion with no controller on line.
    OfflineControllerServices controller_;
    OfflineCommandLayer commands_;
    NoSpindleDrive drives_;
    NoMachineMover mover_;
    StepConversion steps_;
    OfflineDecoderServices motion_;
    NoControllerMachineServices machineServices_;
    OfflineLinkStartup linkStartup_;
    NoControllerMotionStartup motionStartup_;
    StateDecoderValues decoderValues_;

    // The board links over the controller ports, and the services the run uses: the board's
    // when there is one, else the offline stand-ins above.

    // The board's move watch: machine motion once the board exists, else the offline motion.
    class WatchThroughMotion final : public MoveWatcher {
    public:
        explicit WatchThroughMotion(RunEngine& engine) : engine_(engine) {}
        void WatchMove(bool waitTillToolStops) override {
            engine_.motionUsed_.WatchMove(waitTillToolStops);
        }

    private:
        RunEngine& engine_;
    };
    // The board's step scale: always the engine's own step conversion, board or none.
    class ScaleThroughSteps final : public StepScale {
    public:
        explicit ScaleThroughSteps(StepConversion& steps) : steps_(steps) {}
        float XStepsToUnits(int32_t steps) override { return steps_.XStepsToUnits(steps); }
        float ZStepsToUnits(int32_t steps) override { return steps_.ZStepsToUnits(steps); }
        int32_t XToSteps(float position) override { return steps_.XToSteps(position); }
        int32_t ZToSteps(float position) override { return steps_.ZToSteps(position); }

    private:
        StepConversion& steps_;
    };
    // Panel-stop outputs and spindle switch: the board's services once built, else offline.
    class OutputsThroughMachine final : public MachineServices, public SpindleSwitch {
    public:
        explicit OutputsThroughMachine(RunEngine& engine) : engine_(engine) {}
        void AllOutputsOff() override { used().AllOutputsOff(); }
        void SpindleCommand(int16_t direction) override { used().SpindleCommand(direction); }
        void StopSerialDrive() override {
            if (engine_.spindleOutputs_)
                engine_.spindleOutputs_->StopSerialDrive();
        }
        void StartSpindle() override { used().StartSpindle(); }
        int16_t ToolChange(const QString& line, int16_t& toolNo, float& xOffset,
                           float& zOffset) override {
            return used().ToolChange(line, toolNo, xOffset, zOffset);
        }
        void HomeToLimits(int16_t x, int16_t z) override { used().HomeToLimits(x, z); }
        void WatchMove(bool waitTillToolStops) override { used().WatchMove(waitTillToolStops); }
        void ZeroSpindleSpeed(int32_t potSteps) override { used().ZeroSpindleSpeed(potSteps); }
        void MachineMove(bool force) override { used().MachineMove(force); }
        int32_t XToSteps(float x) override { return used().XToSteps(x); }
        int32_t ZToSteps(float z) override { return used().ZToSteps(z); }

    private:
        MachineServices& used() { return engine_.machineServicesUsed_; }
        RunEngine& engine_;
    };
    WatchThroughMotion watch_;
    ScaleThroughSteps scale_;
    OutputsThroughMachine outputs_;
    std::optional<ControllerBoard> board_;
    CommandLayer& commandsUsed_;
    ControllerServices& controllerUsed_;
    LinkStartup& linkStartupUsed_;
    SpindleDrives& drivesUsed_;

    RunTimeBook runTimes_;
    UnitConversion units_;

    // The screen and the run's road to it.
    std::optional<StatusDisplay> ownStatus_;
    std::optional<LatheScreen> ownScreen_;
    StatusDisplay& status_;
    LatheScreen& screen_;
    // Machine moves and their supervision, when there is a board. The encoder window and the
    // shield wait are the board's short commands; the threading slow-down is the serial drives'
    // when the window gives them.

    // Encoder window and shield wait: the board's short commands with a board, else nothing.
    class MoveBoardThroughBoard final : public MoveBoardServices {
    public:
        explicit MoveBoardThroughBoard(std::optional<ControllerBoard>& board) : board_(board) {}
        void SetEncoderWindow(int16_t autoFix) override {
            if (board_)
                board_->board().SetEncoderWindow(autoFix);
        }
        void CheckShield() override {
            if (board_)
                board_->board().CheckShield();
        }

    private:
        std::optional<ControllerBoard>& board_;
    };
    // The panel stop's buttons and clean-up: always the run window, board or none.
    class PanelStopThroughRun final : public PanelStopWindow {
    public:
        explicit PanelStopThroughRun(RunWindow& window) : window_(window) {}
        void UpdateOutputButtons() override { window_.UpdateOutputButtons(); }
        void CleanUpAfterPanelStop() override { window_.CleanUp(1); }

    private:
        RunWindow& window_;
    };
    MoveBoardThroughBoard moveBoard_;
    NoThreadingSpindle threading_;
    PanelStopThroughRun panelStop_;
    ThreadingSpindle& threadingUsed_;
    NoToolTrace toolTrace_;
    ToolTrace& toolTraceUsed_;
    NoDiagnosticsSpeedView diagnosticsView_;
    DiagnosticsSpeedView& diagnosticsViewUsed_;
    std::optional<MoveSupervision> supervision_;
    std::optional<MachineMoves> machineMoves_;
    std::optional<MachineMotionServices> machineMotion_;
    MachineMover& moverUsed_;
    MotionServices& motionUsed_;
    // The runner's machine services: with a board, outputs and spindle, tool change, homing
    // and moves go to the machine; without one they stay offline.

    // The tool picture and pen for the tool change and homing: always the lathe screen.
    class DisplayThroughScreen final : public OperationDisplay {
    public:
        DisplayThroughScreen(LatheScreen& screen, ViewWindow& view)
            : screen_(screen), view_(view) {}
        void ShowToolPicture() override {
            screen_.ShowToolPicture();
            screen_.StretchToolImage();
        }
        void PlacePen(float x, float z) override {
            view_.PenX = view_.PenPrevX = x;
            view_.PenZ = view_.PenPrevZ = z;
        }

    private:
        LatheScreen& screen_;
        ViewWindow& view_;
    };
    PromptOperationWindow promptOperation_;
    OperationWindow& operationUsed_;
    DisplayThroughScreen operationDisplay_;
    std::optional<SpindleOutputs> spindleOutputs_;
    std::optional<ToolChanger> toolChanger_;
    std::optional<Homing> homing_;
    std::optional<BoardMachineServices> boardMachineServices_;
    MotionStartup& motionStartupUsed_;
    MachineServices& machineServicesUsed_;

    MoveExecution moves_;
    ScreenRunWindow window_;

    // The runner's side.
    RunnerParts parts_;
    RunLog log_;
    MainProgramStore store_;
    RunStopper stopper_;
    RunRecords records_;

    // The front end and the decoder.
    SyntaxErrorDialog syntax_;
    BlockTokenizer tokenizer_;
    WordReader words_;
    ProgramVariables vars_;
    SubprogramFlow flow_;
    MCodes mcodes_;
    DwellTimer dwell_;
    ArcMover arcs_;
    CannedCycles cycles_;
    LineDecoder decoder_;
    ProgramRunner runner_;
    MetaCommands meta_;
    StoppedPathResume resume_;
    // Where TakeUpStoppedRun found the tool, for the ResumeStoppedRun after it.
    std::optional<StoppedPathResume::Place> place_;
    QString changedSinceStop() const;
    std::optional<QString> machineChangedSinceStop();
    void putBackStoppedRun();
    bool sendProgramSpindleSpeed();
    bool spindleOutputsOn();
    bool putBackProgramOutputs();
};
