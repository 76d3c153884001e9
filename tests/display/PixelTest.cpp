#include "display/LineRaster.h"
#include "display/Palette.h"
#include "display/QImageCanvas.h"
#include "DisplayFixture.h"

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

namespace {

struct RasterTest : ::testing::Test {
    RasterTest() { image.fill(Palette::rgb(15)); }
    int count(QRgb c) const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == c;
        return n;
    }
    QImage image{100, 60, QImage::Format_RGB32};
    const QRgb red = Palette::rgb(12);
};

TEST_F(RasterTest, ThinLinesIncludeBothEnds) {
    rasterLine(image, {10, 10}, {20, 15}, red, 1, false);
    EXPECT_EQ(image.pixel(10, 10), red);
    EXPECT_EQ(image.pixel(20, 15), red);
    EXPECT_EQ(count(red), 11);
    rasterLine(image, {50, 50}, {50, 50}, red, 1, false);
    EXPECT_EQ(count(red), 12);
}

TEST_F(RasterTest, DashesOfEighteenAndSix) {
    rasterLine(image, {0, 5}, {99, 5}, red, 1, true);
    for (int x : {0, 17, 24, 41, 48})
        EXPECT_EQ(image.pixel(x, 5), red) << x;
    for (int x : {18, 23, 42, 47})
        EXPECT_NE(image.pixel(x, 5), red) << x;
}

TEST_F(RasterTest, WideLinesAreCentredBandsWithRoundEnds) {
    rasterLine(image, {20, 30}, {60, 30}, red, 3, false);
    for (int y : {29, 30, 31})
        EXPECT_EQ(image.pixel(40, y), red) << y;
    EXPECT_NE(image.pixel(40, 28), red);
    EXPECT_NE(image.pixel(40, 32), red);
    EXPECT_EQ(image.pixel(19, 30), red); // the round end reaches past the end point
    // A wide pen ignores the dash.
    rasterLine(image, {20, 10}, {60, 10}, red, 2, true);
    EXPECT_EQ(image.pixel(40, 10), red);
}

// Lines along a row are filled run by run; they must set exactly the pixels that the same line
// along a column sets pixel by pixel, transposed: ends, widths, dashes, clipping and the dash
// phase of a clipped start alike.
TEST(Raster, RowLinesMatchColumnLinesTransposed) {
    struct Case {
        int a, b, at, width;
        bool dashed;
    } const cases[] = {
        {5, 50, 20, 1, false},  {50, 5, 20, 1, false},  {-30, 90, 10, 1, true},
        {70, -9, 33, 1, true},  {3, 60, 0, 2, false},   {60, 3, 63, 3, false},
        {-5, 40, 31, 4, false}, {10, 10, 12, 5, false}, {-100, -2, 30, 3, false},
        {-47, 63, 40, 1, true}, {0, 63, 62, 6, false},  {20, 21, 1, 1, true},
    };
    const QRgb red = Palette::rgb(12);
    for (const Case& c : cases) {
        QImage row{64, 64, QImage::Format_RGB32}, column{64, 64, QImage::Format_RGB32};
        row.fill(Qt::white);
        column.fill(Qt::white);
        rasterLine(row, {c.a, c.at}, {c.b, c.at}, red, c.width, c.dashed);
        rasterLine(column, {c.at, c.a}, {c.at, c.b}, red, c.width, c.dashed);
        int differences = 0, set = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                differences += row.pixel(x, y) != column.pixel(y, x);
                set += row.pixel(x, y) == red;
            }
        EXPECT_EQ(differences, 0) << c.a << " " << c.b << " " << c.at << " w" << c.width;
        EXPECT_GT(set + (c.b < 0 ? 1 : 0), 0) << c.a << " " << c.b;
    }
}

TEST_F(RasterTest, HugeWidthsOnlyTouchThePicture) {
    // A deep zoom makes the tool band thousands of pixels wide.
    rasterLine(image, {50, 30}, {52, 31}, red, 30000, false);
    EXPECT_EQ(count(red), 100 * 60);
}

TEST_F(RasterTest, RoundEndsAreSymmetric) {
    rasterLine(image, {50, 30}, {50, 30}, red, 7, false);
    EXPECT_EQ(image.pixel(47, 30), red);
    EXPECT_EQ(image.pixel(53, 30), red);
    EXPECT_EQ(image.pixel(50, 27), red);
    EXPECT_EQ(image.pixel(50, 33), red);
    EXPECT_NE(image.pixel(47, 27), red); // a corner of the square is not part of the disc
    EXPECT_NE(image.pixel(54, 30), red);
}

TEST_F(RasterTest, FarAwayEndsAreClippedNotWalked) {
    rasterLine(image, {-2000000000, 20}, {2000000000, 20}, red, 1, false);
    EXPECT_EQ(count(red), 100);
    rasterLine(image, {-500, -500}, {-10, 2000}, red, 5, false);
    EXPECT_EQ(count(red), 100);
}

} // namespace
