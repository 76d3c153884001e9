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
    const double start = clock_.seconds();
    const double l1 = quick ? kProbeLimit : kNoByteLimit;
    const double l2 = quick ? kProbeLimit : kReplyLimit;
    auto passed = [&](double limit) { return clock_.seconds() - start >= limit; };

    errText = link_.LastCommandSent + QStringLiteral("  CmdCycle: ") +
              (link_.CmdCycle ? QStringLiteral("True") : QStringLiteral("False"));
    if (!link_.CmdCycle)
        return RxFailed;

    bool ackTaken = false;
    bool discarded = false;
    // The letter of an acknowledge that came damaged: the reply that follows it is still ours.
    QString damagedAckLetter;
    int badPackets = 0;
    int32_t status = 0;
    QByteArray& held = link_.ReceiveBuffer;
    // Between two looks at the line: the bytes of one reply belong together.
    MachineWait nextLook = MachineWait::gap<MachineWait::Gap::ReplyByte>(clock_);
    auto replySpoilt = [&] {
        status = RxFailed;
        link_.CmdCycle = false;
    };

    for (;;) {
        if (held.isEmpty() && port_.bytesWaiting() == 0) {
            if (passed(l1)) {
                status = RxFailed;
                errText = QStringLiteral("Exceeded 5 Second Timeout.");
                link_.CmdCycle = false;
                break;
            }
            nextLook.pace(1);
            continue;
        }
        receiveWaiting();
        while (!packet::mayHoldPacket(held)) {
            if (passed(l1)) {
                status = RxFailed;
                errText = QStringLiteral("Exceeded Buffer Timeout.");
                held.clear();
                link_.CmdCycle = false;
                break;
            }
            nextLook.pace(1);
            receiveWaiting();
        }
        if (status == RxFailed)
            break;

        const packet::Scan s = packet::scan(held);
        const bool ackShaped = packet::isAcknowledge(s.text);
        if (!s.checkPresent) {
            // Its check byte is still on the way.
            if (++badPackets > 50 && passed(l1)) {
                badPackets = 0;
                held.remove(0, s.end);
            }
        } else if (!s.checkOk) {
            // A check byte is below 128 and the start byte never appears in a text, so a wrong
            // one that has arrived stays wrong: waiting would only freeze the window.
            held.remove(0, s.end);
            discarded = true;
            if (ackShaped) {
                ackTaken = false;
                damagedAckLetter = QString::fromLatin1(s.text.left(1));
            } else if (ackTaken || !damagedAckLetter.isEmpty()) {
                replySpoilt(); // the awaited reply: the caller asks again
                break;
            }
        } else if (!ackTaken) {
            if (ackShaped) {
                if (link_.BaudChangePending) {
                    port_.setSettings(settingsForCode(link_.PendingBaudIndex + 5));
                    link_.BaudChangePending = false;
                }
                ackTaken = true;
                damagedAckLetter.clear();
                reply = QString::fromLatin1(s.text);
                link_.LastReplyLetter = reply.left(1);
                held.remove(0, s.end);
            } else if (!damagedAckLetter.isEmpty()) {
                // The packet after a damaged acknowledge is the reply it announced.
                held.remove(0, s.end);
                if (QString::fromLatin1(s.text.left(1)) != damagedAckLetter) {
                    replySpoilt();
                    break;
                }
                reply = QString::fromLatin1(s.text);
                link_.LastReplyLetter = damagedAckLetter;
                status = RxReceivedAfterDiscard;
                link_.CmdCycle = false;
                break;
            } else {
                discarded = true;
                link_.CmdCycle = false;
                held.remove(0, s.end);
            }
        } else {
            const QString text = QString::fromLatin1(s.text);
            if (text.left(1) == link_.LastReplyLetter) {
                reply = text;
                held.remove(0, s.end);
                status = discarded ? RxReceivedAfterDiscard : RxReceived;
                link_.CmdCycle = false;
                break;
            }
            discarded = true;
            if (!ackShaped) {
                // The reply came with another letter: no other reply follows an acknowledge.
                held.remove(0, s.end);
                replySpoilt();
                break;
            }
            // An acknowledge after an acknowledge: the first was left from an earlier command;
            // this one is looked at again as the acknowledge on the next pass.
            ackTaken = false;
        }
        if (passed(l2)) {
            status = RxFailed;
            errText = QStringLiteral("Exceeded 10 Second Timeout.");
            held.clear();
            link_.CmdCycle = false;
            break;
        }
        if (!s.checkPresent)
            nextLook.pace(1);
    }

    if (reply.size() >= 2 && reply.at(1) == QChar(packet::kParameterError)) {
        status = RxFailed;
        errText = QStringLiteral("Parameter error:   ") + link_.LastCommandSent;
    }
    if (link_.CommLogController == 1)
        commLog_.Rxd(reply);
    return status;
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
