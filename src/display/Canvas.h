#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QImage;

// A pen of the lathe screen: palette colour, width in pixels, solid or dashed.
struct CanvasPen {
    int colour = 0;
    int width = 1;
    bool dashed = false;
    bool operator==(const CanvasPen&) const = default;
};

// Where the lathe screen draws, in pixels. The screen draws through this so that tests can
// record the primitives; the real canvas paints into the persistent picture.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual QSize size() const = 0;
    // A line including both end points.
    virtual void line(QPoint from, QPoint to, const CanvasPen& pen) = 0;
    // A filled rectangle including both corners.
    virtual void fillRect(const QRect& rect, int colour) = 0;
    // Label text in the grid font with an opaque background, top-left at the point.
    virtual void text(QPoint topLeft, const QString& text, int colour, int background) = 0;
    // Size in pixels of a text in the grid font.
    virtual QSize textSize(const QString& text) const = 0;
    virtual void image(const QRect& target, const QImage& picture) = 0;
};
