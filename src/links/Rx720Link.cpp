#include "links/Rx720Link.h"

#include "links/CommLogSink.h"
#include "links/ControllerLink.h"
#include "links/OfflineDialog.h"
#include "links/PacketFrame.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/SerialPort.h"
#include "settings/MachineWait.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<int32_t, 5> kScanCodes = {5, 6, 7, 8, 9};

bool validCode(int32_t code) {
    return code >= 5 && code <= 9;
}

} // namespace

Rx720Link::Rx720Link(ControllerLink& link, SerialPort& port, Clock& clock, EventPump& events,
                     OfflineDialog& offlineDialog, CommLogSink& commLog)
    : link_(link), port_(port), clock_(clock), events_(events), offlineDialog_(offlineDialog),
      commLog_(commLog) {}

QString Rx720Link::settingsForCode(int32_t code) {
    switch (code) {
    case 6:
        return QStringLiteral("19200,N,8,1");
    case 7:
        return QStringLiteral("38400,N,8,1");
    case 8:
        return QStringLiteral("57600,N,8,1");
    case 9:
        return QStringLiteral("115200,N,8,1");
    default:
        return QStringLiteral("9600,N,8,1");
    }
}

void Rx720Link::rxSendCommand(const QString& text, uint8_t address, int32_t port) {
    link_.LastCommandSent = text;
    if (port == 0)
        return; // no USB road in this build: the board is never found there
    // A reply still unread belongs to the previous command: take it first, so that replies
    // never pair with the wrong command.
    while (link_.CmdCycle) {
        QString reply, err;
        rxProcessChar(reply, port, address, err);
    }
    const QString upper = text.toUpper();
    port_.write(packet::frame(upper.toLatin1()));
    link_.CmdCycle = true;
    if (link_.CommLogController == 1)
        commLog_.Txd(upper);
}

void Rx720Link::receiveWaiting() {
    const QByteArray got = port_.read();
    const qsizetype room = kReceiveCapacity - link_.ReceiveBuffer.size();
    if (room > 0)
        link_.ReceiveBuffer.append(got.left(room));
}

int32_t Rx720Link::rxProcessChar(QString& reply, int32_t port, int32_t /*address*/,
                                 QString& errText, bool quick) {
    if (port == 0) {
        reply.clear();
        return RxReceived;
    }
    // Called from an event turn of a read under way (a stop's command takes up the reply owed
    // first): that read goes on here, and its end is this call's.
    if (current_ && !current_->done && link_.CmdCycle) {
        Read& owed = *current_;
        readOn(owed, false);
        reply = owed.reply;
        errText = owed.errText;
        return owed.status;
    }
    Read r;
    r.start = clock_.seconds();
    r.l1 = quick ? kProbeLimit : kNoByteLimit;
    r.l2 = quick ? kProbeLimit : kReplyLimit;
    r.reply = reply;
    r.errText = link_.LastCommandSent + QStringLiteral("  CmdCycle: ") +
                (link_.CmdCycle ? QStringLiteral("True") : QStringLiteral("False"));
    if (!link_.CmdCycle) {
        errText = r.errText;
        return RxFailed;
    }
    Read* const outer = current_;
    current_ = &r;
    // Only the outermost read lets events through: one taken inside a stop's own commands
    // waits for the stop's read to end.
    readOn(r, !quick && !outer && stopsMayCome_ && stopsMayCome_());
    current_ = outer;
    reply = r.reply;
    errText = r.errText;
    return r.status;
}

bool Rx720Link::replyOverdue() const {
    return overdue_ && !overdue_->done;
}

bool Rx720Link::readUnderWay() const {
    // A stop taken between a command and the read of its reply (the window live while the
    // board is given its time) waits for that reply just the same.
    return (current_ && !current_->done) ||
           (link_.CmdCycle && link_.ReceiveBuffer.isEmpty() && port_.bytesWaiting() == 0);
}

