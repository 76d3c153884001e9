#pragma once

#include "settings/InterpreterState.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "settings/StoppedPath.h"

#include <cmath>

// What a run's line hands the board is kept in the run's StoppedPath until the board has carried
// it out (ProgramRunner clears it once a line ends with nothing left on the board). A line typed
// in the Interactive Command window, or a move Continue makes itself, is no part of a run's path.
namespace path_record {

// Nothing of the lines before a run's start line reaches the board.
inline bool recording(const RunState& run) {
    return run.RunUnderWay && run.ProgramRunning == -1 && !run.rehearsing();
}

inline PathPiece pieceOfLine(const RunState& run, const MachineState& m, const InterpreterState& in,
                             int16_t gcode) {
    PathPiece p;
    p.line = run.CurrentLine;
    p.callLine = in.callingLine();
    p.gcode = gcode;
    p.feed = m.FeedSpeed;
    p.startX = m.MoveStartX - m.CoordOffsetX;
    p.startZ = m.MoveStartZ - m.CoordOffsetZ;
    p.endX = m.ProgramX - m.CoordOffsetX;
    p.endZ = m.ProgramZ - m.CoordOffsetZ;
    return p;
}

// A G00 or G01 line: to the programmed point, from where the board starts it. On the machine
// that is where the board's counters stand (or the end of the piece the board has before it),
// which is not the program's last point once a tool change has shifted the counters by the new
// tool's offsets.
inline void Straight(RunState& run, const MachineState& m, const InterpreterState& in,
                     int16_t gcode) {
    if (!recording(run))
        return;
    PathPiece p = pieceOfLine(run, m, in, gcode);
    if (m.MachineMode != 0) {
        const std::vector<PathPiece>& before = run.Path.pieces;
        p.startX = before.empty() ? m.mxpos : before.back().endX;
        p.startZ = before.empty() ? m.mzpos : before.back().endZ;
    }
    run.Path.pieces.push_back(p);
}

// A G02 or G03 line about the centre (cz, cx) in program coordinates; `at` gives the point of
// the arc's own parameter (Z, X), start and end its parameter's ends as the chords run them.
template <class PointAt>
void Arc(RunState& run, const MachineState& m, const InterpreterState& in, int16_t gcode, float cz,
         float cx, float radius, float start, float end, PointAt at) {
    if (!recording(run))
        return;
    PathPiece p = pieceOfLine(run, m, in, gcode);
    if (!(radius > 0) || start == end) {
        run.Path.pieces.push_back(p); // no arc to follow: cut as its closing straight move
        return;
    }
    float sz = 0, sx = 0, mz = 0, mx = 0;
    at(start, sz, sx);
    at(start + (end - start) / 2, mz, mx);
    // Which way the angle about the centre runs: the arc's middle lies that way from its start.
    const double cross = double(sz - cz) * double(mx - cx) - double(sx - cx) * double(mz - cz);
    p.kind = PathPiece::Kind::Arc;
    p.centreX = cx - m.CoordOffsetX;
    p.centreZ = cz - m.CoordOffsetZ;
    p.radius = radius;
    p.startAngle = static_cast<float>(std::atan2(double(sx - cx), double(sz - cz)));
    p.sweep = (cross < 0 ? -1.0f : 1.0f) * std::fabs(end - start);
    run.Path.pieces.push_back(p);
}

// A threading pass or a canned cycle: it cannot be taken up part-way.
inline void FromStartOnly(RunState& run, const MachineState& m, const InterpreterState& in,
                          int16_t gcode) {
    if (!recording(run))
        return;
    PathPiece p = pieceOfLine(run, m, in, gcode);
    p.kind = PathPiece::Kind::FromStartOnly;
    run.Path.pieces.push_back(p);
}

// A line that Continue carries out again from its start.
inline void RunAgain(RunState& run) {
    if (recording(run))
        run.Path.rerunLine = run.CurrentLine;
}

// A tool change stopped after its turret was sent on: the turret's station is not known. The run
// has been stopped by then, so only the run being under way is asked.
inline void TurretUnknown(RunState& run) {
    if (run.RunUnderWay)
        run.Path.turretLine = run.CurrentLine;
}

} // namespace path_record
