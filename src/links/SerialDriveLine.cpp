/*
 * Helpers both serial spindle drive links share: a filter for the line rate, the error number and
 * text of a port that would not open, a rounding held within 32 bits, and two operator texts.
 * portErrorText sets the error number and builds the words; reportPortError only shows those words
 * in an OK box.
 */
#include "links/SerialDriveLine.h"

#include "platform/OperatorPrompts.h"
#include "settings/VbValue.h"

#include <algorithm>
#include <QStringList>

namespace drive_line {

QString allowedRate(const QString& rate) {
    static const QStringList allowed = {QStringLiteral("4800"), QStringLiteral("9600"),
                                        QStringLiteral("19200"), QStringLiteral("38400")};
    return allowed.contains(rate) ? rate : QStringLiteral("9600");
}

QString portErrorText(const QString& caller, int commPort, bool busy, const QString& systemText,
                      int32_t& connectionError) {
    // A port number below 1 is always kInvalidPort, even when busy: port 0 reported busy gives
    // 8002 and "Invalid port number", and the system text is not added.
    const bool valid = commPort >= 1;
    const int number = valid && busy ? kPortBusy : kInvalidPort;
    connectionError = number;
    QString description = number == kPortBusy ? QStringLiteral("Port already open")
                                              : QStringLiteral("Invalid port number");
    if (valid)
        description += QStringLiteral(" (") + systemText + QStringLiteral(")");
    return caller + QStringLiteral(" Error #") + QString::number(number) + QStringLiteral("\n\n") +
           description;
}

void reportPortError(OperatorPrompts& prompts, const QString& caller, int commPort, bool busy,
                     const QString& systemText, int32_t& connectionError) {
    prompts.messageBox(portErrorText(caller, commPort, busy, systemText, connectionError),
                       MsgButtons::OkOnly, MsgIcon::None);
}

int32_t roundedWhole(double value) {
    // Clamped after rounding, so 3e9 gives 2147483647 rather than an out-of-range conversion;
    // halves go to even, so 2.5 gives 2.
    return int32_t(std::clamp(roundHalfEven(value), -2147483648.0, 2147483647.0));
}

} // namespace drive_line

namespace drive_line {

QString spindleStoppedText() {
    return QStringLiteral("The spindle drive stopped the spindle during the cut: check the drive "
                          "for a fault.");
}

QString threadingReadout(double zSpeed, double decelAt) {
    // "###.######0": no whole-number digit below 1; "##0.000".
    QString speed = QString::number(zSpeed, 'f', 7);
    // 0.5 prints as "0.5000000" and becomes ".5000000"; -0.25 becomes "-.2500000".
    if (speed.startsWith(QStringLiteral("0.")))
        speed.remove(0, 1);
    else if (speed.startsWith(QStringLiteral("-0.")))
        speed.remove(1, 1);
    return QStringLiteral("Z IPS: ") + speed + QStringLiteral("   Slow At: ") +
           QString::number(decelAt, 'f', 3);
}

} // namespace drive_line
