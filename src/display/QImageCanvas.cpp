/*
 * Keeps the lathe picture in one RGB32 image. Lines are rasterised straight into its pixels while
 * the painter is closed. Fills, text and images go through a painter that painter() opens only
 * when needed and that stays open until a resize, a line, picture() or destruction ends it.
 */
#include "display/QImageCanvas.h"

#include "display/LineRaster.h"
#include "display/Palette.h"

namespace {
QFont gridFont() {
    QFont f(QStringLiteral("Courier"), 9, QFont::Bold);
    f.setStyleHint(QFont::TypeWriter);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}
} // namespace

QImageCanvas::QImageCanvas(QSize size) : font_(gridFont()), metrics_(font_) {
    resize(size);
}

QImageCanvas::~QImageCanvas() {
    endPainting();
}

void QImageCanvas::resize(QSize size) {
    // The painter is still bound to the old image, so it has to end before that image is replaced.
    endPainting();
    // expandedTo keeps each side at least one pixel, so an empty or negative size still gives a
    // non-null image to paint on.
    image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(Palette::rgb(Palette::White));
}

const QImage& QImageCanvas::picture() {
    endPainting();
    return image_;
}

void QImageCanvas::endPainting() {
    if (painter_.isActive())
        painter_.end();
}

// Each reopening sets aliasing off and the grid font again, because a fresh begin starts with
// default painter settings.
QPainter& QImageCanvas::painter() {
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
        painter_.setFont(font_);
    }
    return painter_;
}

void QImageCanvas::line(QPoint from, QPoint to, const CanvasPen& pen) {
    // The painter is closed first so that it never holds the pixels the line writes.
    endPainting();
    rasterLine(image_, from, to, Palette::rgb(pen.colour), pen.width, pen.dashed);
}

void QImageCanvas::fillRect(const QRect& rect, int colour) {
    painter().fillRect(rect, QColor(Palette::rgb(colour)));
}

void QImageCanvas::text(QPoint topLeft, const QString& text, int colour, int background) {
    QPainter& p = painter();
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(Palette::rgb(background)));
    p.setPen(QColor(Palette::rgb(colour)));
    // drawText places text on its baseline, so adding the ascent makes topLeft the top edge;
    // opaque mode fills behind the glyphs with the background colour and is switched back
    // afterwards.
    p.drawText(topLeft.x(), topLeft.y() + metrics_.ascent(), text);
    p.setBackgroundMode(Qt::TransparentMode);
}

QSize QImageCanvas::textSize(const QString& text) const {
    return QSize(metrics_.horizontalAdvance(text), metrics_.height());
}

void QImageCanvas::image(const QRect& target, const QImage& picture) {
    painter().drawImage(target, picture);
}
