#include "links/ReplyText.h"

namespace {
bool lineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}
bool blankOrLineEnd(QChar c) {
    return c == QLatin1Char(' ') || lineEnd(c);
}
} // namespace

QString WithoutLineEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && lineEnd(text.at(end - 1)))
        --end;
    return text.left(end);
}

QString TrimAtNull(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString ReplyText(const QString& raw) {
    const QString text = TrimAtNull(raw);
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    // Blanks may stand on either side of the line end (padding of a fixed-length reply).
    while (to > from && blankOrLineEnd(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

MotionStatus ReadMotionStatus(const QString& reply) {
    if (reply.size() < 2 || reply.at(0) != QLatin1Char('$'))
        return MotionStatus::Unreadable;
    // Digits only: a damaged number must not pass for a move the board still has.
    bool zero = true;
    for (qsizetype i = 1; i < reply.size(); ++i) {
        const QChar c = reply.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return MotionStatus::Unreadable;
        zero = zero && c == QLatin1Char('0');
    }
    return zero ? MotionStatus::Idle : MotionStatus::Pending;
}
