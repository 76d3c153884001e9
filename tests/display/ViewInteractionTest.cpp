/*
 * Checks ViewInteraction, which turns mouse presses, drags and releases given in view units into
 * zoom boxes and pans. It also covers toolbar zoom, the guards that block input during a run, a
 * file load or the edit-mode click, how the grid is drawn at other zooms, the view menu toggles,
 * and the grid dialog's load and accept rules. The fixture computes the lathe scale, then sets a
 * 12 by 9 unit view. A host refresh hook records UnitsPerPixelZ at each redraw, so tests can show
 * the scales were updated before drawing.
 */
#include "display/ViewInteraction.h"
#include "display/GridDialog.h"
#include "DisplayFixture.h"

#include <algorithm>

namespace {

struct ViewTest : ::testing::Test {
    // setView runs after the scale computation, so every test starts from Z 0..12 and X -4.5..4.5.
    // That is 0.03 units per pixel both ways.
    ViewTest() {
        rig.screen.ComputeLatheScreenScale(false);
        setView(0, 12, -4.5f, 4.5f);
        rig.host.onRefresh = [this] { scaleAtRedraw = view.UnitsPerPixelZ; };
    }
    // The scales are taken over 400 by 300 pixels so they match the range just set. Nothing is
    // redrawn.
    void setView(float zMin, float zMax, float xMin, float xMax) {
        view.ViewZMin = zMin;
        view.ViewZMax = zMax;
        view.ViewXMin = xMin;
        view.ViewXMax = xMax;
        view.UnitsPerPixelZ = (zMax - zMin) / 400;
        view.UnitsPerPixelX = (xMax - xMin) / 300;
    }
    // The release lands where the drag ended, as a real mouse-up would.
    void dragBy(float z1, float x1, float z2, float x2) {
        views.press(1, z1, x1);
        views.drag(1, z2, x2);
        views.release(1, z2, x2);
    }

