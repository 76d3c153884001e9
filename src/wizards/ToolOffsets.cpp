/*
 * Turns the touch-off dialog's entry into a stored tool offset and provides the dialog's message
 * and help texts. TouchOff parses the tool number and refuses any tool but 1 while tool 1 is not
 * current. It then writes the machine's X or Z position into the shared tool table, raises
 * ToolCount to cover that tool, makes tool 1 current and flags the settings through
 * ParametersChanged.
 */
#include "wizards/ToolOffsets.h"

#include "platform/OperatorPrompts.h"
#include "settings/Helpers.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"
#include "wizards/EntryText.h"
#include "wizards/ToolChest.h"

namespace tooloffsets {

QString positionMessage(const QString& axis, const MachineSettings& settings,
                        const MachineState& machine) {
    // Any axis text other than "X" reads the Z position. The number uses the chest's length
    // pattern, so 1.25 in inch units shows as "1.2500".
    const float position = axis == QLatin1String("X") ? machine.mxpos : machine.mzpos;
    // Only "M" units, ignoring case, print "MM."; any other value prints "inches.".
    const bool mm = settings.Units.toUpper() == QLatin1String("M");
    return QStringLiteral("The ") + axis + QStringLiteral("-Axis will be set to  ") +
           formatNumber(position, toolchest::lengthPattern(settings)) +
           (mm ? QStringLiteral(" MM.") : QStringLiteral(" inches."));
}

Outcome TouchOff(const QString& axis, const QString& toolNumberText, Context& c) {
    const std::optional<double> number = numericEntry(toolNumberText);
    if (!number)
        return Outcome::Ignored;
    // Rounding is half to even: 0.5 gives 0 and 99.5 gives 100, and both are then ignored.
    const double n = roundHalfEven(*number);
    if (n < 1 || n > 99)
        return Outcome::Ignored;
    const auto tool = static_cast<size_t>(n);
    MachineState& m = c.machine;
    // Tool 1 always passes this check. Once it is stored it becomes current, which opens the way
    // for the other tools.
    if (m.CurrentTool != 1 && tool != 1) {
        c.prompts.messageBox(
            QStringLiteral("Tool #1 is not the currently selected tool.  All tool offsets must be "
                           "relative to Tool #1.\r\n\r\n"
                           "Please touch off Tool #1 first, before setting any other tool "
                           "offsets."),
            MsgButtons::OkOnly, MsgIcon::Information);
        return Outcome::Refused;
    }
    if (axis == QLatin1String("X"))
        c.tools.XToolOffset[tool] = m.mxpos;
    else
        c.tools.ZToolOffset[tool] = m.mzpos;
    // The setup file keeps tools 1 to ToolCount: a tool touched off above them would be lost.
    if (static_cast<int>(tool) > c.tools.ToolCount)
        c.tools.ToolCount = static_cast<int16_t>(tool);
    if (m.CurrentTool != 1) {
        m.CurrentTool = 1;
        SetStatusPanel(c.status, 1, toolchest::toolStatusText(c.tools, 1));
    }
    // Set on every stored offset.
    c.settings.ParametersChanged = -1;
    return Outcome::Stored;
}

QString helpText() {
    return QStringLiteral(
        "To set tool offsets, start with Tool #1. \r\n\r\n"
        "Jog the X-Axis until the tool just touches the diameter surface of the workpiece.  "
        "Zero out the X-Axis by pressing X.  Now set the X-offset of Tool #1 by "
        "pressing <Ctrl> X, and entering 1 for the Tool #. \r\n\r\n"
        "Now Jog the Z-Axis until the tool just touches the right face of the workpiece.  "
        "Zero out the Z-Axis by pressing Z.  Now set the Z-offset of Tool #1 by "
        "pressing <Ctrl> Z, and entering 1 for the Tool #. \r\n\r\n"
        "Repeat these steps for each tool except do not zero out the X or Z-axis  \r\n"
        "for subsequent tools.  The offsets of Tools 2-99 will be relative to  Tool #1.");
}

} // namespace tooloffsets
