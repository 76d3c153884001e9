#pragma once

#include "settings/MachineState.h"

// The program's position is where the counters last put the tool (mxpos, mzpos): the axes a
// line does not name stay there, and the next move starts from there, never from a target the
// board did not reach. Program coordinates, so the G92 offsets are added back; an operation
// that moved the tool outside a line (a jog, Move To Point, homing, a raw move, the board's own
// panel) ends here too, or the next line would drive the axis it does not name by the offset.
inline void ProgramPositionFromCounters(MachineState& m) {
    m.ProgramX = m.mxpos + m.CoordOffsetX;
    m.ProgramZ = m.mzpos + m.CoordOffsetZ;
}

// The same, with the move's target (which the drawing pen follows) put there as well. The
// whole step after a stop, with the counters read first, is ProgramStopper::TakeBoardPosition.
inline void TakePositionFromCounters(MachineState& m) {
    ProgramPositionFromCounters(m);
    m.TargetX = m.ProgramX;
    m.TargetZ = m.ProgramZ;
}

// A move of one axis to `machinePosition` while the other stays where the counters put it, as
// targets in program coordinates: a G92 offset in force moves neither axis.
inline void TargetOneAxis(MachineState& m, bool xAxis, float machinePosition) {
    m.TargetX = (xAxis ? machinePosition : m.mxpos) + m.CoordOffsetX;
    m.TargetZ = (xAxis ? m.mzpos : machinePosition) + m.CoordOffsetZ;
}

// The start of the move a line describes, in program coordinates, with the G92 offsets it is
// reckoned in.
inline void SetMoveStart(MachineState& m, float x, float z) {
    m.MoveStartX = x;
    m.MoveStartZ = z;
    m.MoveStartOffsetX = m.CoordOffsetX;
    m.MoveStartOffsetZ = m.CoordOffsetZ;
}

// Where the last move started, as a target in the program coordinates now in force: the point
// the tool stood at on the machine, whatever offsets a G92 (or an operation that drops them)
// set since.
struct PlanePoint {
    float x = 0, z = 0;
};
inline PlanePoint LastMoveStart(const MachineState& m) {
    return {m.MoveStartX - m.MoveStartOffsetX + m.CoordOffsetX,
            m.MoveStartZ - m.MoveStartOffsetZ + m.CoordOffsetZ};
}
