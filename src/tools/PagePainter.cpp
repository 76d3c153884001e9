#include "tools/PagePainter.h"

#include <algorithm>
#include <map>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <utility>

namespace {
constexpr int kMeasureDpi = 1200;

QFont::StyleHint hintFor(const QString& family) {
    if (family.contains(QLatin1String("Courier"), Qt::CaseInsensitive))
        return QFont::Monospace;
    return QFont::SansSerif;
}
} // namespace

QFont printFont(const PageFont& font, double points) {
    QFont f(font.family);
    f.setStyleHint(hintFor(font.family));
    f.setPointSizeF(points);
    return f;
}

namespace {
// A small image at a printer's resolution stands in for the device: the metrics then scale
// with the point size rather than with the screen's pixel grid.
QImage measuringDevice() {
    QImage device(1, 1, QImage::Format_Mono);
    const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return device;
}
} // namespace

double fontTextWidth(const PageFont& font, const QString& text) {
    // Every line of a listing is measured: the metrics of a font are made once.
    static std::map<std::pair<QString, double>, QFontMetricsF> cache;
    const auto key = std::make_pair(font.family, font.points);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QImage device = measuringDevice();
        it = cache.emplace(key, QFontMetricsF(printFont(font, font.points), &device)).first;
    }
    // Tabs as the painter sets them, out to their stops.
    const double width = text.contains(QLatin1Char('\t'))
                             ? it->second.size(Qt::TextExpandTabs | Qt::TextSingleLine, text).width()
                             : it->second.horizontalAdvance(text);
    return width * 72.0 / kMeasureDpi;
}

double fontLineHeight(const PageFont& font) {
    static std::map<std::pair<QString, double>, double> cache;
    const auto key = std::make_pair(font.family, font.points);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    QImage device = measuringDevice();
    const QFontMetricsF metrics(printFont(font, font.points), &device);
    const double points = metrics.height() * 72.0 / kMeasureDpi;
    cache.emplace(key, points);
    return points;
}

bool paintDocument(const PageDocument& document, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRectF area = device.pageLayout().paintRectPoints();
    // Device pixels per point; the painter's origin is the top-left of the printable area.
    const double perPointX = device.logicalDpiX() / 72.0;
    const double perPointY = device.logicalDpiY() / 72.0;
    // Lines longer than the paper are cut at its edge, as a printer does (a listing's lines are
    // continued on the next line instead, PageBuilder::listingLines).
    painter.setClipRect(QRectF(0.0, 0.0, area.width() * perPointX, area.height() * perPointY));
    bool first = true;
    for (const PrintedPage& page : document.pages) {
        if (!first && !device.newPage()) {
            painter.end();
            return false;
        }
        first = false;
        const double width = std::max(1.0, document.printable.width());
        const double height = std::max({1.0, document.printable.height(), page.bottom()});
        const double scale = std::min(area.width() / width, area.height() / height);
        for (const PagePicture& picture : page.pictures) {
            const QRectF& p = picture.place;
            painter.drawImage(QRectF(p.x() * scale * perPointX, p.y() * scale * perPointY,
                                     p.width() * scale * perPointX, p.height() * scale * perPointY),
                              picture.image);
        }
        painter.setPen(Qt::black);
        for (const PageText& line : page.lines) {
            painter.setFont(printFont(line.font, line.font.points * scale));
            const QRectF box(0.0, line.top * scale * perPointY, area.width() * perPointX * 4,
                             line.height * scale * perPointY);
            painter.drawText(box,
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextDontClip |
                                 Qt::TextSingleLine,
                             line.text);
        }
    }
    return painter.end();
}
