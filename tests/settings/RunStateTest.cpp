// Which lines a stop ends: the line of a run, and the line typed in the Interactive Command
// window, whichever flags the stop found set; never a line begun after it, nor one begun while
// nothing ran.
#include "settings/RunState.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct LineCase {
    const char* name;
    std::function<void(RunState&)> begin; // what runs as the line begins
    std::function<void(RunState&)> then;  // what happens during the line
    bool stopped;
};

TEST(LineRun, AStopEndsTheLineItCameInWhereverTheLineCameFrom) {
    const auto inARun = [](RunState& r) { r.ProgramRunning = -1; };
    const auto typed = [](RunState& r) { r.beginTypedLine(); };
    const auto nothing = [](RunState&) {};
    const auto stop = [](RunState& r) { r.stop(); };
    const LineCase cases[] = {
        {"run, stopped", inARun, stop, true},
        {"run, ended without a stop", inARun, [](RunState& r) { r.ProgramRunning = 0; }, true},
        // An operation inside the line set the run flag again after the stop.
        {"run, stopped, flag set again", inARun,
         [](RunState& r) {
             r.stop();
             r.ProgramRunning = -1;
         },
         true},
        {"run, nothing", inARun, nothing, false},
        {"typed, stopped", typed, stop, true},
        {"typed, a Move To Point inside stopped", typed,
         [](RunState& r) {
             r.ProgramRunning = -1;
             r.stop();
         },
         true},
        {"typed, nothing", typed, nothing, false},
        // The window's next line begins afresh after a stop.
        {"typed after a stopped one",
         [](RunState& r) {
             r.beginTypedLine();
             r.stop();
             r.beginTypedLine();
         },
         nothing, false},
        // A tool change from the tool chest, say.
        {"outside any run, stopped", nothing, stop, false},
    };
    for (const LineCase& c : cases) {
        RunState run;
        c.begin(run);
        const LineRun line(run);
        c.then(run);
        EXPECT_EQ(line.stopped(), c.stopped) << c.name;
        // What asks running() alone (the move, the arc, the outputs) sees the stop as well.
        if (c.stopped && run.ProgramRunning == 0) {
            EXPECT_FALSE(run.running()) << c.name;
        }
    }
}

// What an operation set for itself is given back as the operation found it, on every way out;
// an operation inside another leaves the outer one's state, its run flag included, unless a
// stop came meanwhile; what the operation never set stays as others left it.
struct StateCase {
    const char* name;
    std::function<void(RunState&)> before; // what was under way as the operation began
    std::function<void(RunState&, OperationState&)> during;
    // After: SpecialOperation, MoveMode, ProgramRunning, PauseSource.
    int32_t special;
    int16_t moveMode, running, pauseSource;
};

TEST(OperationState, GivesBackWhatTheOperationSetAsItFoundIt) {
    const auto idle = [](RunState&) {};
    const auto inARun = [](RunState& r) { r.ProgramRunning = -1; };
    const auto inTheJog = [](RunState& r) { r.SpecialOperation = 6; };
    const auto returnToStart = [](RunState& r, OperationState& o) {
        (void)r;
        o.special(2);
        EXPECT_TRUE(o.running());
        o.moveMode(1);
    };
    const StateCase cases[] = {
        {"alone", idle, returnToStart, 0, 0, 0, 0},
        {"inside the menu's jog", inTheJog, returnToStart, 6, 0, 0, 0},
        {"inside a run's line", inARun, returnToStart, 0, 0, -1, 0},
        {"inside a run's line, stopped", inARun,
         [&](RunState& r, OperationState& o) {
             returnToStart(r, o);
             r.stop();
             r.ProgramRunning = -1; // the operation's own flag set again after the stop
         },
         0, 0, 0, 0},
        {"inside a run's line, the operation ending its own flag", inARun,
         [&](RunState& r, OperationState& o) {
             returnToStart(r, o);
             r.ProgramRunning = 0;
         },
         0, 0, -1, 0},
        {"a pause box inside a return to start",
         [](RunState& r) {
             r.SpecialOperation = 2;
             r.MoveMode = 1;
             r.ProgramRunning = -1;
             r.PauseSource = 2;
         },
         [](RunState&, OperationState& o) { o.pauseSource(0); }, 2, 1, -1, 2},
        // The stop's own reset of a field the operation did not set is kept.
        {"a field it never set", inARun,
         [](RunState& r, OperationState& o) {
             o.special(1);
             r.MoveMode = 3;
         },
         0, 3, -1, 0},
    };
    for (const StateCase& c : cases) {
        RunState run;
        c.before(run);
        {
            OperationState operation(run);
            c.during(run, operation);
        }
        EXPECT_EQ(run.SpecialOperation, c.special) << c.name;
        EXPECT_EQ(run.MoveMode, c.moveMode) << c.name;
        EXPECT_EQ(run.ProgramRunning, c.running) << c.name;
        EXPECT_EQ(run.PauseSource, c.pauseSource) << c.name;
    }
}

// Given back early, the state is not given back a second time at the scope's end: what was
// set after the early give-back stays.
TEST(OperationState, AnEarlyGiveBackIsTheOnlyOne) {
    RunState run;
    {
        OperationState operation(run);
        operation.special(3);
        EXPECT_TRUE(operation.running());
        operation.restore();
        EXPECT_EQ(run.SpecialOperation, 0);
        EXPECT_EQ(run.ProgramRunning, 0);
        run.ProgramRunning = -1; // a run started from what the operation led to
    }
    EXPECT_EQ(run.ProgramRunning, -1);
}

} // namespace

// A stop that came between the operation's beginning and its run flag (the jog's stop lets
// events through: Stop, Esc, a window's close, a lost board) is never overridden: the flag is
// refused, whether the operation stands alone or inside a run, and nothing it set outlives it.
TEST(OperationState, RefusesTheRunFlagAfterAStopSinceItBegan) {
    struct Case {
        const char* name;
        int16_t before; // the run flag as the operation began
    };
    const Case cases[] = {{"alone", 0}, {"inside a run", -1}};
    for (const Case& c : cases) {
        RunState run;
        run.ProgramRunning = c.before;
        {
            OperationState operation(run);
            operation.special(3);
            run.stop(); // arrives while the jog is being stopped
            EXPECT_FALSE(operation.running()) << c.name;
            EXPECT_EQ(run.ProgramRunning, 0) << c.name;
            EXPECT_FALSE(run.running()) << c.name;
            // Refused once, refused again: the stop stays the operation's last word.
            EXPECT_FALSE(operation.running()) << c.name;
        }
        EXPECT_EQ(run.ProgramRunning, 0) << c.name;
        EXPECT_EQ(run.SpecialOperation, 0) << c.name;
    }
    // A stop before the operation began is not its own: the operation may run.
    RunState run;
    run.stop();
    OperationState operation(run);
    EXPECT_TRUE(operation.running());
    EXPECT_EQ(run.ProgramRunning, -1);
}
