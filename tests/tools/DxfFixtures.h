#pragma once

#include "TestPaths.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// A drawing written by the fixture script (make_dxf_fixtures.py) at build time.
inline QString dxfFixture(const char* name) {
    return testpaths::in(testpaths::dxfFixtures, "/") + QLatin1String(name);
}

// Program lines as the converter writes them: each ended by CR LF.
inline QByteArray programText(const QStringList& lines) {
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// The units line the fixtures' inch drawings ($INSUNITS 1) get after G90.
inline const QString kInchUnitsLine = QStringLiteral("G70   /-- Inch Units");

// A program's lines around its body; the units line, when given, follows G90.
inline QStringList withHeaderAndTrailer(const QString& g92, const QStringList& body,
                                        const QString& unitsLine = QString()) {
    QStringList lines{QStringLiteral("G90   /-- Absolute Programming Mode")};
    if (!unitsLine.isEmpty())
        lines << unitsLine;
    lines << QStringLiteral("G75   /-- Multiple Quadrant Arc Mode") << QStringLiteral("M3") << g92;
    lines += body;
    lines += QStringList{QStringLiteral("M5   /-- Stop Spindle"),
                         QStringLiteral("M25  /-- Return Tool to Start"),
                         QStringLiteral("M2   /-- End of Program")};
    return lines;
}
