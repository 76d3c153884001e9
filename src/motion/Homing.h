#pragma once

#include "motion/MotionStartup.h"

#include <cstdint>
#include <QString>

enum class BoardNeed;
class BoardCommands;
class Clock;
class ControllerCommandLayer;
class ErrorReporter;
class EventPump;
class InterfaceLock;
class LinkStartup;
class MachineMover;
class MoveSink;
class OperationDisplay;
class OperationWindow;
class OperatorPrompts;
class RunStopper;
class RunWindow;
class StatusSink;
class StepConversion;
struct ControllerLink;
struct InterpreterState;
struct MachineSettings;
struct PartSetup;
struct RunState;
struct SpindleDriveLink;
struct ToolTable;

// Bringing the step counters and the position variables into agreement with the machine: the
// axes driven into their limit sensors, the drift reported, the position set from the stored
// limit positions, the tool taken back to the start point, the counters loaded with it; and the
// Control-menu sequences built on these.
class Homing final : public MotionStartup {
public:
    struct Records {
        MachineState& machine;
        RunState& run;
        MachineSettings& settings;
        const ToolTable& tools;
        const PartSetup& part;
        InterpreterState& interp;
        ControllerLink& link;
        SpindleDriveLink& spindle;
    };
    struct Services {
        ControllerCommandLayer& commands;
        BoardCommands& board;
        MachineMover& mover;
        MoveSink& moves;
        StepConversion& steps;
        RunWindow& window;
        OperationWindow& operation;
        OperationDisplay& display;
        RunStopper& stopper;
        InterfaceLock& lock;
        StatusSink& status;
        LinkStartup& startup;
        OperatorPrompts& prompts;
        Clock& clock;
        EventPump& events;
        ErrorReporter& errors;
    };
    Homing(Records records, Services services) : r_(records), s_(services) {}

    // Drives the axes with a sensor direction into their sensors, X first. failed becomes 1
    // when neither axis has one.
    void HomeToLimits(int16_t xLimitDir, int16_t zLimitDir, int16_t& failed);
    // Homes, reports the drift, sets the position from the home positions and returns to the
    // start point.
    void HomeMachine();
    void ReturnToStart(int16_t passFlag) override;
    // The return as a part of an operation that began when the stops stood at stopsAtStart.
    void ReturnToStartWithin(uint32_t stopsAtStart);
    void SetPositionToStart() override;
    // Back to the start point after the limit sensors were reprogrammed.
    void RtnToolFromSpecialOP();

    // The Control menu's sequences (their Machine-mode check is the caller's).
    void HomeToLimitsSequence();
    void RepositionFromLimits();
    void ReprogramLimitSensors();
    void ReturnToolToStart();
    void InitAsStartPosition();

    // The stop-reason queries after a homing move before the sensor counts as never reached.
    static constexpr int kLimitQueries = 50;
    // The counter reads while waiting for the board's counters to come to rest or to agree
    // with the position.
    static constexpr int kCounterReads = 200;

private:
    bool rx720() const;
    // The board's guard: false, with the operator told, when the operation may not go on.
    bool allowed(BoardNeed need, const QString& refused);
    void encoderCheckingOff();
    bool homeAxis(bool xAxis, int16_t dir);
    bool waitForLimit(bool xAxis);
    void readBackPosition();
    // Loads the counters with a position; true once the board has taken it.
    bool loadCounters(float x, float z);
    void settle(bool withCounters);
    void resynchronise();
    void driftReport();
    void moveTo(float x, float z);

    Records r_;
    Services s_;
};
