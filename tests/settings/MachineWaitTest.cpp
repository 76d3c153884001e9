// The one wait on the machine: what ends it (what it waited for, a stop, what it serves, its
// bound), and what it serves on every turn.
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// The window's events: the test's script runs on the yields it names (a Stop pressed on the
// toolbar, Esc's pause box, a window's Cancel, the close box all come in as events).
class ScriptedPump final : public EventPump {
public:
    void yield() override {
        ++yields;
        if (onYield)
            onYield(yields);
    }
    int yields = 0;
    std::function<void(int)> onYield;
};

struct Case {
    const char* name;
    bool frozen;
    int stopOnYield;   // the stop comes on this yield (0: none)
    int doneAfterAsks; // what is waited for comes on this ask (0: never; -1 a settle time)
    int serveFalseOn;  // what the wait serves ends the work on this turn (0: never)
    double bound;
    WaitEnd end;
    double tookAtLeast, tookAtMost; // the clock's seconds
};

TEST(MachineWait, EndsOnWhatItWaitedForAStopWhatItServesOrItsBound) {
    const Case cases[] = {
        {"the input comes", false, 0, 5, 0, 10.0, WaitEnd::Reached, 0.04, 0.041},
        {"the input never comes", false, 0, 0, 0, 10.0, WaitEnd::TimedOut, 10.0, 10.011},
        {"Stop pressed during it", false, 3, 0, 0, 10.0, WaitEnd::Stopped, 0.02, 0.021},
        {"Stop pressed during a settle time", false, 7, -1, 0, 1.0, WaitEnd::Stopped, 0.06, 0.061},
        {"a settle time runs out", false, 0, -1, 0, 0.105, WaitEnd::Reached, 0.105, 0.1061},
        // A stop still in the window's queue as the wait ends is the wait's, not its next step's.
        {"Stop pressed as the input comes", false, 5, 5, 0, 10.0, WaitEnd::Stopped, 0.04, 0.041},
        {"Stop pressed as a settle time ends", false, 12, -1, 0, 0.105, WaitEnd::Stopped, 0.105,
         0.1061},
        // So too when it was there at the first look, after a frozen gap the click came in.
        {"Stop pressed before a reply already in", false, 1, 1, 0, 10.0, WaitEnd::Stopped, 0.0,
         0.0},
        {"a frozen wait sees no event", true, 1, 0, 0, 0.5, WaitEnd::TimedOut, 0.5, 0.511},
        {"the board lost while served", false, 0, 0, 4, 10.0, WaitEnd::Stopped, 0.03, 0.031},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        ScriptedPump pump;
        RunState run;
        run.ProgramRunning = -1;
        // A stop that came before the wait was made is not this wait's: it begins all the same.
        run.stop();
        run.ProgramRunning = -1;
        pump.onYield = [&](int n) {
            if (n == c.stopOnYield)
                run.stop();
        };
        MachineWait wait(clock, pump, run);
        wait.frozen(c.frozen);
        int served = 0;
        if (c.serveFalseOn > 0)
            wait.serving([&] { return ++served != c.serveFalseOn; });
        int asked = 0;
        int askedAfterStop = 0;
        const uint32_t stopsAtStart = run.Stops;
        const double start = clock.seconds();
        const WaitEnd end = c.doneAfterAsks < 0 ? wait.settle(c.bound)
                                                : wait.until(
                                                      [&] {
                                                          if (run.Stops != stopsAtStart)
                                                              ++askedAfterStop;
                                                          return ++asked == c.doneAfterAsks;
                                                      },
                                                      c.bound);
        const double took = clock.seconds() - start;
        EXPECT_EQ(end, c.end);
        EXPECT_GE(took, c.tookAtLeast - 1e-9);
        EXPECT_LE(took, c.tookAtMost);
        // Nothing is asked of the machine once the stop came.
        EXPECT_EQ(askedAfterStop, 0);
        EXPECT_EQ(wait.stopped(), c.stopOnYield > 0 && !c.frozen);
        if (c.frozen) {
            EXPECT_EQ(pump.yields, 0);
        } else if (end != WaitEnd::Reached || c.doneAfterAsks != 1) {
            EXPECT_GT(pump.yields, 0);
        }
    }
}

