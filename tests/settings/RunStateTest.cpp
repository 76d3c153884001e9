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

} // namespace
