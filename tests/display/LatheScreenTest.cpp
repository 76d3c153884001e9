/*
 * Tests the lathe screen: its fit of the part to the plot area, its world-to-pixel mapping, its
 * grid spacing rules, and the grid and labels it draws. They also cover the status refresh done by
 * a redraw, error prompts, restoring the graphics and placing the tool picture. A ScreenRig draws
 * into a RecordingCanvas, and its recorded fills, lines and texts are read back. Most tests call
 * ComputeLatheScreenScale or RedrawLatheScreen and then check the view fields or the recorded
 * output. The GridRules tests call autoGridSpacing, drawnGridSpacing and isMajorGridValue
 * directly.
 */
#include "display/GridRules.h"
#include "DisplayFixture.h"

#include <cmath>

namespace {

struct RecordedScreen : ::testing::Test {
    RecordingCanvas canvas;
    ScreenRig rig{canvas};
    ViewWindow& view = rig.view;
};

// A 336 × 252 plot area with 10 units across gives 10/336 units per pixel, and X uses the same
// scale. The view's Z span of 11.875 is then 399 pixels, and its X span of 8.899 is 299. A ZOrigin
// of -1 mirrors the Z range about zero.
TEST_F(RecordedScreen, FitFollowsTheWorkedExample) {
    struct Case {
        int16_t zOrigin;
        float zMin, zMax;
    } cases[] = {{1, -0.952f, 10.923f}, {-1, -10.952f, 0.923f}};
    for (const auto& c : cases) {
        rig.part.ZOrigin = c.zOrigin;
        rig.screen.ComputeLatheScreenScale(false);
        EXPECT_EQ(view.PlotAreaLeft, 32);
        EXPECT_EQ(view.PlotAreaTop, 24);
        EXPECT_EQ(view.PlotAreaRight, 368);
        EXPECT_EQ(view.PlotAreaBottom, 276);
        EXPECT_FLOAT_EQ(view.PlotAreaWidth, 336);
        EXPECT_FLOAT_EQ(view.PlotAreaHeight, 252);
        EXPECT_FLOAT_EQ(view.DrawingCenterRow, 150);
        EXPECT_FLOAT_EQ(view.UnitsPerPixelZ, 10.0f / 336.0f);
        EXPECT_FLOAT_EQ(view.UnitsPerPixelX, 10.0f / 336.0f);
        EXPECT_NEAR(view.ViewZMin, c.zMin, 1e-3);
        EXPECT_NEAR(view.ViewZMax, c.zMax, 1e-3);
        EXPECT_NEAR(view.ViewXMin, -4.464f, 1e-3);
        EXPECT_NEAR(view.ViewXMax, 4.435f, 1e-3);
    }
}

TEST_F(RecordedScreen, FitTakesTheDiameterWhenItNeedsMoreUnitsPerPixel) {
    // A diameter of 10 over the 252-row height needs about 0.0397 units per pixel. That is more
    // than the length's 0.0298, so it sets the scale for both axes.
    rig.part.PartXDmr = 10; // 10/252 > 10/336
    rig.screen.ComputeLatheScreenScale(false);
    EXPECT_FLOAT_EQ(view.UnitsPerPixelZ, 10.0f / 252.0f);
    EXPECT_FLOAT_EQ(view.UnitsPerPixelX, 10.0f / 252.0f);
}

// One unit of X is 33.6 pixels, about 34 rows. BOTTOM puts positive X below the axis at row 150,
// and TOP puts it above. The lowercase "top" maps like "TOP", and Z 10 lands on column 368.
TEST_F(RecordedScreen, MappingForBothToolOriginSides) {
    struct Case {
        const char* origin;
        float z, x;
        QPoint pixel;
    } cases[] = {
        {"BOTTOM", 0, 0, {32, 150}}, {"BOTTOM", 10, 1, {368, 184}}, {"BOTTOM", 5, -1, {200, 116}},
        {"TOP", 0, 0, {32, 150}},    {"TOP", 10, 1, {368, 116}},    {"top", 5, -1, {200, 184}},
    };
    for (const auto& c : cases) {
        rig.part.ToolOrigin = QString::fromLatin1(c.origin);
        rig.screen.ComputeLatheScreenScale(false);
        const QPoint p = rig.screen.mapping().toPixel(c.z, c.x);
        EXPECT_NEAR(p.x(), c.pixel.x(), 1) << c.origin << " " << c.z << " " << c.x;
        EXPECT_NEAR(p.y(), c.pixel.y(), 1) << c.origin << " " << c.z << " " << c.x;
    }
}

TEST_F(RecordedScreen, UnknownToolOriginKeepsTheCoordinateSystem) {
    rig.part.ToolOrigin = QStringLiteral("TOP");
    rig.screen.ComputeLatheScreenScale(false);
    const QPoint before = rig.screen.mapping().toPixel(10, 1);
    // An unrecognised origin leaves the mapping the previous redraw set up.
    rig.part.ToolOrigin = QStringLiteral("SIDE");
    rig.screen.RedrawLatheScreen();
    EXPECT_EQ(rig.screen.mapping().toPixel(10, 1), before);
}

TEST_F(RecordedScreen, RedrawPaintsBlankAndRefreshesTheWindow) {
    rig.part.PartIDmr = 1;
    rig.run.ProgramEnded = 1;
    rig.screen.ComputeLatheScreenScale(false);
    std::vector<QRect> yellow;
    for (const auto& op : canvas.ops)
        if (op.kind == RecordingCanvas::Fill && op.colour == 14)
            yellow.push_back(op.rect);
    ASSERT_EQ(yellow.size(), 2u);
    // Rows of X = -1 .. -0.5 and 0.5 .. 1 around the axis, columns of Z = 0 .. 10. The view
    // spans one pixel less than the picture, so the axis falls on row 151.
    EXPECT_EQ(yellow[0], QRect(QPoint(32, 117), QPoint(369, 134)));
    EXPECT_EQ(yellow[1], QRect(QPoint(32, 168), QPoint(369, 183)));
    // A redraw clears ProgramEnded, refreshes the host once, sets the status panel and all eight
    // status buttons, and raises no prompts.
    EXPECT_EQ(rig.run.ProgramEnded, 0);
    EXPECT_EQ(rig.host.programNames, 1);
    EXPECT_EQ(rig.host.unlocks, 1);
    EXPECT_EQ(rig.host.refreshes, 1);
    EXPECT_EQ(rig.statusBar.panels[2], "STATUS: Idle");
    EXPECT_EQ(rig.statusView.buttons.size(), 8u);
    EXPECT_EQ(rig.statusView.labels[StatusLabel::Mode], "ABS");
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

TEST(GridRulesTest, AutomaticSpacing) {
    struct Case {
        float half;
        bool chosen;
        float major, minor;
    } cases[] = {{0.04f, false, 0, 0},    {0.05f, false, 0, 0},     {0.06f, true, 0.05f, 0.01f},
                 {1500, true, 1000, 200}, {1000, true, 500, 100},   {6, true, 5, 1},
                 {5.95f, true, 5, 1},     {2.6f, true, 2.5f, 0.5f}, {0.3f, true, 0.25f, 0.05f}};
    for (const auto& c : cases) {
        const auto s = autoGridSpacing(c.half);
        ASSERT_EQ(s.has_value(), c.chosen) << c.half;
        if (s) {
            EXPECT_FLOAT_EQ(s->major, c.major) << c.half;
            EXPECT_FLOAT_EQ(s->minor, c.minor) << c.half;
        }
    }
    EXPECT_TRUE(isMajorGridValue(3.0f, 1.0f));
    // The tolerance lets float error pass (0.30000001 against 0.1), and negative values count as
    // well.
    EXPECT_TRUE(isMajorGridValue(0.30000001f, 0.1f));
    EXPECT_FALSE(isMajorGridValue(2.5f, 1.0f));
    EXPECT_TRUE(isMajorGridValue(-5.0f, 2.5f));
}

TEST(GridRulesTest, SpacingsTooFineForTheViewAreNotDrawn) {
    struct Case {
        const char* what;
        GridSpacing chosen;
        bool automatic;
        float half;
        double unitsPerPixel;
        bool drawn;
        float major, minor;
    } cases[] = {
        {"user grid that fits", {1, 0.25f}, false, 5.95f, 0.03, true, 1, 0.25f},
        {"user minor under 4 pixels", {1, 0.1f}, false, 5.95f, 0.03, true, 5, 1},
        {"user major under 4 pixels", {0.1f, 0.05f}, false, 5.95f, 0.03, true, 5, 1},
        {"user grid, view too narrow for an automatic one",
         {0.1f, 0.01f},
         false,
         0.04f,
         0.01,
         true,
         0.1f,
         0.1f},
        {"user grid of nothing that fits", {0.01f, 0.002f}, false, 0.04f, 0.01, false, 0, 0},
        {"automatic minor under 4 pixels", {1000, 200}, true, 1e5f, 100, true, 1000, 1000},
        {"automatic major under 4 pixels", {1000, 200}, true, 1e5f, 300, false, 0, 0},
        {"negative user spacing", {-1, 0.25f}, false, 5.95f, 0.03, true, 5, 1},
    };
    for (const auto& c : cases) {
        const auto s = drawnGridSpacing(c.chosen, c.automatic, c.half, c.unitsPerPixel);
        ASSERT_EQ(s.has_value(), c.drawn) << c.what;
        if (s) {
            EXPECT_FLOAT_EQ(s->major, c.major) << c.what;
            EXPECT_FLOAT_EQ(s->minor, c.minor) << c.what;
        }
    }
}

TEST_F(RecordedScreen, GridLinesAndLabels) {
    view.ShowGrid = 1;
    rig.screen.ComputeLatheScreenScale(false);
    // Half width about 5.94: major 5, minor 1.
    EXPECT_FLOAT_EQ(view.GridMajorSpacing, 5);
    EXPECT_FLOAT_EQ(view.GridMinorSpacing, 1);
    int axisLines = 0, majorLines = 0, minorLines = 0;
    for (const auto& l : canvas.lines()) {
        // Lines are sorted by pen: width 3 for the axes, width 2 for majors and width 1 for
        // minors.
        if (l.pen.colour == 1 && l.pen.width == 3)
            ++axisLines;
        else if (l.pen.colour == 0 && l.pen.width == 2)
            ++majorLines;
        else if (l.pen.colour == 8 && l.pen.width == 1)
            ++minorLines;
    }
    EXPECT_EQ(axisLines, 2);      // Z = 0 and the spindle axis X = 0
    EXPECT_EQ(majorLines, 3);     // Z = 5, Z = 10 and X = -5
    EXPECT_EQ(minorLines, 9 + 8); // Z -1..10 and X -5..4 less the majors
    // The axis line across Z runs the full height at Z = 0.
    const auto lines = canvas.lines();
    const auto axis =
        std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.pen.width == 3; });
    ASSERT_NE(axis, lines.end());
    // Column 32 is Z = 0, and the line runs the picture's full 300 rows.
    EXPECT_EQ(axis->from, QPoint(32, 0));
    EXPECT_EQ(axis->to, QPoint(32, 300));

