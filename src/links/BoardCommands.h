#pragma once

#include <cstdint>
#include <QString>

class Clock;
class ControllerCommandLayer;
class EncoderBoard;
class ErrorReporter;
class EventPump;
class OperatorPrompts;
class StatusSink;
struct ControllerLink;
struct MachineSettings;
struct MachineState;
struct ProgramText;
struct RunState;

// What the board's short commands need of the main window: an output delay is shown in the
// status bar in place of the progress bar, and the shield wait asks whether the operator has the
// spindle switched on.
class BoardWindow {
public:
    virtual ~BoardWindow() = default;
    virtual void setProgressVisible(bool visible) = 0;
    virtual void showStatusBar() = 0;
    // The spindle button is marked on (its Tag is "ON").
    virtual bool spindleButtonOn() const = 0;
};

// Starts and stops the spindle as the machine functions do: 0 stop, 1 clockwise, 2 counter-
// clockwise.
class SpindleSwitch {
public:
    virtual ~SpindleSwitch() = default;
    virtual void SpindleCommand(int16_t direction) = 0;
    // Every output off and the serial spindle drive stopped.
    virtual void AllOutputsOff() = 0;
    // The serial spindle drive alone stopped, its own line reached while the board cannot be.
    virtual void StopSerialDrive() = 0;
};

// No spindle or outputs behind the board: every switch is dropped. Test fakes build on it.
class NoSpindleSwitch : public SpindleSwitch {
public:
    void SpindleCommand(int16_t) override {}
    void AllOutputsOff() override {}
    void StopSerialDrive() override {}
};

// Whether the encoder tracking board is in use: a plug-in step card (never the RX720 board), a
// system that can reach the board, and a board address in the machine settings.
bool EncoderBoardPresent(const MachineSettings& settings, const EncoderBoard& board);

// The short controller operations between moves: outputs with their delays, jog start and stop,
// an axis counter zeroed, drive power, backlash and encoder set-up, speed limits and the shield
// wait. Each knows which form of its command the RX720 board and the plug-in cards take.
class BoardCommands {
public:
    struct Records {
        ControllerLink& link;
        MachineSettings& settings;
        MachineState& machine;
        RunState& run;
        ProgramText& program;
    };
    struct Services {
        ControllerCommandLayer& commands;
        EncoderBoard& encoderBoard;
        BoardWindow& window;
        SpindleSwitch& spindle;
        StatusSink& status;
        OperatorPrompts& prompts;
        ErrorReporter& errors;
        Clock& clock;
        EventPump& events;
    };
    BoardCommands(Records records, Services services);

    // Switches output 1..8 ("c"); the RX720 takes the opposite level of a plug-in card. During a
    // run a change of state waits the output's delay, counting it up in the status bar; a stop
    // ends the delay (the output stays switched).
    void NewHvControl(int16_t outputNo, int16_t state);
    // Gives outputs 1..8 the states the window shows (OutputStates), with no delay: a board
    // connected again keeps the relays it had, and a stop's outputs-off that went to it while
    // it was silent never reached it.
    void SendOutputStates();
    // The outputs 1..8 (bit n) that the board last confirmed switched on: an output whose
    // switching off it never confirmed (its reply lost, the board silent or given up) counts
    // as still on.
    uint16_t outputsConfirmedOn() const { return confirmedOn_; }
    // A keyboard jog: "j1" on the RX720, the two jog divisors and the key's scan code on a
    // plug-in card, with the drive power raised around it.
    void StartJog(int16_t scanCode);
    void StopJog();
    // Zeroes the X or Z counter on the controller by loading all four counters back.
    void ZeroAxisCounter(const QString& axis);
    void SetDrivePower(int16_t level);
    // Backlash directions ("D") and amounts in steps ("B"), then the encoder set-up.
    void FBandBL();
    void EncoderMaybe();
    void SetEncoderWindow(int16_t autoFix);
    // Waits while the shield of a plug-in card machine reports open, with the spindle stopped.
    void CheckShield();
    // "f" in Machine mode or while a file loads, then the plug-in card divisors.
    void SendSpeedLimits();
    void SendSpeedTriple(int32_t unramped, int32_t maxSpeed, int32_t accel);
    // The controller's part of the reset after a stop or cancel.
    void ResendAfterStop();

private:
    bool rx720() const;
    void waitOutputDelay(float delay);
    void sendSpeedCommand(int32_t unramped, int32_t maxSpeed, int32_t accel);
    // "c" sent for output n: its state taken where the board confirmed it.
    void sendOutput(int16_t outputNo, int16_t state);

    Records r_;
    Services s_;
    uint16_t confirmedOn_ = 0;
};

// Tells the operator that a machine setting of 0 cannot be used, where the set-up would
// otherwise divide by it.
void RefuseZeroSetting(OperatorPrompts& prompts, const QString& what);
