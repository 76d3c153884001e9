#pragma once

#include "settings/Helpers.h"

#include <cstdint>
#include <optional>
#include <QString>

struct MachineSettings;
struct MachineState;
struct RunState;
struct ToolTable;
class ErrorReporter;

// Program lengths to motor steps and back. The axis settings are read at every call, so a changed
// setting takes effect with the next conversion. Manual moves of a driven machine carry the
// rounded-away fraction of a step into the next conversion.
class StepConversion {
public:
    StepConversion(const MachineSettings& settings, MachineState& machine, const RunState& run,
                   ErrorReporter& errors);

    int32_t XToSteps(float position);
    int32_t ZToSteps(float position);
    float XStepsToUnits(int32_t steps);
    float ZStepsToUnits(int32_t steps);
    // The move's target (less the coordinate offsets) in counter steps, leaving the carried
    // rounding as it is: for comparing with the board's counters.
    struct AxisSteps {
        int32_t x;
        int32_t z;
    };
    AxisSteps TargetSteps();

private:
    bool carryApplies() const;

    const MachineSettings& settings_;
    MachineState& machine_;
    const RunState& run_;
    ErrorReporter& errors_;
};

// Machine coordinate of the home sensors for a tool: the limit position less the tool offset.
float XHomePosition(const MachineSettings& settings, const ToolTable& tools, int16_t tool,
                    ErrorReporter& errors);
float ZHomePosition(const MachineSettings& settings, const ToolTable& tools, int16_t tool,
                    ErrorReporter& errors);

// The refusal of a position beyond what the axis's step counter holds, naming the box `field`;
// std::nullopt when the counter holds it. Sent or loaded, such a position would come to the
// board as 0 steps wherever the tool stands.
std::optional<QString> beyondStepCounter(const MachineSettings& settings, const QString& field,
                                         bool xAxis, float position);
