#pragma once

#include <cstdint>

class Clock;
class ControllerCommandLayer;
class EventPump;
class MachineWait;
struct ControllerLink;
struct MachineState;
struct RunState;

// Notes, just before a turret move of `steps` goes to the board, the axis-3 counter the board
// must report once the turret stands at the station it is sent to: the counter the board reports
// now plus the steps, or, while the board still runs an earlier turret move (which this one
// queues behind), that move's destination plus the steps. Only in Machine mode with the RX720
// link open; a board that did not answer leaves the destination unknown.
void NoteTurretMove(ControllerCommandLayer& commands, ControllerLink& link,
                    const MachineState& machine, int32_t steps);

// How a turret wait ended.
enum class TurretStand {
    AtStation, // no move pending, the turret at the destination noted for its last move
    Elsewhere, // no move pending, the turret short of it (a stop, a stall) or none noted
    Pending,   // the board still had the move at the time bound, turning (time held by the
               // board's pause input or by the operator's pause box not counted)
    Stood,     // the board kept the move pending without moving it and without a hold of its
               // own (its pause input, a feed hold) for HeldMoveBound::kSeconds
    Unknown,   // the board was given up before it answered
    Stopped,   // a stop came meanwhile (whoever stopped told the board to drop the turn)
};

// Waits until the board reports no move pending (a move the board holds is pending: its speed
// reads 0, its motion status does not), at most timeout seconds of the time the turn is the
// board's to finish: whenever the counter stands the board is asked for its pause input (">50"),
// and while that holds the turn the time does not count (the operator ends the hold, or stops);
// nor does the time the operator's pause box held it (the link's OperatorHold).
// Only in Machine mode with the RX720 link open (else AtStation at once). A move whose counter
// stands while the board reports no such hold ends the wait after HeldMoveBound::kSeconds
// (Stood). The wait is a MachineWait: with `run`, a stop that came since `stopsAtStart` ends it
// (Stopped) before the board is asked anything more.
TurretStand WaitForToolTurret(ControllerCommandLayer& commands, const ControllerLink& link,
                              const MachineState& machine, Clock& clock, EventPump& events,
                              float timeout, bool allowEvents, const RunState* run = nullptr,
                              uint32_t stopsAtStart = 0);
// The same, waiting as `since` waits: a stop it counts (since it was made, or its caller's own)
// ends the wait at once, and its events are let through unless it is frozen.
TurretStand WaitForToolTurret(ControllerCommandLayer& commands, const ControllerLink& link,
                              const MachineState& machine, Clock& clock, const MachineWait& since,
                              float timeout);

// Waits as WaitForToolTurret does until the board reports no move in progress; only in Machine
// mode with the RX720 link open (else true at once). True when the turret then stands at the
// destination noted for its last move. False when it stopped short of it (a stop, a stall),
// when it still moved at the time bound, when no destination is known, and when the board was
// given up before it answered: in each case the turret may stand between stations. Two equal
// counter reads prove nothing: a slow turret, or one slow to start, reads the same for a while,
// and a held one reads a speed of 0.
bool WaitForToolTurretToStop(ControllerCommandLayer& commands, const ControllerLink& link,
                             const MachineState& machine, Clock& clock, EventPump& events,
                             float timeout, bool allowEvents, const RunState* run = nullptr,
                             uint32_t stopsAtStart = 0);
bool WaitForToolTurretToStop(ControllerCommandLayer& commands, const ControllerLink& link,
                             const MachineState& machine, Clock& clock, const MachineWait& since,
                             float timeout);
