#include "EngineRig.h"

#include <gtest/gtest.h>

namespace {

const QString kSummaryStart = QStringLiteral("End of Program.\r\n\r\nEstimated Running Time:  ");
// A run stopped before its end estimates the part drawn, and says it was stopped.
const QString kStoppedSummaryStart =
    QStringLiteral("Program Stopped.\r\n\r\nEstimated Running Time:  ");

// The path is drawn on both sides of the axis, as a band. A drawn point is one pixel at most away
// (about 0.006 inch in this view).
constexpr double kPixel = 0.012;

bool drawnNear(const std::vector<QPointF>& ends, double z, double x) {
    for (const QPointF& p : ends)
        if (std::abs(p.x() - z) < kPixel && std::abs(std::abs(p.y()) - x) < kPixel)
            return true;
    return false;
}

struct Engine : ::testing::Test {
    EngineRig rig;
    void expectEndedAt(float x, float z) {
        EXPECT_NEAR(rig.sys.Machine.PlotX, x, 1e-5);
        EXPECT_NEAR(rig.sys.Machine.PlotZ, z, 1e-5);
    }
    // The run got to its end: only the summary box, the program marked tested.
    void expectCleanEnd() {
        ASSERT_EQ(rig.prompts.boxes.size(), 1u)
            << rig.boxTexts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(kSummaryStart));
        EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("System Message"));
        EXPECT_EQ(rig.sys.Part.ProgramTested, 1);
        EXPECT_EQ(rig.sys.Run.ProgramRunning, 0);
        EXPECT_TRUE(rig.controls.calls.contains(QStringLiteral("CleanUp -1")));
    }
};

TEST_F(Engine, StraightMovesAreDrawnAndTheRunEndsWithItsSummary) {
    rig.autoRun(
        QStringList{"G90", "G00 X0.6 Z0.1", "G01 Z-1 F50", "X0.45", "G00 X0.6", "Z0.1", "M02"});
    expectCleanEnd();
    expectEndedAt(0.6f, 0.1f);
    const auto ends = rig.drawnEnds();
    EXPECT_TRUE(drawnNear(ends, -1, 0.6));
    EXPECT_TRUE(drawnNear(ends, -1, 0.45));
    EXPECT_TRUE(drawnNear(ends, -1, 0.6));
    EXPECT_GT(rig.sys.Run.EstimatedSeconds, 0.0f);
    // The program is back under its own name; the run copy was only the run's.
    EXPECT_EQ(rig.sys.Program.ProgramPath, rig.home.file(QStringLiteral("PART.CNC")));
    // Before each line and once after the last.
    EXPECT_EQ(rig.controls.highlights, 8);
}

TEST_F(Engine, ArcsByCentreAndByRadiusAreDrawnAsChordsOnTheirCircles) {
    rig.autoRun(QStringList{"G90", "G75", "G00 X0 Z0", "G03 X0.5 Z-0.5 I0 K-0.5 F20", "G01 Z-1",
                            "G02 X0.3 Z-1.2 R0.2", "M02"});
    expectCleanEnd();
    expectEndedAt(0.3f, -1.2f);
    const auto ends = rig.drawnEnds();
    int onFirst = 0, onSecond = 0;
    for (const QPointF& p : ends) {
        if (p.x() < -0.01 && p.x() > -0.49) {
            EXPECT_NEAR(std::hypot(p.x() + 0.5, std::abs(p.y())), 0.5, kPixel)
                << p.x() << " " << p.y();
        }
        if (p.x() < -1.01 && p.x() > -1.19) {
            // The short way round: the centre below the end point's Z, at the start's X.
            EXPECT_NEAR(std::hypot(p.x() + 1.2, std::abs(p.y()) - 0.5), 0.2, kPixel)
                << p.x() << " " << p.y();
            ++onSecond;
        }
        onFirst += p.x() < -0.01 && p.x() > -0.49;
    }
    EXPECT_GT(onFirst, 4);
    EXPECT_GT(onSecond, 2);
}

TEST_F(Engine, RoughingCycleCutsItsPassesAndReturnsToItsStart) {
    rig.autoRun(QStringList{"G90", "G00 X0.5 Z0.05", "G81 X-0.1 Z-1 I0.025 F30", "G80", "M02"});
    expectCleanEnd();
    expectEndedAt(0.5f, 0.05f);
    const auto ends = rig.drawnEnds();
    for (double x : {0.425, 0.4, 0.375, 0.35})
        EXPECT_TRUE(drawnNear(ends, -1, x)) << x;
}

