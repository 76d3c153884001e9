/*
 * Builds the drive's ASCII request frames and picks apart its replies. Each request body is
 * wrapped by frame, which adds the check characters from checkOf. parseReply first lines a reply
 * up on its "::", so that fixed offsets find the echoed command, its data or an error code.
 * errorText turns that code into the operator's text.
 */
#include "links/SorvexProtocol.h"

#include "settings/VbValue.h"

namespace sorvex {

namespace {

// The check covers the body only, not the leading "::" or the closing carriage return.
QByteArray frame(const QByteArray& body) {
    QByteArray f("::");
    f += body;
    f += checkOf(body);
    f += '\r';
    return f;
}

bool threeDigits(const QString& s) {
    if (s.size() != 3)
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QByteArray checkOf(const QByteArray& summed) {
    unsigned sum = 0;
    for (const char c : summed)
        sum += static_cast<unsigned char>(c);
    // The check is the two's complement of the byte sum modulo 256. For example, a sum of 0x1F0
    // leaves 0xF0 and gives 0x10, sent as "10". A sum that is a multiple of 256 gives "00".
    const unsigned check = (256 - sum % 256) % 256;
    return QByteArray::number(check, 16).toUpper().rightJustified(2, '0');
}

QByteArray controlFrame(int first, int second) {
    // Only the last decimal digit of each argument is sent.
    return frame("01?1CLC" + QByteArray::number(first % 10) + QByteArray::number(second % 10));
}

QByteArray paramWriteFrame(const QString& parameter, const QString& value) {
    // A value longer than six characters would push the check out of place, so no frame is built
    // for it.
    if (!threeDigits(parameter) || value.size() > 6)
        return {};
    return frame("01?1FVW" + parameter.toLatin1() + value.toLatin1().rightJustified(6, ' '));
}

QByteArray paramReadFrame(const QString& parameter) {
    if (!threeDigits(parameter))
        return {};
    return frame("01?1FVR" + parameter.toLatin1());
}

QByteArray monitorReadFrame(const QString& monitor) {
    return frame("01?1SMR" + monitor.left(1).toLatin1());
}

bool replyComplete(const QByteArray& bytes) {
    return bytes.indexOf('\r', 5) >= 0;
}

Reply parseReply(const QByteArray& bytes) {
    Reply r;
    QString text = QString::fromLatin1(bytes);
    // Collapsing ":::" and cutting anything before the first "::" makes index 0 the start of the
    // frame for every offset below.
    text.replace(QStringLiteral(":::"), QStringLiteral("::"));
    const qsizetype start = text.indexOf(QStringLiteral("::"));
    if (start > 0)
        text.remove(0, start);
    r.text = text;
    // The command sits at index 6, after "::", the station "01" and "?1".
    r.command = text.mid(6, 3);
    if (r.command == QLatin1String("SMR"))
        r.data = text.mid(10, 6);
    else if (r.command == QLatin1String("CLC"))
        r.data = text.mid(9, 2);
    else if (r.command == QLatin1String("FVR"))
        r.data = text.mid(12, 6);
    else if (r.command == QLatin1String("FVW"))
        r.data = text.mid(9, 3);
    else if (text.mid(4, 1) == QLatin1String("%")) {
        // Index 4 is the fifth character, the "%" marking an error reply. Any other unknown reply
        // stays a Failure.
        r.kind = Reply::Kind::Error;
        r.errorCode = int(vbVal(QStringView(text).mid(6, 2)));
        return r;
    } else
        return r;
    r.kind = Reply::Kind::Data;
    return r;
}

QString errorText(int code, bool& overCurrent) {
    static const char* const texts[] = {
        "OK",
        "Control Panel Failure",
        "EEPROM error",
        "Function parameter of frequency locked",
        "Zero stop",
        "Remote operation error",
        "Manual Stop by User",
        "Emergency Stop (remote operator mode)",
        "baseblock",
        "Over Current during Starting",
        "Over Current during Accelerate",
        "Over Current during Constant speed",
        "Over Current during decelerate",
        "Over Current during Blanking",
        "Over Voltage during Constant speed",
        "Low Voltage during Constant speed",
        "Heatsink overheat during Constant speed",
        "Over Current in stop mode",
        "Over Voltage in stop mode",
        "Low Voltage in stop mode",
        "Heat sink overheat in stop mode",
        "blanking resistor overheat",
        "Motor overload",
        "Inverter overload",
        "Over torque",
        "Operation error",
        "Setting error",
        "Setting error",
        "Setting error",
        "communication Setting error / Check sum",
        "illegal communication command",
    };
    // This is set before the range check, so an unknown code always reports false. For example, 17
    // gives true, while 14 (over voltage) gives false.
    overCurrent =
        (code >= 9 && code <= 13) || (code >= 17 && code <= 18) || (code >= 22 && code <= 24);
    if (code < 0 || code >= int(std::size(texts)))
        return QStringLiteral("Unknown Spindle Error.");
    return QString::fromLatin1(texts[code]);
}

} // namespace sorvex
