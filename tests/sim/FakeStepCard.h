#pragma once

// A plug-in step card as its driver answers, in process (Linux has no driver for these cards):
// every line written is logged and answered; the answer is offered to the next read.
//   k<address>  "K0,<address>" when the address is the card's, else "K0,0"
//   z<type>     "Z"            e  "E0,<x>,<z>"   ?  "?0,31"
//   s           "S0,<status word>,<shield>": the shield input 0 closed, 1 open; each "s" takes
//               the next value of the shield script, the last one stays
//   l<x>,<z>,.. loads the two counters, "L"
//   m           the next of moveReplies while any are left, else moveReply when set (a stop
//               status such as "M0,51"), else "M"
//   any other   its first letter in upper case
#include "links/CardTransport.h"

#include <cstdint>
#include <deque>
#include <QStringList>
#include <utility>

class FakeStepCard final : public CardTransport {
public:
    bool writeLine(const QString& line) override {
        if (absent)
            return false;
        lines.append(line);
        const QString head = line.left(1).toUpper();
        const QString args = line.mid(1);
        if (head == QLatin1String("K")) {
            pending = QStringLiteral("K0,%1").arg(args.toInt() == address ? address : 0);
        } else if (head == QLatin1String("E")) {
            pending = QStringLiteral("E0,%1,%2").arg(x).arg(z);
        } else if (head == QLatin1String("S")) {
            pending = QStringLiteral("S0,%1,%2").arg(statusWord).arg(shield.front());
            if (shield.size() > 1)
                shield.pop_front();
        } else if (head == QLatin1String("L")) {
            const QStringList v = args.split(QLatin1Char(','));
            x = v.value(0).toInt();
            z = v.value(1).toInt();
            pending = head;
        } else if (head == QLatin1String("?")) {
            pending = QStringLiteral("?0,31");
        } else if (head == QLatin1String("M") && !moveReplies.empty()) {
            pending = moveReplies.front();
            moveReplies.pop_front();
        } else if (head == QLatin1String("M") && !moveReply.isEmpty()) {
            pending = moveReply;
        } else {
            pending = head;
        }
        return true;
    }
    std::optional<QString> readLine() override {
        if (absent || pending.isEmpty())
            return std::nullopt;
        return std::exchange(pending, QString());
    }

    bool absent = false;
    int address = 768;
    int32_t x = 0, z = 0;
    int32_t statusWord = 0;
    // The shield input as the next "s" commands read it.
    std::deque<int> shield{0};
    QString moveReply;
    std::deque<QString> moveReplies;
    QStringList lines;
    QString pending;
};
