#pragma once

#include <functional>
#include <optional>
#include <QString>

struct MachineSettings;
struct MachineState;
class CommandLayer;
class MachineServices;
class PathPlotter;
class PositionDisplay;

// Set New Tool Position without its window: the controller's counters are loaded with the typed
// X and Z, and once the controller has taken them the tool's present place is declared to be
// there and the drawing pen goes there; nothing moves.
struct NewToolPosition {
    MachineState& machine;
    const MachineSettings& settings; // the axes' steps per unit
    CommandLayer& commands;
    MachineServices& motion; // the step conversion
    PathPlotter& plotter;
    PositionDisplay& counters;
    // Brings the encoder tracking board to the counters just loaded.
    std::function<void()> syncEncoderBoard;

    // The boxes' texts at opening ("#0.0000").
    QString xText() const;
    QString zText() const;
    // The refusal of a position beyond what the axis's step counter holds, naming the box
    // `field`; std::nullopt when the counter holds it. Loaded, such a position would leave the
    // counter at 0 wherever the tool stands.
    std::optional<QString> beyondCounter(const QString& field, bool xAxis, float position) const;
    // Accept with the boxes' texts; text that is not a number counts as 0. A load the
    // controller did not take leaves the position as it was.
    void accept(const QString& x, const QString& z);
};
