#pragma once

#include "settings/OperationGuard.h"
#include "settings/RunTimeTable.h"
#include "settings/StoppedPath.h"
#include "settings/StoppedRun.h"

#include <cstdint>
#include <QString>

// The runner's record of a program run, as the display and move execution read and write it.
// The runner owns it; it sits with the shared records so that every layer can read it.
// Flags hold -1 for true unless a field says otherwise.
struct RunState {
    int16_t ProgramRunning = 0;     // -1 while a program or a machine operation runs
    int16_t SingleStepMode = 0;     // 1 = the pause box opens before each line
    int16_t InteractiveRunning = 0; // -1 while typed commands run
    int16_t ProgramEnded = 0;       // 1 after the end of the program
    int32_t CurrentLine = 0;        // lines count from 1
    int32_t LoopCount = 0;          // remaining repeats from the line's L word
    int32_t LoopTotal = 0;          // repeat count of the current line, for the pass shown
    // Answer of the yes/no and syntax-error windows: 6 continue, 7 stop, 2 continue without
    // checking.
    int16_t DialogAnswer = 0;
    int32_t AbortRequest = 0; // non-zero aborts the run
    int32_t StopCode = 0;     // why the last move stopped
    int32_t PlotResult = 0;   // result of the last drawing
    float UserWaitSeconds = 0;
    float EstimatedSeconds = 0;
    int16_t MoveMode = 0;         // 0 program, 1 return to start, 2 homing, 3 manual positioning
    int32_t SpecialOperation = 0; // 0 none, 1 Move To Point, ... 6 jog
    int16_t ThreadingMove = 0;    // -1 while a spindle-synchronised pass runs
    int16_t DiagSessionActive = 0;

    // The runner's own fields.
    int16_t SkipComments = 0;          // -1 = no single-step pause on "/" lines
    int16_t CannedCycleSingleStep = 0; // pause between canned-cycle passes when single-stepping
    bool TerminatedAbnormally = false; // stopped from the pause window's Stop Program
    // The run carried out its end (M02, written or after the last line). Only this makes it a
    // finished run: a stop anywhere before, even while M02 runs the last contour block, leaves
    // it false, and the run's summary says "Program Stopped.".
    bool RunReachedEnd = false;
    int16_t RunSummaryPending = 0; // 1 when the run was started by Run or Step
    // From the run's first command to its closing "Q": the stop's own commands after M02 still
    // belong to the run, so the board's damaged answers to them are read as the run reads.
    bool RunUnderWay = false;
    int32_t RunStartTime = 0; // whole seconds since midnight
    int32_t RunEndTime = 0;   // plus 86400 when the run passed midnight
    QString TimingFileName;   // the run log; empty when none is written
    ::RunTimes RunTimes;      // seconds by tool and wait category
    int16_t PauseSource = 0;  // 0 key or button, 1 board inputs, 2 move supervision
    int16_t PauseBoxLeft = 0, PauseBoxTop = 0;
    // A file the run needs could not be written or read: the run stopped there, and its
    // summary says so in Graphic mode too.
    bool StoppedForFile = false;

    // A run from a line: the lines before it carried out by the interpreter with the machine
    // left out (a move only moves the program's position; nothing reaches the board, the drive
    // or the outputs, nothing waits), so that the start line begins in the state the program's
    // own flow leaves there. Machine: the machine is then brought to that state (the counters
    // follow a tool change as the change would load them); Drawing: the drawing starts there.
    enum class Rehearsal : int8_t { None, Machine, Drawing };
    Rehearsal Rehearsing = Rehearsal::None;
    bool rehearsing() const { return Rehearsing != Rehearsal::None; }
    // What ended the rehearsal short of its start line: the line whose outcome only the machine
    // or the operator knows, or the flow that never reaches the start line. Told once the
    // rehearsal has ended.
    QString RehearsalRefused;
    void refuseRehearsal(const QString& why) {
        if (RehearsalRefused.isEmpty())
            RehearsalRefused = why;
        stop();
    }

    // Every stop so far, from whichever window or fault: the operator's Stop or Abort in any
    // box, an expression's error box, a prompt's Cancel, M00/M01, a limit sensor, a lost board,
    // a drive that failed. Counted by stop() alone, so that a stop reaches the line being
    // carried out whichever flags it found set.
    uint32_t Stops = 0;
    // Stops as the line typed in the Interactive Command window began.
    uint32_t TypedLineStops = 0;
    // The operation the operator started and that is still under way; every entry that would
    // start another asks it first.
    OperationGuard Operation;
    // The run's path the board may not have finished; what a stop leaves for Continue.
    StoppedPath Path;
    // The stopped run Continue takes up (its path is Path).
    StoppedRun Stopped;

