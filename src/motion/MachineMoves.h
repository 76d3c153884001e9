#pragma once

#include "interpreter/DecoderPorts.h"
#include "motion/MoveSeams.h"

#include <cstdint>

class AppPaths;
struct ControllerLink;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct MessageTexts;
struct PartSetup;
struct RunState;
struct SpindleDriveLink;
class ControllerCommandLayer;
class ControllerServices;
class MoveBoardServices;
class MoveSink;
class MoveSupervision;
class OperatorPrompts;
class ProgramStopper;
class RunDialogs;
class SpindleDrives;
class StatusSink;
class StepConversion;

// A straight move sent to the machine: step counts with the rounding carry, the step rate and
// velocity command, the move or threading command, supervision to its end, and the reaction to
// why it stopped (limit sensors, encoder errors, status stops, pause requests).
class MachineMoves final : public MachineMover {
public:
    struct Records {
        MachineState& machine;
        RunState& run;
        const MachineSettings& settings;
        InterpreterState& interp;
        const PartSetup& part;
        ControllerLink& link;
        SpindleDriveLink& spindle;
        const MessageTexts& messages;
        const AppPaths& paths;
        QString& fileAccessed;
    };
    struct Services {
        ControllerCommandLayer& commands;
        ControllerServices& controller;
        StepConversion& steps;
        MoveSupervision& supervision;
        MoveBoardServices& board;
        SpindleDrives& drives;
        RunDialogs& dialogs;
        MoveSink& moves; // the retracts of an aborted threading pass
        PositionDisplay& counters;
        ProgramStopper& stopper;
        OperatorPrompts& prompts;
        StatusSink& status;
    };
    MachineMoves(Records records, Services services) : r_(records), s_(services) {}

    void MachineMove(bool force) override;
    // The velocity for a manual move of dx, dz program units at feed inches per second (the
    // unit of FeedSpeed; ManualFeedSpeed gives it from a window's feed per minute).
    void SendMoveVelocity(float feed, float dx, float dz);

    // The same move sent again this often (pauses, accepted encoder errors, status stops)
    // without ending, and the run is given up.
    static constexpr int kResendLimit = 100;

private:
    enum class Reaction { Finished, SendAgain, SendFromHere, EndNow };
    int32_t stepRate(bool force, float dx, float dz) const;
    void sendVelocity(int32_t rate);
    bool sendThreadingPass();
    void sendPlainMove();
    void readStopCode();
    // The counters of the move's last poll are not at its target.
    bool shortOfTarget() const;
    Reaction react();
    void showDiagnosticsLog();
    void retractAfterThreadingAbort();
    void endStep();
    void recordSentMove();

    Records r_;
    Services s_;
};

// The rate in steps per second of a move of dx, dz program units (stepsX, stepsZ motor steps)
// at feed inches per second: the leading axis's steps per inch times the feed, along the path;
// capped by the board's and the machine's maximum rates.
int32_t FeedStepRate(const MachineSettings& settings, float feed, int32_t stepsX, int32_t stepsZ,
                     float dx, float dz);
// A manual window's feed per minute in program units as FeedSpeed takes it: inches per second.
float ManualFeedSpeed(const MachineSettings& settings, float feedPerMinute);

class MoveWatcher;

// The motion services of the decoder with a board on line: the conversions and texts as
// offline, the supervision, encoder window, shield wait and pause window real.
class MachineMotionServices final : public MotionServices {
public:
    MachineMotionServices(MotionServices& offline, MoveWatcher& watch, MoveBoardServices& board,
                          RunDialogs& dialogs)
        : offline_(offline), watch_(watch), board_(board), dialogs_(dialogs) {}
    int32_t XToSteps(float x) override { return offline_.XToSteps(x); }
    int32_t ZToSteps(float z) override { return offline_.ZToSteps(z); }
    void SplitStepRate(int32_t& rate, int16_t& divisor, int32_t clock) override {
        offline_.SplitStepRate(rate, divisor, clock);
    }
    void WatchMove(bool waitTillToolStops) override;
    void SetEncoderWindow(int16_t autoFix) override;
    void CheckShield() override;
    QString LimitSwitchName(int32_t code) override { return offline_.LimitSwitchName(code); }
    QString EncoderErrorText(int32_t code) override { return offline_.EncoderErrorText(code); }
    void ShowKeyPause() override;
    bool WatchDriveBetweenMoves() override;

private:
    MotionServices& offline_;
    MoveWatcher& watch_;
    MoveBoardServices& board_;
    RunDialogs& dialogs_;
};
