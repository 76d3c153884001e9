#include "tools/DxfGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Half the last place of the program's coordinates ("##0.0####").
constexpr double kStraightWithin = 0.000005;

// The arc in the chord's own frame: from the chord's middle, t along the chord from a to b, n
// to its left. A point at angle psi (from -half at a to +half at b, measured at the centre from
// the chord's perpendicular) lies h sin(psi) / sin(half) along t and
// h (cos(psi) - cos(half)) / sin(half) off the chord, on the right for a counterclockwise arc.
struct ChordFrame {
    double mx = 0, my = 0; // the chord's middle
    double tx = 0, ty = 0; // unit vector from a to b
    double h = 0;          // half the chord
    double half = 0;       // half the included angle, in (0, pi)
    double sinHalf = 0;
    double side = 0; // -1: the arc lies to the right of a -> b (counterclockwise), +1: left

    ChordFrame(const DxfVertex& a, const DxfVertex& b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double chord = std::hypot(dx, dy);
        mx = a.x + dx / 2;
        my = a.y + dy / 2;
        tx = dx / chord;
        ty = dy / chord;
        h = chord / 2;
        const double k = std::fabs(a.bulge);
        // tan(half / 2) is the bulge.
        half = 2.0 * std::atan(k);
        sinHalf = 2.0 * k / (1.0 + k * k);
        side = a.bulge > 0 ? -1.0 : 1.0;
    }

    DxfPoint at(double psi) const {
        const double along = h * std::sin(psi) / sinHalf;
        // cos(psi) - cos(half) without the loss of a difference of nearly equal numbers.
        const double off =
            side * h * 2.0 * std::sin((half + psi) / 2) * std::sin((half - psi) / 2) / sinHalf;
        return {mx + tx * along - ty * off, my + ty * along + tx * off};
    }
};

} // namespace

bool dxfBulgeIsStraight(const DxfVertex& a, const DxfVertex& b) {
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    if (!(chord > 0) || !std::isfinite(chord) || !std::isfinite(a.bulge))
        return true;
    // The arc's farthest point from its chord is half the chord times the bulge off it.
    return chord / 2 * std::fabs(a.bulge) < kStraightWithin;
}

double dxfBulgeSweepDegrees(double bulge) {
    return 4.0 * std::atan(bulge) * 180.0 / M_PI;
}

void dxfBulgeInnerPoints(const DxfVertex& a, const DxfVertex& b, int steps,
                         std::vector<DxfPoint>& out) {
    const ChordFrame f(a, b);
    for (int k = 1; k < steps; ++k)
        out.push_back(f.at(-f.half + 2.0 * f.half * k / steps));
}

std::vector<DxfPoint> dxfBulgeExtremes(const DxfVertex& a, const DxfVertex& b) {
    std::vector<DxfPoint> out;
    if (dxfBulgeIsStraight(a, b))
        return out;
    const ChordFrame f(a, b);
    const double nx = -f.ty, ny = f.tx;
    // Along an axis u the arc's point at psi moves as u.t cos(psi) - side u.n sin(psi), which is
    // 0 at two angles half a turn apart: the circle's farthest points either way along u.
    for (const auto& [ux, uy] : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}}) {
        const double along = ux * f.tx + uy * f.ty;
        const double across = ux * nx + uy * ny;
        const double psi = std::atan2(along, f.side * across);
        for (const double candidate : {psi, psi > 0 ? psi - M_PI : psi + M_PI}) {
            if (std::fabs(candidate) < f.half)
                out.push_back(f.at(candidate));
        }
    }
    return out;
}

namespace {

// The remainder after whole turns, never negative, as a floored modulo gives it (exact, as
// fmod is, but for the turn added to a negative remainder).
double withinATurn(double degrees) {
    const double r = std::fmod(degrees, 360.0);
    if (r == 0)
        return 0.0; // never -0
    return r < 0 ? r + 360.0 : r;
}

// Whether two angles (degrees) name one place of the turn, as ezdxf's drawing judges an arc's
// angles before it draws the arc: in radians, each brought within a turn, and equal within a
// billionth of their size (or 1e-15 near 0). CAD programs write a whole circle as a start and
// that start plus 360, in decimals: 10.1 and 370.1 reduce to 10.1 and 10.100000000000023, which
// compared exactly would leave a sliver of 2e-14 degrees.
bool onePlaceOfTheTurn(double startAngle, double endAngle) {
    const double radian = M_PI / 180.0;
    const double tau = 2 * M_PI;
    const auto reduced = [&](double degrees) {
        const double r = std::fmod(degrees * radian, tau);
        return r < 0 ? r + tau : r;
    };
    const double s = reduced(startAngle);
    const double e = reduced(endAngle);
    return std::fabs(s - e) <= std::max(1e-9 * std::max(std::fabs(s), std::fabs(e)), 1e-15);
}

} // namespace

DxfArcAngles dxfArcAngles(double startAngle, double endAngle) {
    DxfArcAngles out;
    out.start = withinATurn(startAngle);
    out.end = withinATurn(endAngle);
    // A negative remainder a hair below 0 reads as the whole turn once the turn is added.
    if (out.start >= 360.0)
        out.start = 0;
    if (out.end >= 360.0)
        out.end = 0;
    if (onePlaceOfTheTurn(startAngle, endAngle)) {
        out.end = out.start;
        out.sweep = 360.0;
        return out;
    }
    const double stop = out.end <= out.start ? out.end + 360.0 : out.end;
    out.sweep = stop - out.start;
    return out;
}