void Rx720Link::readOn(Read& r, bool turns) {
    auto passed = [&](double limit) { return clock_.seconds() - r.start >= limit; };
    QByteArray& held = link_.ReceiveBuffer;
    // Between two looks at the line: the bytes of one reply belong together.
    MachineWait nextLook = MachineWait::gap<MachineWait::Gap::ReplyByte>(clock_);
    double turnedAt = r.start;
    // A look that found nothing, the reply still awaited: once it has been for a while, the
    // window's events are let through, and a call made in them may have ended the read.
    auto awaited = [&] {
        nextLook.pace(1);
        if (turns && clock_.seconds() - r.start >= kOverdueSeconds &&
            clock_.seconds() - turnedAt >= kStopTurnSeconds) {
            turnedAt = clock_.seconds();
            const Read* const wasOverdue = std::exchange(overdue_, &r);
            MachineWait::turn<MachineWait::Turn::ReplyAwaited>(events_);
            overdue_ = wasOverdue;
            // The line set up afresh meanwhile: no reply is owed any more.
            if (!r.done && !link_.CmdCycle) {
                r.status = RxFailed;
                r.done = true;
            }
        }
        return !r.done;
    };
    auto replySpoilt = [&] {
        r.status = RxFailed;
        link_.CmdCycle = false;
    };

    while (!r.done) {
        if (held.isEmpty() && port_.bytesWaiting() == 0) {
            if (passed(r.l1)) {
                r.status = RxFailed;
                r.errText = QStringLiteral("Exceeded 5 Second Timeout.");
                link_.CmdCycle = false;
                break;
            }
            if (!awaited())
                return;
            continue;
        }
        receiveWaiting();
        while (!packet::mayHoldPacket(held)) {
            if (passed(r.l1)) {
                r.status = RxFailed;
                r.errText = QStringLiteral("Exceeded Buffer Timeout.");
                held.clear();
                link_.CmdCycle = false;
                break;
            }
            if (!awaited())
                return;
            receiveWaiting();
        }
        if (r.status == RxFailed)
            break;

        const packet::Scan s = packet::scan(held);
        const bool ackShaped = packet::isAcknowledge(s.text);
        if (!s.checkPresent) {
            // Its check byte is still on the way.
            if (++r.badPackets > 50 && passed(r.l1)) {
                r.badPackets = 0;
                held.remove(0, s.end);
            }
        } else if (!s.checkOk) {
            // A check byte is below 128 and the start byte never appears in a text, so a wrong
            // one that has arrived stays wrong: waiting would only freeze the window.
            held.remove(0, s.end);
            r.discarded = true;
            if (ackShaped) {
                r.ackTaken = false;
                r.damagedAckLetter = QString::fromLatin1(s.text.left(1));
            } else if (r.ackTaken || !r.damagedAckLetter.isEmpty()) {
                replySpoilt(); // the awaited reply: the caller asks again
                break;
            }
        } else if (!r.ackTaken) {
            if (ackShaped) {
                if (link_.BaudChangePending) {
                    port_.setSettings(settingsForCode(link_.PendingBaudIndex + 5));
                    link_.BaudChangePending = false;
                }
                r.ackTaken = true;
                r.damagedAckLetter.clear();
                r.reply = QString::fromLatin1(s.text);
                link_.LastReplyLetter = r.reply.left(1);
                held.remove(0, s.end);
            } else if (!r.damagedAckLetter.isEmpty()) {
                // The packet after a damaged acknowledge is the reply it announced.
                held.remove(0, s.end);
                if (QString::fromLatin1(s.text.left(1)) != r.damagedAckLetter) {
                    replySpoilt();
                    break;
                }
                r.reply = QString::fromLatin1(s.text);
                link_.LastReplyLetter = r.damagedAckLetter;
                r.status = RxReceivedAfterDiscard;
                link_.CmdCycle = false;
                break;
            } else {
                r.discarded = true;
                link_.CmdCycle = false;
                held.remove(0, s.end);
            }
        } else {
            const QString text = QString::fromLatin1(s.text);
            if (text.left(1) == link_.LastReplyLetter) {
                r.reply = text;
                held.remove(0, s.end);
                r.status = r.discarded ? RxReceivedAfterDiscard : RxReceived;
                link_.CmdCycle = false;
                break;
            }
            r.discarded = true;
            if (!ackShaped) {
                // The reply came with another letter: no other reply follows an acknowledge.
                held.remove(0, s.end);
                replySpoilt();
                break;
            }
            // An acknowledge after an acknowledge: the first was left from an earlier command;
            // this one is looked at again as the acknowledge on the next pass.
            r.ackTaken = false;
        }
        if (passed(r.l2)) {
            r.status = RxFailed;
            r.errText = QStringLiteral("Exceeded 10 Second Timeout.");
            held.clear();
            link_.CmdCycle = false;
            break;
        }
        if (!s.checkPresent && !awaited())
            return;
    }
    if (r.done)
        return;
    r.done = true;
    if (r.reply.size() >= 2 && r.reply.at(1) == QChar(packet::kParameterError)) {
        r.status = RxFailed;
        r.errText = QStringLiteral("Parameter error:   ") + link_.LastCommandSent;
    }
    if (link_.CommLogController == 1)
        commLog_.Rxd(r.reply);
}

