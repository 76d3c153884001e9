#pragma once

#include "interpreter/LineText.h"

#include <cstdint>
#include <optional>
#include <QString>

#include "settings/MachineWait.h"

class BoardCommands;
class Clock;
class ControllerCommandLayer;
class EventPump;
class MachineWait;
class OperationDisplay;
class OperationWindow;
class OperatorPrompts;
class ProgramStopper;
class RunWindow;
class SpindleOutputs;
class StatusSink;
class StepConversion;
struct ControllerLink;
struct MachineSettings;
struct MachineState;
struct RunState;
struct ToolTable;

// Asks the operator for a tool number until one of 1 to toolCount is given; false when the
// answer is empty or cancelled.
bool AskToolNumber(OperatorPrompts& prompts, int16_t toolCount, int16_t& toolNo);

// The turret station of a tool: the tool number modulo 20.
inline int16_t TurretStation(int16_t tool) {
    return static_cast<int16_t>(tool % 20);
}
// Lock pulses of the electric turret from one station to another; out of range (negative or a
// whole turn and more) when the turret cannot get there.
int32_t TurretPulses(int16_t from, int16_t to, int16_t stations, bool oneWay);
// Axis-3 steps of the stepper turret from one station to another, overshoot included.
int32_t TurretSteps(int16_t from, int16_t to, int16_t stations, bool oneWay,
                    int32_t stepsPerStation, int32_t reverseLock);
// How much further than the lock distance the stepper turret runs back into its lock: a quarter
// after a tool change, a tenth after the turret buttons of the jog window and the tool chest.
inline constexpr double kToolChangeLockBack = 1.25;
inline constexpr double kTurretButtonLockBack = 1.1;
// The move back into the lock after the overshoot: the lock distance times the factor, against
// the direction of the forward steps, halves to even.
int32_t TurretLockBack(int32_t forwardSteps, int32_t reverseLock,
                       double factor = kToolChangeLockBack);
// The turret axis's velocity command: "v" and its speed, or "v500" when the speed is not 1 to
// 99999.
QString TurretSpeedCommand(const MachineSettings& settings);

// The M06 tool change: the new tool from the line or the operator, a hand change with the tool
// picture or a turret indexed (electric with lock pulses, or a stepper on axis 3), the offset
// difference handed back and the counters shifted by it.
class ToolChanger {
public:
    struct Records {
        MachineState& machine;
        const MachineSettings& settings;
        const ToolTable& tools;
        RunState& run;
        ControllerLink& link;
    };
    struct Services {
        ControllerCommandLayer& commands;
        BoardCommands& board;
        SpindleOutputs& spindle;
        StepConversion& steps;
        RunWindow& window;
        OperationWindow& operation;
        OperationDisplay& display;
        StatusSink& status;
        ProgramStopper& stopper;
        OperatorPrompts& prompts;
        Clock& clock;
        EventPump& events;
    };
    ToolChanger(Records records, Services services) : r_(records), s_(services) {}

    // -1 when the change was refused or did not finish (the caller stops the program), else 0.
    // The offsets are the new tool's less the old one's, written only when the tool changes.
    int16_t ToolChange(const QString& line, int16_t& toolNo, float& xOffset, float& zOffset);
    // 1 after Yes in Machine mode, 2 after No (which stops the program).
    int16_t ToolChangePrompt(const QString& message, int16_t toolNo);
    // Waits, at most timeout seconds, until the board reports the turret standing; true only
    // when it stands at the station its last move was sent to. It waits as `since` waits: a stop
    // that it counts ends the wait at once, before the board is asked anything more.
    bool WaitForToolTurretToStop(float timeout, const MachineWait& since);

    // The longest wait for the electric turret's in-position input.
    static constexpr double kInPositionTimeout = 10.0;
    // The electric turret's lock pulse, and the pause after it, for each station.
    static constexpr double kLockPulseSeconds = 0.1;
    static constexpr double kLockPauseSeconds = 0.05;
    // The longest a station's pulse and pause hold the window: their time, and the clock's
    // overrun of the pulse, which is not taken off the pause.
    static constexpr double kLockStepSeconds = 0.2;

private:
    enum class Turret { Reached, Refused, Accepted };
    // `pulsed`: a lock pulse went out, and the turret may have left its station.
    Turret pulseTurret(int16_t station, int16_t& toolNo, bool& pulsed);
    // After one station's pulse: the in-position input awaited where there is one, and the
    // extra delay. Reached to go on with the next station; Accepted after a timeout the operator
    // let pass (the stations left are skipped).
    Turret turretLocked(MachineWait::Step& station, int16_t& toolNo);
    // False unless the board reported the turret standing at the station; `sent` tells
    // whether a turret move went out.
    bool stepperTurret(int16_t station, bool& sent);
    bool givenUp() const;
    // A change ended without its tool while the turret had been sent on.
    void tellTurretBetweenStations();
    // A change whose counter load the board did not take.
    void tellLoadNotTaken();
    // The one wording of a change that did not finish: why, and what to check.
    void tellChangeDidNotFinish(const QString& cause, const QString& check);
    void finish();
    void power(int16_t level);
    QString properName(int16_t tool) const;

    Records r_;
    Services s_;
    int16_t station_ = 0; // the turret's station, set from the current tool on the first change
    // The last stepper turn was stopped because the board kept it without moving it.
    bool turretStood_ = false;
};
