#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// The moves the board was last sent, each taken as it went out: where the board stood and where
// the move was to end, machine coordinates (the counters' frame; G92 plays no part). A decode,
// a status read or the editor's caret never writes it, so that the way back along the move the
// board last made cannot be sent to a line's end the board never reached. A move sent on its
// own stands alone; the moves of an open contour block are kept together, and the board's
// counters, as it reports them, tell which of them it has begun.
struct SentMove {
    float startX = 0, startZ = 0;
    float endX = 0, endZ = 0;
    // An arc (one arc command the board runs itself, or the chords a run cut it into): about
    // the centre, turning `sweep` radians from the start, the angle taken as
    // atan2(x - centreX, z - centreZ).
    bool arc = false;
    float centreX = 0, centreZ = 0;
    float sweep = 0;
    // How far inside the arc its chords run (0 for the board's own arc).
    float sag = 0;

    // The arc from the start through `through` to the end: `through` lies on it a way round
    // from the start, short of the diameter there (a quarter of the sweep, say), so that the
    // sense it turns in never comes down to rounding, a whole circle's included.
    static SentMove arcThrough(float startX, float startZ, float throughX, float throughZ,
                               float endX, float endZ, float centreX, float centreZ);
};

struct SentPoint {
    float x = 0, z = 0;
};

struct SentMoves {
    std::vector<SentMove> moves;
    // How far the counters may stand off a move's path and still be on it, taken with the
    // latest move (PathTolerance).
    float tolerance = 0;

    // A move as it goes out; the motion command that carries it is the record's.
    void record(const SentMove& move, bool buffered, float toleranceNow);
    // The move recorded last goes out again from where the board stands (after a pause, an
    // accepted encoder error): the same path, its command the record's too.
    void sentAgain() { announced_ = true; }
    // Whether the motion command going out now is one the record was told of; a motion
    // command it was not told of (a raw move of a program, a jog, a turret's turn) leaves the
    // board where no kept move explains it, and the caller forgets them.
    bool takeAnnounced() {
        const bool announced = announced_;
        announced_ = false;
        return announced;
    }
    // The chords of an arc follow (through a point of it to its end about its centre, as
    // arcThrough takes them, the chords `sag` inside it): the record keeps the arc, begun where
    // the first of them goes out, not each chord. Until chordsEnded().
    void chordsOf(SentPoint through, SentPoint end, SentPoint centre, float sag) {
        chordsOf_ = Chords{through, end, centre, sag};
        chordsKept_ = false;
    }
    void chordsEnded() { chordsOf_.reset(); }
    // The counters were loaded anew (homing, a new position, a tool's offsets, a jog inside a
    // line), or the board was moved by something no move here explains: no point kept names the
    // same place on the machine.
    void forget() {
        forgotten_ = forgotten_ || !moves.empty();
        moves.clear();
        begun_ = 0;
    }
    bool known() const { return !moves.empty(); }
    // Moves were kept and then forgotten, and none sent since: the board moved in a way no
    // record explains.
    bool forgotten() const { return forgotten_ && moves.empty(); }

    // The board reports its counters at (x, z): the move it is making is followed through the
    // kept ones in their order, never taken from where the later ones lie (a move that comes
    // back along the one before stands on both).
    void boardAt(float x, float z);
    // The board was taken back along the move it had begun, and stands at (x, z) on it.
    void wentBackTo(float x, float z);

    // The move the board has begun last, when it stands on its path at (x, z). None when it
    // stands off it: the tool was moved since by something that is not a move sent here (the
    // board's own panel, say).
    std::optional<SentMove> moveAt(float x, float z) const;
    // The points that take the board from (x, z) on `move` back along it to its start: the start
    // alone for a straight move, for an arc the ends of chords `chordAngle` apart on the arc
    // (never across it), behind the board, down to the start.
    std::vector<SentPoint> wayBack(const SentMove& move, float x, float z, double chordAngle) const;

private:
    // How far along `move` (x, z) stands, from 0 at its start to 1 at its end; none when off it.
    std::optional<double> along(const SentMove& move, double x, double z) const;

    size_t begun_ = 0;       // the move of `moves` the board has begun last
    bool endSeen_ = false;   // the board was seen at that move's end
    double lastAlong_ = 0;   // how far along it the board was last seen
    bool announced_ = false; // a move was recorded and its command has not gone out yet
    bool forgotten_ = false;
    struct Chords {
        SentPoint through, end, centre;
        float sag = 0;
    };
    std::optional<Chords> chordsOf_;
    bool chordsKept_ = false;
};
