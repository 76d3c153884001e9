/*
 * These tests drive MoveExecution's LinearMove and ExecuteSegment with a fake for every part. They
 * check which drawing and machine calls a move makes in each mode, the run state left behind, and
 * how a threading pass is drawn as crests. The fixture's mover writes into the plotter's log, so
 * drawing calls and machine sends appear in a single ordered list.
 */
#include "motion/MoveExecution.h"
#include "settings/MachineState.h"
#include "MotionFakes.h"
#include "settings/RunState.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Records every drawing call with the target it saw.
class RecordingPlotter final : public PathPlotter {
public:
    explicit RecordingPlotter(const MachineState& m) : machine(m) {}
    // This records the target it sees and its Z, then runs the optional hook. A test can use that
    // hook to change the run in the middle of a pass. The set result is returned, and a non-zero
    // result makes the move abort.
    int32_t PlotMove() override {
        log.push_back("PlotMove " + target());
        plotted.push_back(machine.TargetZ);
        if (onPlot)
            onPlot();
        return result;
    }
    void MovePenTo() override { log.push_back("MovePenTo " + target()); }
    void DrawThreadPass(int16_t tool, float, int16_t endMarks, float z1, float z2,
                        float depth) override {
        log.push_back("DrawThreadPass " + std::to_string(tool) + " " + std::to_string(endMarks) +
                      " " + num(z1) + " " + num(z2) + " " + num(depth));
    }
    float unitsPerPixelZ() const override { return pixel; }
    // "%g" prints 0.45f as 0.45 and -1 as -1, which is how the expected strings write them.
    static std::string num(float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
        return b;
    }
    std::string target() const { return num(machine.TargetZ) + "," + num(machine.TargetX); }

    const MachineState& machine;
    std::vector<std::string> log;
    int32_t result = 0;
    float pixel = 0;
    std::vector<float> plotted; // the Z of every PlotMove
    std::function<void()> onPlot;
};

struct MoveFixture : ::testing::Test {
    MoveFixture() {
        // A running program is -1 here, and the idle test sets it to 0.
        run.ProgramRunning = -1;
        machine.CurrentTool = 4;
        machine.TargetZ = 2;
        machine.TargetX = 1;
        mover.log = &plotter.log;
    }
    void mode(int16_t machineMode, int16_t graphicsMode) {
        machine.MachineMode = machineMode;
        machine.GraphicsMode = graphicsMode;
    }
    MachineState machine;
    RunState run;
    FakeDecoder decoder;
    RecordingPlotter plotter{machine};
    CountingCounters counters;
    FakeRunTimes runTimes;
    RecordingMover mover;
    CountingEventPump pump;
    // This is declared last, so every part it refers to is already built.
    MoveExecution moves{
        MoveExecution::Parts{machine, run, decoder, plotter, counters, runTimes, mover, pump}};
};

// In drawing-only mode (machine 0, graphics 1) the move is drawn once. The 0.25 s estimate is
// added to EstimatedSeconds and booked against tool 4. StopCode 7 is cleared, and the counters
// update once.
TEST_F(MoveFixture, GraphicModeDrawsAndBooksTheEstimate) {
    mode(0, 1);
    run.StopCode = 7;
    plotter.result = 0;
    moves.LinearMove();
    EXPECT_EQ(plotter.log, (std::vector<std::string>{"PlotMove 2,1"}));
    EXPECT_FLOAT_EQ(run.EstimatedSeconds, 0.25f);
    ASSERT_EQ(runTimes.added.size(), 1u);
    EXPECT_EQ(runTimes.added[0].first, 4);
    EXPECT_EQ(run.StopCode, 0);
    EXPECT_EQ(run.AbortRequest, 0);
    EXPECT_EQ(counters.updates, 1);
}

// Run time is booked only in drawing-only mode. Once the machine moves, nothing is added.
TEST_F(MoveFixture, ModesChooseDrawingSendingOrBoth) {
    struct Case {
        int16_t machineMode, graphicsMode;
        std::vector<std::string> expected;
        size_t runTimes;
    } cases[] = {
        {0, 1, {"PlotMove 2,1"}, 1},
        {1, 0, {"MachineMove"}, 0},
        {1, 1, {"PlotMove 2,1", "MachineMove"}, 0},
    };
    for (const auto& c : cases) {
        plotter.log.clear();
        runTimes.added.clear();
        mode(c.machineMode, c.graphicsMode);
        moves.LinearMove();
        EXPECT_EQ(plotter.log, c.expected) << c.machineMode << c.graphicsMode;
        EXPECT_EQ(runTimes.added.size(), c.runTimes);
    }
}

TEST_F(MoveFixture, AnEndedProgramMovesThePenFirstInBothMode) {
    mode(1, 1);
    run.ProgramEnded = 1;
    moves.LinearMove();
    EXPECT_EQ(plotter.log,
              (std::vector<std::string>{"MovePenTo 2,1", "PlotMove 2,1", "MachineMove"}));
}

// A drawing result of 4 becomes AbortRequest 4, and MachineMove is never called.
TEST_F(MoveFixture, ANonZeroDrawingResultIsNotSentAndAborts) {
    mode(1, 1);
    plotter.result = 4;
    moves.LinearMove();
    EXPECT_EQ(plotter.log, (std::vector<std::string>{"PlotMove 2,1"}));
    EXPECT_EQ(run.AbortRequest, 4);
}

// With no program running, the abort request stays 9 and the counters are not updated.
TEST_F(MoveFixture, IdleMovesLeaveTheAbortRequestAlone) {
    mode(0, 1);
    run.ProgramRunning = 0;
    run.AbortRequest = 9;
    moves.LinearMove();
    EXPECT_EQ(run.AbortRequest, 9);
    EXPECT_EQ(counters.updates, 0);
}

