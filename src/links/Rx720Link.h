#pragma once

#include "links/BoardLink.h"

#include <cstdint>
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
    int32_t rxProcessChar(QString& reply, int32_t port, int32_t address, QString& errText,
                          bool quick = false) override;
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

private:
    bool probe(int32_t commPort);
    void receiveWaiting();

    ControllerLink& link_;
    SerialPort& port_;
    Clock& clock_;
    EventPump& events_;
    OfflineDialog& offlineDialog_;
    CommLogSink& commLog_;
};
