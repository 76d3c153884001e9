#include "links/SerialDriveLine.h"

#include <QStringList>

namespace drive_line {

QString allowedRate(const QString& rate) {
    static const QStringList allowed = {QStringLiteral("4800"), QStringLiteral("9600"),
                                        QStringLiteral("19200"), QStringLiteral("38400")};
    return allowed.contains(rate) ? rate : QStringLiteral("9600");
}

QString portErrorText(int errorNumber) {
    return errorNumber == kPortBusy ? QStringLiteral("Port already open")
                                    : QStringLiteral("Invalid port number");
}

} // namespace drive_line

namespace drive_line {

QString threadingReadout(double zSpeed, double decelAt) {
    // "###.######0": no whole-number digit below 1; "##0.000".
    QString speed = QString::number(zSpeed, 'f', 7);
    if (speed.startsWith(QStringLiteral("0.")))
        speed.remove(0, 1);
    else if (speed.startsWith(QStringLiteral("-0.")))
        speed.remove(1, 1);
    return QStringLiteral("Z IPS: ") + speed + QStringLiteral("   Slow At: ") +
           QString::number(decelAt, 'f', 3);
}

} // namespace drive_line
