#include "display/LineRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kDashOn = 18;
constexpr int kDashPeriod = 24;

// Cuts the segment to the rectangle; false when nothing of it lies inside.
bool clip(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
          double bottom) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    const double ox = x0, oy = y0;
    x0 = ox + t0 * dx;
    y0 = oy + t0 * dy;
    x1 = ox + t1 * dx;
    y1 = oy + t1 * dy;
    return true;
}

struct Target {
    QRgb* bits;
    int stride; // pixels per row
    int width, height;

    void plot(int x, int y, QRgb c) const {
        if (unsigned(x) < unsigned(width) && unsigned(y) < unsigned(height))
            bits[y * stride + x] = c;
    }
    // A run of pixels across the line's main direction, centred on (x, y), cut to the picture.
    void span(int x, int y, int w, bool alongY, QRgb c) const {
        const int first = -(w - 1) / 2;
        if (alongY) {
            if (unsigned(x) >= unsigned(width))
                return;
            const int y0 = std::max(0, y + first), y1 = std::min(height - 1, y + first + w - 1);
            for (int yy = y0; yy <= y1; ++yy)
                bits[yy * stride + x] = c;
        } else {
            if (unsigned(y) >= unsigned(height))
                return;
            const int x0 = std::max(0, x + first), x1 = std::min(width - 1, x + first + w - 1);
            std::fill(bits + y * stride + x0, bits + y * stride + x1 + 1, c);
        }
    }
    // The round end of a wide pen, row by row and only where it meets the picture.
    void disc(int cx, int cy, int w, QRgb c) const {
        const double r = w / 2.0;
        const double centre = (w % 2 == 0) ? 0.5 : 0.0; // as the spans: even widths lean down-right
        const int first = -(w - 1) / 2;
        const int top = std::max(0, cy + first), bottom = std::min(height - 1, cy + first + w - 1);
        for (int y = top; y <= bottom; ++y) {
            const double oy = (y - cy) - centre;
            const double half = std::sqrt(std::max(0.0, r * r - oy * oy));
            const int x0 = std::max(0, int(std::ceil(cx + centre - half)));
            const int x1 = std::min(width - 1, int(std::floor(cx + centre + half)));
            if (x0 <= x1)
                std::fill(bits + y * stride + x0, bits + y * stride + x1 + 1, c);
        }
    }
};

// A line along a pixel row: the band's rows filled run by run, dashes included, instead of pixel
// by pixel. The path of a turned part is mostly such lines (cuts and rapids along Z).
void horizontalLine(const Target& t, int ax, int bx, int y, int width, bool dashed, int phase,
                    QRgb c) {
    const int first = -(width - 1) / 2;
    const int top = std::max(0, y + first), bottom = std::min(t.height - 1, y + first + width - 1);
    const int n = std::abs(bx - ax) + 1;
    const int sx = ax <= bx ? 1 : -1;
    // Pixels [i, j] of the line, counted from its (clipped) start.
    const auto run = [&](int i, int j) {
        int x0 = ax + sx * i, x1 = ax + sx * j;
        if (x0 > x1)
            std::swap(x0, x1);
        x0 = std::max(0, x0);
        x1 = std::min(t.width - 1, x1);
        for (int row = top; x0 <= x1 && row <= bottom; ++row)
            std::fill(t.bits + row * t.stride + x0, t.bits + row * t.stride + x1 + 1, c);
    };
    if (!dashed) {
        run(0, n - 1);
        return;
    }
    for (int i = 0; i < n;) {
        const int s = (phase + i) % kDashPeriod;
        const int length = s < kDashOn ? kDashOn - s : kDashPeriod - s;
        if (s < kDashOn)
            run(i, std::min(n, i + length) - 1);
        i += length;
    }
}

// Any other line, pixel by pixel; a wide pen puts a run across the main direction at each.
void bresenham(const Target& t, int ax, int ay, int bx, int by, int width, bool dashed, int phase,
               QRgb colour) {
    const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    const bool xMajor = dx >= -dy;
    int err = dx + dy;
    int x = ax, y = ay;
    for (int step = phase;; ++step) {
        if (!dashed || step % kDashPeriod < kDashOn) {
            if (width == 1)
                t.plot(x, y, colour);
            else
                t.span(x, y, width, xMajor, colour);
        }
        if (x == bx && y == by)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

} // namespace

void rasterLine(QImage& image, QPoint from, QPoint to, QRgb colour, int width, bool dashed) {
    if (width < 1)
        width = 1;
    if (width > 1)
        dashed = false; // a wide pen cannot be dashed
    Target t{reinterpret_cast<QRgb*>(image.bits()), int(image.bytesPerLine() / 4), image.width(),
             image.height()};

    const int margin = width;
    const auto inside = [&](QPoint p) {
        return p.x() >= -margin && p.x() <= t.width - 1 + margin && p.y() >= -margin &&
               p.y() <= t.height - 1 + margin;
    };
    int ax = from.x(), ay = from.y(), bx = to.x(), by = to.y();
    int phase = 0;
    // Most segments lie inside: clipping would give back the same end points.
    if (!inside(from) || !inside(to)) {
        double x0 = from.x(), y0 = from.y(), x1 = to.x(), y1 = to.y();
        if (!clip(x0, y0, x1, y1, -margin, -margin, t.width - 1 + margin, t.height - 1 + margin))
            return;
        ax = int(std::lround(x0));
        ay = int(std::lround(y0));
        bx = int(std::lround(x1));
        by = int(std::lround(y1));
        // The dash pattern keeps its phase from the unclipped start point.
        const long long skippedX = std::llabs(static_cast<long long>(ax) - from.x());
        const long long skippedY = std::llabs(static_cast<long long>(ay) - from.y());
        phase = static_cast<int>(std::max(skippedX, skippedY) % kDashPeriod);
    }

    if (ay == by) {
        horizontalLine(t, ax, bx, ay, width, dashed, phase, colour);
    } else {
        bresenham(t, ax, ay, bx, by, width, dashed, phase, colour);
    }
    if (width > 2) {
        if (from == QPoint(ax, ay))
            t.disc(ax, ay, width, colour);
        if (to == QPoint(bx, by))
            t.disc(bx, by, width, colour);
    }
}
