#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

// The open continuous-contouring block on the board; all fields are cleared together.
struct ContourBuffer {
    bool Active = false;
    int16_t Count = 0;
    int16_t Weight = 0; // 10 per move command, 4 per speed command
    int16_t LastVelocity = 0;
    int32_t XSteps = 0;
    int32_t ZSteps = 0;
    // The command just given was dropped (a repeated speed or an empty move inside an open
    // block): the caller reads no reply for it.
    bool SkipReply = false;
};

// The operator's hold of the board's move: from the pause box's opening (which sends "{" and
// holds the board) to its closing. A wait on the board reads it to leave that time out of its
// bounds: the move stood because the operator held it, not because the board failed.
struct OperatorHold {
    int16_t Open = 0;   // pause boxes open now
    uint32_t Ended = 0; // holds ended so far
    void begin() { ++Open; }
    void end() {
        if (Open > 0)
            --Open;
        ++Ended;
    }
};

// The record of the controller link, shared program-wide.
struct ControllerLink {
    int32_t ControllerPortInUse = 0;      // serial port of the RX720 board, 0 = USB
    int32_t RX720InUse = 0;               // 1 while the RX720 link is open
    int16_t OfflineChoice = 0;            // 1 retry, 2 continue offline, 99 stop checking
    QString CommandResponse;              // text of the last reply
    std::array<int32_t, 7> StatusArray{}; // numbers of the last reply, from element 1
    ContourBuffer Contour;
    int32_t FreeContourBuffer = 0;
    bool ContourBlockOpen = false;
    int16_t BufferingDots = 0;
    // The stop code (1..8) of a limit sensor that move supervision found tripped and has
    // already reported with the run stopped; 0 when none. While it is set no further motion
    // command of the stopped operation goes out, and the next machine move of a running
    // operation clears it.
    int32_t LimitStop = 0;
    QString ControllerVersion;
    int16_t CommLogController = 0;
    int16_t CommLogDriver = 0;
    // The USB link was set up again after the board had vanished: the pause box sends the
    // interrupted move again.
    bool UsbReconnected = false;
    // The board stopped answering and its link was closed: the screen's position is the last
    // one the program knew, so the next connection reads the board's counters and asks the
    // operator which holds rather than loading the start point.
    bool BoardLost = false;
    // Counters read by chkRX_Count and move supervision: 1 X, 2 Z, 5 the speed value.
    std::array<int32_t, 7> HVParam{};
    // The axis-3 counter at which the turret stands at the station its last move sent it to, as
    // noted when that move went out; none when the board's counter could not be read then.
    std::optional<int32_t> TurretDestination;
    // The counters of every axis as the board last reported them (X, Z, axis 3 the turret, axis
    // 4), and how many such reports there have been: a stopped run compares the ones its stop
    // left with the board's when Continue is pressed.
    std::array<int32_t, 4> AxisCounters{};
    uint32_t AxisCounterReports = 0;
    // Whether the last counter read brought a report: when it did not, AxisCounters are an
    // earlier read's, and say nothing of the board now.
    bool AxisCountersCurrent = false;
    // The commands that switched each output (1..8) on, as sent to the board and as it confirmed
    // them. An electric turret turns one station each time its lock output comes on, which no
    // counter of the board shows: a stopped run compares these with those its stop left.
    std::array<uint32_t, 9> OutputOnsSent{};
    std::array<uint32_t, 9> OutputOnsConfirmed{};
    OperatorHold Hold;

    // The serial packet link's own state.
    bool CmdCycle = false;    // a command awaits its reply
    QByteArray ReceiveBuffer; // bytes received and not yet taken, at most 1,025
    QString LastReplyLetter;  // first character of the last acknowledge
    QString LastCommandSent;
    bool BaudChangePending = false; // switch the line on the next acknowledge
    int32_t PendingBaudIndex = 0;   // 0..4: 9600 .. 115200
};
