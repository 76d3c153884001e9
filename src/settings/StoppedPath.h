#pragma once

#include <cstdint>
#include <QString>
#include <vector>

// One piece of the path a run gave the board: a straight move, an arc, or a line that can only
// be carried out from its start (a threading pass, a canned cycle). Positions are machine
// coordinates (the program's less the G92 offsets then in force), so that an offset set later
// does not move them.
struct PathPiece {
    enum class Kind : int8_t { Straight, Arc, FromStartOnly };
    Kind kind = Kind::Straight;
    int32_t line = 0; // the program line it belongs to
    // Inside a subprogram (a label's or a file's): the main program's line that called it
    // (InterpreterState::callingLine); 0 for a line of the main program's own.
    int32_t callLine = 0;
    int16_t gcode = 0; // 0 rapid, 1 feed, 2 or 3 arc
    float feed = 0;    // FeedSpeed of the line
    float startX = 0, startZ = 0;
    float endX = 0, endZ = 0;
    // Arcs: the centre, the radius, and the angles about the centre (atan2 of X over Z): where
    // the arc begins and how far it turns, signed (positive with the angle rising).
    float centreX = 0, centreZ = 0, radius = 0;
    float startAngle = 0, sweep = 0;
};

// What of the run's path the board may not have finished: the pieces of the line under way and,
// while a contour block is open, those of every line in it. A line that ends with everything it
// gave the board carried out leaves nothing; a stop leaves it as it stood, for Continue to
// complete from where the board stands. It belongs to the run: a run that reaches its end, or a
// new run, clears it (ProgramRunner and RunEngine::ArmRun).
struct StoppedPath {
    std::vector<PathPiece> pieces;
    // A line Continue carries out again from its start, once the pieces are completed: one that
    // was stopped before anything of it reached the board (it waited for the contour block of
    // the lines before it, or for the single-step box), or an operation carried out whole from
    // wherever the tool stands (return to start, homing). 0 for none.
    int32_t rerunLine = 0;
    // The line to run again stops the spindle itself before its work (a tool change by hand):
    // Continue does not start it first, and the line starts it again once its work is done.
    bool rerunSpindleStill = false;
    // A tool change stopped after its turret had been sent on: the board counts the turret's
    // steps, not its stations, so where the stop left it is not known. Continue refuses,
    // naming this line. 0 for none.
    int32_t turretLine = 0;
    // The subprogram file the run was stopped in, whose lines the stop replaced by the main
    // program's: Continue loads it again, as its call did, and goes on in it. Empty for none.
    QString subFile;
    void clear() {
        pieces.clear();
        rerunLine = 0;
        rerunSpindleStill = false;
        turretLine = 0;
        subFile.clear();
    }
    bool empty() const {
        return pieces.empty() && rerunLine == 0 && turretLine == 0 && subFile.isEmpty();
    }
};
