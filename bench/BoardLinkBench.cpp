// The program's own cost of talking to the RX720 board: a counter poll ("e", its acknowledge and
// its reply) over a pseudo-terminal to the board simulator, and the polls a second that move
// supervision makes during a long move. A pseudo-terminal has no wire delay, so the time is the
// program's (and the simulator's) overhead; the wire time of the same bytes at 115200 baud is
// given beside it.

#include "BoardSimulator.h"
#include "FakeStepCard.h"
#include "interpreter/InterpreterPorts.h"
#include "interpreter/RunnerPorts.h"
#include "links/ControllerBoard.h"
#include "links/OfflineDialog.h"
#include "links/SpindleDrive.h"
#include "motion/MoveBoardServices.h"
#include "motion/MoveSeams.h"
#include "motion/MoveSupervision.h"
#include "motion/StepConversion.h"
#include "platform/EncoderBoard.h"
#include "platform/EventPump.h"
#include "platform/HidapiDevice.h"
#include "platform/InterfaceLock.h"
#include "platform/StatusSink.h"
#include "QuietServices.h"
#include "settings/DiagnosticsState.h"
#include "settings/ErrorReporter.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MessageTexts.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "SilentPrompts.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

struct NoPump final : EventPump {
    void yield() override {}
};
struct NoStatus final : StatusSink {
    void setPanelText(int, const QString&) override {}
};
struct NoLock final : InterfaceLock {
    void LockUserInterface() override {}
    void UnlockUserInterface() override {}
};
// The communications error box shows nothing and returns, so a failed read does not block the
// loop.
struct ContinueOffline final : OfflineDialog {
    void showRX720CommError() override {}
};
struct NoWatch final : MoveWatcher {
    void WatchMove(bool) override {}
};
// Forwards to the same StepConversion that supervision uses, so the board and supervision convert
// units with the same settings.
struct Scale final : StepScale {
    explicit Scale(StepConversion& s) : steps(s) {}
    float XStepsToUnits(int32_t n) override { return steps.XStepsToUnits(n); }
    float ZStepsToUnits(int32_t n) override { return steps.ZStepsToUnits(n); }
    int32_t XToSteps(float x) override { return steps.XToSteps(x); }
    int32_t ZToSteps(float z) override { return steps.ZToSteps(z); }
    StepConversion& steps;
};
struct NoWindow final : BoardWindow {
    void setProgressVisible(bool) override {}
    void showStatusBar() override {}
    bool spindleButtonOn() const override { return false; }
};
struct NoReconnect final : ReconnectWindow {
    bool unloading() const override { return false; }
    void setBusyPointer(bool) override {}
};
struct NoCounters final : PositionDisplay {
    void UpdatePositionCounters() override {}
};
struct NoDialogs final : RunDialogs {
    void ShowKeyPause() override {}
    StopChoice ShowStopWindow(const QString&, const QString&, bool) override { return {}; }
    void ShowJogWindow(bool) override {}
    void ShowKeyAbort() override {}
};
struct NoPanel final : PanelStopWindow {
    void UpdateOutputButtons() override {}
    void CleanUpAfterPanelStop() override {}
};
struct NoStopper final : ProgramStopper {
    void StopProgram() override {}
};

