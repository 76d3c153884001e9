#pragma once

#include "settings/ViewLengths.h"

#include <optional>
#include <QString>

class ErrorReporter;
class EventPump;
struct MachineSettings;
struct MachineState;
struct PartSetup;
struct RunState;
struct ToolTable;

// One change of units: the single-precision factor and the decimals kept after it.
struct LengthScale {
    float factor = 1;
    int decimals = 6;

    // The factor and decimals for a change from oldUnits to units ("I" or "M", any case).
    static LengthScale between(const QString& oldUnits, const QString& units);

    // value x factor in single precision, rounded to the decimals with halves to even. A result
    // beyond single precision gives std::nullopt.
    std::optional<float> apply(float value) const;
};

// Rescales every stored length from OldUnits to Units after the caller has set both: the
// settings, the tool table and the part, the positions of the machine state (plotted, machine,
// programmed, move start and target, the G92 offsets) and the tool-path view (its limits; the
// drawing pen takes the converted plotted position), and the path a run gave the board, so that
// it is compared with the board's position in the units that position is in. A switch outside a
// run gives up a stopped run (RunState::dropStopped).
class UnitConversion {
public:
    UnitConversion(MachineSettings& settings, ToolTable& tools, PartSetup& part,
                   MachineState& machine, RunState& run, ViewLengths view, EventPump& pump,
                   ErrorReporter& errors);

    void ConvertAll();

private:
    void convert(float& value, const LengthScale& scale);

    MachineSettings& settings_;
    ToolTable& tools_;
    PartSetup& part_;
    MachineState& machine_;
    RunState& run_;
    ViewLengths view_;
    EventPump& pump_;
    ErrorReporter& errors_;
};