TEST_F(Engine, LabelSubprogramIsCalledTwiceAndTheRepeatCountRepeatsItsLine) {
    rig.autoRun(QStringList{"G90", "G00 X0.5 Z0", "G25 #GROOVE", "G00 Z-1", "G25 #GROOVE", "G91",
                            "G01 Z-0.1 L5", "G90", "M02", "#GROOVE", "G01 X0.4 F20", "G00 X0.5",
                            "M17"});
    expectCleanEnd();
    expectEndedAt(0.5f, -1.5f);
    const auto ends = rig.drawnEnds();
    EXPECT_TRUE(drawnNear(ends, 0, 0.4));
    EXPECT_TRUE(drawnNear(ends, -1, 0.4));
    for (double z : {-1.1, -1.2, -1.3, -1.4, -1.5})
        EXPECT_TRUE(drawnNear(ends, z, 0.5)) << z;
}

TEST_F(Engine, M00StopWindowContinuesOrStopsTheRun) {
    const QStringList program{"G00 X0.5 Z0", "M00 / CHECK DIAMETER", "G01 Z-0.5 F20", "M02"};
    rig.dialogs.stopChoices = {{false, false}};
    rig.autoRun(program);
    ASSERT_EQ(rig.dialogs.stopWindows.size(), 1);
    EXPECT_TRUE(rig.dialogs.stopWindows[0].contains(QStringLiteral("CHECK DIAMETER")));
    expectCleanEnd();
    expectEndedAt(0.5f, -0.5f);

    EngineRig stopped;
    stopped.dialogs.stopChoices = {{true, false}};
    stopped.autoRun(program);
    EXPECT_EQ(stopped.dialogs.stopWindows.size(), 1);
    EXPECT_NEAR(stopped.sys.Machine.PlotZ, 0.0f, 1e-6);
    // A stopped loop still ends with the summary, which says so, and the program is not marked
    // tested.
    ASSERT_EQ(stopped.prompts.boxes.size(), 1u);
    EXPECT_TRUE(stopped.prompts.boxes[0].text.startsWith(kStoppedSummaryStart));
    EXPECT_EQ(stopped.sys.Part.ProgramTested, 0);
    EXPECT_EQ(stopped.sys.Run.ProgramRunning, 0);
}

TEST_F(Engine, SyntaxErrorAnsweredEachWay) {
    const QStringList program{"G00 X0.5 Z0", "G01 XZ1 F20", "G01 Z-0.5",
                              "G01 XZ2",     "G01 Z-0.7",   "M02"};
    struct Case {
        int16_t answer;
        int shown;
        bool reachesEnd;
        bool tickLeft;
    } const cases[] = {{6, 2, true, true}, {2, 1, true, false}, {7, 1, false, true}};
    for (const Case& c : cases) {
        EngineRig r;
        r.controls.checkSyntax = true;
        r.syntax.answers = {c.answer, c.answer};
        r.autoRun(program);
        EXPECT_EQ(r.syntax.shown.size(), c.shown) << c.answer;
        ASSERT_FALSE(r.syntax.shown.empty());
        EXPECT_TRUE(r.syntax.shown[0].startsWith(QStringLiteral("Line #:  2\r\nG01 XZ1 F20")))
            << r.syntax.shown[0].toStdString();
        EXPECT_EQ(r.controls.checkSyntax, c.tickLeft) << c.answer;
        EXPECT_EQ(r.sys.Part.ProgramTested, c.reachesEnd ? 1 : 0) << c.answer;
        EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
        EXPECT_NEAR(r.sys.Machine.PlotZ, c.reachesEnd ? -0.7f : 0.0f, 1e-5) << c.answer;
    }
}