// The board links and move supervision over the simulator, connected at 115200 baud.
struct BoardOnSimulator {
    // Members are built in declaration order, not in the order of this list. So each member an
    // initialiser names must be declared above the one taking it, which is why board and
    // supervision come last.
    BoardOnSimulator()
        : line(sim), clock(sim), errors(fileAccessed, prompts),
          steps(settings, machine, run, errors), scale(steps),
          board({link, settings, machine, run, interp, program},
                {line, card, clock, pump, status, prompts, log, dialog, watch, scale, lock,
                 encoderBoard, window, spindleSwitch, errors, offlineStartup, usb, reconnect}),
          supervision({machine, run, settings, interp, link, spindle, diagnostics, messages},
                      {board.commands(), steps, counters, trace, diagnosticsView, status, drives,
                       threading, dialogs, outputs, panel, stopper, prompts, clock, pump}) {
        // The settings are filled in after the board is built but before InitControllerCard below,
        // so the card starts with these values: the RX720 on port 2 at 115200 baud.
        settings.CardType = QStringLiteral("rx720");
        settings.RX720ComPort = 2;
        settings.RX720BaudRate = 115200;
        settings.XStepsInRev = 400;
        settings.XScrewPitch = 20;
        settings.ZStepsInRev = 400;
        settings.ZScrewPitch = 16;
        settings.XPolarity = settings.ZPolarity = 1;
        settings.UnitsScale = settings.MachineScale = 1;
        settings.ExtraCommDelay = 0.003f;
        machine.MachineMode = 1;
        // Starts the rx720 card over the simulator line. It has to follow the settings above.
        board.startup().InitControllerCard(QStringLiteral("rx720"), 0, true);
    }
    BoardSimulator sim;
    SimulatorLine line;
    SimulatorClock clock;
    NoPump pump;
    ControllerLink link;
    MachineSettings settings;
    MachineState machine;
    RunState run;
    InterpreterState interp;
    SpindleDriveLink spindle;
    DiagnosticsState diagnostics;
    MessageTexts messages;
    QString fileAccessed;
    SilentPrompts prompts;
    ErrorReporter errors;
    StepConversion steps;
    Scale scale;
    FakeStepCard card;
    NoStatus status;
    NoCommLog log;
    ContinueOffline dialog;
    NoWatch watch;
    NoLock lock;
    ProgramText program;
    NoEncoderBoard encoderBoard;
    NoWindow window;
    NoSpindleSwitch spindleSwitch;
    HidapiDevice usb; // the board is on its serial port here
    NoReconnect reconnect;
    OfflineLinkStartup offlineStartup;
    ControllerBoard board;
    NoCounters counters;
    NoSpindleDrive drives;
    NoThreadingSpindle threading;
    NoToolTrace trace;
    NoDiagnosticsSpeedView diagnosticsView;
    NoDialogs dialogs;
    QuietMachineServices outputs;
    NoPanel panel;
    NoStopper stopper;
    MoveSupervision supervision;
};

// Wire time of a poll at 115200 baud (10 bits a byte): the command packet, the acknowledge and
// the counter reply, framed.
double wireSeconds(const QByteArray& reply) {
    // Counts the framed bytes of the command, of its acknowledge and of the reply, at 10 bits
    // each. For example, 30 bytes give 300 / 115200 ≈ 2.6 ms.
    const qsizetype bytes = BoardSimulator::packet("E").size() +
                            BoardSimulator::packet(QByteArray("E") + char(3)).size() +
                            BoardSimulator::packet(reply).size();
    return double(bytes) * 10.0 / 115200.0;
}

void BM_CounterPollRoundTrip(benchmark::State& state) {
    BoardOnSimulator b;
    // Each iteration sends "e" and then reads until the "E" reply, so one iteration is one full
    // poll. DoNotOptimize keeps the stored response from being optimised away.
    for (auto _ : state) {
        b.board.commands().DriverSend(QStringLiteral("e"), false);
        b.board.commands().DriverGet(QString(), QStringLiteral("E"), true, true);
        benchmark::DoNotOptimize(b.link.CommandResponse);
    }
    // The wire time is worked out for a reply of five zero fields.
    state.counters["wire_us"] = wireSeconds("E0,0,0,0,0") * 1e6;
}
BENCHMARK(BM_CounterPollRoundTrip)->Unit(benchmark::kMicrosecond);

// One long move followed to its end: polls a second of real time.
void BM_WatchMovePolls(benchmark::State& state) {
    BoardOnSimulator b;
    double polls = 0, seconds = 0;
    for (auto _ : state) {
        // Clearing the simulator's command log first means the "E" count below holds only this
        // iteration's polls.
        b.sim.clearLog();
        b.run.ProgramRunning = -1;
        // The target switches between 0 and -2, and the step count is taken from the current Z
        // position, so each iteration moves the other way from where the last one ended.
        b.machine.TargetZ = b.machine.TargetZ == 0 ? -2.0f : 0.0f;
        // Each command is followed by a read until its upper-case letter, as with the poll above,
        // so the move is underway before supervision starts.
        b.board.commands().DriverSend(QStringLiteral("v4000"), false);
        b.board.commands().DriverGet(QString(), QStringLiteral("V"), true, true);
        const int32_t steps = b.steps.ZToSteps(b.machine.TargetZ - b.machine.mzpos);
        b.board.commands().DriverSend(
            QStringLiteral("m0,") + QString::number(steps) + QStringLiteral(",0,0"), false);
        b.board.commands().DriverGet(QString(), QStringLiteral("M"), true, true);
        // Only WatchMove is timed; the setup commands before it are left out of the seconds.
        const auto start = std::chrono::steady_clock::now();
        b.supervision.WatchMove(false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        polls += double(b.sim.commandLog().count(QStringLiteral("E")));
    }
    // Total polls divided by total watch time, across the five fixed iterations, rather than an
    // average of per-iteration rates.
    state.counters["polls_per_s"] = polls / seconds;
    state.counters["polls_per_move"] = polls / double(state.iterations());
}
BENCHMARK(BM_WatchMovePolls)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
