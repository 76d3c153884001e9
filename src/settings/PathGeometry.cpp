/*
 * Path checks built on machine settings: a tolerance of two steps of the coarser axis, angles
 * wrapped into one turn, and how far a point lies along an arc, measured from its start.
 */
#include "settings/PathGeometry.h"

#include "settings/MachineSettings.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

double unitsPerStep(int16_t stepsInRev, float pitch, const MachineSettings& s) {
    const double d = std::fabs(double(stepsInRev) * pitch * s.UnitsScale * s.MachineScale);
    // Zero when any factor is zero, avoiding a division by zero; that axis then adds nothing to
    // the maximum.
    return d > 0 ? 1.0 / d : 0.0;
}
} // namespace

float PathTolerance(const MachineSettings& s) {
    return static_cast<float>(2 * std::max(unitsPerStep(s.XStepsInRev, s.XScrewPitch, s),
                                           unitsPerStep(s.ZStepsInRev, s.ZScrewPitch, s)));
}

double WrappedAngle(double a) {
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}

double ChordAngle(int32_t chords) {
    return chords >= 4 && chords <= 7200 ? 2 * kPi / chords : kPi / 180;
}

std::optional<double> AlongArc(double centreX, double centreZ, double radius, double startAngle,
                               double sweep, double x, double z, double radial, double tolerance) {
    const double dz = z - centreZ, dx = x - centreX;
    if (std::fabs(std::hypot(dz, dx) - radius) > radial)
        return std::nullopt;
    const double direction = sweep < 0 ? -1 : 1;
    const double turn = std::fabs(sweep);
    const double along = WrappedAngle((std::atan2(dx, dz) - startAngle) * direction);
    // Tolerance as an angle; capped at one radian when the radius is below the tolerance.
    const double slack = tolerance / std::max(radius, tolerance);
    // Sweep 1.0, along 1.0005, slack 0.001: clamped to 1.0.
    if (along <= turn + slack)
        return std::min(along, turn);
    if (2 * kPi - along <= slack)
        return 0.0; // just before the start
    return std::nullopt;
}
