#pragma once

#include "links/BoardCommands.h"
#include "links/CardTransport.h"
#include "links/CommLogSink.h"
#include "links/ControllerCommandLayer.h"
#include "links/ControllerServices.h"
#include "links/LinkStartup.h"
#include "links/Rx720Link.h"
#include "links/UsbLink.h"

struct MachineSettings;
class SerialPort;
class OfflineDialog;

// The controller services on the real board links: the counters, stop reason and replies
// through the command layer, outputs, drive power and encoder set-up as the board's short
// commands, the RX720 port closed with its error box, raw program commands copied to the
// communications log.
class BoardControllerServices final : public ControllerServices {
public:
    BoardControllerServices(ControllerLink& link, ControllerCommandLayer& commands,
                            BoardCommands& board, BoardLink& rx720, CommLogSink& commLog,
                            OperatorPrompts& prompts);
    void ReadCounters() override { commands_.ReadCounters(); }
    void RefreshCounters() override { commands_.RefreshCounters(); }
    void ResetContourBuffer() override { commands_.ResetContourBuffer(); }
    void NewHvControl(int16_t outputNo, int16_t state) override {
        board_.NewHvControl(outputNo, state);
    }
    void SetDrivePower(int16_t level) override { board_.SetDrivePower(level); }
    void WaitForReply(const QString& expected) override { commands_.WaitForReply(expected); }
    void QueryStopReason(const QString& query) override { commands_.QueryStopReason(query); }
    void chkRX_Count(const QString& mode) override { commands_.chkRX_Count(mode); }
    void EncoderMaybe() override { board_.EncoderMaybe(); }
    void StopJog() override { board_.StopJog(); }
    void ResendAfterStop() override { board_.ResendAfterStop(); }
    // Every raw command of a part program is copied to the log, whatever its switches say: it
    // is the one command the program itself did not write.
    void LogRawCommand(const QString& command) override { commLog_.Txd(command); }
    void CloseControllerPort() override;

private:
    ControllerLink& link_;
    ControllerCommandLayer& commands_;
    BoardCommands& board_;
    BoardLink& rx720_;
    CommLogSink& commLog_;
    OperatorPrompts& prompts_;
};

// Bringing the controller on line: the RX720 link opened and the board set up, or the plug-in
// card found and its family chosen; backlash and speed limits as the board's short commands. The
// serial drives are not on these links; they go to the start-up given as notOnTheBoard.
class BoardLinkStartup final : public LinkStartup {
public:
    BoardLinkStartup(ControllerLink& link, MachineSettings& settings, MachineState& machine,
                     ControllerCommandLayer& commands, BoardCommands& board, BoardLink& rx720,
                     StepScale& steps, OperatorPrompts& prompts, Clock& clock, EventPump& events,
                     LinkStartup& notOnTheBoard);
    // A board that was lost (BoardLost) has its counters held against the program's position
    // once its link is open again; see CheckCountersOfLostBoard.
    int16_t InitControllerCard(const QString& cardType, int16_t cardAddress, bool unused) override;
    void FBandBL() override { board_.FBandBL(); }
    void SendSpeedLimits() override { board_.SendSpeedLimits(); }
    void ProcessRX_Buf(bool allowEvents) override { commands_.ProcessRX_Buf(allowEvents); }
    int32_t svInitComm(int32_t commPort, const QString& baud, const QString& parity) override {
        return notOnTheBoard_.svInitComm(commPort, baud, parity);
    }
    bool Teco7300_InitComm(int16_t commPort, const QString& baud,
                           const QString& settings) override {
        return notOnTheBoard_.Teco7300_InitComm(commPort, baud, settings);
    }

    // Opens the RX720 link with the configured port and rate; RX720InUse tells the result.
    void OpenControllerPort();
    void ConnectController();
    // The "G" command of the jog step divisors; the resolutions are rounded in the settings.
    QString JogDivisorCommand();
    double RoundJogResolution(double resolution) const;
    // The board is back after the lost-board rule closed its link: its counters are read and
    // held against the last position the program knew, and the operator is told or asked as
    // after a USB board came back ("RX720 Reconnected"). The counters are loaded only on the
    // operator's Yes to a board that was switched off, and then with that last position; the
    // program takes the board's counters when they still match or on Yes to a board that moved.
    // Backlash and speed limits follow in every case. False when the operator answered No, the
    // counters could not be read or the board did not take the load: the program keeps the last
    // position it knew, which counts as unknown (PositionUnknown) until it is set again.
    bool CheckCountersOfLostBoard();

private:
    ControllerLink& link_;
    MachineSettings& settings_;
    MachineState& machine_;
    ControllerCommandLayer& commands_;
    BoardCommands& board_;
    BoardLink& rx720_;
    StepScale& steps_;
    OperatorPrompts& prompts_;
    Clock& clock_;
    EventPump& events_;
    LinkStartup& notOnTheBoard_;
};

int32_t BaudCodeFor(int32_t baudRate);

// Everything of the controller links in one piece, wired over the shared records.
class ControllerBoard {
public:
    struct Records {
        ControllerLink& link;
        MachineSettings& settings;
        MachineState& machine;
        RunState& run;
        InterpreterState& interp;
        ProgramText& program;
    };
    struct Services {
        SerialPort& port;
        CardTransport& card;
        Clock& clock;
        EventPump& events;
        StatusSink& status;
        OperatorPrompts& prompts;
        CommLogSink& commLog;
        OfflineDialog& offlineDialog;
        MoveWatcher& moves;
        StepScale& steps;
        InterfaceLock& lock;
        EncoderBoard& encoderBoard;
        BoardWindow& window;
        SpindleSwitch& spindle;
        ErrorReporter& errors;
        LinkStartup& startupNotOnTheBoard;
        HidDevice& usbDevice;          // the board when its port is 0
        ReconnectWindow& usbReconnect; // the main window, for a board plugged back in
    };
    ControllerBoard(Records records, Services services);

    Rx720Link& rx720() { return rx720_; }
    UsbLink& usb() { return usb_; }
    ControllerCommandLayer& commands() { return commands_; }
    BoardCommands& board() { return board_; }
    BoardControllerServices& controller() { return controller_; }
    BoardLinkStartup& startup() { return startup_; }

private:
    Rx720Link rx720_;
    UsbLink usb_;
    Rx720Roads roads_; // port 0 the USB link, any other the serial one
    ControllerCommandLayer commands_;
    BoardCommands board_;
    BoardControllerServices controller_;
    BoardLinkStartup startup_;
};
