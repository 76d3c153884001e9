#pragma once

// What a resumed run is judged by, for every test that stops a run and continues it: the moves a
// board's command log commands, the unstopped run's path as a polyline, and whether the resumed
// moves keep to that path and pass every later point of it in order. Points are in whatever
// units the caller reads the board's steps in (inches, or the steps themselves).
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace resumedpath {

struct Point {
    double x = 0, z = 0;
};

inline double distanceToSegment(Point p, Point a, Point b) {
    const double ex = b.x - a.x, ez = b.z - a.z;
    const double l2 = ex * ex + ez * ez;
    const double u = l2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.z - a.z) * ez) / l2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + u * ex), p.z - (a.z + u * ez));
}

// One step of either axis in the caller's units.
struct Scale {
    double x = 1, z = 1;
};

// A commanded move: where it ends, whether it is a feed (not at the rapid rate), whether the
// spindle output was on as it was sent, and the board's seconds since that output came on (-1
// with no times given or no output yet).
struct Move {
    Point end;
    bool feed = false;
    bool spindleOn = false;
    double sinceSpindle = -1;
};

struct Moves {
    std::vector<Move> moves;
    // The first move the board may still have been carrying out as the log ends: the last sent
    // on its own, or the first of the last contour block.
    size_t firstUnderWay = 0;
    std::vector<Point> ends() const {
        std::vector<Point> out;
        for (const Move& m : moves)
            out.push_back(m.end);
        return out;
    }
};

// The moves of a board's command log (moves, threading passes, arcs; a move of neither axis
// left out), from where the board stood as the log began. `times`, when given, holds the board's
// time of each command of the log.
inline Moves movesOf(const QStringList& log, Point from, Scale scale,
                     const std::vector<double>* times = nullptr) {
    Moves out;
    int32_t x = int32_t(std::lround(from.x / scale.x)), z = int32_t(std::lround(from.z / scale.z));
    int32_t lastRate = 0;
    bool on = false, inBlock = false;
    double onAt = -1;
    for (qsizetype i = 0; i < log.size(); ++i) {
        const QString& c = log[i];
        const double at = times ? (*times)[size_t(i)] : 0;
        if (c == QLatin1String("C1,0")) {
            on = true;
            onAt = at;
        } else if (c == QLatin1String("C1,1")) {
            on = false;
        } else if (c.startsWith(QLatin1Char('('))) {
            inBlock = true;
            out.firstUnderWay = out.moves.size();
        } else if (c.startsWith(QLatin1Char(')'))) {
            inBlock = false;
        } else if (c.startsWith(QLatin1Char('V'))) {
            lastRate = c.mid(1).toInt();
        }
        const QChar letter = c.isEmpty() ? QChar() : c.at(0);
        if (letter != QLatin1Char('M') && letter != QLatin1Char('T') && letter != QLatin1Char('A'))
            continue;
        const QStringList n = c.mid(1).split(QLatin1Char(','));
        const int first = letter == QLatin1Char('A') ? 2 : 0;
        if (n.size() < first + 2)
            continue;
        const int32_t dx = n[first].toInt(), dz = n[first + 1].toInt();
        if (dx == 0 && dz == 0)
            continue;
        if (!inBlock)
            out.firstUnderWay = out.moves.size();
        x += dx;
        z += dz;
        out.moves.push_back({{x * scale.x, z * scale.z},
                             lastRate != 4000,
                             on,
                             times && onAt >= 0 ? at - onAt : -1});
    }
    return out;
}

// The unstopped run's path as a polyline, from where it began.
struct Path {
    std::vector<Point> points;
    // The first segment from `from` on (the segment from points[i] to points[i + 1]) that passes
    // within tol of p, or nothing.
    std::optional<size_t> segmentAt(Point p, double tol, size_t from = 0) const {
        for (size_t i = from; i + 1 < points.size(); ++i)
            if (distanceToSegment(p, points[i], points[i + 1]) <= tol)
                return i;
        return std::nullopt;
    }
    double distance(Point p, size_t from) const {
        double best = 1e9;
        for (size_t i = from; i + 1 < points.size(); ++i)
            best = std::min(best, distanceToSegment(p, points[i], points[i + 1]));
        return best;
    }
};

// A resumed move that strays from the path after segment `stoppedOn`: its end further than
// `onPath`, or its middle further than `alongPath` (an arc completed across its chord, not
// along it).
struct Stray {
    size_t move;
    bool middle;
    Point from, to;
};

inline std::vector<Stray> straysFrom(const Path& reference, size_t stoppedOn, Point from,
                                     const std::vector<Point>& ends, double onPath,
                                     double alongPath) {
    std::vector<Stray> out;
    Point at = from;
    for (size_t i = 0; i < ends.size(); ++i) {
        const Point mid{(at.x + ends[i].x) / 2, (at.z + ends[i].z) / 2};
        if (reference.distance(ends[i], stoppedOn) > onPath)
            out.push_back({i, false, at, ends[i]});
        if (reference.distance(mid, stoppedOn) > alongPath)
            out.push_back({i, true, at, ends[i]});
        at = ends[i];
    }
    return out;
}

// The first point of the path after segment `stoppedOn` that the resumed run (its points in
// order, from where it began) does not pass within tol in order, or nothing.
inline std::optional<Point> firstPointNotPassed(const Path& reference, size_t stoppedOn,
                                                const std::vector<Point>& resumed, double tol) {
    if (resumed.empty())
        return stoppedOn + 1 < reference.points.size()
                   ? std::optional<Point>(reference.points[stoppedOn + 1])
                   : std::nullopt;
    size_t k = 0;
    const auto passes = [&](Point p, size_t j) {
        return (j + 1 < resumed.size() ? distanceToSegment(p, resumed[j], resumed[j + 1])
                                       : std::hypot(p.x - resumed[j].x, p.z - resumed[j].z)) <= tol;
    };
    for (size_t i = stoppedOn + 1; i < reference.points.size(); ++i) {
        const Point p = reference.points[i];
        while (!passes(p, k) && k + 1 < resumed.size())
            ++k;
        if (!passes(p, k))
            return p;
    }
    return std::nullopt;
}

} // namespace resumedpath
