#pragma once

// How two runs' commands to the board (or the drive's speeds written as "W<hz>") are compared
// when one run reached a point along another way: a move's steps may differ by the carried
// rounding, a speed by a hundredth.
#include <QString>
#include <QStringList>

#include <cmath>

// Two commands alike: a move's steps within one on each axis, a speed (the board's V, or a
// drive's W) within a hundredth.
inline bool commandsAlike(const QString& a, const QString& b) {
    if (a == b)
        return true;
    if (a.isEmpty() || b.isEmpty() || a.at(0) != b.at(0))
        return false;
    const QStringList x = a.mid(1).split(QLatin1Char(',')), y = b.mid(1).split(QLatin1Char(','));
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        const double u = x[i].toDouble(), v = y[i].toDouble();
        const bool speed = a.at(0) == QLatin1Char('V') || a.at(0) == QLatin1Char('W');
        const double tolerance = speed ? std::fabs(u) / 100 + 1 : 1;
        if (std::fabs(u - v) > tolerance)
            return false;
    }
    return true;
}
