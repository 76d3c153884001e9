#pragma once

#include "settings/MachineState.h"

// The program's position is where the counters last put the tool (mxpos, mzpos): the axes a
// line does not name stay there, and the next move starts from there, never from a target the
// board did not reach. Program coordinates, so the G92 offsets are added back. The whole step
// after a stop, with the counters read first, is ProgramStopper::TakeBoardPosition.
inline void TakePositionFromCounters(MachineState& m) {
    m.ProgramX = m.TargetX = m.mxpos + m.CoordOffsetX;
    m.ProgramZ = m.TargetZ = m.mzpos + m.CoordOffsetZ;
}
