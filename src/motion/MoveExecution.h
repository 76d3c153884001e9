#pragma once

#include "interpreter/InterpreterPorts.h"

#include <cstdint>

struct MachineState;
struct RunState;
class DecoderValues;
class EventPump;
class MachineMover;
class PathPlotter;
class PositionDisplay;
class RunTimeEstimator;

// The one road of every straight move and arc segment: by operating mode it is drawn, sent to
// the machine, or drawn first and then sent.
class MoveExecution final : public MoveSink {
public:
    struct Parts {
        MachineState& machine;
        RunState& run;
        const DecoderValues& decoder;
        PathPlotter& plotter;
        PositionDisplay& counters;
        RunTimeEstimator& runTimes;
        MachineMover& mover;
        EventPump& pump;
    };
    explicit MoveExecution(Parts parts) : p_(parts) {}

    // The pending straight move to (TargetX, TargetZ); results in StopCode, PlotResult and
    // AbortRequest.
    void LinearMove() override;
    // One arc segment; skipMachine when the controller runs the whole arc itself.
    void ExecuteSegment(bool skipMachine) override;

private:
    bool graphicOnly() const;
    bool machineOnly() const;
    bool rehearsed();
    void drawThreadingPass();

    Parts p_;
};
