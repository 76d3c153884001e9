#include "links/PacketFrame.h"

namespace packet {

QByteArray frame(const QByteArray& text) {
    QByteArray p;
    p.reserve(text.size() + 3);
    p.append(kStart);
    p.append(text);
    p.append(kStart);
    unsigned sum = 0;
    for (char c : p)
        sum += static_cast<unsigned char>(c);
    p.append(char(sum % 128));
    return p;
}

// A packet can close no sooner than two bytes after it opened (one text byte at least), and the
// sum starts at the opening byte: noise in front of a packet neither hides a one-letter reply
// nor spoils its check.
Scan scan(const QByteArray& held) {
    Scan s;
    const qsizetype open = held.indexOf(kStart);
    if (open < 0)
        return s;
    const qsizetype close = held.indexOf(kStart, open + 2);
    if (close < 0)
        return s;
    s.closed = true;
    unsigned sum = 0;
    for (qsizetype i = open; i <= close; ++i)
        sum += static_cast<unsigned char>(held[i]);
    s.text = held.mid(open + 1, close - open - 1);
    s.end = close + 1;
    if (close + 1 < held.size()) {
        s.checkPresent = true;
        s.checkOk = static_cast<unsigned char>(held[close + 1]) == sum % 128;
        s.end = close + 2;
    }
    return s;
}

bool isAcknowledge(const QByteArray& text) {
    return text.size() >= 2 && text.at(1) == kAcknowledge;
}

bool mayHoldPacket(const QByteArray& held) {
    const qsizetype open = held.indexOf(kStart);
    return open >= 0 && held.indexOf(kStart, open + 2) >= 0;
}

} // namespace packet
