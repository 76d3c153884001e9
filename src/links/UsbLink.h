#pragma once

#include "links/BoardLink.h"
#include "platform/HidDevice.h"

#include <cstdint>
#include <QByteArray>
#include <QString>

struct ControllerLink;
struct MachineState;
struct RunState;
class Clock;
class EventPump;
class StatusSink;
class OperatorPrompts;
class OfflineDialog;
class CommLogSink;
class StepScale;
class ControllerCommandLayer;
class BoardLinkStartup;

// What the USB reconnect asks of the main window.
class ReconnectWindow {
public:
    virtual ~ReconnectWindow() = default;
    // The window is closing: a vanished board then only switches the link off.
    virtual bool unloading() const = 0;
    // Hourglass pointer over the main window while true.
    virtual void setBusyPointer(bool busy) = 0;
};

// The RX720 board as a USB human-interface device: one command per output report, replies in
// input reports, no acknowledge, checksum or framing. A board that vanishes (cable pulled,
// power off) is waited for, set up again, and the operator decides what the counters mean.
class UsbLink final : public BoardLink {
public:
    static constexpr uint16_t kVendorId = 0x0461;
    static constexpr uint16_t kProductId = 0x0020;
    static constexpr int kReportWaitMs = 10;
    static constexpr int32_t kEmptyReportLimit = 50;
    // First letters of the commands the board does not answer over USB.
    static constexpr char kNoReplyLetters[] = "MFV{}QJIGDBLCPA;";

    struct Records {
        ControllerLink& link;
        MachineState& machine;
        RunState& run;
    };
    struct Services {
        HidDevice& device;
        Clock& clock;
        EventPump& events;
        StatusSink& status;
        OperatorPrompts& prompts;
        OfflineDialog& offlineDialog;
        CommLogSink& commLog;
        ReconnectWindow& window;
        StepScale& steps;
        // The reconnect sets the board up again and loads its counters through these.
        ControllerCommandLayer& commands;
        BoardLinkStartup& startup;
    };
    UsbLink(Records records, Services services);

    // The road as the command layer and the set-up see it (the port is always 0 here).
    int32_t rxInitComm(int32_t commPort, int32_t baudCode) override;
    int32_t rxCloseComm(int32_t port) override;
    void rxSendCommand(const QString& text, uint8_t address, int32_t port) override;
    int32_t rxProcessChar(QString& reply, int32_t port, int32_t address, QString& errText,
                          bool quick = false) override;
    int32_t rxSetBaudRate(int32_t, int32_t) override { return 0; }
    void SetControllerBaudCode(int32_t) override {}

    // Opens the board. quiet 1: no error handling (the reconnect's search).
    bool FindControllerDevice(int quiet);
    // Sends one command as one output report; the command is upper-cased in place.
    void SendUsbCommand(QString& command);
    // The next non-empty reply, or "" after a report wait without a report or after limit
    // empty reports in a row.
    QString ReadReport(int32_t limit);
    // Runs after every device call: a lost board is reconnected.
    void HandleUsbError(HidDevice::Result result);

    // The output report of a command: report number 0, the text, zeros; cut at the length.
    static QByteArray OutputReport(const QString& command, int length);
    // The reply text of an input report: from byte 1 up to its first 0, at most to the byte
    // before the last.
    static QString ReportText(const QByteArray& report);
    static bool ReadsNoReply(const QString& command);

    static QString MessageA();
    static QString MessageB();
    static QString MessageC(float x, float z);

private:
    void reconnect();
    void appendDot();

    Records r_;
    Services s_;
};