    QStringList labels;
    for (const auto& t : canvas.texts()) {
        labels << t.text;
        // Every grid label uses the same colour.
        EXPECT_EQ(t.colour, 12);
    }
    // Major Z lines, then every X line: the first X line (-5) is less than two majors from the
    // top X of the view.
    EXPECT_EQ(labels, (QStringList{"0.0", "5.0", "10.0", "-5.0", "-4.0", "-3.0", "-2.0", "-1.0",
                                   "0.0", "1.0", "2.0", "3.0", "4.0"}));
    const auto texts = canvas.texts();
    // "5.0" is 21 pixels wide: centred on column 200, at the top edge.
    EXPECT_EQ(texts[1].from, QPoint(190, 0));
}

TEST_F(RecordedScreen, UserGridLabelsOnlyMajorLinesOfAWideView) {
    view.ShowGrid = 1;
    view.AutoGridSpacing = 0;
    view.GridMinorSpacing = 0.5f;
    view.GridMajorSpacing = 1;
    rig.screen.ComputeLatheScreenScale(false);
    // 0.5 at 10/336 units per pixel is about 17 pixels, so the user's minor spacing survives.
    EXPECT_FLOAT_EQ(view.GridMinorSpacing, 0.5f);
    // Z -1 .. 10 and X -4 .. 4.
    EXPECT_EQ(canvas.texts().size(), 12u + 9u);
    EXPECT_EQ(canvas.lines().size(), 24u + 18u); // Z -1 .. 10.5 and X -4.5 .. 4 by halves
}

