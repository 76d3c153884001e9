/*
 * With no controller on line, this code puts every program, counter, target and plot position at
 * the part's start point, with zero offsets. SetPositionToStart also clears the step rounding
 * errors; ReturnToStart does not.
 */
#include "motion/MotionStartup.h"

#include "settings/BoardPosition.h"
#include "settings/MachineState.h"
#include "settings/PartSetup.h"

void NoControllerMotionStartup::placeAtStart() {
    MachineState& m = machine_;
    // Offsets are zeroed first, so plot positions equal targets.
    m.CoordOffsetX = m.CoordOffsetZ = 0;
    m.ProgramX = m.mxpos = m.TargetX = m.PlotX = part_.XStartPos;
    m.ProgramZ = m.mzpos = m.TargetZ = m.PlotZ = part_.ZStartPos;
    SetMoveStart(m, m.ProgramX, m.ProgramZ);
}

void NoControllerMotionStartup::SetPositionToStart() {
    placeAtStart();
    machine_.RoundingErrors.ClearAccumulatedErrors();
}

void NoControllerMotionStartup::ReturnToStart(int16_t) {
    // With nothing to move, going back is being there.
    placeAtStart();
}
