#include "settings/SentMoves.h"

#include "settings/PathGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double angleOf(const SentMove& m, double x, double z) {
    return std::atan2(x - m.centreX, z - m.centreZ);
}

double radiusOf(const SentMove& m) {
    return std::hypot(double(m.startX) - m.centreX, double(m.startZ) - m.centreZ);
}

// How far round the arc (x, z) stands from its start, in its own sense; none when off it.
std::optional<double> alongArc(const SentMove& m, double x, double z, double tolerance) {
    return AlongArc(m.centreX, m.centreZ, radiusOf(m), angleOf(m, m.startX, m.startZ), m.sweep, x,
                    z, tolerance, tolerance);
}

} // namespace

SentMove SentMove::arcThrough(float startX, float startZ, float midX, float midZ, float endX,
                              float endZ, float centreX, float centreZ) {
    SentMove m;
    m.arc = true;
    m.startX = startX;
    m.startZ = startZ;
    m.endX = endX;
    m.endZ = endZ;
    m.centreX = centreX;
    m.centreZ = centreZ;
    // Which way the angle runs: the middle lies that way from the start.
    const double cross = (double(startZ) - centreZ) * (double(midX) - centreX) -
                         (double(startX) - centreX) * (double(midZ) - centreZ);
    const double direction = cross < 0 ? -1 : 1;
    double turn = WrappedAngle((angleOf(m, endX, endZ) - angleOf(m, startX, startZ)) * direction);
    if (turn == 0)
        turn = 2 * kPi; // a whole circle
    m.sweep = static_cast<float>(direction * turn);
    return m;
}

std::optional<SentMove> SentMoves::moveAt(float x, float z) const {
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        if (it->arc) {
            if (alongArc(*it, x, z, tolerance))
                return *it;
            continue;
        }
        const double dx = double(it->endX) - it->startX, dz = double(it->endZ) - it->startZ;
        const double length2 = dx * dx + dz * dz;
        double u = length2 > 0 ? ((x - it->startX) * dx + (z - it->startZ) * dz) / length2 : 0;
        u = std::clamp(u, 0.0, 1.0);
        if (std::hypot(x - (it->startX + u * dx), z - (it->startZ + u * dz)) <= tolerance)
            return *it;
    }
    return std::nullopt;
}

std::vector<SentPoint> SentMoves::wayBack(const SentMove& move, float x, float z,
                                          double chordAngle) const {
    std::vector<SentPoint> points;
    if (move.arc && chordAngle > 0) {
        const double along = alongArc(move, x, z, tolerance).value_or(0);
        const double direction = move.sweep < 0 ? -1 : 1;
        const double start = angleOf(move, move.startX, move.startZ);
        const double r = radiusOf(move);
        // The chord ends behind the board, nearest first.
        for (double k = std::ceil(along / chordAngle - 1e-3) - 1; k >= 1; --k) {
            const double a = start + direction * k * chordAngle;
            points.push_back({static_cast<float>(move.centreX + r * std::sin(a)),
                              static_cast<float>(move.centreZ + r * std::cos(a))});
        }
    }
    points.push_back({move.startX, move.startZ});
    return points;
}