bool Rx720Link::probe(int32_t commPort) {
    // The board's gaps around the probe: nothing breaks into them.
    MachineWait gap = MachineWait::gap<MachineWait::Gap::CommandGap>(clock_);
    MachineWait::turn<MachineWait::Turn::BetweenSteps>(events_);
    gap.settle(0.1);
    rxSendCommand(QStringLiteral("Q"), packet::kBoardAddress, commPort);
    MachineWait::turn<MachineWait::Turn::BetweenSteps>(events_);
    gap.settle(0.1);
    QString reply, err;
    return rxProcessChar(reply, commPort, packet::kBoardAddress, err, true) == RxReceived;
}

int32_t Rx720Link::rxInitComm(int32_t commPort, int32_t baudCode) {
    if (commPort == 0) {
        // Without a USB road the board is not found: the operator may retry or go offline.
        while (rxDisplayOfflineMsg() == 1) {
        }
        return 0;
    }
    int32_t firstCode = baudCode;
    for (;;) {
        link_.ReceiveBuffer.clear();
        link_.CmdCycle = false;
        if (port_.isOpen())
            port_.close();
        port_.setCommPort(commPort);
        if (validCode(firstCode))
            port_.setSettings(settingsForCode(firstCode));
        // An absent or busy port counts as a board that does not answer.
        const bool opened = port_.open();

        std::array<bool, 10> tried{};
        int32_t code = firstCode;
        bool first = true;
        while (opened) {
            if (!first) {
                code = 0;
                for (int32_t c : kScanCodes)
                    if (!tried[size_t(c)]) {
                        code = c;
                        break;
                    }
                if (code == 0)
                    break;
                port_.setSettings(settingsForCode(code));
            }
            first = false;
            if (validCode(code))
                tried[size_t(code)] = true;
            if (!probe(commPort))
                continue;
            if (!validCode(baudCode) || code == baudCode)
                return 1;
            rxSetBaudRate(commPort, baudCode);
            if (probe(commPort))
                return 1;
        }
        if (rxDisplayOfflineMsg() != 1)
            return 0;
        firstCode = kScanCodes.front(); // Retry scans again from the slowest rate
    }
}

int32_t Rx720Link::rxSetBaudRate(int32_t port, int32_t code) {
    if (port == 0)
        return 0;
    link_.BaudChangePending = true;
    link_.PendingBaudIndex = code - 5;
    rxSendCommand(QString::number(code - 5) + QLatin1Char('~'), packet::kBoardAddress, port);
    QString reply, err;
    const int32_t status = rxProcessChar(reply, port, packet::kBoardAddress, err);
    // A switch that was never acknowledged must not fire on some later command's acknowledge.
    link_.BaudChangePending = false;
    return status > 0 ? 1 : -10;
}

void Rx720Link::SetControllerBaudCode(int32_t code) {
    rxSetBaudRate(link_.ControllerPortInUse, validCode(code) ? code : 5);
}

int32_t Rx720Link::rxCloseComm(int32_t /*port*/) {
    if (port_.isOpen())
        port_.close();
    return 1;
}

int16_t Rx720Link::rxDisplayOfflineMsg() {
    return DisplayOfflineMsg(link_, offlineDialog_);
}
