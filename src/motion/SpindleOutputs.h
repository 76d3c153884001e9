#pragma once

#include <cstdint>

class BoardCommands;
class Clock;
class CommandLayer;
class EventPump;
class MoveWatcher;
class OperationWindow;
class OperatorPrompts;
class ProgramStopper;
class RunWindow;
class SpindleDrives;
struct ControllerLink;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct RunState;
struct SpindleDriveLink;

// The spindle and the seven other machine outputs: the spindle by relays, by pulses, through a
// serial drive or with axis 4 on the speed potentiometer; everything off at a stop.
class SpindleOutputs {
public:
    struct Records {
        MachineState& machine;
        const MachineSettings& settings;
        RunState& run;
        const InterpreterState& interp;
        const ControllerLink& link;
        const SpindleDriveLink& spindle;
    };
    struct Services {
        BoardCommands& board;
        CommandLayer& commands;
        SpindleDrives& drives;
        RunWindow& window;
        OperationWindow& operation;
        ProgramStopper& stopper;
        OperatorPrompts& prompts;
        Clock& clock;
        EventPump& events;
        // What a run's settle after a start serves: the drive's output is read there as
        // between the moves of a line, so a drive that trips meanwhile stops the run at once.
        MoveWatcher& driveWatch;
    };
    SpindleOutputs(Records records, Services services) : r_(records), s_(services) {}

    // 0 stop, 1 clockwise, 2 counter-clockwise. Leaves SpindleState and the buttons to the
    // caller.
    void SpindleCommand(int16_t direction);
    // Starts in the direction of SpindleState, with the speed prompt where the machine has one.
    void StartSpindle();
    // 1 OK, 2 Cancel, 0 when nothing was asked.
    int16_t AskSpindleSpeed();
    void AllOutputsOff();
    // The serial spindle drive's stop of AllOutputsOff alone (Machine mode).
    void StopSerialDrive();
    // Runs the speed potentiometer back to zero with axis 4.
    void ZeroSpindleSpeed(int32_t& potSteps);

    // The wait after a start from standstill, and the length of the stop pulse.
    static constexpr float kStartWaitSeconds = 1.0f;
    static constexpr float kStopPulseSeconds = 0.25f;

private:
    bool serialDriveInUse() const;
    bool sorvexSelected() const;
    bool tecoSelected() const;
    // True when a drive on line before a command was given up during it.
    bool driveLost(bool sorvexBefore, bool tecoBefore) const;
    void driveFailed();
    void output(int16_t number, int16_t state);

    Records r_;
    Services s_;
};