TEST_F(Engine, StopPressedMidRunEndsTheRunUntested) {
    QStringList program{"G00 X0.5 Z0"};
    for (int i = 1; i <= 200; ++i)
        program << QStringLiteral("G01 Z-%1 F20").arg(i * 0.01);
    program << QStringLiteral("M02");
    int32_t stoppedAt = 0;
    rig.pump.onYield = [&] {
        if (rig.sys.Run.CurrentLine == 50 && rig.sys.Run.ProgramRunning != 0) {
            stoppedAt = rig.sys.Run.CurrentLine;
            rig.engine.stopper().StopProgram();
        }
    };
    rig.autoRun(program);
    EXPECT_EQ(stoppedAt, 50);
    EXPECT_EQ(rig.sys.Run.ProgramRunning, 0);
    EXPECT_EQ(rig.sys.Run.CurrentLine, 50);
    // Line 50's move was stopped before it was drawn.
    EXPECT_NEAR(rig.sys.Machine.PlotZ, -0.48f, 1e-5);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(kStoppedSummaryStart));
    EXPECT_EQ(rig.sys.Part.ProgramTested, 0);
    EXPECT_EQ(rig.sys.Program.ProgramPath, rig.home.file(QStringLiteral("PART.CNC")));
}

// A thread pass is drawn crest by crest, one per lead; a lead finer than a pixel has up to
// billions of crests. Whatever the lead, the whole run takes a bounded number of event-loop
// turns, and Stop pressed inside the pass ends the run within a few more. A run that goes on
// past the bound is cut short by an exception from the pump, so that the test fails instead of
// running for hours.
TEST(EngineThreadPass, StopInsideAFineLeadPassEndsTheRunWithinAFewTurns) {
    struct RunWentOn {};
    constexpr int kRunBound = 2000;  // a whole run: about 100 pixels of thread, 9 passes
    constexpr int kStopBound = 10;   // from Stop to the end of the run
    for (const char* lead : {"0.05", "0.001", "0.000001", "0.00000001", "0.00000000025"}) {
        SCOPED_TRACE(lead);
        const QStringList program{"G70", "G90", "G00 X0.5 Z0.1", "G91",
                                  QStringLiteral("G33 X-0.0248 Z-0.5 I0.003 K%1 A0").arg(lead),
                                  "G90", "M02"};
        for (const bool pressStop : {false, true}) {
            EngineRig rig;
            int inPass = 0;
            int afterStop = -1;
            rig.pump.onYield = [&] {
                if (afterStop >= 0 && ++afterStop > kStopBound)
                    throw RunWentOn{};
                if (rig.pump.yields > kRunBound)
                    throw RunWentOn{};
                if (pressStop && afterStop < 0 && rig.sys.Run.ThreadingMove != 0 &&
                    ++inPass == 3) {
                    afterStop = 0;
                    rig.engine.stopper().StopProgram();
                }
            };
            bool ended = true;
            try {
                rig.autoRun(program);
            } catch (const RunWentOn&) {
                ended = false;
            }
            EXPECT_TRUE(ended) << (pressStop ? "after Stop: " : "whole run: ") << rig.pump.yields
                               << " turns";
            if (!ended)
                continue;
            EXPECT_EQ(rig.sys.Run.ProgramRunning, 0);
            if (pressStop) {
                EXPECT_GE(afterStop, 0);
                EXPECT_EQ(rig.sys.Part.ProgramTested, 0);
            } else {
                EXPECT_EQ(rig.sys.Part.ProgramTested, 1);
            }
        }
    }
}

TEST_F(Engine, StepModeOpensThePauseBoxBeforeEachLine) {
    rig.engine.StartRunTimes();
    rig.engine.ArmRun(true);
    rig.host.editor = QStringLiteral("G00 X0.5 Z0\r\nG01 Z-0.5 F20\r\nM02\r\n");
    int16_t fresh = 0;
    rig.engine.runner().RunProgram(fresh);
    EXPECT_EQ(rig.dialogs.keyPauses, 2);
    expectCleanEnd();
}

} // namespace

