#pragma once

#include "links/ControllerCommandLayer.h"
#include "links/SpindleDrive.h"

#include <cstdint>
#include <optional>
#include <QString>

struct ControllerLink;
struct DiagnosticsState;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct MessageTexts;
struct RunState;
struct SpindleDriveLink;
class Clock;
class EventPump;
class MachineServices;
class OperatorPrompts;
class PanelStopWindow;
class PositionDisplay;
class ProgramStopper;
class RunDialogs;
class SpindleDrives;
class StatusSink;
class StepConversion;
class ThreadingSpindle;
class ToolTrace;
class DiagnosticsSpeedView;

// Follows a move sent to the RX720 board until it is over: polls the counters, decides when the
// move has arrived, stalled or met a limit, keeps the counters on screen moving, serves a pause
// or feed hold held at the board, follows constant surface speed and slows the spindle at the
// end of a threading pass. Every poll lets window events through. While it waits for a serial
// drive's answer it goes on polling the counters and letting events through (DriveWaitServer).
class MoveSupervision final : public MoveWatcher, public DriveWaitServer {
public:
    struct Records {
        MachineState& machine;
        RunState& run;
        const MachineSettings& settings;
        InterpreterState& interp;
        ControllerLink& link;
        SpindleDriveLink& spindle;
        DiagnosticsState& diagnostics;
        const MessageTexts& messages;
    };
    struct Services {
        ControllerCommandLayer& commands;
        StepConversion& steps;
        PositionDisplay& counters;
        ToolTrace& trace;
        DiagnosticsSpeedView& diagnosticsView;
        StatusSink& status;
        SpindleDrives& drives;
        ThreadingSpindle& threading;
        RunDialogs& dialogs;
        MachineServices& outputs;
        PanelStopWindow& panelStop;
        ProgramStopper& stopper;
        OperatorPrompts& prompts;
        Clock& clock;
        EventPump& pump;
    };
    MoveSupervision(Records records, Services services) : r_(records), s_(services) {}

    void WatchMove(bool waitTillToolStops) override;
    // True once the counters move within timeout seconds; always true for plug-in cards.
    bool WaitForMoveToStart(float timeout, bool allowEvents);
    // True once two counter reads in a row agree, false after timeout seconds. Both read the
    // counters quietly and leave out the time of failed reads; a lost board ends them (false).
    bool WaitForMotorsToStop(float timeout, bool allowEvents);

    // One reading of the serial drive's output where the spindle should turn: false when the
    // drive reports it standing or does not answer (the drive link tells the operator once the
    // cut is stopped).
    bool ConfirmSpindleTurning();

    // Before a feed goes out for a line, and during a line's dwell, while the spindle should
    // turn: the drive's output is read unless the last reading is younger than
    // kDriveWatchSeconds. A drive that stopped its spindle or does not answer stops the line
    // (the board first, then the box): false, and nothing more may be sent for it.
    bool WatchDriveBetweenMoves() override;

    // What a drive's wait serves during a cut: the cut goes on while the line or operation runs
    // on an open link; each serving lets events through and polls the counters.
    bool cutGoesOn() const override;
    bool serve() override;

    // The longest time between two readings of the drive's output while the board feeds with
    // the spindle started, by the program's clock (one counter poll may come on top).
    static constexpr double kDriveWatchSeconds = 0.4;

    // Replies in a row that are no counter reply before the board is given up as lost.
    static constexpr int kForeignReplyLimit = 50;

private:
    enum class Poll { Counters, Foreign, Failed, Closed };
    // One counter poll: the command sent and its reply read without the error box.
    Poll poll(const QString& command);
    // The counters read as ReadCounters reads them, without the error box: a failed read is
    // asked again until the board is lost, a reply of another kind at most `attempts` times;
    // false when none came. The seconds the failed reads took are added to failedSeconds.
    bool readCounters(int32_t attempts, double* failedSeconds = nullptr);
    // The board answered, but never with its counters: told once and the run stopped.
    void noCounters(int32_t polls);
    // A limit sensor (stop code 1..8) stopped the motion: the open block is abandoned, the
    // sensor named and the run stopped; LimitStop keeps the callers from moving on.
    void stopAtLimit(int32_t code, const QString& names);
    void limitAnswered();
    void showCounters(int32_t xSteps, int32_t zSteps);
    void endOfMove(bool waitTillToolStops, int32_t attempts);
    void stopFromPanel();
    void serveHeldMotion();
    // False when the drive did not take the speed, or reported its output standing while the
    // spindle should turn: the cut cannot go on at it.
    bool followSurfaceSpeed();
    // The spindle was started (M03, M04 or its button) and not stopped since, nor the run: a
    // drive asked during the cut must report it turning.
    bool spindleShouldTurn() const;
    // Cancels the move on the board and stops the run.
    void stopForLostDrive();
    // The board kept a move pending without moving and without a hold of its own for the
    // bound: cancelled on the board, the run stopped, then the operator told.
    void stopForHeldMove();
    // The board moves at feed for a line (a program's or a typed one): a feed, an arc, a
    // cycle's feed, a thread pass or a contour block.
    bool feeding() const;
    // While the board feeds with the spindle started, the drive's output is read when the last
    // reading is kDriveWatchSeconds old: false when it stands or the drive does not answer.
    bool driveStillTurns();
    struct ThreadingPoll {
        int32_t atSpeed = 0;
        int16_t slowed = 0;
        float previousZ = 0;
        int16_t passPolls = 0;
    };
    // False when the drive did not take the slow-down speed at the end of the pass, or reported
    // its output standing while the spindle should turn.
    bool slowForThreadEnd(ThreadingPoll& t);
    bool serialDriveSelected() const;

    Records r_;
    Services s_;
    // When the drive's output was last read during a cut (the program's clock).
    std::optional<double> lastDriveReading_;
};

// The spindle speed of constant surface speed at a radius in program units, held between 5 and
// 1500 rpm. The surface-speed formula takes the radius in inches, so a millimetre radius is
// converted first.
int32_t CssSpindleRpm(const MachineSettings& settings, int32_t surfaceSpeed, float radius);

// The diagnostics window's speed caption: the board's step rate (tenths of the reported value)
// and that rate as a share of the maximum speed, whole percent rounded down.
QString DiagnosticsSpeedCaption(int32_t stepRate, int32_t maximumSpeed);

// The stop code of an RX720 status word: the number of the highest limit bit set (1 to 4), 0
// when no limit bit is set. The inputs in bits 8 to 15 and the external signal are no limits.
int32_t StopCodeOfStatusWord(int32_t word);
