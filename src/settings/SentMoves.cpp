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
                    z, tolerance + m.sag, tolerance);
}

double lengthOf(const SentMove& m) {
    if (m.arc)
        return std::fabs(double(m.sweep)) * radiusOf(m);
    return std::hypot(double(m.endX) - m.startX, double(m.endZ) - m.startZ);
}

} // namespace

SentMove SentMove::arcThrough(float startX, float startZ, float throughX, float throughZ,
                              float endX, float endZ, float centreX, float centreZ) {
    SentMove m;
    m.arc = true;
    m.startX = startX;
    m.startZ = startZ;
    m.endX = endX;
    m.endZ = endZ;
    m.centreX = centreX;
    m.centreZ = centreZ;
    // Which way the angle runs: the point it passes through lies that way from the start.
    const double cross = (double(startZ) - centreZ) * (double(throughX) - centreX) -
                         (double(startX) - centreX) * (double(throughZ) - centreZ);
    const double direction = cross < 0 ? -1 : 1;
    const double start = angleOf(m, startX, startZ);
    const double through = WrappedAngle((angleOf(m, throughX, throughZ) - start) * direction);
    double turn = WrappedAngle((angleOf(m, endX, endZ) - start) * direction);
    // An end no farther round than the point passed on the way is the start again, or a hair
    // past it as the counters put the start: the whole circle.
    if (turn <= through)
        turn += 2 * kPi;
    m.sweep = static_cast<float>(direction * std::min(turn, 2 * kPi));
    return m;
}

void SentMoves::record(const SentMove& move, bool buffered, float toleranceNow) {
    announced_ = true;
    tolerance = toleranceNow;
    // A later chord of an arc already kept is on its path.
    if (chordsOf_ && chordsKept_)
        return;
    if (!buffered) {
        moves.clear();
        begun_ = 0;
    }
    forgotten_ = false;
    if (chordsOf_) {
        const Chords& c = *chordsOf_;
        SentMove arc = SentMove::arcThrough(move.startX, move.startZ, c.through.x, c.through.z,
                                            c.end.x, c.end.z, c.centre.x, c.centre.z);
        arc.sag = c.sag;
        moves.push_back(arc);
        chordsKept_ = true;
    } else {
        moves.push_back(move);
    }
    // The board has begun none of it yet: it stands where the move before it ends.
    if (moves.size() == 1) {
        begun_ = 0;
        endSeen_ = false;
        lastAlong_ = 0;
    }
}

std::optional<double> SentMoves::along(const SentMove& m, double x, double z) const {
    if (m.arc) {
        const std::optional<double> angle = alongArc(m, x, z, tolerance);
        if (!angle)
            return std::nullopt;
        return m.sweep != 0 ? *angle / std::fabs(double(m.sweep)) : 0.0;
    }
    const double dx = double(m.endX) - m.startX, dz = double(m.endZ) - m.startZ;
    const double length2 = dx * dx + dz * dz;
    double u = length2 > 0 ? ((x - m.startX) * dx + (z - m.startZ) * dz) / length2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    if (std::hypot(x - (m.startX + u * dx), z - (m.startZ + u * dz)) > tolerance)
        return std::nullopt;
    return u;
}

void SentMoves::boardAt(float x, float z) {
    while (begun_ < moves.size()) {
        const SentMove& m = moves[begun_];
        const std::optional<double> u = along(m, x, z);
        const double length = lengthOf(m);
        const bool atEnd = std::hypot(double(x) - m.endX, double(z) - m.endZ) <= tolerance;
        // Farther back along it than it was seen before, or on it again short of an end it
        // had reached: the board is on a later move that runs back over this one.
        const bool back = u && (lastAlong_ - *u) * length > tolerance;
        if (u && !back && (atEnd || !endSeen_)) {
            endSeen_ = endSeen_ || atEnd;
            lastAlong_ = *u;
            return;
        }
        // The first later move whose path the board stands on is the one it has gone on to;
        // none: nothing kept explains where it stands, and the move it had begun stays.
        size_t next = begun_ + 1;
        while (next < moves.size() && !along(moves[next], x, z))
            ++next;
        if (next >= moves.size())
            return;
        begun_ = next;
        endSeen_ = false;
        lastAlong_ = 0;
    }
}

void SentMoves::wentBackTo(float x, float z) {
    if (begun_ >= moves.size())
        return;
    endSeen_ = false;
    lastAlong_ = along(moves[begun_], x, z).value_or(0);
}

std::optional<SentMove> SentMoves::moveAt(float x, float z) const {
    if (begun_ >= moves.size() || !along(moves[begun_], x, z))
        return std::nullopt;
    return moves[begun_];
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
