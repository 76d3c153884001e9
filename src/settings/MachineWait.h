#pragma once

#include "platform/HidDevice.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

class Clock;
class EventPump;
struct RunState;

// How a wait on the machine ended.
enum class WaitEnd {
    Reached,  // what it waited for came; for a settle time or a dwell, the time is over
    Stopped,  // a stop came (see MachineWait), or what the wait serves said the work is over
    TimedOut, // the bound passed without it: the caller tells what did not happen
};

// The one wait on the machine: the board, a drive, an input, a settle time, a dwell. Every loop
// that waits for the machine waits here, and nowhere else does the program sleep or poll the
// machine in a loop, so that what a wait serves is the same for all of them:
// - the window's events on every turn (unless frozen), so that the toolbar's Stop, Esc, a
//   window's Cancel, the close box and an end request are acted on while it waits;
// - what the caller gives it to serve on every turn (`serving`): the board's supervision (a
//   counter poll), a cut's drive;
// - a stop: one that came since the wait was made (RunState::stop(), which every stop calls,
//   from whichever window, key or request) ends it at once; a wait that lets events through
//   lets them through once more as it ends, also when what it waits for was there at once (a
//   reply in after a frozen gap), so that a stop still in the window's queue ends it rather
//   than the step after it;
// - a bound: it ends when `seconds` have passed, and the caller's box says what did not happen.
// A wait made once a stop came (the stop's own commands) is not ended by that stop, only by a
// later one.
//
// The rule holds by construction: the clock's sleep, the event pump's turn and the HID device's
// timed read are reachable only from here (the seams make them private to this class); the few
// turns that are no wait are named (Turn), and WaitDisciplineTest reads the built libraries for
// who turns which, and for any other sleep, event turn, blocking read or poll of the system or
// of Qt.
class MachineWait {
public:
    // The few waits no stop may end. Each is frozen (no event turns, so no stop can come in
    // meanwhile), short and bounded by `gapBound`; each says here why no stop may end it.
    enum class Gap {
        // The 1 ms between two looks at the serial line while one reply of the board comes in
        // (Rx720Link::rxProcessChar): the bytes of one reply belong together, and the read is
        // bounded by the protocol's own limits (5 s without a byte, 10 s in all).
        ReplyByte,
        // One input report of the board's USB road, read with the device's own 10 ms time-out
        // (UsbLink::ReadReport, at most 50 empty reports): the same reply read on the USB road.
        UsbReport,
        // The time the board's protocol asks between a command and the reading of its answer
        // (the speed command, the probe, the version and buffer questions of the connection,
        // the set-up's extra delay between commands): no click may come between the two.
        CommandGap,
        // The time a board that has just appeared on USB needs before it takes any command
        // (UsbLink::rxInitComm and its reconnection): a stop cannot reach it sooner, and the
        // connection's first command is the board's "Q".
        BoardReady,
        // A drive's gap after a frame, as its protocol asks (the Sorvex and TECO lines): no
        // click may come between two frames.
        DriveFrame,
        // The length of an output's pulse (the spindle's stop pulse): a pulse cut short may
        // not be taken by the machine, and its end switches the output off whatever came.
        OutputPulse,
        // The pause after a wrong password: no machine is involved and the window is frozen on
        // purpose, so that guesses cannot be typed in quick succession.
        WrongPassword,
    };
    // The longest a gap may last, in seconds.
    static double gapBound(Gap gap);
    // A wait of that kind: frozen (it lets no events through), ended by no stop. One function
    // each, so that the libraries say who waits which gap (WaitDisciplineTest).
    template <Gap kind> static MachineWait gap(Clock& clock);
    // A watch of the board's counters outside any run (homing's settle and resynchronisation,
    // a jog or Move To Point): no run's record counts its stops, so it ends on the counters
    // themselves, bounded by its count of reads and the held-move bound, and it is frozen
    // unless the board holds the move, which the operator's pause box (whose Abort stops the
    // board) ends.
    static MachineWait counterWatch(Clock& clock, EventPump& pump);

