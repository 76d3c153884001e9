#pragma once

// How two runs' commands to the board (or the drive's speeds written as "W<hz>") are compared
// when one run reached a point along another way: a move's steps may differ by the carried
// rounding, a speed by a hundredth.
#include <QString>
#include <QStringList>

#include <cmath>

// Two commands alike: a move's steps within one on each axis, a speed (the board's V, or a
// drive's W) within a hundredth of `a`'s; what is no number (a drive's "CLC21") the same.
inline bool commandsAlike(const QString& a, const QString& b) {
    if (a == b)
        return true;
    if (a.isEmpty() || b.isEmpty() || a.at(0) != b.at(0))
        return false;
    const QStringList x = a.mid(1).split(QLatin1Char(',')), y = b.mid(1).split(QLatin1Char(','));
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        bool numbers = true, alsoB = true;
        const double u = x[i].toDouble(&numbers), v = y[i].toDouble(&alsoB);
        if (!numbers || !alsoB) {
            if (x[i] != y[i])
                return false;
            continue;
        }
        const bool speed = a.at(0) == QLatin1Char('V') || a.at(0) == QLatin1Char('W');
        const double tolerance = speed ? std::fabs(u) / 100 + 1 : 1;
        if (std::fabs(u - v) > tolerance)
            return false;
    }
    return true;
}

// Two lists of commands alike one by one (`commandsAlike(a[i], b[i])`).
inline bool allCommandsAlike(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!commandsAlike(a[i], b[i]))
            return false;
    return true;
}

// What a Sorvex drive frame ("::01?1" + command + data + two check characters) tells the drive
// to do, in the form `commandsAlike` compares: "CLC21" (run, stop, direction), "W2307" (the
// speed); empty for a reading.
inline QString sorvexDriveCommand(const QString& frame) {
    const QString body = frame.trimmed().mid(6).chopped(2);
    if (body.startsWith(QLatin1String("CLC")))
        return body;
    if (body.startsWith(QLatin1String("FVW025")))
        return QStringLiteral("W") + body.mid(6).trimmed();
    return {};
}