TEST_F(RecordedScreen, NoGridWhenSwitchedOff) {
    // With the grid off, the redraw records no lines and no texts.
    view.ShowGrid = 0;
    rig.screen.ComputeLatheScreenScale(false);
    EXPECT_TRUE(canvas.lines().empty());
    EXPECT_TRUE(canvas.texts().empty());
}

TEST_F(RecordedScreen, ZeroSpacingIsReportedAndTheRedrawGoesOn) {
    view.ShowGrid = 1;
    view.AutoGridSpacing = 0;
    view.GridMinorSpacing = 0;
    // A zero user spacing raises one error prompt naming the redraw. The host refresh and the
    // status buttons still follow.
    rig.screen.ComputeLatheScreenScale(false);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.contains("frmMain.RedrawLatheScreen ( )"));
    EXPECT_TRUE(rig.prompts.boxes[0].text.contains("Error #11"));
    EXPECT_EQ(rig.host.refreshes, 1);
    EXPECT_EQ(rig.statusView.buttons.size(), 8u);
}

TEST_F(RecordedScreen, MissingIconIsReportedByName) {
    // Removing one status icon makes the redraw report that file by name. Only the two buttons
    // updated before it are kept.
    QFile::remove(rig.home.file("out3-off.ico"));
    rig.screen.ComputeLatheScreenScale(false);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith("File not found: "));
    EXPECT_TRUE(rig.prompts.boxes[0].text.endsWith("out3-off.ico"));
    EXPECT_EQ(rig.statusView.buttons.size(), 2u); // spindle and chuck were updated first
}

