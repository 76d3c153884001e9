#pragma once

#include <QString>

struct ControllerLink;
struct MachineSettings;
struct MachineState;
class OperatorPrompts;

// What an operation needs of the RX720 board before it may send anything.
enum class BoardNeed {
    // Commands that connect a board the program has not reached on their own (Init As Start
    // Position, Set New Position): a closed link is theirs to open, unless the board was given
    // up on.
    Connect,
    // Commands to the board: outputs, the spindle, the turret, diagnostics, jogs by distance,
    // homing.
    Link,
    // Besides, a move to a point reckoned from the position the program knows: runs and
    // interactive commands, Return Tool To Start, Move To Point, Retract Last Move, Reprogram
    // Limit Sensors (which also stores that position as the sensors').
    KnownPosition,
};

// The one check in front of every operation that needs the board. A board given up on (its
// link closed when it stopped answering) takes nothing until Accept of the machine parameters
// connects it again and compares its counters. In Machine mode an RX720 whose link is closed
// however it closed (never opened, closed by the program, the USB cable gone and the operator
// going on off line) takes nothing either: a command to it would reach no board, and a move
// would be taken for done. A position the operator rejected when the board came back sends no
// tool to a point until the position is set again. True when the operation may go on;
// otherwise the operator has been told, in one box, why not and what to do, and nothing was
// sent. `refused` ends the box's first sentence: what cannot be done.
bool BoardAllows(const ControllerLink& link, const MachineState& machine,
                 const MachineSettings& settings, OperatorPrompts& prompts, BoardNeed need,
                 const QString& refused);

// The board's link was closed when it stopped answering, and not opened again since.
bool BoardGivenUp(const ControllerLink& link);

// The RX720's link is closed, for whatever reason; other cards have no link of their own.
bool BoardLinkClosed(const ControllerLink& link, const MachineSettings& settings);

// The box for an operation refused while the link is closed: what cannot be done, and how to
// connect the controller again.
QString ControllerOfflineTitle();
QString ControllerOfflineText(const QString& refused);
// The box for a move refused while the position is unknown, and how to set it.
QString PositionUnknownTitle();
QString PositionUnknownText(const QString& refused);
