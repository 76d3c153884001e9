/*
 * Implements the runner's machine services for an on-line board by handing each call to one of six
 * helper objects. The helpers are held by reference, so they must outlive these services. Spindle,
 * output, tool-change and homing calls are forwarded inline, and the move and step calls are
 * defined in the source file. None of the methods adds logic of its own beyond the forwarding;
 * only the tool change passes a result back, and its offsets come back through the reference
 * parameters.
 */
#pragma once

#include "interpreter/RunnerPorts.h"
#include "motion/Homing.h"
#include "motion/SpindleOutputs.h"
#include "motion/ToolChange.h"

class ControllerCommandLayer;
class MachineMover;
class MoveWatcher;
class StepConversion;

// The runner's machine services with a board on line: outputs and spindle, tool change and
// homing, moves and their supervision.
class BoardMachineServices final : public MachineServices {
public:
    BoardMachineServices(SpindleOutputs& spindle, ToolChanger& tools, Homing& homing,
                         MachineMover& mover, MoveWatcher& watch, StepConversion& steps)
        : spindle_(spindle), tools_(tools), homing_(homing), mover_(mover), watch_(watch),
          steps_(steps) {}
    void AllOutputsOff() override { spindle_.AllOutputsOff(); }
    void SpindleCommand(int16_t direction) override { spindle_.SpindleCommand(direction); }
    void StartSpindle() override { spindle_.StartSpindle(); }
    int16_t ToolChange(const QString& line, int16_t& toolNo, float& xOffset,
                       float& zOffset) override {
        return tools_.ToolChange(line, toolNo, xOffset, zOffset);
    }
    void HomeToLimits(int16_t xLimitDir, int16_t zLimitDir) override {
        // The interface returns nothing here, so the value that homing writes into this local goes
        // no further.
        int16_t failed = 0;
        homing_.HomeToLimits(xLimitDir, zLimitDir, failed);
    }
    void WatchMove(bool waitTillToolStops) override;
    void ZeroSpindleSpeed(int32_t potSteps) override { spindle_.ZeroSpindleSpeed(potSteps); }
    void MachineMove(bool force) override;
    int32_t XToSteps(float x) override;
    int32_t ZToSteps(float z) override;

private:
    SpindleOutputs& spindle_;
    ToolChanger& tools_;
    Homing& homing_;
    MachineMover& mover_;
    MoveWatcher& watch_;
    StepConversion& steps_;
};
