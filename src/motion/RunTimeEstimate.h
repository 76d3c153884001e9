#pragma once

#include "motion/MoveSeams.h"

#include <cstdint>

struct MachineSettings;
struct MachineState;
struct RunState;
class StepConversion;

// The run's time bookkeeping as move execution sees it: the estimate of each move and the
// booking into the run-time table.
class RunTimeBook final : public RunTimeEstimator {
public:
    RunTimeBook(const MachineSettings& settings, MachineState& machine, RunState& run,
                const DecoderValues& decoder, StepConversion& steps)
        : settings_(settings), machine_(machine), run_(run), decoder_(decoder), steps_(steps) {}

    // Seconds the pending move to TargetX, TargetZ will take from its steps, the feed, the
    // speed limits and the acceleration; 0 for an empty move or when the figures fail.
    float EstimateMoveTime() override;
    void AddRunTime(int16_t key, float seconds) override;

private:
    const MachineSettings& settings_;
    MachineState& machine_;
    RunState& run_;
    const DecoderValues& decoder_;
    StepConversion& steps_;
};