TEST_F(RecordedScreen, RestoreGraphicsAsksUnlessTold) {
    rig.screen.ComputeLatheScreenScale(false);
    rig.machine.PlotZ = 3;
    rig.machine.PlotX = 0.5f;
    view.ViewZMin = 100; // a zoom to be undone

    // Answering No leaves both the zoom and the pen where they were.
    rig.prompts.answer(AnswerNo);
    rig.screen.RestoreGraphics(false);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "Restore Graphics?");
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Question);
    EXPECT_FLOAT_EQ(view.ViewZMin, 100);
    EXPECT_FLOAT_EQ(view.PenZ, 0);

    // With true, no second prompt is asked. The view is refitted to the worked example and the pen
    // is moved to the machine's plot position.
    rig.screen.RestoreGraphics(true);
    EXPECT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_NEAR(view.ViewZMin, -0.952f, 1e-3);
    EXPECT_FLOAT_EQ(view.PenZ, 3);
    EXPECT_FLOAT_EQ(view.PenPrevZ, 3);
    EXPECT_FLOAT_EQ(view.PenX, 0.5f);
}

struct ToolPictureTest : RecordedScreen {
    ToolPictureTest() {
        // Each picture has its own colour, so one pixel of the shown image tells which file was
        // loaded.
        rig.writePicture("default.gif", Qt::red);
        QDir(rig.home.path()).mkdir("Tools");
        rig.writePicture("Tools/RHTurn.gif", Qt::green);
        rig.writePicture("Tools/RHTurnx.gif", Qt::blue);
        // The name is given with a drive, backslashes and different case, yet the green
        // Tools/RHTurn.gif under the rig's home is the one shown.
        rig.tools.ToolPictureFilename[1] = QStringLiteral("c:\\corvane\\tools\\rhturn.gif");
        rig.screen.ComputeLatheScreenScale(false);
    }
    QRgb shown() const { return rig.screen.toolImage().picture.pixel(0, 0); }
};

TEST_F(ToolPictureTest, PictureVariantByToolOriginAndFallback) {
    // The bottom origin shows the plain picture, and "Top" shows the "x" variant. A missing tool
    // picture falls back to default.gif, and when that too cannot be read, the last picture stays
    // on screen.
    rig.screen.ShowToolPicture();
    EXPECT_EQ(shown(), QColor(Qt::green).rgb());
    rig.part.ToolOrigin = QStringLiteral("Top");
    rig.screen.ShowToolPicture();
    EXPECT_EQ(shown(), QColor(Qt::blue).rgb());
    EXPECT_TRUE(rig.fileAccessed.endsWith("Tools/RHTurnx.gif"));
    rig.tools.ToolPictureFilename[1] = QStringLiteral("c:\\corvane\\tools\\missing.gif");
    rig.screen.ShowToolPicture();
    EXPECT_EQ(shown(), QColor(Qt::red).rgb());
    // An unreadable picture leaves the last one shown.
    QFile::remove(rig.home.file("default.gif"));
    rig.machine.CurrentTool = 2;
    rig.screen.ShowToolPicture();
    EXPECT_EQ(shown(), QColor(Qt::red).rgb());
}

TEST_F(ToolPictureTest, CutPointSitsOnTheDrawingPosition) {
    rig.tools.XCutPoint[1] = 5;
    rig.tools.YCutPoint[1] = 80;
    rig.screen.ShowToolPicture();
    rig.machine.TargetZ = 5;
    rig.machine.TargetX = 0;
    rig.screen.MovePenTo();
    // Bottom origin: the picture's top edge lies 80 rows above the tool's pixel (column 201,
    // row 151: a pixel of the fitted view is a little less than the scale's units per pixel).
    EXPECT_EQ(rig.screen.mapping().toPixel(5, 0), QPoint(201, 151));
    // Column 201 - 5 = 196 and row 151 - 80 = 71, for a picture 27 wide and 88 high.
    EXPECT_EQ(rig.screen.toolImageRect(), QRect(196, 71, 27, 88));

    rig.part.ToolOrigin = QStringLiteral("TOP");
    rig.screen.RedrawLatheScreen();
    rig.screen.MovePenTo();
    // Top origin, mirrored picture: the cut point is 88 - 80 rows below its top edge.
    EXPECT_EQ(rig.screen.mapping().toPixel(5, 0), QPoint(201, 149));
    // Row 149 - (88 - 80) = 141.
    EXPECT_EQ(rig.screen.toolImageRect(), QRect(196, 141, 27, 88));

    rig.tools.ToolRotation[1] = 1;
    rig.screen.ShowToolPicture();
    // A rotation of 1 swaps the picture's width and height.
    EXPECT_EQ(rig.screen.toolImageRect().size(), QSize(88, 27));
}

} // namespace
