#pragma once

#include "interpreter/RunnerPorts.h"

struct MachineSettings;
struct MachineState;
struct ToolTable;
class OperatorPrompts;
class StepConversion;

// Motion and manual operation with no controller on line (Graphic mode): nothing is sent, the
// output flags follow the commands, a tool change only changes the current tool.
class NoControllerMachineServices final : public MachineServices {
public:
    NoControllerMachineServices(MachineState& machine, const ToolTable& tools,
                                OperatorPrompts& prompts, StepConversion& steps)
        : machine_(machine), tools_(tools), prompts_(prompts), steps_(steps) {}

    void AllOutputsOff() override;
    void SpindleCommand(int16_t) override {}
    void StartSpindle() override {}
    int16_t ToolChange(const QString& line, int16_t& toolNo, float& xOffset,
                       float& zOffset) override;
    void HomeToLimits(int16_t, int16_t) override {}
    void WatchMove(bool) override {}
    void ZeroSpindleSpeed(int32_t) override {}
    void MachineMove(bool) override {}
    int32_t XToSteps(float x) override;
    int32_t ZToSteps(float z) override;

private:
    MachineState& machine_;
    const ToolTable& tools_;
    OperatorPrompts& prompts_;
    StepConversion& steps_;
};
