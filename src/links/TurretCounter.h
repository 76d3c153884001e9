#pragma once

#include <cstdint>

class Clock;
class ControllerCommandLayer;
class EventPump;
struct ControllerLink;
struct MachineState;

// Waits until the turret's axis-3 counter stops changing between two polls 10 ms apart, at most
// timeout seconds; only in Machine mode with the RX720 link open. No message on a time-out: the
// callers go on either way. False only when the board was given up before the turret was seen
// to stand: nothing is known of where it is.
bool WaitForToolTurretToStop(ControllerCommandLayer& commands, const ControllerLink& link,
                             const MachineState& machine, Clock& clock, EventPump& events,
                             float timeout, bool allowEvents);
