/*
 * Machine services with no controller: turning outputs off only clears the state's flags, and step
 * conversion goes to StepConversion. A tool change settles the tool number, then hands back the
 * offset differences from the tool table and makes that tool the current one.
 */
#include "motion/NoControllerServices.h"

#include "motion/StepConversion.h"
#include "motion/ToolChange.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineState.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

void NoControllerMachineServices::AllOutputsOff() {
    MachineState& m = machine_;
    m.SpindleState = 0;
    m.ProgramSpindleState = 0;
    m.CoolantOn = 0;
    m.Aux1On = m.Aux2On = m.Aux3On = m.Aux4On = 0;
    m.OutputStates.fill(0);
}

int32_t NoControllerMachineServices::XToSteps(float x) {
    return steps_.XToSteps(x);
}

int32_t NoControllerMachineServices::ZToSteps(float z) {
    return steps_.ZToSteps(z);
}

int16_t NoControllerMachineServices::ToolChange(const QString& line, int16_t& toolNo,
                                                float& xOffset, float& zOffset) {
    MachineState& m = machine_;
    if (const auto t = ToolWord(line)) {
        toolNo = toInt16(*t).value_or(0);
        // A tool word that does not parse counts as 0 and lands here. Yes keeps the current tool
        // and returns 0 with the offsets untouched; No returns -1.
        if (toolNo < 1 || toolNo > tools_.ToolCount) {
            const MsgAnswer a = prompts_.messageBox(
                QStringLiteral("Invalid tool number...  Continue with same tool?"),
                MsgButtons::YesNo, MsgIcon::None);
            if (a != AnswerYes)
                return -1;
            toolNo = m.CurrentTool;
            return 0;
        }
    } else if (!AskToolNumber(prompts_, tools_.ToolCount, toolNo)) {
        return -1;
    }
    if (toolNo == m.CurrentTool)
        return 0;
    const auto at = [](int16_t tool) { return static_cast<size_t>(tool); };
    const bool known = m.CurrentTool >= 0 && m.CurrentTool < ToolTable::kSize;
    // The offset is the difference between the tools: new X 0.5 and current 0.2 give 0.3. A
    // current tool outside the table counts as offset 0.
    xOffset =
        tools_.XToolOffset[at(toolNo)] - (known ? tools_.XToolOffset[at(m.CurrentTool)] : 0.0f);
    zOffset =
        tools_.ZToolOffset[at(toolNo)] - (known ? tools_.ZToolOffset[at(m.CurrentTool)] : 0.0f);
    m.CurrentTool = toolNo;
    return 0;
}