// With contouring active, the line and the segment each let events through once, for a total of 2.
TEST_F(MoveFixture, ContouringYieldsOncePerMove) {
    mode(0, 1);
    machine.ContourActive = -1;
    moves.LinearMove();
    moves.ExecuteSegment(false);
    EXPECT_EQ(pump.yields, 2);
}

// A segment the controller runs is drawn but not sent. Two segments add 0.25 s each, for 0.5 s.
// The later checks show that drawing-only mode books run time, and that machine-only mode still
// draws a controller-run segment.
TEST_F(MoveFixture, ArcSegmentsAreDrawnAndSentUnlessTheControllerRunsTheArc) {
    mode(1, 1);
    moves.ExecuteSegment(false);
    moves.ExecuteSegment(true);
    EXPECT_EQ(plotter.log,
              (std::vector<std::string>{"PlotMove 2,1", "MachineMove", "PlotMove 2,1"}));
    EXPECT_FLOAT_EQ(run.EstimatedSeconds, 0.5f);

    plotter.log.clear();
    mode(0, 1);
    moves.ExecuteSegment(false);
    EXPECT_EQ(runTimes.added.size(), 1u);
    mode(1, 0);
    moves.ExecuteSegment(true);
    EXPECT_EQ(plotter.log, (std::vector<std::string>{"PlotMove 2,1"}));
}

// Each crest moves the pen to X 0.45, the pass's X, rather than the target's 0.4. The depth is
// 0.01, and the end marks are 1 at the cycle's end. Afterwards the target is restored to Z -1, X
// 0.4.
TEST_F(MoveFixture, ThreadingPassIsDrawnAsCrestsAndTheTargetRestored) {
    mode(0, 1);
    run.ThreadingMove = -1;
    machine.MoveStartZ = 0;
    machine.TargetZ = -1;
    machine.TargetX = 0.4f;
    decoder.thread.KWord = 0.5f;
    decoder.thread.CycleEndZ = -1;
    decoder.thread.ThreadPassX = 0.45f;
    decoder.thread.ThreadTaper = 0;
    decoder.thread.CyclePass = 3;
    decoder.thread.CyclePassCount = 3;
    decoder.thread.CycleDepthPerPass = 0.01f;
    moves.LinearMove();
    // N = 1 / 0.5 + 1 = 3 crests past the start: Z 0, -0.5, -1 (end), -1.5 clipped to the end.
    const std::vector<std::string> expected = {
        "MovePenTo 0,0.45",    "PlotMove 0,0.45",    "DrawThreadPass 4 0 0 -1 0.01",
        "MovePenTo -0.5,0.45", "PlotMove -0.5,0.45", "DrawThreadPass 4 0 0 -1 0.01",
        "MovePenTo -1,0.45",   "PlotMove -1,0.45",   "DrawThreadPass 4 1 0 -1 0.01",
        "MovePenTo -1,0.45",   "PlotMove -1,0.45",   "DrawThreadPass 4 1 0 -1 0.01"};
    EXPECT_EQ(plotter.log, expected);
    EXPECT_FLOAT_EQ(machine.TargetZ, -1);
    EXPECT_FLOAT_EQ(machine.TargetX, 0.4f);
}

// A lead finer than a pixel: crests a pixel apart at least, the last one at the pass's end with
// its end marks; and a Stop during the pass ends it at the crest being drawn.
TEST_F(MoveFixture, ThreadingPassFinerThanAPixelIsDrawnAPixelApartAndEndsWithTheRun) {
    mode(0, 1);
    run.ThreadingMove = -1;
    machine.MoveStartZ = 0;
    machine.TargetZ = -1;
    // A 0.00001 lead would need 100,001 crests. At 0.01 per pixel they are spaced at least a pixel
    // apart, so at most about 1 / 0.01 + 2 = 102 plots are made.
    decoder.thread.KWord = 0.00001f; // 100,001 crests over the pass
    decoder.thread.CycleEndZ = -1;
    decoder.thread.ThreadPassX = 0.45f;
    decoder.thread.CyclePass = 1;
    decoder.thread.CyclePassCount = 1;
    plotter.pixel = 0.01f;
    moves.LinearMove();
    ASSERT_GE(plotter.plotted.size(), 2u);
    EXPECT_LE(plotter.plotted.size(), 102u);
    // The last gap is skipped, because the final crest sits at the pass's end however close the
    // one before it is. The 0.999 factor allows for float rounding.
    for (size_t i = 1; i + 1 < plotter.plotted.size(); ++i)
        EXPECT_GE(plotter.plotted[i - 1] - plotter.plotted[i], 0.01f * 0.999f) << i;
    EXPECT_FLOAT_EQ(plotter.plotted.back(), -1);
    EXPECT_EQ(plotter.log.back(), "DrawThreadPass 4 1 0 -1 0");

    plotter.plotted.clear();
    // The run stops when the third crest is plotted, so exactly three plots are made.
    plotter.onPlot = [&] {
        if (plotter.plotted.size() == 3)
            run.ProgramRunning = 0;
    };
    run.ProgramRunning = -1;
    moves.LinearMove();
    EXPECT_EQ(plotter.plotted.size(), 3u);
}

// With neither a K nor a T word there is no lead. The pass is a single plotted move to the target,
// with no pen moves and no thread drawing.
TEST_F(MoveFixture, ThreadingPassWithoutALeadIsDrawnAsOneMove) {
    mode(0, 1);
    run.ThreadingMove = -1;
    decoder.thread.KWord = 0;
    decoder.thread.TWord = 0;
    moves.LinearMove();
    EXPECT_EQ(plotter.log, (std::vector<std::string>{"PlotMove 2,1"}));
}

} // namespace
