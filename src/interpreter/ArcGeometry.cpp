/*
 * Computes the Z-X plane geometry behind G02/G03 arcs: a point's direction angle about a centre,
 * the candidate centres of an R-word arc, and the angles an arc runs between. GetCenterPoints uses
 * GetAngle to order its two candidates by sweep, and G75ArcAngles turns ComputeArcAngles'
 * half-plane angles into the right half and direction.
 */
#include "interpreter/ArcGeometry.h"

#include "platform/OperatorPrompts.h"
#include "settings/Helpers.h"

#include <cmath>
#include <utility>

namespace arc {
namespace {

constexpr float kTwoPi = 2 * kPi;

float atanSingle(float ratio) {
    return static_cast<float>(std::atan(static_cast<double>(ratio)));
}

float distance(float dz, float dx) {
    return static_cast<float>(
        std::sqrt(static_cast<double>(dz) * dz + static_cast<double>(dx) * dx));
}

} // namespace

float GetAngle(Point p, Point c) {
    const float dz = p.z - c.z;
    const float dx = p.x - c.x;
    // A point straight along X from the centre gives pi/2 for dx > 0, 3 pi/2 for dx < 0 and pi
    // when it sits on the centre, so nothing is divided by a near-zero dz.
    if (std::fabs(dz) < 0.00001f) {
        const float sign = dx > 0 ? 1.0f : (dx < 0 ? -1.0f : 0.0f);
        return kPi - sign * kPi / 2;
    }
    // atan only covers (-pi/2, pi/2): adding pi for dz < 0, or 2 pi for dz > 0 with dx < 0, lifts
    // it into [0, 2 pi); dz -1, dx 1 gives -pi/4 + pi = 3 pi/4.
    const float a = atanSingle(dx / dz);
    if (dz < 0)
        return a + kPi;
    if (dx < 0)
        return a + kTwoPi;
    return a;
}

CenterPoints GetCenterPoints(Point p1, Point p2, float r, int16_t gCode, OperatorPrompts& prompts) {
    CenterPoints result;
    const Point mid{(p1.z + p2.z) / 2, (p1.x + p2.x) / 2};
    const float h = distance(p1.z - mid.z, p1.x - mid.x);
    if (!(h > 0)) {
        prompts.messageBox(
            QStringLiteral("The R-parameter can only be used when the start and end points are "
                           "different.\r\n\r\nTo draw a complete circle, use I and/or K "
                           "parameters."),
            MsgButtons::OkOnly, MsgIcon::Critical, QStringLiteral("G02/G03 Command"));
        return result;
    }
    if (r > h) {
        // w is the distance from the chord's midpoint to either centre along the perpendicular
        // bisector, whose direction b comes from the chord; a chord along Z gives b = pi/2.
        const float w =
            static_cast<float>(std::sqrt(static_cast<double>(r) * r - static_cast<double>(h) * h));
        const float dx = p2.x - p1.x;
        const float b = std::fabs(dx) <= 0.00001f ? kPi / 2 : atanSingle(-(p2.z - p1.z) / dx);
        const float cosB = static_cast<float>(std::cos(static_cast<double>(b)));
        const float sinB = static_cast<float>(std::sin(static_cast<double>(b)));
        result.first = {mid.z + w * cosB, mid.x + w * sinB};
        result.second = {mid.z - w * cosB, mid.x - w * sinB};
        float a1 = GetAngle(p1, result.first);
        float a2 = GetAngle(p2, result.first);
        bool exchange = false;
        // Example (z, x): p1 (0,0), p2 (2,0), r sqrt 2, G02; candidate (1,1) gives a1 5 pi/4 and
        // a2 7 pi/4, a1 becomes 13 pi/4, the sweep 3 pi/2 exceeds pi, so the centres swap and
        // first becomes (1,-1).
        if (gCode == 2) {
            if (a1 < a2)
                a1 += kTwoPi;
            exchange = a1 - a2 > kPi;
        } else if (gCode == 3) {
            if (a2 < a1)
                a2 += kTwoPi;
            exchange = a2 - a1 > kPi;
        }
        if (exchange)
            std::swap(result.first, result.second);
        result.count = 2;
        return result;
    }
    // A radius within 0.0001 of the half chord gives the midpoint as the only centre; a shorter
    // radius leaves count 0 with no message.
    if (std::fabs(r - h) <= 0.0001f) {
        result.first = mid;
        result.count = 1;
    }
    return result;
}

ArcAngles ComputeArcAngles(float& startZ, float startX, float& endZ, float endX, Point centre) {
    ArcAngles out;
    out.radius = distance(startZ - centre.z, startX - centre.x);
    if (startZ == 0)
        startZ = 1e-07f;
    out.startAngle = atanSingle((startX - centre.x) / NonZero(startZ - centre.z));
    if (endZ == 0)
        endZ = 1e-07f;
    out.endAngle = atanSingle((endX - centre.x) / NonZero(endZ - centre.z));
    return out;
}

ArcAngles G75ArcAngles(float& startZ, float startX, float& endZ, float endX, Point centre,
                       float kWord, int16_t gCode) {
    ArcAngles a = ComputeArcAngles(startZ, startX, endZ, endX, centre);
    // The raw angles only cover the half-plane on the +Z side of the centre, so a point on the -Z
    // side is turned half a turn; the last step then makes the sweep positive for G03 and negative
    // for G02.
    const float half = gCode == 2 ? kPi : -kPi;
    if (kWord > 0)
        a.startAngle += half;
    if (centre.z - endZ > 0)
        a.endAngle += half;
    if (gCode == 3 && a.endAngle <= a.startAngle)
        a.endAngle += kTwoPi;
    else if (gCode == 2 && a.endAngle >= a.startAngle)
        a.endAngle -= kTwoPi;
    return a;
}

} // namespace arc
