/*
 * Fixtures for the RX720 serial link, run against a board simulator on a pseudo-terminal. They
 * provide a fixed step scale, a lock that counts its calls, and a reconnect window and a comm log
 * that record what they get. LinkOnSimulator builds the simulator at a board rate, hands it to the
 * line and the clock, and wires these with the pump, the offline dialog and the log into an
 * Rx720Link. A test calls openAt to open the line at a rate code and empty the log, then command
 * to send one command and read its reply.
 */
#pragma once

#include "BoardSimulator.h"
#include "links/CommLogSink.h"
#include "links/ControllerCommandLayer.h"
#include "links/ControllerLink.h"
#include "links/OfflineDialog.h"
#include "links/Rx720Link.h"
#include "links/UsbLink.h"
#include "NoBoardDevices.h"
#include "platform/InterfaceLock.h"
#include "TestDoubles.h"
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>

// Counter steps as thousandths of a unit on X, two-thousandths on Z.
struct TestStepScale final : public StepScale {
    // 1000 steps a unit on X and 500 on Z. Conversion back rounds to the nearest step, halves away
    // from zero, so 0.25 on Z is 125 steps.
    float XStepsToUnits(int32_t s) override { return float(s) / 1000.f; }
    float ZStepsToUnits(int32_t s) override { return float(s) / 500.f; }
    int32_t XToSteps(float u) override { return int32_t(std::lround(u * 1000.f)); }
    int32_t ZToSteps(float u) override { return int32_t(std::lround(u * 500.f)); }
};

struct CountingLock final : public InterfaceLock {
    void LockUserInterface() override {
        // The count is raised before onLock runs, so the hook sees its own lock already counted.
        ++locks;
        if (onLock)
            onLock();
    }
    void UnlockUserInterface() override { ++unlocks; }
    int locks = 0, unlocks = 0;
    std::function<void()> onLock;
};

// The main window as the USB reconnect sees it.
struct TestReconnectWindow final : public ReconnectWindow {
    bool unloading() const override { return closing; }
    void setBusyPointer(bool busy) override { pointer.append(busy); }
    bool closing = false;
    QList<bool> pointer;
};

class RecordingCommLog final : public CommLogSink {
public:
    void Txd(const QString& t) override { lines.append(QStringLiteral("T:") + t); }
    void Rxd(const QString& t) override { lines.append(QStringLiteral("R:") + t); }
    QStringList lines;
};

// The link on a real pseudo-terminal to the board simulator.
struct LinkOnSimulator {
    // Members are built in declaration order, so board exists before line and clock take it, and
    // rx, declared last, gets every part it refers to.
    explicit LinkOnSimulator(int boardRate = 9600)
        : board(boardRate), line(board), clock(board), dialog(link),
          rx(link, line, clock, pump, dialog, log) {
        link.ControllerPortInUse = kPort;
    }
    // Opens the line at the board's rate, as a connection would.
    void openAt(int code) {
        // rxInitComm returns 1 when the line opened; the test stops otherwise.
        ASSERT_EQ(rx.rxInitComm(kPort, code), 1);
        link.RX720InUse = 1;
        // Clearing the log leaves only the test's own commands in it.
        board.clearLog();
    }
    int32_t command(const QString& text, QString& reply, QString& err, bool quick = false) {
        rx.rxSendCommand(text, 1, kPort);
        // Reads the reply to the command just sent into reply and err, passing quick through.
        return rx.rxProcessChar(reply, kPort, 1, err, quick);
    }

    static constexpr int32_t kPort = 3;
    BoardSimulator board;
    SimulatorLine line;
    SimulatorClock clock;
    CountingEventPump pump;
    ControllerLink link;
    ScriptedOfflineDialog dialog;
    RecordingCommLog log;
    Rx720Link rx;
};
