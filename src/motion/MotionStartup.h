#pragma once

#include <cstdint>

struct MachineState;
struct PartSetup;
struct ViewWindow;

// The start-up's moves of the tool to its start point.
class MotionStartup {
public:
    virtual ~MotionStartup() = default;
    // Every position to the program start point, the controller counters loaded with it and
    // the step rounding errors cleared.
    virtual void SetPositionToStart() = 0;
    // Moves the tool back to the start point and reloads the counters.
    virtual void ReturnToStart(int16_t passFlag) = 0;
};

// No controller on line: the positions go to the start point and nothing is sent.
class NoControllerMotionStartup final : public MotionStartup {
public:
    NoControllerMotionStartup(MachineState& machine, const PartSetup& part)
        : machine_(machine), part_(part) {}
    void SetPositionToStart() override;
    void ReturnToStart(int16_t passFlag) override;

private:
    void placeAtStart();

    MachineState& machine_;
    const PartSetup& part_;
};
