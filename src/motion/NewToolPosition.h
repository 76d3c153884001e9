#pragma once

#include <functional>
#include <QString>

struct MachineState;
class CommandLayer;
class MachineServices;
class PathPlotter;
class PositionDisplay;

// Set New Tool Position without its window: the tool's present place is declared to be the typed
// X and Z, the drawing pen goes there and the controller's counters are loaded with it; nothing
// moves.
struct NewToolPosition {
    MachineState& machine;
    CommandLayer& commands;
    MachineServices& motion; // the step conversion
    PathPlotter& plotter;
    PositionDisplay& counters;
    // Brings the encoder tracking board to the counters just loaded.
    std::function<void()> syncEncoderBoard;

    // The boxes' texts at opening ("#0.0000").
    QString xText() const;
    QString zText() const;
    // Accept with the boxes' texts; text that is not a number counts as 0.
    void accept(const QString& x, const QString& z);
};
