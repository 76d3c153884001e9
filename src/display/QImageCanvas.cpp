#include "display/QImageCanvas.h"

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
    for (QPen& p : pens_) {
        p.setCosmetic(false);
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
    }
    // The dash of the old one-pixel dashed pen: 18 pixels drawn, 6 left out.
    pens_[1].setDashPattern({18.0, 6.0});
    pens_[1].setCapStyle(Qt::FlatCap);
    resize(size);
}

QImageCanvas::~QImageCanvas() { endPainting(); }

void QImageCanvas::resize(QSize size) {
    endPainting();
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
    current_ = CanvasPen{-1, 0, false};
}

QPainter& QImageCanvas::painter() {
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
        painter_.setFont(font_);
    }
    return painter_;
}

void QImageCanvas::usePen(const CanvasPen& pen) {
    if (pen == current_)
        return;
    QPen& p = pens_[pen.dashed ? 1 : 0];
    p.setColor(QColor(Palette::rgb(pen.colour)));
    p.setWidth(pen.width < 1 ? 1 : pen.width);
    painter_.setPen(p);
    current_ = pen;
}

void QImageCanvas::line(QPoint from, QPoint to, const CanvasPen& pen) {
    QPainter& p = painter();
    usePen(pen);
    if (from == to)
        p.drawPoint(from);
    else
        p.drawLine(from, to);
}

void QImageCanvas::fillRect(const QRect& rect, int colour) {
    painter().fillRect(rect, QColor(Palette::rgb(colour)));
}

void QImageCanvas::text(QPoint topLeft, const QString& text, int colour, int background) {
    QPainter& p = painter();
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(Palette::rgb(background)));
    p.setPen(QColor(Palette::rgb(colour)));
    current_ = CanvasPen{-1, 0, false};
    p.drawText(topLeft.x(), topLeft.y() + metrics_.ascent(), text);
    p.setBackgroundMode(Qt::TransparentMode);
}

QSize QImageCanvas::textSize(const QString& text) const {
    return QSize(metrics_.horizontalAdvance(text), metrics_.height());
}

void QImageCanvas::image(const QRect& target, const QImage& picture) {
    painter().drawImage(target, picture);
}
