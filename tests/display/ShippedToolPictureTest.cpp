#include "display/forms/LathePicture.h"
#include "display/Palette.h"
#include "display/QImageCanvas.h"
#include "display/ViewInteraction.h"
#include "DisplayFixture.h"
#include "settings/InterpreterState.h"
#include "settings/SetupFile.h"
#include "TestDoubles.h"
#include "TestPaths.h"

#include <cmath>

namespace {

// The lathe screen as the program shows it at start-up: a data folder seeded from the shipped
// defaults, the shipped setup read, tool 1 at the start point, the picture grabbed offscreen.
struct ShippedToolPictureTest : ::testing::TestWithParam<const char*> {
    ShippedToolPictureTest() {
        EXPECT_TRUE(AppPaths(rig.home.path(), {testpaths::in(testpaths::defaultsDir)}).seed());
        InterpreterState interpreter;
        RecordingUnitsLabel units;
        SetupFile setup(rig.settings, rig.tools, rig.part, rig.run, interpreter, rig.fileAccessed,
                        units, rig.errors, rig.paths);
        setup.SetupKVP(QStringLiteral("L"), QStringLiteral("rx720lathe.kvs"), QString());
        rig.part.ToolOrigin = QString::fromLatin1(GetParam());
        rig.machine.CurrentTool = 1;
        rig.view.ShowGrid = 1;
        rig.view.AutoGridSpacing = 1;
        picture.resize(canvas.size());
    }

    bool top() const { return rig.part.ToolOrigin.toUpper() == "TOP"; }
    const ScreenMapping& map() const { return rig.screen.mapping(); }

    // Draws a move across the picture `rows` rows from the tool towards the axis, then puts the
    // tool at (z, x).
    void drawPathNearTool(float z, float x, int rows) {
        const float dz = static_cast<float>(map().unitsPerPixelZ());
        const float dx = static_cast<float>(std::fabs(map().unitsPerPixelX()));
        rig.view.PenZ = z - 20 * dz;
        rig.view.PenX = x - rows * dx;
        rig.moveTo(z + 30 * dz, x - rows * dx, 1);
        rig.machine.TargetZ = z;
        rig.machine.TargetX = x;
        rig.screen.MovePenTo();
    }

    // Where in the shown picture the tip is: the setup's cut point, counted from the bottom edge
    // in the mirrored picture of a tool above the axis.
    QPoint tipInPicture() const {
        const QPoint cut(rig.tools.XCutPoint[1], rig.tools.YCutPoint[1]);
        return top() ? QPoint(cut.x(), rig.screen.toolImageRect().height() - cut.y()) : cut;
    }

    void expectTipOnTool(const QImage& shot, float z, float x) {
        const QPoint tool = map().toPixel(z, x);
        const QImage& shown = rig.screen.toolImage().picture;
        ASSERT_FALSE(shown.isNull());
        const QPoint tip = tipInPicture();
        ASSERT_EQ(qAlpha(shown.pixel(tip)), 255) << "the cut point is not on the tool's tip";
        EXPECT_EQ(rig.screen.toolImageRect().topLeft() + tip, tool);
        EXPECT_EQ(shot.pixel(tool), shown.pixel(tip));
        // Nothing of the picture lies beyond the tip on the work's side.
        const QPoint workSide = tool + QPoint(0, top() ? 1 : -1);
        EXPECT_EQ(shot.pixel(workSide), canvas.picture().pixel(workSide));
    }

    QImageCanvas canvas{QSize(640, 480)};
    ScreenRig rig{canvas};
    bool fileLoading = false;
    ViewInteraction views{
        ViewInteraction::Parts{rig.view, rig.screen, rig.run, rig.paths, fileLoading}};
    LathePicture picture{canvas, rig.screen, views};
};

TEST_P(ShippedToolPictureTest, TipSitsOnTheToolAndThePathShowsAroundIt) {
    ASSERT_TRUE(rig.fileAccessed.endsWith("rx720lathe.kvs"));
    rig.screen.ComputeLatheScreenScale(false);
    rig.screen.ShowToolPicture();
    EXPECT_TRUE(rig.fileAccessed.endsWith(top() ? "/defaultx.gif" : "/default.gif"))
        << rig.fileAccessed.toStdString();

    // On the blank's surface, a unit to the left of the start point.
    const float z = rig.part.ZStartPos - 1;
    const float x = rig.part.XStartPos;
    drawPathNearTool(z, x, 10);
    const QImage shot = picture.grab().toImage();
    expectTipOnTool(shot, z, x);

    // The path runs under the picture's transparent part and stays visible there.
    const QRect covered = rig.screen.toolImageRect();
    const QPoint tool = map().toPixel(z, x);
    const int pathRow = tool.y() + (top() ? 10 : -10);
    for (int column = tool.x() + 3; column <= tool.x() + 20; ++column) {
        const QPoint p(column, pathRow);
        ASSERT_TRUE(covered.contains(p));
        EXPECT_EQ(shot.pixel(p), Palette::rgb(Palette::LightGreen)) << column;
    }
}

TEST_P(ShippedToolPictureTest, TipStaysOnTheToolAfterAZoom) {
    rig.screen.ComputeLatheScreenScale(false);
    rig.screen.ShowToolPicture();
    const float z = rig.part.ZStartPos;
    const float x = rig.part.XStartPos;
    // A box of 0.5 units around the tool: about ten times closer than the fitted view.
    rig.run.ProgramRunning = 0;
    views.press(ViewInteraction::kLeftButton, z - 0.3f, x - 0.3f);
    views.release(ViewInteraction::kLeftButton, z + 0.2f, x + 0.2f);
    ASSERT_NEAR(rig.view.ViewZMax - rig.view.ViewZMin, 0.5f, 1e-4);
    rig.machine.TargetZ = z;
    rig.machine.TargetX = x;
    rig.screen.MovePenTo();
    EXPECT_EQ(rig.screen.toolImageRect().size(), QSize(27, 88));
    expectTipOnTool(picture.grab().toImage(), z, x);
}

INSTANTIATE_TEST_SUITE_P(ToolOrigins, ShippedToolPictureTest, ::testing::Values("bottom", "TOP"));

} // namespace
