#include "tools/PageBuilder.h"
#include "TestDoubles.h"
#include "tools/PrintLayouts.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
// Lines 1.2 times their size apart, on a printable area 720 points high.
double fixedHeight(const PageFont& font) {
    return 1.2 * font.points;
}
const QSizeF kPrintable(540, 720);

QStringList numberedLines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("N%1 G01 X1.5").arg(i);
    return lines;
}

std::vector<int> linesPerPage(const PageDocument& document) {
    std::vector<int> counts;
    for (const PrintedPage& page : document.pages)
        counts.push_back(static_cast<int>(page.lines.size()));
    return counts;
}
} // namespace

// A printer lays a text out page by page: as many lines as the size lets fit, then a new page.
TEST(PageBuilder, TextBreaksWhereThePageIsFullForEachFontSize) {
    struct Case {
        double points;
        int lines;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {6, 130, {100, 30}},     // 7.2-point lines: 100 to the page
        {10, 130, {60, 60, 10}}, // 12-point lines
        {12, 100, {50, 50}},     // exactly two full pages, no empty third
        {24, 60, {25, 25, 10}},  // 28.8-point lines
        {72, 17, {8, 8, 1}},     // 86.4-point lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        PageBuilder pages(kPrintable, fixedHeight, PageBuilder::Flow::BreakWhenFull);
        pages.setFont(PageFont{QStringLiteral("Courier New"), c.points});
        CountingEventPump pump;
        pages.addTextLines(numberedLines(c.lines), pump);
        EXPECT_EQ(linesPerPage(pages.document()), c.expected);
        EXPECT_EQ(pages.linesPerPage(pages.font()), c.expected.front());
        EXPECT_EQ(pump.yields, c.lines);
        // Each page starts at its top.
        for (const PrintedPage& page : pages.document().pages)
            EXPECT_DOUBLE_EQ(page.lines.front().top, 0.0);
    }
}

TEST(PageBuilder, PreviewLinesStayOnTheirPageUntilANewPageIsAsked) {
    PageBuilder pages(kPrintable, fixedHeight, PageBuilder::Flow::KeepOnPage);
    pages.setFont(PageFont{QStringLiteral("Courier New"), 10});
    for (const QString& line : numberedLines(70))
        pages.addTextLine(line);
    pages.newPage();
    pages.newPage();
    EXPECT_EQ(linesPerPage(pages.document()), (std::vector<int>{70, 0, 0}));
    // The overfull page reaches below the area; the painter shrinks it to fit.
    EXPECT_DOUBLE_EQ(pages.document().pages.front().bottom(), 70 * 12.0);
}

TEST(PageBuilder, PicturesSitAtTheCurrentLineWithoutMovingIt) {
    PageBuilder pages(kPrintable, fixedHeight, PageBuilder::Flow::BreakWhenFull);
    pages.setFont(PageFont{QStringLiteral("Courier New"), 10});
    pages.addTextLine(QStringLiteral("first"));
    QImage picture(10, 10, QImage::Format_RGB32);
    pages.addPicture(picture, QRectF(135, pages.currentY(), 100, 50));
    pages.addTextLine(QStringLiteral("second"));
    const PrintedPage& page = pages.document().pages.front();
    ASSERT_EQ(page.pictures.size(), 1u);
    EXPECT_DOUBLE_EQ(page.pictures[0].place.top(), 12.0);
    EXPECT_DOUBLE_EQ(page.lines[1].top, 12.0);
    EXPECT_DOUBLE_EQ(page.bottom(), 62.0);
}

// A font so large that one line is taller than the page still prints, one line a page.
TEST(PageBuilder, ALineTallerThanThePageGetsAPageOfItsOwn) {
    PageBuilder pages(QSizeF(540, 50), fixedHeight, PageBuilder::Flow::BreakWhenFull);
    pages.setFont(PageFont{QStringLiteral("Courier New"), 72});
    CountingEventPump pump;
    pages.addTextLines(numberedLines(3), pump);
    EXPECT_EQ(linesPerPage(pages.document()), (std::vector<int>{1, 1, 1}));
}

// A text too wide for the paper at the current size gets a size, in tenths of a point, at which
// it fits, also when widths do not grow in proportion to the size; without a measure every text
// fits.
TEST(PageBuilder, FittingSizeIsTheLargestThatFitsTheWidth) {
    // Advances rounded up to whole points, as a font system may round them.
    const PageBuilder::TextWidth rounded = [](const PageFont& font, const QString& text) {
        return std::ceil(0.6 * font.points) * static_cast<double>(text.size());
    };
    const QString stars(95, QLatin1Char('*'));
    const struct {
        double size;
        QString text;
        double expected;
    } cases[] = {
        {10, QStringLiteral("N1 G01 X1.5"), 10}, // fits as it is
        {12, stars, 8.3}, // 95 x 8 = 760 at 12 points; 95 x 6 = 570 at 8.4, 95 x 5 at 8.3
        {5, stars, 5},    // 95 x 3 = 285
    };
    for (const auto& c : cases) {
        PageBuilder pages(kPrintable, fixedHeight, PageBuilder::Flow::BreakWhenFull);
        pages.setFontSize(c.size);
        EXPECT_DOUBLE_EQ(pages.fittingSize(c.text), c.size) << "no measure";
        pages.setTextWidth(rounded);
        EXPECT_NEAR(pages.fittingSize(c.text), c.expected, 1e-9) << c.size;
        EXPECT_DOUBLE_EQ(pages.font().points, c.size); // the font itself is left alone
    }
}
