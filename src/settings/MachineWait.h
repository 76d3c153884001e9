#pragma once

#include <cstdint>
#include <functional>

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
//   from whichever window, key or request) ends it at once; a wait that let events through
//   lets them through once more as it ends, so that a stop still in the window's queue ends it
//   rather than the step after it;
// - a bound: it ends when `seconds` have passed, and the caller's box says what did not happen.
// A wait made once a stop came (the stop's own commands) is not ended by that stop, only by a
// later one.
class MachineWait {
public:
    // `run`: whose stops end the wait; none for a wait no stop may end (the program's own
    // start-up, a gap the board's protocol needs between two frames).
    MachineWait(Clock& clock, EventPump& pump, const RunState* run);

    // Served on every turn after the window's events; false ends the wait (Stopped): the work
    // it served was stopped or lost meanwhile.
    MachineWait& serving(std::function<bool()> serve);
    // No window events: a short wait whose timing the board's protocol needs (a lock pulse's
    // length, the gap after a frame), which no click may break into. A stop that came before it
    // still ends it.
    MachineWait& frozen(bool on = true);
    // The time between two turns, in milliseconds (10 unless set).
    MachineWait& every(int ms);
    // A stop of the caller's own that the run's record does not count (a window's Exit that ends
    // what the window started and leaves the program's run going on): asked wherever a stop of
    // the run is, it ends the wait as that does, and stopped() says so.
    MachineWait& alsoStoppedBy(std::function<bool()> stopped);

    // Until `done` says so, at most `seconds`. `done` is asked first on every turn, after the
    // stop; it may poll the board, a drive or an input.
    WaitEnd until(const std::function<bool()>& done, double seconds);
    // A settle time or a dwell: the whole time (Reached) unless a stop comes first.
    WaitEnd settle(double seconds);

    // Whether a stop came since the wait was made (or the caller's own stop says so). A copy
    // counts from where its original was made: the steps of one operation, each waiting as its
    // own copy, all end on a stop since the operation began.
    bool stopped() const;
    // The stops counted as the wait was made.
    uint32_t stopsAtStart() const { return stops_; }

private:
    Clock& clock_;
    EventPump& pump_;
    const RunState* run_;
    uint32_t stops_;
    std::function<bool()> serve_;
    std::function<bool()> ownStop_;
    bool frozen_ = false;
    int everyMs_ = 10;
};