namespace {

TEST_F(Engine, RemarkAndLabelLinesRunWithoutVariables) {
    rig.autoRun(QStringList{"G90", "(ROUGHING PASS)", "#TOP (start here)", "G28 (DEPTH)=0.4",
                            "G00 X0.5 Z0", "G01 Z-1 F30", "X(DEPTH)", "M02"});
    expectCleanEnd();
    expectEndedAt(0.4f, -1);
}

// The longest path line drawn, in drawing units.
double longestDrawnLine(EngineRig& rig) {
    double longest = 0;
    for (const auto& op : rig.canvas.lines()) {
        const QPointF from = rig.engine.screen().mapping().toDrawing(QPointF(op.from));
        const QPointF to = rig.engine.screen().mapping().toDrawing(QPointF(op.to));
        longest = std::max(longest, std::hypot(to.x() - from.x(), to.y() - from.y()));
    }
    return longest;
}

TEST_F(Engine, AChangeOfUnitsCarriesEveryPositionIntoTheNewUnits) {
    // The same place in millimetres: no move, so nothing long is drawn.
    rig.autoRun(QStringList{"G90", "G00 X0.5 Z-0.5", "G71", "G01 X12.7 Z-12.7 F100", "M02"});
    expectCleanEnd();
    expectEndedAt(12.7f, -12.7f);
    const MachineState& m = rig.sys.Machine;
    EXPECT_FLOAT_EQ(m.ProgramX, 12.7f);
    EXPECT_FLOAT_EQ(m.MoveStartZ, -12.7f);
    EXPECT_FLOAT_EQ(m.TargetX, 12.7f);
    EXPECT_FLOAT_EQ(rig.sys.View.PenZ, -12.7f);
    EXPECT_LT(longestDrawnLine(rig), 2.0);

    // An incremental millimetre move, then back to inches.
    rig.prompts.boxes.clear();
    rig.autoRun(
        QStringList{"G70", "G00 X0.5 Z-0.5", "G71", "G91", "G01 X1 F100", "G90", "G70", "M02"});
    expectCleanEnd();
    EXPECT_EQ(rig.sys.Machine.PlotX, 0.53937f);
    EXPECT_EQ(rig.sys.Machine.ProgramX, 0.53937f);
    EXPECT_EQ(rig.sys.Machine.PlotZ, -0.5f);
    EXPECT_EQ(rig.sys.Settings.Units, QStringLiteral("I"));
}

TEST_F(Engine, TheG92OffsetsFollowAChangeOfUnits) {
    rig.autoRun(QStringList{"G90", "G00 X0.5 Z-0.5", "G92 X0 Z0", "G71", "G01 X0 Z0 F100",
                            "G01 X2.54", "M02"});
    expectCleanEnd();
    // Still the G92 origin, now 2.54 mm above it.
    expectEndedAt(15.24f, -12.7f);
    EXPECT_FLOAT_EQ(rig.sys.Machine.CoordOffsetZ, 12.7f);
}

TEST_F(Engine, AUnitsLineOfTheLoaderConvertsThePositions) {
    rig.sys.Machine.PlotX = rig.sys.Machine.ProgramX = 0.5f;
    rig.sys.Machine.PlotZ = rig.sys.Machine.TargetZ = -1;
    rig.sys.View.ViewZMin = -3;
    bool toolPromptShown = false;
    rig.engine.metaCommands().ParseMetaCommands(QStringLiteral("/*  {UNITS}:  MM"),
                                                toolPromptShown);
    EXPECT_EQ(rig.sys.Settings.Units, QStringLiteral("M"));
    EXPECT_EQ(rig.sys.Machine.PlotX, 12.7f);
    EXPECT_EQ(rig.sys.Machine.ProgramX, 12.7f);
    EXPECT_EQ(rig.sys.Machine.TargetZ, -25.4f);
    EXPECT_EQ(rig.sys.View.PenZ, -25.4f);
    EXPECT_EQ(rig.sys.View.ViewZMin, -76.2f);
}

TEST_F(Engine, LoaderMetaLinesAndTheInteractiveCommandReachTheirServices) {
    bool toolPromptShown = false;
    rig.engine.metaCommands().ParseMetaCommands(QStringLiteral("/*  {PART LENGTH}:  4.5"),
                                                toolPromptShown);
    EXPECT_FLOAT_EQ(rig.sys.Part.PartDimZ, 4.5f);
    EXPECT_TRUE(rig.engine.metaCommands().PartSetupChanged);

    // A typed line goes through the decoder and is drawn while no program runs.
    rig.sys.Run.ProgramRunning = 0;
    rig.sys.Run.InteractiveRunning = -1;
    rig.sys.Interpreter.a2 = QStringLiteral("G01 X0.3 Z-0.2 F20");
    rig.engine.decoder().DecodeNC();
    expectEndedAt(0.3f, -0.2f);
    EXPECT_TRUE(drawnNear(rig.drawnEnds(), -0.2, 0.3));
}

} // namespace
