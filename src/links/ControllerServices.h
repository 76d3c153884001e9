#pragma once

#include "links/ControllerLink.h"

#include <cstdint>
#include <QString>

// The controller operations above single commands that the runner and the M codes use. The
// board links implement them; with no controller on line they do nothing.
class ControllerServices {
public:
    virtual ~ControllerServices() = default;
    // "e": the position counters into mxpos, mzpos.
    virtual void ReadCounters() = 0;
    // Ends a pending contour block on the board by reading the counters.
    virtual void RefreshCounters() = 0;
    // Clears the record of the open contour block.
    virtual void ResetContourBuffer() = 0;
    // Switches output 1..8 and waits its configured delay when the state changes.
    virtual void NewHvControl(int16_t outputNo, int16_t state) = 0;
    // Plug-in cards only: 15 before moves, 10 idle, 0 at exit.
    virtual void SetDrivePower(int16_t level) = 0;
    // Reads replies until one begins with the expected letter (any case) or is empty.
    virtual void WaitForReply(const QString& expected) = 0;
    // Asks why the last move stopped; the reply stays in the link record.
    virtual void QueryStopReason(const QString& query) = 0;
    // Re-reads the counters until the reply begins with "E".
    virtual void chkRX_Count(const QString& mode) = 0;
    // Sends the encoder mask and window.
    virtual void EncoderMaybe() = 0;
    // RX720: ends a running jog.
    virtual void StopJog() = 0;
    // The controller's part of the reset after a stop or cancel: encoder settings and speed
    // limits sent again.
    virtual void ResendAfterStop() = 0;
    // Writes a command typed into a part program to the communications log.
    virtual void LogRawCommand(const QString& command) = 0;
    // RX720: closes the open link and clears RX720InUse; a failure is shown to the operator.
    virtual void CloseControllerPort() = 0;
};

// No controller on line: nothing is sent or read.
class OfflineControllerServices final : public ControllerServices {
public:
    explicit OfflineControllerServices(ControllerLink& link) : link_(link) {}
    void ReadCounters() override {}
    void RefreshCounters() override {}
    void ResetContourBuffer() override { link_.Contour = ContourBuffer{}; }
    void NewHvControl(int16_t, int16_t) override {}
    void SetDrivePower(int16_t) override {}
    void WaitForReply(const QString&) override {}
    void QueryStopReason(const QString&) override {}
    void chkRX_Count(const QString&) override {}
    void EncoderMaybe() override {}
    void StopJog() override {}
    void ResendAfterStop() override {}
    void LogRawCommand(const QString&) override {}
    void CloseControllerPort() override {}

private:
    ControllerLink& link_;
};