    // The places that let the window's events through while no wait is under way: work that
    // goes on by itself, step by step, and is no wait on the machine, turns the events once
    // between two of its steps so that the window stays live and a stop is taken before the
    // next step, which asks for it. Each kind says why it is no wait; the libraries are read for
    // who turns which kind (WaitDisciplineTest), so a new place is named here and there first. A
    // loop that repeats until the machine changes is a wait, and waits with until() or settle().
    enum class Turn {
        // Between the words, lines, passes and segments of a program decoded (and drawn): each
        // step is the program's, and each move's wait on the board is its own MachineWait.
        Decoding,
        // Once before a box is shown, so that the window stands drawn as the box speaks of it.
        BeforeBox,
        // Between the lines of a listing laid out on pages: no machine.
        Printing,
        // Between the tools of a table converted to other units: no machine.
        Converting,
        // Between two steps of an operation on the board or a drive (a command's exchange, a
        // homing move, a diagnostic pass, a drive's detection, a probe of a port), each of which
        // waits in its own MachineWait or gap: a click made during a step is taken before the
        // next, which asks whether a stop came.
        BetweenSteps,
        // Once after a stop's own commands, so that what came in meanwhile (a second click, the
        // close box) is taken by the window before anything else is done.
        AfterStop,
        // While the board's reply is awaited past a board's answering time (Rx720Link's read,
        // whose looks at the line are ReplyByte gaps): the read is the protocol's and goes on to
        // its reply or its limit (5 s without a byte), but a silent board must not hold the
        // operator's Stop for it. The stop is taken here: what can be reached (the serial
        // drive, the run's record) is stopped at once, and the stop's "Q" takes up the reply
        // owed and leaves as soon as the board can take it.
        ReplyAwaited,
    };
    template <Turn kind> static void turn(EventPump& pump);

    // `run`: whose stops end the wait.
    MachineWait(Clock& clock, EventPump& pump, const RunState& run);
    // A wait while no run is under way, so that no run's stop can end it: a drive's reply at
    // start-up or in its detection, a turret turned from a window that has no program to run.
    // Frozen unless its caller lets the window's events through for a stop of its own to come
    // in (alsoStoppedBy: the window's Exit), and bounded by its caller's count or time. Its
    // places are named, as the gaps' are (WaitDisciplineTest). A wait that names no run is this,
    // a gap or a counter watch.
    static MachineWait outsideRun(Clock& clock, EventPump& pump);
    // The run's wait where there is one, else a wait outside any run.
    static MachineWait forRun(Clock& clock, EventPump& pump, const RunState* run);

    // Served on every turn after the window's events; false ends the wait (Stopped): the work
    // it served was stopped or lost meanwhile.
    MachineWait& serving(std::function<bool()> serve);
    // No window events: a short wait whose timing the board's protocol needs (a lock pulse's
    // length, the gap after a frame), which no click may break into. A stop that came before it
    // still ends it. One such wait, once: a loop of them is made with steps(), which lets a
    // stop in between them (the places that freeze a wait by hand are named, each with its
    // reason, in WaitDisciplineTest).
    MachineWait& frozen(bool on = true);
    // The time between two turns, in milliseconds (10 unless set). None (0): what `done` asks
    // of the board on each turn, an exchange that takes its own time, is the wait's pace.
    MachineWait& every(int ms);
    // A stop of the caller's own that the run's record does not count (a window's Exit that ends
    // what the window started and leaves the program's run going on): asked wherever a stop of
    // the run is, it ends the wait as that does, and stopped() says so.
    MachineWait& alsoStoppedBy(std::function<bool()> stopped);

    // The bound of a wait that what it waits for ends itself, by a count of its own (the board's
    // answers, the stall rule) or a time it keeps and shows (a dwell, an output's delay): a watch
    // of a feed takes what it takes.
    static constexpr double kNoTimeBound = std::numeric_limits<double>::infinity();

