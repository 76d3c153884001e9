#pragma once

#include "wizards/ToolingPorts.h"

class BoardCommands;
class Clock;
class CommandLayer;
class ControllerCommandLayer;
class EventPump;
class LinkStartup;
class OperatorPrompts;
struct ControllerLink;
struct MachineSettings;
struct MachineState;
struct RunState;

// The tool chest's turret commands on the controller: every command through the command layer,
// the speed triple through the board's short commands (no board, no triple), the speed limits
// through the link start-up.
class BoardTurretLink final : public TurretLink {
public:
    struct Services {
        CommandLayer& commands;
        // Both absent while the program has no controller links.
        BoardCommands* board;
        ControllerCommandLayer* counters;
        LinkStartup& startup;
        Clock& clock;
        EventPump& events;
        OperatorPrompts& prompts;
    };
    // `run`: whose stops end the turret's waits and whose stop the window's Cancel counts; none:
    // nothing but the board ends them.
    BoardTurretLink(ControllerLink& link, const MachineState& machine,
                    const MachineSettings& settings, Services services, RunState* run = nullptr)
        : link_(link), machine_(machine), settings_(settings), s_(services), run_(run) {}

    void SendSpeedTriple(int32_t unramped, int32_t maxSpeed, int32_t accel) override;
    void command(const QString& cmd, const QString& expected) override;
    // The move's destination noted first, for the wait that follows it.
    void turretMove(int32_t steps) override;
    // The tool change's wait, with the window live; a stop ends it.
    void WaitForToolTurretToStop(float timeout, uint32_t stopsAtStart) override;
    void SendSpeedLimits() override;
    uint32_t stops() const override;
    // The board's "Q", then the stop counted.
    void stopTurn() override;
    // The board's guard: nothing goes to a board given up on, nor in Machine mode to one whose
    // link is closed.
    bool allowed(const QString& refused) override;

private:
    ControllerLink& link_;
    const MachineState& machine_;
    const MachineSettings& settings_;
    Services s_;
    RunState* run_;
};
