#pragma once

#include "links/BoardLink.h"

#include <cstdint>
#include <functional>
#include <QString>

struct ControllerLink;
class SerialPort;
class Clock;
class EventPump;
class OfflineDialog;
class CommLogSink;

// The RX720 board on a serial line: each command goes out as a packet, the board acknowledges it
// with the reply's letter and then sends the reply. Port 0 names the USB road, which belongs to
// UsbLink (Rx720Roads chooses by port); this link alone never finds the board there.
class Rx720Link final : public BoardLink {
public:
    Rx720Link(ControllerLink& link, SerialPort& port, Clock& clock, EventPump& events,
              OfflineDialog& offlineDialog, CommLogSink& commLog);

    // Opens the line and looks for the board from the configured rate code (5..9) through all
    // rates; 1 when it answered, 0 offline.
    int32_t rxInitComm(int32_t commPort, int32_t baudCode) override;
    int32_t rxCloseComm(int32_t port) override;
    void rxSendCommand(const QString& text, uint8_t address, int32_t port) override;
    // Reads the acknowledge and the reply of the command last sent. quick: the probing limits.
    // While a reply is awaited beyond kOverdueSeconds and stopsMayCome says a stop may come,
    // the window's events are let through between two looks at the line, so that a stop is
    // taken while the board is silent; the read itself goes on to its reply or its limit. A
    // command or read made meanwhile (a stop's "Q") first takes up the reply owed: the read
    // under way goes on there, and the Q leaves once it is over, as soon as the board can take
    // it.
    int32_t rxProcessChar(QString& reply, int32_t port, int32_t address, QString& errText,
                          bool quick = false) override;
    // Whether a stop may come while a reply is awaited (a run, an operation).
    void letStopsIn(std::function<bool()> stopsMayCome) { stopsMayCome_ = std::move(stopsMayCome); }
    // A reply is being read lower on the stack, or one is owed and nothing of it has come: what
    // a stop sends now waits for it.
    bool readUnderWay() const override;
    // The window's events are being let through from the read of a reply that is late: the
    // board owes it still, and anything sent now waits behind it.
    bool replyOverdue() const override;
    // 1 switched, -10 no valid answer, 0 USB.
    int32_t rxSetBaudRate(int32_t port, int32_t code) override;
    // Clamps the code to 5..9 and switches the board and the line to it.
    void SetControllerBaudCode(int32_t code) override;
    // 1 retry, 2 continue offline.
    int16_t rxDisplayOfflineMsg();

    static QString settingsForCode(int32_t code);

    // Time limits of a read, in seconds.
    static constexpr double kNoByteLimit = 5.0;
    static constexpr double kReplyLimit = 10.0;
    static constexpr double kProbeLimit = 2.0;
    static constexpr qsizetype kReceiveCapacity = 1025;
    // How long a reply is awaited before it is overdue and the window's events are let through:
    // a board that answers does so well within it, however loaded the machine, so that a key
    // taken there is never a pause of a board that answers. Then the time between two turns.
    static constexpr double kOverdueSeconds = 0.25;
    static constexpr double kStopTurnSeconds = 0.02;

private:
    // One read of a reply, which a call made during its event turns goes on with.
    struct Read {
        double start = 0;
        double l1 = 0, l2 = 0;
        bool ackTaken = false;
        bool discarded = false;
        // The letter of an acknowledge that came damaged: the reply that follows it is still
        // ours.
        QString damagedAckLetter;
        int badPackets = 0;
        int32_t status = 0;
        QString reply;
        QString errText;
        bool done = false;
    };
    // Reads on until the reply is taken or a limit passes; `turns`: the window's events are
    // let through while the reply is awaited.
    void readOn(Read& r, bool turns);
    bool probe(int32_t commPort);
    void receiveWaiting();

    ControllerLink& link_;
    SerialPort& port_;
    Clock& clock_;
    EventPump& events_;
    OfflineDialog& offlineDialog_;
    CommLogSink& commLog_;
    std::function<bool()> stopsMayCome_;
    Read* current_ = nullptr;
    // The read whose reply is late, while its event turn runs.
    const Read* overdue_ = nullptr;
};
