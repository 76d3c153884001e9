/*
 * Paints the preview picture, whose coordinates are in twips, scaled down to pixels on a white
 * ground. Lines, then arcs, then a black border.
 */
#include "wizards/forms/PreviewBox.h"

#include <cmath>
#include <QPainter>

namespace {
constexpr double kTwipsPerPixel = 15.0;
}

PreviewBox::PreviewBox(QSize pixels, QWidget* parent)
    : QFrame(parent),
      picture_(QSizeF(pixels.width() * kTwipsPerPixel, pixels.height() * kTwipsPerPixel)) {
    setFrameShape(QFrame::Box);
    setLineWidth(0);
    // A fixed size keeps the twip-to-pixel scale constant.
    setFixedSize(pixels);
}

void PreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    const double k = 1.0 / kTwipsPerPixel;
    for (const auto& l : picture_.lines()) {
        QPen pen{QColor(l.colour)};
        // Width 0 gives a one-pixel cosmetic pen.
        pen.setWidth(0);
        pen.setStyle(l.dotted ? Qt::DotLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(l.from.x() * k, l.from.y() * k),
                         QPointF(l.to.x() * k, l.to.y() * k));
    }
    for (const auto& a : picture_.arcs()) {
        QPen pen{QColor(a.colour)};
        pen.setWidth(0);
        painter.setPen(pen);
        const double r = a.radius * k;
        const QRectF box(a.centre.x() * k - r, a.centre.y() * k - r, 2 * r, 2 * r);
        // The span is brought into 0 to 2π: a start of 3π/2 and an end of π/2 give −π, then π.
        double span = a.endAngle - a.startAngle;
        while (span < 0)
            span += 2 * M_PI;
        // Qt counts sixteenths of a degree, counterclockwise on the screen.
        painter.drawArc(box, static_cast<int>(std::lround(a.startAngle * 180 / M_PI * 16)),
                        static_cast<int>(std::lround(span * 180 / M_PI * 16)));
    }
    painter.setPen(Qt::black);
    // One pixel less on each side keeps the right and bottom edges inside the widget.
    painter.drawRect(QRect(QPoint(0, 0), size() - QSize(1, 1)));
}
