#include "ToolPictureArt.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

QString defaultsFolder() {
    return QDir::cleanPath(testpaths::in(testpaths::defaultsDir)) + "/";
}

// The shipped pictures are what the generator writes, byte for byte, so that they can be drawn
// again; and a reader takes them as drawn.
TEST(ToolPictureArtTest, ShippedFilesAreTheGeneratorsOutput) {
    const auto pictures = shippedToolPictures();
    ASSERT_FALSE(pictures.empty());
    for (const ToolPictureArt& art : pictures) {
        SCOPED_TRACE(art.name.toStdString());
        QFile file(defaultsFolder() + art.name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), encodeGif(art))
            << "run corvane_tool_pictures data/defaults after changing the art";

        QImage loaded;
        ASSERT_TRUE(loaded.loadFromData(encodeGif(art), "GIF"));
        ASSERT_EQ(loaded.size(), QSize(art.width, art.height));
        for (int y = 0; y < art.height; ++y) {
            for (int x = 0; x < art.width; ++x) {
                const bool clear = art.at(x, y) == ToolPictureColours::kTransparent;
                ASSERT_EQ(qAlpha(loaded.pixel(x, y)) == 0, clear) << x << "," << y;
            }
        }
    }
}

// Each picture has its twin under the name the screen looks for, the tip is drawn and nothing
// of the tool lies beyond it on the work's side.
TEST(ToolPictureArtTest, EveryPictureFacesTheWorkWithItsTwin) {
    const auto pictures = shippedToolPictures();
    for (size_t i = 0; i + 1 < pictures.size(); i += 2) {
        const ToolPictureArt& below = pictures[i];
        const ToolPictureArt& above = pictures[i + 1];
        SCOPED_TRACE(below.name.toStdString());
        EXPECT_EQ(above.name, below.name.left(below.name.size() - 4) + "x.gif");
        const bool side = below.width > below.height; // a drill, pointing along the axis
        EXPECT_EQ(below.width, side ? 88 : 27);
        EXPECT_EQ(below.height, side ? 27 : 88);

        for (const ToolPictureArt* art : {&below, &above}) {
            const QPoint tip = art->cutPoint;
            EXPECT_NE(art->at(tip.x(), tip.y()), ToolPictureColours::kTransparent);
            const bool twin = art == &above;
            for (int y = 0; y < art->height; ++y) {
                for (int x = 0; x < art->width; ++x) {
                    if (art->at(x, y) == ToolPictureColours::kTransparent)
                        continue;
                    // Upright tools point at the axis, the drill at the headstock on the left.
                    if (side)
                        EXPECT_GE(x, tip.x()) << x << "," << y;
                    else if (twin)
                        EXPECT_LE(y, tip.y()) << x << "," << y;
                    else
                        EXPECT_GE(y, tip.y()) << x << "," << y;
                }
            }
        }
        // The twin is the same tool turned over about the tip's row.
        EXPECT_EQ(above.cutPoint, QPoint(below.cutPoint.x(), below.height - below.cutPoint.y()));
        for (int y = 1; y < below.height; ++y)
            for (int x = 0; x < below.width; ++x)
                ASSERT_EQ(above.at(x, y), below.at(x, below.height - y));
    }
}

} // namespace
