#include "motion/MoveExecution.h"

#include "motion/MoveSeams.h"
#include "platform/EventPump.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <algorithm>
#include <cmath>

bool MoveExecution::graphicOnly() const {
    return p_.machine.GraphicsMode == 1 && p_.machine.MachineMode == 0;
}

bool MoveExecution::machineOnly() const {
    return p_.machine.GraphicsMode == 0 && p_.machine.MachineMode == 1;
}

bool MoveExecution::rehearsed() {
    RunState& run = p_.run;
    if (!run.rehearsing())
        return false;
    // Before a run's start line a move only moves the program's position: nothing is drawn,
    // sent or timed.
    p_.machine.PlotX = p_.machine.TargetX - p_.machine.CoordOffsetX;
    p_.machine.PlotZ = p_.machine.TargetZ - p_.machine.CoordOffsetZ;
    run.StopCode = 0;
    run.PlotResult = 0;
    return true;
}

void MoveExecution::LinearMove() {
    MachineState& m = p_.machine;
    RunState& run = p_.run;
    if (rehearsed())
        return;

    const float estimate = p_.runTimes.EstimateMoveTime();
    run.EstimatedSeconds += estimate;
    if (graphicOnly())
        p_.runTimes.AddRunTime(m.CurrentTool, estimate);

    if (machineOnly()) {
        p_.mover.MachineMove(false);
        if (run.running()) {
            run.AbortRequest = run.StopCode;
            p_.counters.UpdatePositionCounters();
        }
        return;
    }

    run.StopCode = 0;
    run.PlotResult = 0;
    if (m.ContourActive == -1)
        MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
    if (run.ProgramEnded == 1 && m.MachineMode != 0)
        p_.plotter.MovePenTo();
    if (run.ProgramEnded != 1 || m.GraphicsMode != 0) {
        if (run.ThreadingMove == -1)
            drawThreadingPass();
        else
            run.PlotResult = p_.plotter.PlotMove();
    }
    if (m.MachineMode != 0 && run.PlotResult == 0)
        p_.mover.MachineMove(false);
    if (run.running()) {
        run.AbortRequest = run.StopCode | run.PlotResult;
        p_.counters.UpdatePositionCounters();
    }
}

void MoveExecution::ExecuteSegment(bool skipMachine) {
    MachineState& m = p_.machine;
    RunState& run = p_.run;
    if (rehearsed())
        return;

    run.StopCode = 0;
    run.PlotResult = 0;
    if (m.ContourActive == -1)
        MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);

    if (machineOnly()) {
        if (!skipMachine)
            p_.mover.MachineMove(false);
        if (run.running())
            run.AbortRequest = run.PlotResult | run.StopCode;
        return;
    }

    if (run.ProgramEnded == 1 && m.MachineMode != 0)
        p_.plotter.MovePenTo();
    if (m.GraphicsMode != 0 || run.ProgramEnded != 1) {
        const float estimate = p_.runTimes.EstimateMoveTime();
        run.EstimatedSeconds += estimate;
        if (graphicOnly())
            p_.runTimes.AddRunTime(m.CurrentTool, estimate);
        run.PlotResult = p_.plotter.PlotMove();
    }
    if (!skipMachine && m.MachineMode != 0 && run.PlotResult == 0)
        p_.mover.MachineMove(false);
    if (run.running())
        run.AbortRequest = run.PlotResult | run.StopCode;
}

// The pass is drawn as the thread's crests, one short move per lead, and the real target is put
// back afterwards so that the machine pass in Both mode goes to the real end point.
void MoveExecution::drawThreadingPass() {
    MachineState& m = p_.machine;
    const ThreadCycleValues t = p_.decoder.threadCycle();
    const float savedX = m.TargetX;
    const float savedZ = m.TargetZ;

    const float span = t.CycleEndZ - m.MoveStartZ;
    if (t.KWord == 0.0f) {
        // A lead of zero has no crests; the pass is drawn as one plain move instead of failing.
        p_.run.PlotResult = p_.plotter.PlotMove();
        return;
    }
    const float passes = std::fabs(span) / t.KWord + 1.0f;
    const auto counted = toInt32(passes);
    const int32_t n = counted ? *counted : 0;
    const float s = span > 0 ? 1.0f : (span < 0 ? -1.0f : 0.0f);
    // A cycle without a number of starts is taken as a single start.
    const float startOffset =
        t.TWord != 0 ? static_cast<float>(t.ThreadStart - 1) / static_cast<float>(t.TWord) : 0.0f;

    // Crests closer together than a pixel land on the same pixels: a finer lead is drawn at
    // every stride-th crest, so that a pass costs the same whatever its lead. The last crest,
    // which carries the end marks, is always drawn.
    int64_t stride = 1;
    const float pixel = p_.plotter.unitsPerPixelZ();
    if (t.KWord > 0.0f && pixel > t.KWord) {
        const float wanted = std::ceil(pixel / t.KWord);
        stride =
            wanted < static_cast<float>(n) ? static_cast<int64_t>(wanted) : std::max<int64_t>(n, 1);
    }

    for (int64_t i = 0; i <= n; i = (i < n && n - i < stride) ? n : i + stride) {
        m.TargetZ = m.MoveStartZ + s * t.KWord * (static_cast<float>(i) + startOffset);
        m.TargetX =
            n != 0 ? t.ThreadPassX + t.ThreadTaper * static_cast<float>(i) / static_cast<float>(n)
                   : t.ThreadPassX;
        int16_t endFlag = 0;
        if (std::fabs(m.TargetZ - m.MoveStartZ) >= std::fabs(span)) {
            m.TargetZ = t.CycleEndZ;
            endFlag = 1;
        }
        p_.plotter.MovePenTo();
        p_.plotter.PlotMove();
        if (t.CyclePass == t.CyclePassCount)
            p_.plotter.DrawThreadPass(m.CurrentTool, t.KWord, endFlag, m.MoveStartZ, t.CycleEndZ,
                                      t.CycleDepthPerPass);
        // Stop, or the end of the program, ends the pass here; the drawing lets events run.
        if (!p_.run.running())
            break;
    }

    m.TargetX = savedX;
    m.TargetZ = savedZ;
}
