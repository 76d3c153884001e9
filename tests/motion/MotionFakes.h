/*
 * These fakes stand in for the motion seams. Each one overrides a single interface with public
 * fields that a test sets beforehand or reads afterwards, recording calls instead of reaching a
 * real decoder, estimator, board or display.
 */
#pragma once

#include "motion/MoveSeams.h"

#include <string>
#include <vector>

// The decoder's values of the line being executed, set directly by a test.
class FakeDecoder final : public DecoderValues {
public:
    int16_t CurrentGCode() const override { return gCode; }
    int16_t mcode() const override { return mCode; }
    ThreadCycleValues threadCycle() const override { return thread; }

    // These defaults make a fresh decoder report G1 and M0 with default thread-cycle values.
    int16_t gCode = 1;
    int16_t mCode = 0;
    ThreadCycleValues thread;
};

class FakeRunTimes final : public RunTimeEstimator {
public:
    // This returns the same estimate on every call, 0.25 unless a test changes it, and counts how
    // often it was asked.
    float EstimateMoveTime() override {
        ++estimates;
        return estimate;
    }
    void AddRunTime(int16_t key, float seconds) override { added.push_back({key, seconds}); }
    float estimate = 0.25f;
    int estimates = 0;
    std::vector<std::pair<int16_t, float>> added;
};

class RecordingMover final : public MachineMover {
public:
    // When log is set, each call is also added to that shared list, so its order against other
    // recorded calls can be checked.
    void MachineMove(bool force) override {
        calls.push_back(force);
        if (log)
            log->push_back("MachineMove");
    }
    std::vector<bool> calls;
    std::vector<std::string>* log = nullptr;
};

class CountingCounters final : public PositionDisplay {
public:
    void UpdatePositionCounters() override { ++updates; }
    int updates = 0;
};
