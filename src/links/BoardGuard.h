#pragma once

#include <QString>

struct ControllerLink;
struct MachineState;
class OperatorPrompts;

// What an operation needs of the RX720 board before it may send anything.
enum class BoardNeed {
    // Commands to the board: outputs, the spindle, the turret, diagnostics, jogs by distance,
    // homing, loading the counters.
    Link,
    // Besides, a move to a point reckoned from the position the program knows: runs and
    // interactive commands, Return Tool To Start, Move To Point, Retract Last Move, Reprogram
    // Limit Sensors (which also stores that position as the sensors').
    KnownPosition,
};

// The one check in front of every operation that needs the board. A board given up on (its
// link closed when it stopped answering) takes nothing until Accept of the machine parameters
// connects it again and compares its counters; a position the operator rejected when the board
// came back sends no tool to a point until the position is set again. True when the operation
// may go on; otherwise the operator has been told, in one box, why not and what to do, and
// nothing was sent. `refused` ends the box's first sentence: what cannot be done.
bool BoardAllows(const ControllerLink& link, const MachineState& machine, OperatorPrompts& prompts,
                 BoardNeed need, const QString& refused);

// The board's link was closed when it stopped answering, and not opened again since.
bool BoardGivenUp(const ControllerLink& link);

// The box for an operation refused while the link is closed: what cannot be done, and how to
// connect the controller again.
QString ControllerOfflineTitle();
QString ControllerOfflineText(const QString& refused);
// The box for a move refused while the position is unknown, and how to set it.
QString PositionUnknownTitle();
QString PositionUnknownText(const QString& refused);
