/*
 * Builds a G-code test program of an exact line count, and reads the process's resident memory
 * from the Linux status file. GenerateVerifierProgram hands one shared countdown to appendBlock
 * for each block in turn; appendBlock stops partway through a block once the countdown runs out,
 * and the program then closes with M02.
 */
#include "ProgramGenerator.h"

#include <QFile>
#include <QStringList>

namespace {
// One block of ten lines at the depth d (0 to 0.1) into the radius.
void appendBlock(QString& out, int& left, double d) {
    // Four decimals are kept; at depth 0.015 (block 3), x1 is 0.4350 and x2 is 0.3350.
    const QString x1 = QString::number(0.45 - d, 'f', 4);
    const QString x2 = QString::number(0.35 - d, 'f', 4);
    const QStringList block = {
        QStringLiteral("G00 X0.55 Z0.05"), QStringLiteral("G01 X%1 F50").arg(x1),
        QStringLiteral("G01 Z-1.0"),       QStringLiteral("G02 X%1 Z-1.1 R0.1").arg(x2),
        QStringLiteral("G01 Z-1.5"),       QStringLiteral("G03 X%1 Z-1.6 I0 K-0.1").arg(x1),
        QStringLiteral("X0.5 Z-1.9"),      QStringLiteral("G01 Z-2.2"),
        QStringLiteral("G00 X0.55"),       QStringLiteral("Z0.05"),
    };
    for (const QString& line : block) {
        // `left` is the number of lines still allowed, so the last block can be cut short.
        if (left-- <= 0)
            return;
        out += line;
        out += QLatin1String("\r\n");
    }
}
} // namespace

QString GenerateVerifierProgram(int lineCount) {
    QString out;
    out.reserve(lineCount * 20);
    // One line is held back for M02: 25 lines give two whole blocks, four lines of a third, then
    // M02; a count of 1 or less gives M02 alone.
    int left = lineCount - 1;
    for (int block = 0; left > 0; ++block)
        appendBlock(out, left, (block % 21) * 0.005);
    out += QLatin1String("M02\r\n");
    return out;
}

double residentMegabytes() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
