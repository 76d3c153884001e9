/*
 * Checks that each move given to ScreenRig draws the lathe path as recorded line operations,
 * compared with pixel positions mapped from (Z, X). A move usually records four lines: first the
 * previous segment is overdrawn in colour 13, above and below the spindle axis, with the band
 * width of the tool it was cut with. Then the new segment is drawn thin in colour 10, again on
 * both sides. Pens are written as {colour, width, dashed}. The fixture computes the screen scale
 * after setting tool 1's nose radius and then empties the record, so every test sees only its own
 * drawing.
 */
#include "DisplayFixture.h"

#include <cmath>

namespace {

struct PathTest : ::testing::Test {
    PathTest() {
        rig.tools.ToolNoseRadius[1] = 0.1f; // a band of 2 pixels at this scale
        rig.screen.ComputeLatheScreenScale(false);
        // Computing the scale records drawing of its own; clearing it here keeps the tests' line
        // indices starting at the first move.
        canvas.ops.clear();
    }
    // Goes through the same mapping the plotter uses, so endpoint comparisons are exact pixel
    // matches and need no tolerance.
    QPoint px(float z, float x) const { return rig.screen.mapping().toPixel(z, x); }
    // The lines drawn since the last call.
    std::vector<RecordingCanvas::Op> drawn() {
        // Only line operations are returned, and the whole record is emptied so the next call sees
        // the next move alone.
        auto l = canvas.lines();
        canvas.ops.clear();
        return l;
    }
    void expectLine(const RecordingCanvas::Op& op, float z1, float x1, float z2, float x2,
                    CanvasPen pen) {
        EXPECT_EQ(op.from, px(z1, x1));
        EXPECT_EQ(op.to, px(z2, x2));
        EXPECT_EQ(op.pen, pen);
    }

