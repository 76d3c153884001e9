#pragma once

#include <optional>
#include <vector>

// The moves the board was last sent, each taken as it went out: where the board stood and where
// the move was to end, machine coordinates (the counters' frame; G92 plays no part). A decode,
// a status read or the editor's caret never writes it, so that the way back along the move the
// board last made cannot be sent to a line's end the board never reached. A move sent on its
// own stands alone; the moves of an open contour block are kept together, as the board may
// still be working through an earlier one when the last is sent.
struct SentMove {
    float startX = 0, startZ = 0;
    float endX = 0, endZ = 0;
    // An arc the board runs itself (one arc command): about the centre, turning `sweep`
    // radians from the start, the angle taken as atan2(x - centreX, z - centreZ).
    bool arc = false;
    float centreX = 0, centreZ = 0;
    float sweep = 0;

    // The arc from the start through the middle point to the end.
    static SentMove arcThrough(float startX, float startZ, float midX, float midZ, float endX,
                               float endZ, float centreX, float centreZ);
};

struct SentPoint {
    float x = 0, z = 0;
};

struct SentMoves {
    std::vector<SentMove> moves;
    // How far the counters may stand off a move's path and still be on it, taken with the
    // latest move (PathTolerance).
    float tolerance = 0;

    void record(const SentMove& move, bool buffered, float toleranceNow) {
        if (!buffered)
            moves.clear();
        moves.push_back(move);
        tolerance = toleranceNow;
    }
    // The counters were loaded anew (homing, a new position, a tool's offsets, a jog inside a
    // line): no point kept in the old frame names the same place on the machine.
    void forget() { moves.clear(); }
    bool known() const { return !moves.empty(); }

    // The latest kept move whose path the board stands on at (x, z): the move it was making, or
    // had made, when it stopped. None when the board stands on none of them: the tool was moved
    // since by something that is not a move sent here (a jog, the board's own panel).
    std::optional<SentMove> moveAt(float x, float z) const;
    // The points that take the board from (x, z) on `move` back along it to its start: the start
    // alone for a straight move, for an arc the ends of chords `chordAngle` apart on the arc
    // (never across it), behind the board, down to the start.
    std::vector<SentPoint> wayBack(const SentMove& move, float x, float z, double chordAngle) const;
};