    // Until `done` says so, at most `seconds`. `done` is asked first on every turn, after the
    // stop; it may poll the board, a drive or an input.
    WaitEnd until(const std::function<bool()>& done, double seconds);

    // Steps with a stop between them. A loop of stretches that no click may break into (a lock
    // pulse and its pause, one reading of the board's counters, one look at a line that a reply
    // is coming on, a drive's frame) is a wait on the machine as a whole, however short each
    // stretch: after each step the window's events are let through at once, twice (what came
    // in during the step, and what came in as the window took that), whatever the wait is, and
    // a stop is asked for after each; between two steps the window stays live for the steps'
    // pace (`every`: 10 ms unless set, none with every(0)), so that a step need not wait before
    // it asks the machine again. So no stretch the operator cannot break into lasts longer than
    // one step, and a stop ends the loop before the next step begins. It is the only way to
    // string frozen stretches together: a step's stretches (Step::hold) last at most
    // `stepBound` seconds together, so that a step cannot itself be a loop of them.
    //
    // The steps of a gap's wait (gap()) turn no events, since no stop may end a gap: the gap's
    // bound then holds for all of its steps together.
    class Step {
    public:
        // The step's number, from 0.
        int index() const { return index_; }
        // A stretch of the step that no click breaks into (no event turns), cut to what is left
        // of the step's bound. A stop that came before it ends it at once.
        WaitEnd hold(double seconds);
        // A wait within the step that lets the window's events through wherever the steps'
        // wait does (a run's, one with a stop of its caller's own), ended by the same stops;
        // its own bound is the caller's.
        WaitEnd until(const std::function<bool()>& done, double seconds);
        WaitEnd settle(double seconds);
        // Whether a stop came since the steps' wait was made.
        bool stopped() const;

    private:
        friend class MachineWait;
        Step(MachineWait& wait, int index, double bound)
            : wait_(wait), index_(index), left_(bound) {}
        MachineWait& wait_;
        int index_;
        double left_; // of the step's bound, for its holds
    };
    // No count: the steps go on until one says they are over.
    static constexpr int kUntilOver = std::numeric_limits<int>::max();
    // Runs `step` `count` times at most, the window's turns and a look for a stop after each. A
    // step returns true to go on, false when the steps are over (what it waited for came, or it
    // gave up: it keeps its own record of which). Reached when the count is done or a step said
    // they are over; Stopped when a stop came, before a step or after one.
    WaitEnd steps(double stepBound, const std::function<bool(Step&)>& step, int count = kUntilOver);
    // A settle time or a dwell: the whole time (Reached) unless a stop comes first.
    WaitEnd settle(double seconds);
    // A gap's one pace between two looks at a line: the clock's sleep of `ms` at once (capped
    // at the gap's bound), with no turn; any other wait settles `ms`.
    void pace(int ms);
    // One input report read with the device's time-out (a gap's wait: UsbReport).
    HidDevice::Result readReport(HidDevice& device, QByteArray& report, int timeoutMs);

    // Whether a stop came since the wait was made (or the caller's own stop says so). A copy
    // counts from where its original was made: the steps of one operation, each waiting as its
    // own copy, all end on a stop since the operation began.
    bool stopped() const;
    // The stops counted as the wait was made.
    uint32_t stopsAtStart() const { return stops_; }

private:
    MachineWait(Clock& clock, EventPump& pump, const RunState* run);
    static MachineWait makeGap(Clock& clock, Gap gap);

    Clock& clock_;
    EventPump& pump_;
    const RunState* run_;
    uint32_t stops_;
    std::function<bool()> serve_;
    std::function<bool()> ownStop_;
    bool frozen_ = false;
    bool unfrozen_ = false;   // the caller asked for the window's events
    bool outsideRun_ = false; // made by outsideRun: no run's stop can end it
    int everyMs_ = 10;
    // A gap's bound (seconds), which caps every wait made of it; none for the other waits.
    double gapBound_ = -1;
};
