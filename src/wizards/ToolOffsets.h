#pragma once

#include <QString>

class OperatorPrompts;
class StatusSink;
struct MachineSettings;
struct MachineState;
struct ToolTable;

// Touch-off: a tool's X or Z offset set from the machine position where the tool just touches
// the work. Every offset is relative to tool 1, so while tool 1 is not the current tool only
// tool 1 can be touched off.
namespace tooloffsets {

struct Context {
    MachineSettings& settings;
    ToolTable& tools;
    MachineState& machine;
    OperatorPrompts& prompts;
    StatusSink& status;
};

// "The X-Axis will be set to  1.2500 inches." for axis "X" or "Z".
QString positionMessage(const QString& axis, const MachineSettings& settings,
                        const MachineState& machine);

enum class Outcome {
    Ignored, // no tool number 1 to 99: nothing happens
    Refused, // another tool while tool 1 is not current: the operator was told
    Stored,  // the offset is stored and the dialog closes
};
Outcome TouchOff(const QString& axis, const QString& toolNumberText, Context& c);

// The procedure, for the dialog's Help.
QString helpText();

} // namespace tooloffsets