// A stop that comes while the machine is asked (a handler the read let run) ends the wait before
// the window's events or the caller's serving are run again.
TEST(MachineWait, AStopThatCameWhileTheMachineWasAskedEndsItAtOnce) {
    FakeClock clock;
    ScriptedPump pump;
    RunState run;
    MachineWait wait(clock, pump, run);
    int served = 0;
    wait.serving([&] {
        ++served;
        return true;
    });
    int asked = 0;
    const WaitEnd end = wait.until(
        [&] {
            if (++asked == 3)
                run.stop();
            return false;
        },
        10.0);
    EXPECT_EQ(end, WaitEnd::Stopped);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(served, 2);
    EXPECT_EQ(pump.yields, 2);
}

// The steps of one operation each wait as a copy of the wait made as it began: a stop since then
// ends a step's wait, whether it came before the step began or during it, before the machine is
// asked anything more; and so does a stop of the caller's own that the run does not count (a
// window's Exit that leaves the program's run going on), with or without a run.
TEST(MachineWait, ACopyAndTheCallersOwnStopEndItAsTheRunsStopDoes) {
    const struct {
        const char* name;
        bool withRun;
        bool runStoppedBeforeTheStep;
        int runStopOnYield, ownStopOnYield; // 0: none
        WaitEnd end;
        int asked; // -1: as many as the bound allows
    } cases[] = {
        {"no stop", true, false, 0, 0, WaitEnd::TimedOut, -1},
        {"the run stopped before the step began", true, true, 0, 0, WaitEnd::Stopped, 0},
        {"the run stopped during the step", true, false, 2, 0, WaitEnd::Stopped, 2},
        {"the window's own stop during the step", true, false, 0, 2, WaitEnd::Stopped, 2},
        {"the window's own stop without a run", false, false, 0, 2, WaitEnd::Stopped, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        ScriptedPump pump;
        RunState run;
        int exits = 0;
        MachineWait operation = MachineWait::forRun(clock, pump, c.withRun ? &run : nullptr);
        operation.alsoStoppedBy([&exits] { return exits != 0; });
        if (c.runStoppedBeforeTheStep)
            run.stop();
        pump.onYield = [&](int n) {
            if (n == c.runStopOnYield)
                run.stop();
            if (n == c.ownStopOnYield)
                ++exits;
        };
        MachineWait step(operation);
        int asked = 0;
        EXPECT_EQ(step.until([&] { return ++asked < 0; }, 0.1), c.end);
        if (c.asked >= 0) {
            EXPECT_EQ(asked, c.asked);
        }
        EXPECT_EQ(step.stopped(), c.end == WaitEnd::Stopped);
        EXPECT_EQ(operation.stopped(), c.end == WaitEnd::Stopped);
    }
}

// A wait outside any run has no run's stop to take in: it turns the window's events only for a
// stop of the caller's own or where the caller asks for them, and a run that stops meanwhile
// does not end it.
TEST(MachineWait, AWaitOutsideARunTurnsEventsOnlyForTheCallersOwnStopOrWhenAsked) {
    const struct {
        const char* name;
        bool ownStop, askedForEvents;
        bool turns;
    } cases[] = {
        {"nothing of its own", false, false, false},
        {"the window's own stop", true, false, true},
        {"the caller asked for the events", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        ScriptedPump pump;
        RunState unrelated;
        MachineWait wait = MachineWait::forRun(clock, pump, nullptr);
        if (c.ownStop)
            wait.alsoStoppedBy([] { return false; });
        if (c.askedForEvents)
            wait.frozen(false);
        pump.onYield = [&](int) { unrelated.stop(); };
        EXPECT_EQ(wait.settle(0.05), WaitEnd::Reached);
        EXPECT_EQ(pump.yields > 0, c.turns);
    }
}

// A watch of the counters outside any run is ended by no stop, even while the board holds the
// move and the window is live: the counters end it.
TEST(MachineWait, ACounterWatchIsEndedByNoStop) {
    FakeClock clock;
    ScriptedPump pump;
    RunState run;
    pump.onYield = [&](int) { run.stop(); };
    const double start = clock.seconds();
    EXPECT_EQ(MachineWait::counterWatch(clock, pump).frozen(false).settle(0.25), WaitEnd::Reached);
    EXPECT_GE(clock.seconds() - start, 0.25 - 1e-9);
    EXPECT_LE(clock.seconds() - start, 0.2511);
    EXPECT_GT(pump.yields, 0);
}

MachineWait gapOf(Clock& clock, MachineWait::Gap gap) {
    using Gap = MachineWait::Gap;
    switch (gap) {
    case Gap::ReplyByte:
        return MachineWait::gap<Gap::ReplyByte>(clock);
    case Gap::UsbReport:
        return MachineWait::gap<Gap::UsbReport>(clock);
    case Gap::CommandGap:
        return MachineWait::gap<Gap::CommandGap>(clock);
    case Gap::BoardReady:
        return MachineWait::gap<Gap::BoardReady>(clock);
    case Gap::DriveFrame:
        return MachineWait::gap<Gap::DriveFrame>(clock);
    case Gap::OutputPulse:
        return MachineWait::gap<Gap::OutputPulse>(clock);
    case Gap::WrongPassword:
        break;
    }
    return MachineWait::gap<Gap::WrongPassword>(clock);
}

// A gap no stop may end is frozen and bounded by its kind, whatever its caller asks: it turns no
// event (so no stop can come in), and it cannot be made to.
TEST(MachineWait, AGapStaysFrozenAndLastsNoLongerThanItsKindAllows) {
    using Gap = MachineWait::Gap;
    for (const Gap gap : {Gap::ReplyByte, Gap::UsbReport, Gap::CommandGap, Gap::BoardReady,
                          Gap::OutputPulse, Gap::WrongPassword}) {
        SCOPED_TRACE(static_cast<int>(gap));
        FakeClock clock;
        const double bound = MachineWait::gapBound(gap);
        const double start = clock.seconds();
        MachineWait wait = gapOf(clock, gap);
        EXPECT_EQ(wait.frozen(false).settle(60.0), WaitEnd::Reached);
        EXPECT_GE(clock.seconds() - start, bound - 1e-9);
        EXPECT_LE(clock.seconds() - start, bound + 1e-6);
        EXPECT_EQ(wait.until([] { return false; }, 60.0), WaitEnd::TimedOut);
        EXPECT_LE(clock.seconds() - start, 2 * bound + 0.011);
    }
}

// A loop of frozen stretches is one wait: after each step the window's events are let through
// and a stop asked for, so that a click made during a step ends the loop before the next one
// begins; a step's frozen stretches together last no longer than its bound, so that no loop of
// them can hide inside one step.
TEST(MachineWait, StepsLetAStopInBetweenThemAndHoldNoLongerThanTheirBound) {
    const struct {
        const char* name;
        bool withRun;     // a run's wait (else a counter watch outside any run)
        int clickInStep;  // the operator's click made during this step (0: none)
        int overAfter;    // the step that says the steps are over (0: none)
        double holdAsked; // each step's one frozen stretch
        WaitEnd end;
        int stepsRun;
        double tookAtMost;
    } cases[] = {
        {"all steps", true, 0, 0, 0.15, WaitEnd::Reached, 11, 11 * 0.15 + 1e-6},
        {"a stop pressed in the first step", true, 1, 0, 0.15, WaitEnd::Stopped, 1, 0.15 + 1e-6},
        {"a stop pressed in the fourth step", true, 4, 0, 0.15, WaitEnd::Stopped, 4,
         4 * 0.15 + 1e-6},
        {"a stop pressed in the last step", true, 11, 0, 0.15, WaitEnd::Stopped, 11,
         11 * 0.15 + 1e-6},
        {"a step says they are over", true, 0, 3, 0.15, WaitEnd::Reached, 3, 3 * 0.15 + 1e-6},
        {"a hold longer than the step's bound", true, 0, 0, 5.0, WaitEnd::Reached, 11,
         11 * 0.2 + 1e-6},
        // Outside a run nothing counts as a stop, but the window is live between the steps
        // all the same (a window's Exit acts on the machine itself).
        {"a counter watch outside a run", false, 2, 0, 0.01, WaitEnd::Reached, 11,
         11 * 0.01 + 1e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        ScriptedPump pump;
        RunState run;
        run.ProgramRunning = -1;
        bool clicked = false;
        // The click is taken at the window's next turn.
        pump.onYield = [&](int) {
            if (std::exchange(clicked, false))
                run.stop();
        };
        MachineWait wait =
            c.withRun ? MachineWait(clock, pump, run) : MachineWait::counterWatch(clock, pump);
        // No pace between two steps (the pace is the next case's).
        wait.every(0);
        int ran = 0;
        int askedAfterStop = 0;
        const uint32_t before = run.Stops;
        const double start = clock.seconds();
        const WaitEnd end = wait.steps(
            0.2,
            [&](MachineWait::Step& step) {
                EXPECT_EQ(step.index(), ran);
                if (run.Stops != before)
                    ++askedAfterStop;
                ++ran;
                const int yieldsBefore = pump.yields;
                step.hold(c.holdAsked);
                clicked = ran == c.clickInStep;
                // No click breaks into a step's frozen stretch.
                EXPECT_EQ(pump.yields, yieldsBefore);
                return ran != c.overAfter;
            },
            11);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(ran, c.stepsRun);
        // (A run's stop is no counter watch's.)
        if (c.withRun) {
            EXPECT_EQ(askedAfterStop, 0);
        }
        EXPECT_GE(pump.yields, ran) << "the window's turn after each step";
        EXPECT_LE(clock.seconds() - start, c.tookAtMost);
    }
}

// The steps' turn after each lets the window's events through twice at once: a click that comes
// in as the window takes its events after a step (which the window takes at its next look) ends
// the steps before the next one, with or without a pace between them; the pace keeps the window
// live.
TEST(MachineWait, AClickMadeAsTheTurnAfterAStepBeganIsTakenBeforeTheNextStep) {
    for (const int pace : {0, 10}) {
        SCOPED_TRACE(pace);
        FakeClock clock;
        ScriptedPump pump;
        RunState run;
        run.ProgramRunning = -1;
        int clickedAt = 0;
        int ran = 0;
        pump.onYield = [&](int n) {
            if (ran == 1 && clickedAt == 0)
                clickedAt = n;
            else if (clickedAt > 0 && n > clickedAt && run.Stops == 0)
                run.stop();
        };
        const double start = clock.seconds();
        const WaitEnd end = MachineWait(clock, pump, run)
                                .every(pace)
                                .steps(
                                    0.2,
                                    [&](MachineWait::Step& step) {
                                        ++ran;
                                        step.hold(0.15);
                                        return true;
                                    },
                                    11);
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(end, WaitEnd::Stopped);
        EXPECT_LE(clock.seconds() - start, 0.15 + 1e-6);
    }
}

// A step's own wait for the machine (the turret's in-position input) lets the window's events
// through and ends on a stop like any; and a stop pressed as it ends on its first look is taken
// before the next step all the same.
TEST(MachineWait, AStepsOwnWaitEndsOnAStopAndAQuickOneStillLetsTheStopIn) {
    FakeClock clock;
    ScriptedPump pump;
    RunState run;
    run.ProgramRunning = -1;
    int looks = 0;
    pump.onYield = [&](int n) {
        if (n == 1)
            run.stop();
    };
    MachineWait wait(clock, pump, run);
    int ran = 0;
    const WaitEnd end = wait.steps(
        0.2,
        [&](MachineWait::Step& step) {
            ++ran;
            step.hold(0.1);
            // In position at the first look: no turn of its own.
            return step.until([&] { return ++looks > 0; }, 10.0) == WaitEnd::Reached;
        },
        11);
    EXPECT_EQ(end, WaitEnd::Stopped);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(looks, 1);
}

// The steps of a gap, which no stop may end, turn no events, and its bound holds for all of
// them together.
TEST(MachineWait, AGapsStepsTurnNothingAndShareItsBound) {
    FakeClock clock;
    ScriptedPump pump;
    const double start = clock.seconds();
    int ran = 0;
    EXPECT_EQ(MachineWait::gap<MachineWait::Gap::OutputPulse>(clock).steps(
                  0.2,
                  [&](MachineWait::Step& step) {
                      ++ran;
                      step.hold(0.2);
                      return true;
                  },
                  10),
              WaitEnd::Reached);
    EXPECT_EQ(ran, 10);
    EXPECT_LE(clock.seconds() - start, MachineWait::gapBound(MachineWait::Gap::OutputPulse) + 1e-6);
}

} // namespace
