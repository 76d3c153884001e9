#pragma once

#include <cmath>
#include <QPoint>
#include <QPointF>

// The user coordinate system of the picture: a drawing point (Z across, X down or up) to its
// pixel and back. Set by a redraw from the view and the tool origin side.
struct ScreenMapping {
    double left = 0, top = 0;          // drawing coordinates of the picture's top-left corner
    double perUnitZ = 1, perUnitX = 1; // pixels per drawing unit; perUnitX < 0 when X grows up

    static ScreenMapping fromCorners(double zLeft, double xTop, double zRight, double xBottom,
                                     int widthPx, int heightPx) {
        ScreenMapping m;
        m.left = zLeft;
        m.top = xTop;
        m.perUnitZ = zRight != zLeft ? widthPx / (zRight - zLeft) : 1.0;
        m.perUnitX = xBottom != xTop ? heightPx / (xBottom - xTop) : 1.0;
        return m;
    }

    QPoint toPixel(double z, double x) const {
        return QPoint(pixel((z - left) * perUnitZ), pixel((x - top) * perUnitX));
    }
    // Drawing coordinates (z, x) of a pixel.
    QPointF toDrawing(QPointF pixel) const {
        return QPointF(left + pixel.x() / perUnitZ, top + pixel.y() / perUnitX);
    }
    double unitsPerPixelZ() const { return 1.0 / perUnitZ; }
    double unitsPerPixelX() const { return 1.0 / perUnitX; } // signed

private:
    // Points far outside the picture (a deep zoom) are held at a distance that still clips
    // correctly and never overflows.
    static int pixel(double v) {
        constexpr double kFar = 1 << 29;
        const double r = std::floor(v + 0.5);
        if (!(r > -kFar))
            return -static_cast<int>(kFar);
        if (r > kFar)
            return static_cast<int>(kFar);
        return static_cast<int>(r);
    }
};
