#pragma once

#include "interpreter/InterpreterPorts.h"

#include <cstdint>
#include <QString>
#include <QStringView>
#include <utility>

class ArcMover;
class BlockTokenizer;
class CannedCycles;
class Clock;
class CommandLayer;
class ControllerServices;
class DecoderDisplay;
class DwellTimer;
class ErrorReporter;
class EventPump;
class LineRun;
class OperatorPrompts;
class ProgramVariables;
class SpindleDrives;
class UnitConversion;
class WordReader;
struct ControllerLink;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct RunState;
struct SpindleDriveLink;

// One program line: its stop message, substitution, repeat count and spindle speed, then its
// M code or the dispatch of its G code to moves, arcs, cycles, jumps and the modal settings.
class LineDecoder final : public LineDecoderPort {
public:
    struct Parts {
        InterpreterState& state;
        MachineState& machine;
        RunState& run;
        MachineSettings& settings;
        ControllerLink& link;
        SpindleDriveLink& spindle;
        WordReader& words;
        ProgramVariables& vars;
        BlockTokenizer& tokenizer;
        UnitConversion& units;
        ArcMover& arcs;
        CannedCycles& cycles;
        DwellTimer& dwell;
        MoveSink& moves;
        MCodeHandler& mcodes;
        ProgramFlow& flow;
        ProgramStopper& stopper;
        CommandLayer& commands;
        ControllerServices& controller;
        SpindleDrives& drives;
        DecoderDisplay& display;
        OperatorPrompts& prompts;
        Clock& clock;
        EventPump& pump;
        ErrorReporter& errors;
    };
    explicit LineDecoder(Parts parts) : p_(parts) {}

    // Decodes and runs InterpreterState::a2.
    void DecodeNC() override;
    bool SetDriveSpeed(int32_t rpm) override;
    void TurnSpeedPot(int32_t steps) override;
    int64_t TakeRehearsedPotSteps() override { return std::exchange(rehearsedPotSteps_, 0); }

    // G92: the current position becomes the programmed one by changing the offsets.
    void SetCoordinates();
    // Warns when the line holds the letter O outside comments and names.
    void CheckLetterO(const QString& line);

private:
    bool running() const;
    void reportPending();
    // The value text of a word of a2 (letter found outside comments, followed by text).
    bool wordText(QChar letter, QStringView& text);
    void substitute(int16_t gValue, const LineRun& line);
    void readRepeatCount();
    // False when the drive refused the line's speed and the run was stopped.
    bool spindleFirstPass(int16_t gValue, int16_t mValue);
    bool driveRefused();
    void spindleSecondPass();
    void spindleThirdPass(int16_t gValue, int16_t mValue);
    void flushContourBuffer();
    void dispatch();
    void motionLine();
    void dwellLine();
    void conditionalJump();
    void setUnits(const char* units);

    Parts p_;
    // The speed potentiometer's steps counted before a run's start line (see
    // TakeRehearsedPotSteps).
    int64_t rehearsedPotSteps_ = 0;
};
