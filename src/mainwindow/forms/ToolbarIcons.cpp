/*
 * Draws the main toolbar's pictures with QPainter on a transparent 16 by 16 pixmap. toolbarIcon
 * prepares an antialiased painter and hands it to draw. draw picks the picture by button index,
 * and the helpers page, magnifier and arrowHead supply shapes that several pictures share. An
 * index with no case, such as 5, 9, 14, 19, 22 or 24, leaves the pixmap transparent and so gives
 * an empty icon.
 */
#include "mainwindow/forms/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);

// A sheet with its top-right corner cut 4 units diagonally, filled white and outlined with the
// current pen. Callers give half-unit edges, such as 3.5, so that 1-wide outlines fall on whole
// pixels.
void page(QPainter& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(path);
}

// Draws a lens at (2,2), 10 across, with a 2.5-wide handle to (15,15). The sign picks the mark:
// "-" or "+" gives the horizontal bar, "+" adds the vertical bar, and exactly "box" gives a small
// square. The thinner pen stays set for the rest of this picture.
void magnifier(QPainter& p, const QString& sign) {
    p.setBrush(QColor(210, 235, 255));
    p.drawEllipse(QRectF(2, 2, 10, 10));
    p.setPen(QPen(kInk, 2.5));
    p.drawLine(QPointF(11, 11), QPointF(15, 15));
    p.setPen(QPen(kInk, 1.5));
    if (sign.contains(QLatin1Char('-')) || sign.contains(QLatin1Char('+')))
        p.drawLine(QPointF(4.5, 7), QPointF(9.5, 7));
    if (sign.contains(QLatin1Char('+')))
        p.drawLine(QPointF(7, 4.5), QPointF(7, 9.5));
    if (sign == QLatin1String("box"))
        p.drawRect(QRectF(4.5, 4.5, 5, 5));
}

// dir is a unit direction and side is dir turned a quarter turn, so the head reaches 3 units back
// from the tip with a base 5 wide. Example: tip (8,1) and dir (0,-1) give side (1,0) and base
// corners (10.5,4) and (5.5,4). The ink brush stays set afterwards.
void arrowHead(QPainter& p, QPointF tip, QPointF dir) {
    const QPointF side(-dir.y(), dir.x());
    QPolygonF head;
    head << tip << tip - dir * 3 + side * 2.5 << tip - dir * 3 - side * 2.5;
    p.setBrush(kInk);
    p.drawPolygon(head);
}

// Every picture starts with a 1-wide ink pen and the painter's default brush. Cases change either
// one only for their own shapes.
void draw(QPainter& p, int index) {
    p.setPen(QPen(kInk, 1));
    switch (index) {
    case 1: // new
        page(p, QRectF(3.5, 1.5, 10, 13));
        break;
    case 2: // open
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 3.5, 5, 2));
        break;
    case 3: // save
        p.setBrush(QColor(70, 110, 180));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        break;
    case 4: // print
        page(p, QRectF(4.5, 1.5, 7, 6));
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        page(p, QRectF(4.5, 10.5, 7, 4));
        break;
    case 6: // cut
        p.drawLine(QPointF(4, 2), QPointF(11, 10));
        p.drawLine(QPointF(12, 2), QPointF(5, 10));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 10.5, 4, 4));
        p.drawEllipse(QRectF(10.5, 10.5, 4, 4));
        break;
    case 7: // copy
        page(p, QRectF(1.5, 1.5, 8, 10));
        page(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case 8: // paste
        p.setBrush(QColor(200, 150, 90));
        p.drawRect(QRectF(1.5, 2.5, 10, 12));
        page(p, QRectF(6.5, 5.5, 8, 9));
        break;
    case 10:
        magnifier(p, QStringLiteral("+"));
        break;
    case 11:
        magnifier(p, QStringLiteral("-"));
        break;
    case 12:
        magnifier(p, QStringLiteral("box"));
        break;
    case 13: // pan: four arrows
        p.drawLine(QPointF(8, 2), QPointF(8, 14));
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        arrowHead(p, QPointF(8, 1), QPointF(0, -1));
        arrowHead(p, QPointF(8, 15), QPointF(0, 1));
        arrowHead(p, QPointF(1, 8), QPointF(-1, 0));
        arrowHead(p, QPointF(15, 8), QPointF(1, 0));
        break;
    case 15: { // start
        QPolygonF tri;
        tri << QPointF(3, 2) << QPointF(14, 8) << QPointF(3, 14);
        p.setBrush(QColor(40, 170, 60));
        p.drawPolygon(tri);
        break;
    }
    // kStopPicture is 0: the start/stop button's stop picture, asked for apart from the toolbar's
    // own count.
    case kStopPicture:
        p.setBrush(QColor(210, 40, 40));
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        break;
    case 16: // pause
        p.setBrush(QColor(60, 90, 200));
        p.drawRect(QRectF(3.5, 2.5, 3, 11));
        p.drawRect(QRectF(9.5, 2.5, 3, 11));
        break;
    case 17: { // step
        QPolygonF tri;
        tri << QPointF(2, 2) << QPointF(10, 8) << QPointF(2, 14);
        p.setBrush(QColor(40, 170, 60));
        p.drawPolygon(tri);
        p.setBrush(kInk);
        p.drawRect(QRectF(11.5, 2.5, 2, 11));
        break;
    }
    case 18: // tool chest
        p.setBrush(QColor(200, 60, 50));
        p.drawRect(QRectF(1.5, 5.5, 13, 9));
        p.drawRect(QRectF(4.5, 2.5, 7, 3));
        p.drawLine(QPointF(1.5, 9.5), QPointF(14.5, 9.5));
        break;
    case 20: // return tool to start
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at the top and sweeps 270 degrees
        // counter-clockwise, leaving the top-right quarter open. The right-pointing head at (8,3)
        // closes the loop's start.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        arrowHead(p, QPointF(8, 3), QPointF(1, 0));
        break;
    case 21: // init as start position
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        break;
    case 23: // full-screen edit
        page(p, QRectF(1.5, 1.5, 11, 13));
        // y takes 5, 8 and 11, giving three text lines at 5.5, 8.5 and 11.5.
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(QPointF(3.5, y + 0.5), QPointF(10.5, y + 0.5));
        break;
    case 25: // help
        p.setBrush(QColor(60, 120, 210));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // The question mark is drawn in white over the blue disc.
        p.setPen(kPaper);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold));
        p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
        break;
    default:
        break;
    }
}
} // namespace

QIcon toolbarIcon(int index) {
    QPixmap pm(16, 16);
    // A new pixmap's content is undefined, so it is cleared to transparent first. The toolbar then
    // shows through wherever no shape is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, index);
    // The painter releases the pixmap here, so the icon gets the finished picture.
    p.end();
    return QIcon(pm);
}
