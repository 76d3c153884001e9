#include "tools/PageBuilder.h"

#include "platform/EventPump.h"
#include "settings/MachineWait.h"

#include <algorithm>
#include <cmath>

double PrintedPage::bottom() const {
    double low = 0.0;
    for (const PageText& line : lines)
        low = std::max(low, line.top + line.height);
    for (const PagePicture& picture : pictures)
        low = std::max(low, picture.place.bottom());
    return low;
}

PageBuilder::PageBuilder(QSizeF printable, LineHeight lineHeight, Flow flow)
    : lineHeight_(std::move(lineHeight)), flow_(flow) {
    document_.printable = printable;
    document_.pages.emplace_back();
}

double PageBuilder::fittingSize(const QString& text) const {
    const double room = document_.printable.width();
    const double width = textWidth_ ? textWidth_(font_, text) : 0.0;
    if (width <= room || width <= 0.0)
        return font_.points;
    // Widths grow with the size, but not quite in proportion once the font system rounds its
    // advances; the guess from the proportion is checked and stepped down until it fits.
    double size = std::floor(font_.points * room / width * 10.0) / 10.0;
    while (size > 0.1 && textWidth_(PageFont{font_.family, size}, text) > room)
        size -= 0.1;
    return std::max(size, 0.1);
}

void PageBuilder::addTextLine(const QString& text) {
    addLine(text, flow_ == Flow::BreakWhenFull);
}

QStringList PageBuilder::listingLines(const QString& text) const {
    // A little room is kept: a printer's own resolution may set the glyphs a shade wider than
    // the measure does, and the paper's edge would cut the last character.
    const double room = document_.printable.width() * 0.98;
    const auto fits = [&](const QString& t) { return !textWidth_ || textWidth_(font_, t) <= room; };
    if (fits(text))
        return {text};
    QStringList out;
    QString mark; // none before the line's own start
    QString rest = text;
    while (!rest.isEmpty()) {
        if (fits(mark + rest)) {
            out << mark + rest;
            break;
        }
        // The longest head that fits, and at least one character, so that every printed line
        // takes some of the rest however narrow the paper.
        qsizetype lo = 1, hi = rest.size() - 1;
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (fits(mark + rest.left(mid)))
                lo = mid;
            else
                hi = mid - 1;
        }
        if (lo > 1 && rest.at(lo - 1).isHighSurrogate())
            --lo;
        out << mark + rest.left(lo);
        rest.remove(0, lo);
        mark = kContinuationMark;
    }
    return out;
}

void PageBuilder::addLine(const QString& text, bool breakWhenFull) {
    const double height = lineHeight_(font_);
    // A line that would reach below the page goes to the next one, unless the page is still
    // empty: a line taller than the page would otherwise never be placed.
    if (breakWhenFull && y_ > 0.0 && y_ + height > document_.printable.height() + 1e-6)
        newPage();
    document_.pages.back().lines.push_back(PageText{text, font_, y_, height});
    y_ += height;
}

void PageBuilder::addPicture(const QImage& image, const QRectF& place) {
    document_.pages.back().pictures.push_back(PagePicture{image, place});
}

void PageBuilder::newPage() {
    document_.pages.emplace_back();
    y_ = 0.0;
}

int PageBuilder::linesPerPage(const PageFont& font) const {
    const double height = lineHeight_(font);
    if (height <= 0.0)
        return 1;
    return std::max(1, static_cast<int>(std::floor(document_.printable.height() / height + 1e-9)));
}

void PageBuilder::addTextLines(const QStringList& lines, EventPump& pump) {
    for (const QString& line : lines) {
        for (const QString& printed : listingLines(line))
            addLine(printed, true);
        MachineWait::turn<MachineWait::Turn::Printing>(pump);
    }
}
