#pragma once

#include <cstdint>
#include <QString>

class ControllerServices;
class DwellTimer;
class ErrorReporter;
class EventPump;
class MotionServices;
class MoveSink;
class OperatorPrompts;
class ProgramStopper;
class SpindleDrives;
class StatusSink;
class WordReader;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct MessageTexts;
struct RunState;
struct SpindleDriveLink;

// The canned cycles: one program line becomes a sequence of straight passes. G81 roughs along Z
// and G33 cuts threads (sweep), G82 cuts a groove (stroke), G83 and G87 peck-drill (depth).
class CannedCycles {
public:
    struct Parts {
        InterpreterState& state;
        MachineState& machine;
        RunState& run;
        const MachineSettings& settings;
        SpindleDriveLink& spindle;
        const MessageTexts& messages;
        WordReader& words;
        MoveSink& moves;
        ControllerServices& controller;
        MotionServices& motion;
        SpindleDrives& drives;
        DwellTimer& dwell;
        StatusSink& status;
        ProgramStopper& stopper;
        OperatorPrompts& prompts;
        EventPump& pump;
        ErrorReporter& errors;
    };
    explicit CannedCycles(Parts parts) : p_(parts) {}

    // Runs the cycle of ModalGCode: 33, 80 (cancel), 81, 82, 83, 87; other codes do nothing.
    void DoCycle();
    void MultiSweepCycle();
    void MultiStrokeCycle();
    void MultiDepthCycle(bool approachXFirst, bool shortBackOff);

private:
    // What a cycle does after a move or a pause.
    enum class Next { Go, LeavePasses, End };
    bool running() const;
    void move(int16_t gCode);
    void pauseIfStepping();
    Next afterMove(bool pause = true);
    bool limitStop();
    void checkFailed(const QString& text, const QString& title, bool resetPosition);
    // Reads the cycle line's words as absolute values; returns the incremental mode in force.
    int16_t readWordsAbsolute();
    void showPass();
    float currentX() const;
    float currentZ() const;
    // False when the drive refused the threading ramps or speed and the run was stopped.
    bool threadingSpindleSetUp();
    // True when a fault over the ramps' commands stopped the run.
    bool rampsRefused();
    void threadingSpindleRestore();
    // The pass loop of one thread start (or of the roughing cut), each thread pass over
    // `threadCounts` spindle-encoder counts; false when the cycle ended.
    bool sweepPasses(float clearance, float limitX, int32_t threadCounts);
    int16_t passCount(double quotient, const QString& proc);

    Parts p_;
};
