/*
 * Sorts a TECO reply into Bad, Value, Written or Exception, and turns an exception into text for
 * the operator. parseTecoReply checks the slave address first, then the exception form, then the
 * echoed function with its exact length; any check that fails leaves the reply Bad.
 * tecoExceptionText's function cases are request codes with 0x80 set (131 is 0x83, a read
 * refused).
 */
#include "links/TecoReply.h"

namespace {

// The cast reads bytes above 0x7F as 128..255, not as negative chars, before they are shifted.
uint8_t at(const QByteArray& b, int i) {
    return static_cast<uint8_t>(b.at(i));
}

} // namespace

TecoReply parseTecoReply(const QByteArray& reply, uint8_t requestFunction) {
    TecoReply r;
    // Too short, or from another slave: Bad, with no other field set.
    if (reply.size() < 3 || at(reply, 0) != 0x01)
        return r;
    const uint8_t function = at(reply, 1);
    // For example, a read (0x03) refused comes back as 0x83 and is exactly address, function and
    // code.
    if (function == (requestFunction | 0x80)) {
        if (reply.size() != 3)
            return r;
        r.kind = TecoReply::Kind::Exception;
        r.function = function;
        r.exception = at(reply, 2);
        return r;
    }
    if (function != requestFunction)
        return r;
    // A matching function other than 3 or 6 stays Bad.
    if (function == 0x03) {
        // One register: byte count 2, then the value.
        if (reply.size() != 5 || at(reply, 2) != 2)
            return r;
        r.kind = TecoReply::Kind::Value;
        // The value is big-endian: bytes 0x01, 0x2C give 300.
        r.value = uint16_t(at(reply, 3) << 8 | at(reply, 4));
    } else if (function == 0x06) {
        if (reply.size() != 6)
            return r;
        r.kind = TecoReply::Kind::Written;
        r.reg = uint16_t(at(reply, 2) << 8 | at(reply, 3));
        r.value = uint16_t(at(reply, 4) << 8 | at(reply, 5));
    }
    return r;
}

QString tecoExceptionText(uint8_t function, uint8_t code) {
    QString functionLine;
    switch (function) {
    case 131:
        functionLine = QStringLiteral("Function: Read");
        break;
    case 134:
        functionLine = QStringLiteral("Function: Write");
        break;
    case 136:
        functionLine = QStringLiteral("Function: Loop Test");
        break;
    case 138:
        functionLine = QStringLiteral("Function: Complex Write");
        break;
    default:
        break;
    }
    QString codeText;
    switch (code) {
    case 0x51:
        codeText = QStringLiteral("Function Code Error");
        break;
    case 0x52:
        codeText = QStringLiteral("Register Encoding Error");
        break;
    case 0x53:
        codeText = QStringLiteral("Data Quantity Error");
        break;
    case 0x54:
        codeText = QStringLiteral("Data Setting Error");
        break;
    case 0x55:
        codeText = QStringLiteral("Write Mode Error");
        break;
    default:
        codeText = QStringLiteral("Unknown Error #") + QString::number(code);
        break;
    }
    // An unknown function gives only the code's text, with no blank line before it.
    return functionLine.isEmpty() ? codeText : functionLine + QStringLiteral("\n\n") + codeText;
}
