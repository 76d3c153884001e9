#pragma once

#include "settings/SentMoves.h"

#include <cstdint>
#include <QString>

#include "platform/OperatorPrompts.h"

class Clock;
class CommandLayer;
class ControllerServices;
class DecoderDisplay;
class ErrorReporter;
class EventPump;
class MotionServices;
class MoveSink;
class ProgramStopper;
struct ControllerLink;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct MessageTexts;
struct RunState;

// G02 and G03: the arc from the move start to the programmed point, about a centre from I and K
// (G74 or G75) or from R, cut into chords for motion execution or sent to the controller as one
// native arc command, always ending with a straight closing move to the end point.
class ArcMover {
public:
    struct Parts {
        InterpreterState& state;
        MachineState& machine;
        RunState& run;
        const MachineSettings& settings;
        ControllerLink& link;
        const MessageTexts& messages;
        MoveSink& moves;
        CommandLayer& commands;
        ControllerServices& controller;
        MotionServices& motion;
        DecoderDisplay& display;
        ProgramStopper& stopper;
        OperatorPrompts& prompts;
        Clock& clock;
        EventPump& pump;
        ErrorReporter& errors;
    };
    explicit ArcMover(Parts parts) : p_(parts) {}

    void CircularMove();

private:
    enum class Go { On, Skip, End };
    bool running() const;
    // Shows a Yes/No(/Cancel) question and books the time it stays open as operator wait.
    MsgAnswer ask(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title);
    // The Yes/No/Cancel warnings: No skips the arc, Cancel ends the run as well.
    Go goOnAnswer(MsgAnswer answer);
    bool centreFromRadius();
    Go signG74Offsets();
    Go checkG75Distances(float cz, float cx);
    bool runChords(float cz, float cx, float radius, float start, float end, bool g74);
    bool runNativeArc(const SentMove& arc);

    Parts p_;
};
