#pragma once

#include <cstddef>
#include <cstdint>
#include <QString>

class ControllerServices;
class MoveSink;
class StepConversion;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct RunState;

// Continue's completion of a stopped run's path (RunState::Path): from where the board stands, a
// straight piece is fed along its line to its end and an arc along its arc, in chords whose ends
// lie on the arc, never across it; then every later piece the board had been given. A threading
// pass or a canned cycle cannot be taken up part-way, a turret stopped part-way through a tool
// change stands where the board cannot tell, and a tool moved off the path since the stop (a
// jog, Move To Point, homing, a typed line) leaves the path to the operator: each is refused,
// with a box that says what to do. A stopped run with no path left is taken up only with the
// tool where the stop left it (StoppedRun::atX, atZ).
class StoppedPathResume {
public:
    struct Parts {
        MachineState& machine;
        RunState& run;
        InterpreterState& interp;
        const MachineSettings& settings;
        MoveSink& moves;
        StepConversion& steps;
        ControllerServices& controller;
    };
    explicit StoppedPathResume(Parts parts) : p_(parts) {}

    struct Place {
        enum class Verdict {
            Nothing,       // no path is left: nothing to complete
            OnPath,        // the tool stands on piece `piece`, `along` of the way through it
            FromStartOnly, // stopped in a threading pass or canned cycle
            Moved,         // the tool is not on the path the stop left
            TurretUnknown, // stopped in a tool change after its turret was sent on
        };
        Verdict verdict = Verdict::Nothing;
        size_t piece = 0;
        float along = 0;  // arcs: the angle turned so far; straight pieces: unused
        int32_t line = 0; // the line of the piece (refusals: the line stopped in)
        // Inside a subprogram: the main program's line that called it; 0 for a line of the main
        // program's own.
        int32_t callLine = 0;
        // The line a refusal names to run the program again from: a line of the main program.
        int32_t runAgainLine() const { return callLine != 0 ? callLine : line; }
        // The line the run goes on with once the path is completed, when it is to be carried
        // out again from its start; 0: the run goes on after the line it stopped in.
        int32_t rerunLine = 0;
        int16_t tool = 0; // TurretUnknown: the tool the program still counts as in use
    };
    // Where the tool stands on the path, by the board's counters in Machine mode (the drawn
    // position in Graphic mode).
    Place Locate();
    // Completes the path from the place Locate found, and gives the path up. False when a stop
    // (or a stop code) came meanwhile: the pieces not yet completed stay for the next Continue.
    bool Complete(const Place& place);
    // The box of a refused place.
    static QString RefusalText(const Place& place);
    // The boxes below name `line`, a line of the main program, to run the program again from;
    // `calls`: the stop lay inside a subprogram that `line` calls (StoppedRun::runAgainCalls),
    // which the box says.
    // The box of a stopped run given up since its stop (RunState::dropStopped): why, and how to
    // run the program again.
    static QString DroppedText(const QString& why, int32_t line, bool calls);
    // The box of a stopped run whose turret has been turned since its stop, with `tool` still
    // the current tool; `byJogWindow`: the jog window's turret buttons turn it back.
    static QString TurretTurnedText(int16_t tool, int32_t line, bool calls, bool byJogWindow);
    // The box of a stopped run whose machine the controller did not say enough of to compare it
    // with the stop's: `why` it did not, and `whether` what is then not known.
    static QString NotKnownText(const QString& why, const QString& whether, int32_t line,
                                bool calls);
    // How to run the program again from `line` with the Run menu's entries as they are.
    static QString RunAgainText(int32_t line);

private:
    float tolerance() const;
    float chordAngle() const;
    bool moveTo(float x, float z);

    Parts p_;
};