    RecordingCanvas canvas;
    ScreenRig rig{canvas};
    ViewWindow& view = rig.view;
    bool fileLoading = false;
    ViewInteraction views{
        ViewInteraction::Parts{rig.view, rig.screen, rig.run, rig.paths, fileLoading}};
    float scaleAtRedraw = 0;
};

TEST_F(ViewTest, ShortDragIsAClick) {
    rig.run.ProgramRunning = 0;
    // At 1/32 unit per pixel, a drag of 8 pixels on both axes is taken as a click and leaves the
    // view alone. A drag of 9 pixels along either axis alone is taken as a zoom.
    setView(0, 12.5f, -4.6875f, 4.6875f); // 1/32 unit per pixel both ways, exact in binary
    const float pixel = 1.0f / 32;
    dragBy(2, 0, 2 + 8 * pixel, 8 * pixel);
    EXPECT_FLOAT_EQ(view.ViewZMin, 0);
    dragBy(2, 0, 2 + 9 * pixel, 0);
    EXPECT_NE(view.ViewZMin, 0);
    setView(0, 12.5f, -4.6875f, 4.6875f);
    dragBy(2, 0, 2, 9 * pixel);
    EXPECT_NE(view.ViewZMin, 0);
}

TEST_F(ViewTest, ZoomBoxIsMadeSquareWhicheverWayItIsDrawn) {
    rig.run.ProgramRunning = 0;
    struct Case {
        float z1, x1, z2, x2;
        float zMin, zMax, xMin, xMax;
    } cases[] = {
        {2, 0, 6, 2, 2, 6, -1, 3},  // 4 x 2
        {6, 2, 2, 0, 2, 6, -1, 3},  // the same, dragged backwards
        {3, -1, 5, 3, 2, 6, -1, 3}, // 2 x 4
    };
    // The box becomes 4 units on both axes around the dragged box's centre. Z 2..6 by X 0..2 has
    // its centre at X 1, so X becomes -1..3. Z 3..5 has its centre at Z 4, so Z becomes 2..6.
    for (const auto& c : cases) {
        setView(0, 12, -4.5f, 4.5f);
        dragBy(c.z1, c.x1, c.z2, c.x2);
        EXPECT_FLOAT_EQ(view.ViewZMin, c.zMin);
        EXPECT_FLOAT_EQ(view.ViewZMax, c.zMax);
        EXPECT_FLOAT_EQ(view.ViewXMin, c.xMin);
        EXPECT_FLOAT_EQ(view.ViewXMax, c.xMax);
        // The scales follow the new view before it is drawn.
        EXPECT_FLOAT_EQ(view.UnitsPerPixelZ, 4.0f / 400);
        EXPECT_FLOAT_EQ(view.UnitsPerPixelX, 4.0f / 300);
        EXPECT_FLOAT_EQ(scaleAtRedraw, 4.0f / 400);
    }
}

TEST_F(ViewTest, PanMovesTheViewAgainstTheDrag) {
    rig.run.ProgramRunning = 0;
    EXPECT_EQ(views.togglePan(), PointerChange::Unchanged); // no pan icon in the folder
    EXPECT_TRUE(views.panPressed());
    EXPECT_FALSE(views.zoomPressed());
    // A drag from Z 2 to 12 shifts the view by -10, giving -10..2. X is unchanged because the drag
    // had no X part.
    dragBy(2, 0, 12, 0);
    EXPECT_FALSE(views.rubberBandShown());
    EXPECT_FLOAT_EQ(view.ViewZMin, -10);
    EXPECT_FLOAT_EQ(view.ViewZMax, 2);
    EXPECT_FLOAT_EQ(view.ViewXMin, -4.5f);

    // Once PanSmall.ico is in the folder, turning pan off and on again reports the pan icon.
    // Choosing zoom gives the default pointer and drops pan.
    rig.touch("PanSmall.ico");
    views.togglePan();
    EXPECT_EQ(views.togglePan(), PointerChange::PanIcon);
    EXPECT_EQ(views.selectZoom(), PointerChange::Default);
    EXPECT_FALSE(views.panPressed());
}

TEST_F(ViewTest, ToolbarZoomInAndOut) {
    rig.run.ProgramRunning = 0;
    views.togglePan();
    // Zoom in leaves pan mode and keeps the centre at (6, 0). Both axes get about two thirds of
    // the 12-unit Z span, and zoom out gives one and a half times it.
    EXPECT_EQ(views.zoomIn(), PointerChange::Default);
    EXPECT_TRUE(views.zoomPressed());
    EXPECT_FALSE(views.panPressed());
    EXPECT_NEAR(view.ViewZMax - view.ViewZMin, 8.004f, 1e-4);
    EXPECT_NEAR(view.ViewXMax - view.ViewXMin, 8.004f, 1e-4);
    EXPECT_NEAR((view.ViewZMin + view.ViewZMax) / 2, 6, 1e-5);
    EXPECT_NEAR((view.ViewXMin + view.ViewXMax) / 2, 0, 1e-5);

    setView(0, 12, -4.5f, 4.5f);
    views.zoomOut();
    EXPECT_NEAR(view.ViewZMax - view.ViewZMin, 18, 1e-4);
    EXPECT_NEAR(view.ViewXMax - view.ViewXMin, 18, 1e-4);
}

TEST_F(ViewTest, GuardsAgainstRunsLoadsAndTheEditModeClick) {
    // A running program blocks the drag. A file load blocks even the rubber band. The edit zoom
    // guard swallows one drag until editZoomTick, after which the band follows the pointer and the
    // release zooms.
    rig.run.ProgramRunning = -1;
    dragBy(2, 0, 6, 2);
    EXPECT_FLOAT_EQ(view.ViewZMin, 0);

    rig.run.ProgramRunning = 0;
    fileLoading = true;
    views.press(1, 2, 0);
    views.drag(1, 6, 2);
    EXPECT_FALSE(views.rubberBandShown());
    views.release(1, 6, 2);
    EXPECT_FLOAT_EQ(view.ViewZMin, 0);

    fileLoading = false;
    views.startEditZoomGuard();
    dragBy(2, 0, 6, 2);
    EXPECT_FLOAT_EQ(view.ViewZMin, 0);
    views.editZoomTick();
    views.press(1, 2, 0);
    views.drag(1, 6, 2);
    EXPECT_TRUE(views.rubberBandShown());
    EXPECT_FLOAT_EQ(views.rubberBandZ(), 6);
    views.release(1, 6, 2);
    EXPECT_FALSE(views.rubberBandShown());
    EXPECT_FLOAT_EQ(view.ViewZMin, 2);
}

// A user grid fine enough for the view it was chosen on is drawn coarser once the view is zoomed
// out, and comes back when the view is zoomed in again.
TEST_F(ViewTest, UserGridStaysReadableAfterZoomingOut) {
    // At 0.03 units per pixel a 0.25 spacing is about 8 pixels, and 12 / 0.25 + 1 gives 49 lines
    // across Z.
    rig.run.ProgramRunning = 0;
    view.ShowGrid = 1;
    view.AutoGridSpacing = 0;
    view.GridMinorSpacing = 0.25f;
    view.GridMajorSpacing = 1;
    // Columns of the lines across Z; their smallest gap.
    auto smallestGap = [this] {
        std::vector<int> columns;
        for (const auto& l : canvas.lines())
            if (l.from.x() == l.to.x())
                columns.push_back(l.from.x());
        std::sort(columns.begin(), columns.end());
        // The gap starts huge, so with fewer than two lines it stays at that value.
        int gap = 1 << 20;
        for (size_t i = 1; i < columns.size(); ++i)
            gap = std::min(gap, columns[i] - columns[i - 1]);
        return std::pair{columns.size(), gap};
    };

    views.redrawScreen(); // 0.25 units are 8 pixels
    EXPECT_EQ(smallestGap().first, 49u);
    // Each zoom out must keep lines at least 4 pixels apart. The stored spacing and
    // AutoGridSpacing stay as they were, so the coarser grid exists only in the drawing, and the
    // 49 lines come back on the old view.
    for (int i = 0; i < 5; ++i) {
        canvas.ops.clear();
        views.zoomOut();
        EXPECT_GE(smallestGap().second, 4) << "zoom out " << i + 1;
    }
    EXPECT_LT(smallestGap().first, 30u);
    EXPECT_FLOAT_EQ(view.GridMinorSpacing, 0.25f);
    EXPECT_EQ(view.AutoGridSpacing, 0);

    canvas.ops.clear();
    setView(0, 12, -4.5f, 4.5f);
    views.redrawScreen();
    EXPECT_EQ(smallestGap().first, 49u);
}

TEST_F(ViewTest, RightButtonRedrawsTheSameView) {
    rig.run.ProgramRunning = 0;
    const int before = rig.host.refreshes;
    // A right-button release redraws once and leaves the view as it was.
    views.release(2, 5, 5);
    EXPECT_EQ(rig.host.refreshes, before + 1);
    EXPECT_FLOAT_EQ(view.ViewZMax, 12);
}

TEST_F(ViewTest, ViewMenuItems) {
    // Arrows cannot be switched on until thin lines are on.
    EXPECT_FALSE(views.arrowsEnabled());
    EXPECT_TRUE(views.toggleThinLines());
    EXPECT_TRUE(views.arrowsEnabled());
    EXPECT_TRUE(views.toggleArrows());
    EXPECT_TRUE(view.ArrowsOnPath);
    EXPECT_TRUE(views.toggleTrackTool());
    EXPECT_EQ(view.TrackToolPosition, 1);
    EXPECT_FALSE(views.toggleTrackTool());
    EXPECT_EQ(view.TrackToolPosition, 0);

    // Restoring the screen raises no prompt and gives the same scale on both axes.
    views.restoreScreen();
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_NEAR(view.ViewZMin, -0.952f, 1e-3);
    EXPECT_FLOAT_EQ(view.UnitsPerPixelZ, view.UnitsPerPixelX);
}

TEST(GridDialogTest, LoadShowsTheSpacingsAndSwitches) {
    ViewWindow v;
    v.GridMinorSpacing = 0.25f;
    v.GridMajorSpacing = 1;
    v.AutoGridSpacing = 0;
    v.ShowGrid = 0;
    // Spacings are shown in their shortest form. The spacing boxes are enabled because auto grid
    // is off, and the options are disabled while the grid is hidden. A show click writes ShowGrid
    // straight into the view.
    GridDialogState s = loadGridDialog(v);
    EXPECT_EQ(s.minorText, "0.25");
    EXPECT_EQ(s.majorText, "1");
    EXPECT_FALSE(s.autoGrid);
    EXPECT_TRUE(s.spacingEnabled);
    EXPECT_FALSE(s.optionsEnabled);
    gridShowClicked(s, true, v);
    EXPECT_EQ(v.ShowGrid, 1);
    EXPECT_TRUE(s.optionsEnabled);
    gridModeClicked(s, true);
    EXPECT_FALSE(s.spacingEnabled);
}

// Only a spacing that is a number as a whole, and a usable one, is taken.
TEST(GridDialogTest, AcceptRefusesSpacingsThatAreNoNumberOrUnusable) {
    struct Case {
        const char* minor;
        const char* major;
        bool accepted;
    } cases[] = {{"0.25", "1", true},     {" 0.25 ", "1 ", true}, {"0.25mm", "1", false},
                 {"0.25", "1 in", false}, {"0,25", "1", false},   {"0.25", "1,0", false},
                 {"", "1", false},        {"-1", "2", false},     {"0.001", "1", false},
                 {"0.5", "0", false}};
    // Each case uses a fresh view at 0.03 and 0.02 units per pixel. Surrounding spaces are
    // trimmed. Unit suffixes, commas, empty text, negatives, a zero major spacing and 0.001, far
    // under a pixel here, are all refused. A refusal switches auto grid on.
    for (const auto& c : cases) {
        ViewWindow v;
        v.UnitsPerPixelZ = 0.03f;
        v.UnitsPerPixelX = 0.02f;
        GridDialogState s = loadGridDialog(v);
        s.autoGrid = false;
        s.minorText = QString::fromLatin1(c.minor);
        s.majorText = QString::fromLatin1(c.major);
        const auto refusal = acceptGridDialog(s, v);
        EXPECT_EQ(!refusal.has_value(), c.accepted) << c.minor << " " << c.major;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(v.GridMinorSpacing, 0.25f);
            EXPECT_FLOAT_EQ(v.GridMajorSpacing, 1);
            EXPECT_EQ(v.AutoGridSpacing, 0);
        } else {
            EXPECT_EQ(v.AutoGridSpacing, 1);
        }
    }
}

// In auto mode the boxes are not checked, so even a minor spacing of "0" is accepted. ShowGrid
// changes on the click itself, so a later Cancel leaves it changed.
TEST(GridDialogTest, AutoGridIgnoresTheBoxesAndCancelKeepsShowGrid) {
    ViewWindow v;
    v.AutoGridSpacing = 0;
    GridDialogState s = loadGridDialog(v);
    gridModeClicked(s, true);
    s.minorText = QStringLiteral("0");
    EXPECT_FALSE(acceptGridDialog(s, v).has_value());
    EXPECT_EQ(v.AutoGridSpacing, 1);

    GridDialogState again = loadGridDialog(v);
    gridShowClicked(again, false, v); // then Cancel: nothing else happens
    EXPECT_EQ(v.ShowGrid, 0);
}

} // namespace
