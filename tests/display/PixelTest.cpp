#include "DisplayFixture.h"
#include "display/Palette.h"
#include "display/QImageCanvas.h"

namespace {

// The real canvas: a few pixels away from labels and segment ends.
struct PixelTest : ::testing::Test {
    PixelTest() {
        rig.tools.ToolNoseRadius[1] = 0.2f; // a band of 3 pixels
        rig.screen.ComputeLatheScreenScale(false);
    }
    QRgb at(float z, float x) {
        const QPoint p = rig.screen.mapping().toPixel(z, x);
        return canvas.picture().pixel(p);
    }
    QImageCanvas canvas{QSize(400, 300)};
    ScreenRig rig{canvas};
};

TEST_F(PixelTest, BlankAndBackgroundInPaletteColours) {
    EXPECT_EQ(at(5, -0.5f), Palette::rgb(14));
    EXPECT_EQ(at(5, 0.5f), Palette::rgb(14));
    EXPECT_EQ(at(5, 2.5f), Palette::rgb(15));
    EXPECT_EQ(at(-0.5f, 0.5f), Palette::rgb(15));
}

TEST_F(PixelTest, GridAxisIsBlue) {
    rig.view.ShowGrid = 1;
    rig.screen.RedrawLatheScreen();
    EXPECT_EQ(at(7.3f, 0), Palette::rgb(1)); // the spindle axis, between labels
    EXPECT_EQ(at(2, 3.3f), Palette::rgb(8)); // a minor line across Z
}

TEST_F(PixelTest, PathBandsAndTheCurrentSegment) {
    rig.moveTo(1, 1.5f, 1);
    rig.moveTo(3, 1.5f, 1);
    rig.moveTo(5, 1.5f, 0);
    // The finished segment is a magenta band above and below the axis.
    EXPECT_EQ(at(2, 1.5f), Palette::rgb(13));
    EXPECT_EQ(at(2, -1.5f), Palette::rgb(13));
    const QPoint mid = rig.screen.mapping().toPixel(2, 1.5f);
    EXPECT_EQ(canvas.picture().pixel(mid + QPoint(0, 1)), Palette::rgb(13));
    EXPECT_EQ(canvas.picture().pixel(mid + QPoint(0, 4)), Palette::rgb(15));
    // The current rapid is a thin green dashed line.
    const QPoint from = rig.screen.mapping().toPixel(3, 1.5f);
    int green = 0, white = 0;
    for (int x = from.x() + 2; x < from.x() + 62; ++x) {
        const QRgb c = canvas.picture().pixel(x, from.y());
        green += c == Palette::rgb(10);
        white += c == Palette::rgb(15);
    }
    EXPECT_GT(green, 30);
    EXPECT_GT(white, 5);
    EXPECT_EQ(green + white, 60);
    EXPECT_EQ(canvas.picture().pixel(from + QPoint(30, 1)), Palette::rgb(15));
}

TEST_F(PixelTest, RedrawClearsThePath) {
    rig.moveTo(1, 1.5f, 1);
    rig.moveTo(3, 1.5f, 1);
    rig.screen.RedrawLatheScreen();
    EXPECT_EQ(at(2, 1.5f), Palette::rgb(15));
}

} // namespace