    // A stop: the run, and the typed line being carried out, end here.
    void stop() {
        ++Stops;
        ProgramRunning = 0;
    }
    // A line typed in the Interactive Command window is carried out from here; the window's
    // flag stays set between its lines, a stop ends only the line it came in.
    void beginTypedLine() {
        InteractiveRunning = -1;
        TypedLineStops = Stops;
    }
    bool typedLineRunning() const { return InteractiveRunning != 0 && TypedLineStops == Stops; }
    bool running() const { return ProgramRunning != 0 || typedLineRunning(); }
    // Something done since the stop made the stopped run untrue: Continue will not take it up,
    // and says why (`why` reads "<why> since the program stopped ..."). The first reason is
    // kept. Nothing while a run is under way: what the run itself does is its own.
    void dropStopped(const QString& why) {
        if (!Stopped.held || RunUnderWay)
            return;
        const int32_t again = Stopped.runAgainLine;
        const bool calls = Stopped.runAgainCalls;
        Stopped = StoppedRun{};
        Stopped.dropped = why;
        Stopped.droppedRunAgainLine = again;
        Stopped.droppedRunAgainCalls = calls;
        Path.clear();
    }
    // Machine parameters that differ from the stopped run's in anything its path, its tool or its
    // spindle depend on give it up.
    void dropStoppedIfMachineChanged(const MachineSettings& now) {
        if (Stopped.held && !sameRunMachine(Stopped.machine, now))
            dropStopped(StoppedRun::machineChangedText());
    }
    // A new run, or one that reached its end: nothing is left to take up, and nothing to refuse.
    void forgetStopped() {
        Stopped = StoppedRun{};
        Path.clear();
    }
};

// What an operation sets on the run's record for its own sake while it is under way: the
// manual operation's code, the kind of move, the run flag and why a pause box opened. Taken as
// the operation begins, it gives each field the operation set back as the operation found it,
// on every way out (its end, an early return, a refusal), so that an operation carried out
// inside another (the jog window's Return To Start inside a program's M66, say) leaves the
// outer one as it was: its run goes on, its toolbar, pause box and contour blocks as before.
// Only a stop that came meanwhile is kept: a stop ends whatever the operation was carried out
// in as well. A field the operation never set is left to whoever set it.
class OperationState {
public:
    explicit OperationState(RunState& run) : OperationState(run, run.Stops) {}
    // A part of an operation that began earlier (its own owner taken where the whole one
    // began): a stop since then is the part's too.
    OperationState(RunState& run, uint32_t stopsAtStart)
        : run_(run), special_(run.SpecialOperation), moveMode_(run.MoveMode),
          running_(run.ProgramRunning), pauseSource_(run.PauseSource), stops_(stopsAtStart) {}
    ~OperationState() { restore(); }
    OperationState(const OperationState&) = delete;
    OperationState& operator=(const OperationState&) = delete;

    void special(int32_t code) {
        set_ |= kSpecial;
        run_.SpecialOperation = code;
    }
    void moveMode(int16_t mode) {
        set_ |= kMoveMode;
        run_.MoveMode = mode;
    }
    // The operation's moves run under the run flag, so that a stop can end them. A stop that
    // came since the operation began (while the jog was stopped, say: that lets events
    // through) is never overridden: the flag is not set, and the operation, told so, starts
    // nothing and gives back what it took.
    [[nodiscard]] bool running() {
        if (stopped())
            return false;
        set_ |= kRunning;
        run_.ProgramRunning = -1;
        return true;
    }
    void pauseSource(int16_t source) {
        set_ |= kPauseSource;
        run_.PauseSource = source;
    }
    // Whether a stop came since the operation began.
    bool stopped() const { return run_.Stops != stops_; }
    // The stops counted as the operation began, for a part of it that takes an owner of its own.
    uint32_t stopsAtStart() const { return stops_; }
    // The operation is over: what it set as it was found, now rather than at the scope's end.
    void restore() {
        if (set_ & kSpecial)
            run_.SpecialOperation = special_;
        if (set_ & kMoveMode)
            run_.MoveMode = moveMode_;
        if (set_ & kPauseSource)
            run_.PauseSource = pauseSource_;
        if (set_ & kRunning)
            run_.ProgramRunning = stopped() ? int16_t{0} : running_;
        set_ = 0;
    }

private:
    static constexpr unsigned kSpecial = 1, kMoveMode = 2, kRunning = 4, kPauseSource = 8;
    RunState& run_;
    int32_t special_;
    int16_t moveMode_;
    int16_t running_;
    int16_t pauseSource_;
    uint32_t stops_;
    unsigned set_ = 0;
};

// A program or typed line belongs to the run it began in. Taken as the line (or one step of it)
// begins, it tells whether that run has ended since: stopped from whichever window or fault
// (RunState::stop()), or over. A stopped line carries nothing more out: no M, S, T or F word,
// output or move of it reaches the board or the machine state. A line begun outside a run (a
// tool change from the tool chest, say) is never stopped.
class LineRun {
public:
    explicit LineRun(const RunState& run) : run_(run), began_(run.running()), stops_(run.Stops) {}
    bool stopped() const { return began_ && (run_.Stops != stops_ || !run_.running()); }

private:
    const RunState& run_;
    bool began_;
    uint32_t stops_;
};