    RecordingCanvas canvas;
    ScreenRig rig{canvas};
    ViewWindow& view = rig.view;
};

// Indices 0 and 1 are the overdraw of the previous segment and 2 and 3 are the new segment at +X
// and -X; from the origin the overdraw has nothing behind it and degenerates to a point.
TEST_F(PathTest, RapidIsDashedThenOverdrawnThinAndDashed) {
    rig.moveTo(2, 0.5f, 0);
    auto l = drawn();
    ASSERT_EQ(l.size(), 4u);
    expectLine(l[0], 0, 0, 0, 0, {13, 1, false}); // nothing drawn before: a point
    expectLine(l[2], 0, 0, 2, 0.5f, {10, 1, true});
    expectLine(l[3], 0, 0, 2, -0.5f, {10, 1, true});

    rig.moveTo(4, 0.5f, 1);
    l = drawn();
    ASSERT_EQ(l.size(), 4u);
    // A rapid keeps its dash and one-pixel width when overdrawn; only its colour changes from 10
    // to 13.
    expectLine(l[0], 0, 0, 2, 0.5f, {13, 1, true});
    expectLine(l[1], 0, 0, 2, -0.5f, {13, 1, true});
    expectLine(l[2], 2, 0.5f, 4, 0.5f, {10, 1, false});
    expectLine(l[3], 2, -0.5f, 4, -0.5f, {10, 1, false});
    EXPECT_EQ(view.PenStyle, 0);
    EXPECT_EQ(view.LastPlotGCode, 1);
}

TEST_F(PathTest, FeedIsOverdrawnWithThePreviousToolsWidth) {
    rig.moveTo(2, 0.5f, 1);
    rig.machine.CurrentTool = 2;
    rig.tools.ToolNoseRadius[2] = 0.3f; // 5 pixels
    rig.moveTo(4, 0.5f, 1);
    rig.moveTo(6, 0.5f, 1);
    auto l = canvas.lines();
    ASSERT_EQ(l.size(), 12u);
    expectLine(l[4], 0, 0, 2, 0.5f, {13, 2, false});
    expectLine(l[5], 0, 0, 2, -0.5f, {13, 2, false});
    expectLine(l[8], 2, 0.5f, 4, 0.5f, {13, 5, false});
}

// With ThinPathLines set, the overdraw that would be 2 pixels wide for tool 1 is 1 pixel.
TEST_F(PathTest, ThinLinesOverdrawOnePixelWide) {
    view.ThinPathLines = true;
    rig.moveTo(2, 0.5f, 1);
    rig.moveTo(4, 0.5f, 1);
    auto l = drawn();
    expectLine(l[4], 0, 0, 2, 0.5f, {13, 1, false});
}

// Each chord must start exactly where the one before ended. Angles run from 7π/8 down to π/2, so
// the last point is (3 + cos π/2, sin π/2) = (3, 1).
TEST_F(PathTest, ArcChordsFollowOneAnother) {
    // A quarter circle of radius 1 around (3, 0) in four chords.
    float z = 2, x = 0;
    rig.moveTo(z, x, 1);
    canvas.ops.clear();
    for (int i = 1; i <= 4; ++i) {
        const double a = M_PI - i * M_PI / 8;
        const float nz = 3 + static_cast<float>(std::cos(a));
        const float nx = static_cast<float>(std::sin(a));
        rig.moveTo(nz, nx, 2);
        auto l = drawn();
        ASSERT_EQ(l.size(), 4u);
        expectLine(l[2], z, x, nz, nx, {10, 1, false});
        z = nz;
        x = nx;
    }
    EXPECT_FLOAT_EQ(view.PenZ, z);
    EXPECT_EQ(view.LastPlotGCode, 2);
}

// A 0.01 step in Z is well under one pixel here, where 0.1 gives a 2-pixel band. Nothing is drawn
// and the pen stays at Z 2, while the machine's PlotZ still advances.
TEST_F(PathTest, SubPixelMoveMovesTheToolButNotThePen) {
    rig.moveTo(2, 0.5f, 1);
    canvas.ops.clear();
    rig.moveTo(2.01f, 0.5f, 1);
    EXPECT_TRUE(canvas.ops.empty());
    EXPECT_FLOAT_EQ(view.PenZ, 2);
    EXPECT_FLOAT_EQ(rig.machine.PlotZ, 2.01f);
    // The next move starts at the last drawn point.
    rig.moveTo(3, 0.5f, 1);
    auto l = drawn();
    expectLine(l[2], 2, 0.5f, 3, 0.5f, {10, 1, false});

    // With mCode 25 the same sub-pixel step is drawn anyway and moves the pen.
    rig.decoder.mCode = 25; // a return to start is always drawn
    rig.moveTo(3.01f, 0.5f, 0);
    EXPECT_EQ(drawn().size(), 4u);
    EXPECT_FLOAT_EQ(view.PenZ, 3.01f);
}

// With no program running, moveTo neither draws nor updates PlotZ; setting InteractiveRunning to
// -1 is enough to draw again.
TEST_F(PathTest, NothingIsDrawnWhenNothingRuns) {
    rig.run.ProgramRunning = 0;
    rig.machine.PlotZ = 1;
    rig.moveTo(2, 0.5f, 1);
    EXPECT_TRUE(canvas.ops.empty());
    EXPECT_FLOAT_EQ(rig.machine.PlotZ, 1);
    rig.run.InteractiveRunning = -1;
    rig.moveTo(2, 0.5f, 1);
    EXPECT_FALSE(canvas.ops.empty());
}

// Offsets are subtracted from the target: Z 3 - 1 = 2 and X 0 - (-0.5) = 0.5.
TEST_F(PathTest, OffsetsAreTakenOffTheTarget) {
    rig.machine.CoordOffsetZ = 1;
    rig.machine.CoordOffsetX = -0.5f;
    rig.moveTo(3, 0, 1);
    EXPECT_FLOAT_EQ(view.PenZ, 2);
    EXPECT_FLOAT_EQ(view.PenX, 0.5f);
    EXPECT_FLOAT_EQ(rig.machine.PlotZ, 2);
}

// A tool named as a drill is overdrawn 3 pixels wide instead of 2 and shifted by PlotDrillShift.
// After travel in +Z that shift is -0.05, so the first segment is overdrawn from Z -0.05 to 1.95.
TEST_F(PathTest, DrillsGetTheirFullWidthShiftedAgainstTravel) {
    rig.tools.ToolName[1] = QStringLiteral("CENTER Drill");
    rig.moveTo(2, 0, 1);
    EXPECT_FLOAT_EQ(view.PlotDrillShift, -0.05f);
    canvas.ops.clear();
    rig.moveTo(2, 0.5f, 1); // no Z travel: no shift for the next overdraw
    auto l = drawn();
    expectLine(l[0], -0.05f, 0, 1.95f, 0, {13, 3, false});
    EXPECT_FLOAT_EQ(view.PlotDrillShift, 0);
}

// Each case is {G code of the first segment, its length in pixels, lines expected from the next
// move}. Only the 20-pixel G01 gains two barbs (6 lines); the shorter feed, the arc and the rapid
// keep 4.
TEST_F(PathTest, ArrowsOnlyOnLongFeedSegmentsWithThinLines) {
    view.ThinPathLines = true;
    view.ArrowsOnPath = true;
    const float pixel = static_cast<float>(rig.screen.mapping().unitsPerPixelZ());
    struct Case {
        int16_t gCode;
        float pixels;
        size_t lines;
    } cases[] = {{1, 20, 6}, {1, 17.9f, 4}, {2, 40, 4}, {0, 40, 4}};
    for (const auto& c : cases) {
        // Resetting the pen puts every case's first segment at the origin, so its length is
        // exactly c.pixels.
        view.PenZ = view.PenPrevZ = view.PenX = view.PenPrevX = 0;
        rig.moveTo(c.pixels * pixel, 0, c.gCode);
        canvas.ops.clear();
        rig.moveTo(c.pixels * pixel, 1, 1);
        auto l = drawn();
        EXPECT_EQ(l.size(), c.lines) << c.gCode << " " << c.pixels;
        if (l.size() == 6u) {
            // Barbs of 12 pixels at 20 degrees back from the end point, in magenta.
            const float len = 12 * pixel;
            const float endZ = c.pixels * pixel;
            // The barb points 200 degrees from +Z, which is back along the segment and 20 degrees
            // off it.
            const float back = static_cast<float>(M_PI + M_PI / 9);
            expectLine(l[0], endZ, 0, endZ + len * std::cos(back), len * std::sin(back),
                       {13, 1, false});
        }
    }
    // The 40-pixel feed would qualify for an arrow, but with full-width lines only the usual four
    // lines appear.
    view.ThinPathLines = false; // arrows need thin lines
    view.PenZ = view.PenPrevZ = view.PenX = view.PenPrevX = 0;
    rig.moveTo(40 * pixel, 0, 1);
    canvas.ops.clear();
    rig.moveTo(40 * pixel, 1, 1);
    EXPECT_EQ(drawn().size(), 4u);
}

// MovePenTo moves PlotZ and the drawing position to the target without drawing, and the pen stays
// at the last drawn point.
TEST_F(PathTest, MovePenToLeavesThePenForTheNextSegment) {
    rig.moveTo(2, 0.5f, 1);
    rig.machine.TargetZ = 5;
    rig.machine.TargetX = 1;
    rig.screen.MovePenTo();
    EXPECT_FLOAT_EQ(rig.machine.PlotZ, 5);
    EXPECT_FLOAT_EQ(view.PenZ, 2);
    EXPECT_EQ(rig.screen.drawingPosition(), QPointF(5, 1));
}

// After MovePenTo to (-1, 0.4), the first thread pass draws solid end marks in colour 0 across the
// axis at its start Z 0 and end Z -1.
TEST_F(PathTest, ThreadPassEndMarksAndHatching) {
    rig.machine.TargetZ = -1;
    rig.machine.TargetX = 0.4f;
    rig.screen.MovePenTo();
    rig.screen.DrawThreadPass(1, 0.5f, 1, 0, -1, 0.01f);
    auto l = drawn();
    ASSERT_EQ(l.size(), 2u);
    expectLine(l[0], 0, 0.4f, 0, -0.4f, {0, 1, false});
    expectLine(l[1], -1, 0.4f, -1, -0.4f, {0, 1, false});

    // Half a lead further on the other side of the axis, dashed.
    rig.decoder.thread.KWord = 0.5f;
    rig.machine.TargetZ = -0.5f;
    rig.screen.MovePenTo();
    rig.screen.DrawThreadPass(1, 0.5f, 0, 0, -1, 0.01f);
    l = drawn();
    ASSERT_EQ(l.size(), 1u);
    // With KWord 0.5 the dashed line goes from Z -0.5 at +X to 0.25 further (half the lead) at -X,
    // and ThreadMarkToggle turns on.
    expectLine(l[0], -0.5f, 0.4f, -0.75f, -0.4f, {0, 1, true});
    EXPECT_TRUE(view.ThreadMarkToggle);
}

// With PartDimZ 2000 the start of the mark lies about 10 pixels above the pen, while its end is
// still half of KWord 100 further on: -500 - 50 = -550 at -X. The toggle, set beforehand, turns
// off.
TEST_F(PathTest, ThreadMarkOffsetOnCoarseViews) {
    // Six units per pixel: the mark offset is still ten pixels.
    rig.part.PartDimZ = 2000;
    rig.screen.ComputeLatheScreenScale(false);
    canvas.ops.clear();
    rig.decoder.thread.KWord = 100;
    view.ThreadMarkToggle = true;
    rig.machine.TargetZ = -500;
    rig.machine.TargetX = 200;
    rig.screen.MovePenTo();
    rig.screen.DrawThreadPass(1, 100, 0, 0, -1000, 1);
    auto l = drawn();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NEAR(l[0].from.y(), px(-500, 200).y() - 10, 1);
    EXPECT_EQ(l[0].to, px(-550, -200));
    EXPECT_FALSE(view.ThreadMarkToggle);
}

// With KWord 0 the line crosses the axis at the same Z, -0.5, and it is still dashed.
TEST_F(PathTest, ThreadSegmentWithoutSlopeIsDrawnPlain) {
    rig.decoder.thread.KWord = 0;
    view.ThreadMarkToggle = true;
    rig.machine.TargetZ = -0.5f;
    rig.machine.TargetX = 0.4f;
    rig.screen.MovePenTo();
    rig.screen.DrawThreadPass(1, 0, 0, 0, -1, 0.01f);
    auto l = drawn();
    ASSERT_EQ(l.size(), 1u);
    expectLine(l[0], -0.5f, 0.4f, -0.5f, -0.4f, {0, 1, true});
}

} // namespace
