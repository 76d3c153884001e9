#pragma once

#include <cstdint>
#include <QString>

// What move execution needs of the layers around it. The display, the run-time estimate, the
// decoder and the controller side implement these; move execution includes none of them.

// Drawing of the tool path on the lathe screen.
class PathPlotter {
public:
    virtual ~PathPlotter() = default;
    // Draws the move from the pen to the current target; the result is folded into the abort
    // request by the caller.
    virtual int32_t PlotMove() = 0;
    // Moves the drawing position and the tool picture to the target without drawing.
    virtual void MovePenTo() = 0;
    // One segment of the last pass of a threading cycle.
    virtual void DrawThreadPass(int16_t tool, float k, int16_t endMarks, float z1, float z2,
                                float depthPerPass) = 0;
    // Program units per pixel across the screen (along Z); 0 when nothing is shown.
    virtual float unitsPerPixelZ() const = 0;
};

// The X and Z counters of the main window.
class PositionDisplay {
public:
    virtual ~PositionDisplay() = default;
    virtual void UpdatePositionCounters() = 0;
};

// The tool followed on the lathe picture while a machine move runs: the position marker centred
// on (Z, X) and a red dot left there, both in machine units without offsets. Only while the view
// tracks the tool; the implementation knows whether it does.
class ToolTrace {
public:
    virtual ~ToolTrace() = default;
    virtual void TraceTool(float z, float x) = 0;
};

class NoToolTrace final : public ToolTrace {
public:
    void TraceTool(float, float) override {}
};

// The speed readout of the diagnostics window, written on every counter poll while it shows.
class DiagnosticsSpeedView {
public:
    virtual ~DiagnosticsSpeedView() = default;
    virtual bool diagnosticsVisible() const = 0;
    // The caption of its speed frame, repainted at once.
    virtual void ShowSpeedCaption(const QString& caption) = 0;
};

class NoDiagnosticsSpeedView final : public DiagnosticsSpeedView {
public:
    bool diagnosticsVisible() const override { return false; }
    void ShowSpeedCaption(const QString&) override {}
};

// The run-time bookkeeping of the runner.
class RunTimeEstimator {
public:
    virtual ~RunTimeEstimator() = default;
    // Estimated seconds of the pending move; 0 for an empty move.
    virtual float EstimateMoveTime() = 0;
    // Adds seconds to the run-time entry of a tool number (or the categories 101, 102).
    virtual void AddRunTime(int16_t key, float seconds) = 0;
};

// Sending a move to the machine and following it to its end.
class MachineMover {
public:
    virtual ~MachineMover() = default;
    virtual void MachineMove(bool force) = 0;
};

// Until the controller links exist, a driven machine receives nothing.
class NoMachineMover final : public MachineMover {
public:
    void MachineMove(bool) override {}
};

// The threading cycle's values for the pass being drawn.
struct ThreadCycleValues {
    float KWord = 0; // thread lead
    float CycleEndZ = 0;
    float CycleDepthPerPass = 0;
    int16_t CyclePass = 0;
    int16_t CyclePassCount = 0;
    int16_t ThreadStart = 1; // current start
    int16_t TWord = 1;       // number of starts
    float ThreadPassX = 0;
    float ThreadTaper = 0;
};

// The decoder's values of the line being executed.
class DecoderValues {
public:
    virtual ~DecoderValues() = default;
    virtual int16_t CurrentGCode() const = 0; // 0 rapid, 1 feed, 2 and 3 arcs
    virtual int16_t mcode() const = 0;        // M code of the current line
    virtual ThreadCycleValues threadCycle() const = 0;
};
