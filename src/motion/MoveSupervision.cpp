#include "motion/MoveSupervision.h"

#include "interpreter/DecoderMath.h"
#include "interpreter/InterpreterPorts.h"
#include "interpreter/RunnerPorts.h"
#include "links/ControllerLink.h"
#include "links/HeldMoveBound.h"
#include "links/ReplyText.h"
#include "links/SpindleDrive.h"
#include "motion/MoveBoardServices.h"
#include "motion/MoveSeams.h"
#include "motion/MoveTexts.h"
#include "motion/StepConversion.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/BoardPosition.h"
#include "settings/DiagnosticsState.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/MessageTexts.h"
#include "settings/RunState.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {
constexpr int16_t kStatusPanel = 2;

// A turn of axis 3 (the turret) or axis 4 (the speed potentiometer) sent before a move runs on
// the board first, X and Z standing meanwhile: while the counters read show those axes moving,
// the move after the turn has not begun.
class EarlierTurn {
public:
    explicit EarlierTurn(const ControllerLink& link) : link_(link), last_(turns()) {}
    // Whether axis 3 or 4 moved since the last counters looked at.
    bool moved() { return turns() != std::exchange(last_, turns()); }

private:
    std::array<int32_t, 2> turns() const { return {link_.AxisCounters[2], link_.AxisCounters[3]}; }
    const ControllerLink& link_;
    std::array<int32_t, 2> last_;
};

} // namespace

int32_t StopCodeOfStatusWord(int32_t word) {
    const int32_t limits = word & 0x0F;
    if (limits == 0)
        return 0;
    return static_cast<int32_t>(std::nearbyint(std::log(2.0 * limits) / std::log(2.0)));
}

// The counters on screen follow the position just read (the counter parse set mxpos, mzpos).
void MoveSupervision::showCounters(int32_t xSteps, int32_t zSteps) {
    r_.machine.mxpos = s_.steps.XStepsToUnits(xSteps);
    r_.machine.mzpos = s_.steps.ZStepsToUnits(zSteps);
    s_.counters.UpdatePositionCounters();
    s_.trace.TraceTool(r_.machine.mzpos, r_.machine.mxpos);
}

int32_t CssSpindleRpm(const MachineSettings& settings, int32_t surfaceSpeed, float radius) {
    const float rpm = CssToRpm(static_cast<float>(surfaceSpeed), radius * settings.UnitsScale);
    return static_cast<int32_t>(std::nearbyint(std::min(std::max(rpm, 5.0f), 1500.0f)));
}

QString DiagnosticsSpeedCaption(int32_t stepRate, int32_t maximumSpeed) {
    const int64_t tenfold = int64_t(stepRate) * 10;
    const QString speed =
        (tenfold >= 0 ? QStringLiteral(" ") : QString()) + QString::number(tenfold);
    const auto share =
        static_cast<int64_t>(std::floor(double(stepRate) * 1000.0 / double(maximumSpeed)));
    return QStringLiteral("Speed: ") + PadRight(speed, 8) + QStringLiteral("  FRO: ") +
           QString::number(share) + QStringLiteral(" %");
}

bool MoveSupervision::serialDriveSelected() const {
    return r_.settings.SerialSpindleControl == 1 || r_.settings.Teco7300CVSpindle;
}

MoveSupervision::Poll MoveSupervision::poll(const QString& command) {
    ControllerCommandLayer& board = s_.commands;
    board.DriverSend(command, false);
    if (r_.link.RX720InUse == 0)
        return Poll::Closed;
    if (board.GetQuiet(QStringLiteral("E")))
        return Poll::Counters;
    if (r_.link.RX720InUse == 0)
        return Poll::Closed;
    return board.lastReadFailed() ? Poll::Failed : Poll::Foreign;
}

bool MoveSupervision::readCounters(int32_t attempts, double* failedSeconds) {
    if ((r_.machine.MachineMode & r_.link.RX720InUse) == 0)
        return false;
    // A failed read is asked again: the lost-board rule of the command layer ends those. Only
    // replies of another kind count against the attempts.
    for (int32_t foreign = 0; foreign < attempts;) {
        const double startedAt = s_.clock.seconds();
        const Poll p = poll(QStringLiteral("e"));
        if (p == Poll::Closed)
            return false;
        if (p == Poll::Counters) {
            s_.commands.ParseCounterReply(r_.link.CommandResponse, r_.link.StatusArray);
            return true;
        }
        if (p == Poll::Failed) {
            if (failedSeconds)
                *failedSeconds += s_.clock.seconds() - startedAt;
        } else {
            ++foreign;
        }
    }
    return false;
}

void MoveSupervision::noCounters(int32_t polls) {
    s_.prompts.messageBox(QStringLiteral("Error: the controller sent no position counters in ") +
                              QString::number(polls) + QStringLiteral(" polls (last reply \"") +
                              r_.link.CommandResponse + QStringLiteral("\"). The run is stopped."),
                          MsgButtons::OkOnly, MsgIcon::Critical, QStringLiteral("Watch Move"));
    r_.run.stop();
}

void MoveSupervision::stopAtLimit(int32_t code, const QString& names) {
    ControllerLink& link = r_.link;
    link.LimitStop = code;
    s_.commands.ResetContourBuffer();
    link.ContourBlockOpen = false;
    // The board stopped itself at the sensor: the stop (the position read from it, the outputs
    // off) comes first, the box tells what already happened.
    s_.stopper.StopProgram();
    s_.prompts.messageBox(r_.messages.LimitClosureOnMessage + names, MsgButtons::OkOnly,
                          MsgIcon::None, QStringLiteral("System Message"));
}

// "/" named a tripped sensor. The status word names it where it can; sensors beyond its bits
// are known by the "/" answer alone. Homing and the axis diagnostics look for the sensors and
// read the stop themselves.
void MoveSupervision::limitAnswered() {
    const RunState& run = r_.run;
    if (run.MoveMode == 2 || run.SpecialOperation == 5)
        return;
    int32_t code = r_.link.StatusArray[2];
    if (s_.commands.AskQuiet(QStringLiteral("s"), QStringLiteral("S"))) {
        const int32_t named = StopCodeOfStatusWord(
            static_cast<int32_t>(std::nearbyint(ParseDecimal(r_.link.CommandResponse))));
        if (named != 0)
            code = named;
    }
    stopAtLimit(code, LimitSwitchName(r_.settings, code));
}

void MoveSupervision::WatchMove(bool waitTillToolStops) {
    RunState& run = r_.run;
    const MachineSettings& set = r_.settings;
    ControllerLink& link = r_.link;
    ControllerCommandLayer& board = s_.commands;
    if (link.RX720InUse == 0 || link.Contour.Active)
        return;
    const bool rx720 = isRx720Card(set.CardType);
    // A drive's box would stand over a cut that goes on: it is shown once the move is over or
    // stopped.
    const DriveCutScope cut(s_.drives, this);

    int32_t stallLimit = link.ControllerPortInUse != 0 ? 10 : 100;
    if (run.ThreadingMove != 0)
        stallLimit = 5;
    constexpr int32_t tolerance = 0;
    int32_t previousXError = 1000, previousZError = 1000;
    EarlierTurn earlierTurn(link);
    int32_t noChange = 0, unchangedReplies = 0, foreignReplies = 0;
    bool heldByBoard = false; // the board's last "$" answer: a move still pending
    QString previous;
    if (run.MoveMode == 0) {
        readCounters(stallLimit + 1);
        previous = link.CommandResponse.mid(1).trimmed();
    }
    ThreadingPoll threading;
    std::array<int32_t, 7>& hv = link.HVParam;
    // A move the board keeps pending without moving and without a hold of its own ends here.
    HeldMoveBound held(s_.clock, link.Hold);
    QString lastCounterReply;

    // The watch is a wait on the board: each pass asks the board once, and that exchange is its
    // pace; the run's stops end it. Its bounds are its own counts (the stall rule, the foreign
    // replies, the held move's bound, the lost board), not a time: a feed takes what it takes.
    const auto over = [&]() -> bool {
        if (!run.running() || (rx720 && link.RX720InUse == 0))
            return true;
        if (set.ExtraCommDelay > 0 && set.ExtraCommDelay <= 1)
            MachineWait::gap<MachineWait::Gap::CommandGap>(s_.clock).every(1).settle(
                set.ExtraCommDelay);
        const Poll polled = poll(r_.diagnostics.DiagnosticsRunning == -1 ? QStringLiteral("e1")
                                                                         : QStringLiteral("e"));
        if (polled == Poll::Closed)
            return true;
        // A damaged, missing or misdirected reply is a failed read and the board is asked
        // again; reads that keep failing lose the board (the command layer's rule), which
        // closes the link.
        if (polled == Poll::Failed)
            return false;
        if (polled == Poll::Foreign) {
            // A board that never answers with its counters would keep the run here for ever.
            if (++foreignReplies > kForeignReplyLimit) {
                noCounters(kForeignReplyLimit);
                return true;
            }
            return false;
        }
        foreignReplies = 0;
        link.CommandResponse = link.CommandResponse.mid(1).trimmed();
        board.ParseCounterReply(link.CommandResponse, hv);
        // The drive's waits below poll the counters too; the next poll compares with this one.
        const QString reply = link.CommandResponse;

        const StepConversion::AxisSteps target = s_.steps.TargetSteps();
        const int32_t xError = std::abs(hv[1] - target.x);
        const int32_t zError = std::abs(hv[2] - target.z);

        DiagnosticsState& diag = r_.diagnostics;
        if (hv[5] >= 1 && ++diag.SpeedSampleCount > 999999)
            diag.SpeedSampleCount = 0;
        if (hv[5] > diag.PeakStepRate)
            diag.PeakStepRate = hv[5];
        if (s_.diagnosticsView.diagnosticsVisible() && set.MaximumSpeed > 0)
            s_.diagnosticsView.ShowSpeedCaption(DiagnosticsSpeedCaption(hv[5], set.MaximumSpeed));

        bool xClose = xError <= tolerance;
        bool zClose = zError <= tolerance;
        // Only a board none of whose axes moves stalls: X and Z standing while it still turns
        // axis 3 or 4 before this move say nothing of the move.
        const bool turning = earlierTurn.moved();
        if (!turning && xError == previousXError && zError == previousZError) {
            if (noChange > stallLimit && !heldByBoard)
                xClose = zClose = true;
            else if (noChange <= stallLimit)
                ++noChange;
        } else {
            noChange = 0;
        }

        // Counters that stand prove no end, for a manual move as for any other: a move the
        // board is slow to start, or holds, stands too. Only the board's "$0" ends it short of
        // its target.
        // (`previous` may hold the answer of a query asked after the counters: the bound keeps
        // the last counter reply itself.)
        const QString counterReply = link.CommandResponse;
        if (counterReply != lastCounterReply)
            held.restart();
        lastCounterReply = counterReply;
        if (link.CommandResponse == previous) {
            ++unchangedReplies;
            // A "$" reply that did not come says nothing: neither standstill nor a held motion.
            bool motionAnswered = false;
            if (link.RX720InUse != 0 && rx720) {
                board.DriverSend(QStringLiteral("$"), false);
                // The answer's time, the window live: a stop meanwhile ends the watch at the
                // loop's top, and the answer owed is read before the stop's own command.
                if (MachineWait(s_.clock, s_.pump, run).every(1).settle(0.15) == WaitEnd::Stopped)
                    return false;
                motionAnswered = board.GetQuiet(QStringLiteral("$"));
            }
            // A move the board still has is held, not stalled: the stall rule leaves it to
            // the board to end. A status that cannot be read says nothing either.
            const MotionStatus motion =
                motionAnswered ? ReadMotionStatus(link.CommandResponse) : MotionStatus::Unreadable;
            if (motion != MotionStatus::Unreadable)
                heldByBoard = motion == MotionStatus::Pending;
            if (motion == MotionStatus::Idle) {
                held.restart();
                xClose = zClose = true;
                if (set.TrackExternalControls && board.QueryControllerFlagQuiet(4) == 1) {
                    stopFromPanel();
                    return true;
                }
            } else if (motion == MotionStatus::Pending) {
                // A hold of the board's own is the operator's to end; a move held without one
                // whose counters stand is given a bound.
                if (board.QueryControllerFlagQuiet(2) == 1) {
                    serveHeldMotion();
                    held.restart();
                } else if (held.stood(counterReply)) {
                    stopForHeldMove();
                    return true;
                }
            }
        }

        if ((xClose && zClose && !waitTillToolStops) || (noChange > stallLimit && !heldByBoard)) {
            endOfMove(waitTillToolStops, stallLimit + 1);
            return true;
        }
        previousXError = xError;
        previousZError = zError;
        if (link.CommandResponse == previous)
            ++unchangedReplies;

        if (unchangedReplies > 4 && board.QueryStopReasonQuiet(QStringLiteral("/"))) {
            if (NamesLimitSensor(link.CommandResponse)) {
                limitAnswered();
                return true;
            }
            if (link.CommandResponse.left(2) == QLatin1String("/0")) {
                if ((xClose && zClose) || diag.DiagnosticsRunning == -1)
                    return true;
                unchangedReplies = 0;
            }
        }

        showCounters(hv[1], hv[2]);
        const bool sorvexOnline = set.SerialSpindleControl == 1 && r_.spindle.SorvexOnline;
        bool speedTaken = followSurfaceSpeed();
        if (speedTaken && serialDriveSelected() && run.ThreadingMove != 0 &&
            !slowForThreadEnd(threading))
            speedTaken = false;
        if (speedTaken && !driveStillTurns())
            speedTaken = false;
        // Stopped while the drive was asked (the operator's Stop, a lost board): the stop's
        // owner winds it up; the drive's unanswered wait is no fault of its own.
        if (!run.running() || (rx720 && link.RX720InUse == 0))
            return true;
        // The drive reported a fault during the move, did not take the speed (surface speed or
        // the slow-down at the end of a thread), or reported its spindle standing: the spindle
        // can no longer be trusted to turn at the speed asked for, so the cut stops here, and
        // only then is the drive's word shown.
        if (!speedTaken || (sorvexOnline && !r_.spindle.SorvexOnline)) {
            stopForLostDrive();
            return true;
        }

        previous = reply;
        return false;
    };
    MachineWait(s_.clock, s_.pump, run).every(0).until(over, MachineWait::kNoTimeBound);
}

bool MoveSupervision::cutGoesOn() const {
    return r_.run.running() && r_.link.RX720InUse != 0;
}

bool MoveSupervision::serve() {
    if (!cutGoesOn())
        return false;
    ControllerLink& link = r_.link;
    // An open contour block is being filled: the board is asked nothing until it is closed.
    if ((r_.machine.MachineMode & link.RX720InUse) != 0 && !link.Contour.Active &&
        poll(QStringLiteral("e")) == Poll::Counters) {
        s_.commands.ParseCounterReply(link.CommandResponse, link.HVParam);
        showCounters(link.HVParam[1], link.HVParam[2]);
    }
    return cutGoesOn();
}

bool MoveSupervision::WatchDriveBetweenMoves() {
    if ((r_.machine.MachineMode & r_.link.RX720InUse) == 0 || !serialDriveSelected() ||
        !spindleShouldTurn() || !r_.run.running() || r_.run.MoveMode != 0 ||
        r_.run.SpecialOperation != 0)
        return true;
    if (lastDriveReading_ && s_.clock.seconds() - *lastDriveReading_ < kDriveWatchSeconds)
        return true;
    // The drive's word waits until the line is stopped, as in a cut.
    const DriveCutScope cut(s_.drives, this);
    if (ConfirmSpindleTurning())
        return true;
    if (r_.run.running() && r_.link.RX720InUse != 0)
        stopForLostDrive();
    return false;
}

bool MoveSupervision::feeding() const {
    const RunState& run = r_.run;
    if (run.MoveMode != 0 || run.SpecialOperation != 0)
        return false;
    return run.ThreadingMove != 0 || r_.interp.CurrentGCode != 0 || r_.machine.ContourActive == -1;
}

bool MoveSupervision::driveStillTurns() {
    if (!serialDriveSelected() || !spindleShouldTurn() || !feeding())
        return true;
    if (lastDriveReading_ && s_.clock.seconds() - *lastDriveReading_ < kDriveWatchSeconds)
        return true;
    return ConfirmSpindleTurning();
}

void MoveSupervision::stopForLostDrive() {
    ControllerCommandLayer& board = s_.commands;
    board.DriverSend(QStringLiteral("Q"), false);
    board.DriverGet(QString(), QStringLiteral("Q"), true, true);
    s_.stopper.StopProgram();
}

void MoveSupervision::stopForHeldMove() {
    ControllerCommandLayer& board = s_.commands;
    board.DriverSend(QStringLiteral("Q"), false);
    board.DriverGet(QString(), QStringLiteral("Q"), true, true);
    // A manual move (Move To Point, homing, a jog) is named as a move, a line as the program.
    const bool line = r_.run.MoveMode == 0 && r_.run.SpecialOperation == 0;
    s_.stopper.StopProgram();
    s_.prompts.messageBox(heldMoveText(line), MsgButtons::OkOnly, MsgIcon::Critical,
                          heldMoveTitle());
}

void MoveSupervision::serveHeldMotion() {
    RunState& run = r_.run;
    ControllerCommandLayer& board = s_.commands;
    OperationState pausing(run);
    if (board.QueryControllerFlagQuiet(0) == 1) {
        pausing.pauseSource(1);
        s_.dialogs.ShowKeyPause();
        return;
    }
    pausing.pauseSource(2);
    if (r_.settings.FeedholdMode == 1) {
        // A stop pressed meanwhile ends the wait as well as the released hold.
        MachineWait(s_.clock, s_.pump, run)
            .every(1)
            .until(
                [&] {
                    return !run.running() || r_.link.RX720InUse == 0 ||
                           board.QueryControllerFlagQuiet(2) != 1;
                },
                MachineWait::kNoTimeBound);
    } else {
        s_.dialogs.ShowKeyPause();
    }
}

void MoveSupervision::stopFromPanel() {
    RunState& run = r_.run;
    ControllerCommandLayer& board = s_.commands;
    board.DriverSend(QStringLiteral("Q"), false);
    board.DriverGet(QString(), QStringLiteral("Q"), true, true);
    run.DiagSessionActive = 0;
    run.stop();
    if (r_.machine.MachineMode != 0)
        s_.outputs.AllOutputsOff();
    s_.panelStop.UpdateOutputButtons();
    if (r_.link.RX720InUse != 0)
        board.chkRX_Count(QString());
    else
        board.ReadCounters();
    // The stopped line stands where the counters just read say, not at its target.
    if (r_.machine.MachineMode != 0)
        TakePositionFromCounters(r_.machine);
    s_.panelStop.CleanUpAfterPanelStop();
    if (run.MoveMode == 1)
        run.MoveMode = 0;
    MachineWait::turn<MachineWait::Turn::AfterStop>(s_.pump);
}

bool MoveSupervision::followSurfaceSpeed() {
    const InterpreterState& in = r_.interp;
    const MachineSettings& set = r_.settings;
    if (!(in.CssSurfaceSpeed > 0 && in.CssOn && serialDriveSelected()))
        return true;
    const float radius =
        std::fabs(s_.steps.XStepsToUnits(r_.link.HVParam[1]) + r_.machine.CoordOffsetX);
    if (!(radius > 0))
        return true;
    const int32_t whole = CssSpindleRpm(set, in.CssSValue, radius);
    const bool confirm = spindleShouldTurn();
    if (set.SerialSpindleControl == 1 && r_.spindle.SorvexOnline) {
        if (s_.drives.svSetSpindleSpeedNoWait(whole, confirm) == kDriveRefused)
            return false;
    } else if (set.Teco7300CVSpindle && r_.spindle.Teco7300CVPresent) {
        if (s_.drives.Teco7300_SetSpeed(whole, false) == kDriveRefused)
            return false;
        if (s_.threading.Teco7300_ShowRPM(confirm) == kDriveRefused)
            return false;
    } else {
        return true;
    }
    if (confirm)
        lastDriveReading_ = s_.clock.seconds();
    return true;
}

bool MoveSupervision::ConfirmSpindleTurning() {
    if (!spindleShouldTurn())
        return true;
    const MachineSettings& set = r_.settings;
    bool turning = true;
    if (set.SerialSpindleControl == 1 && r_.spindle.SorvexOnline)
        turning = s_.threading.svPollSpindleSpeed(true) != kDriveRefused;
    else if (set.Teco7300CVSpindle && r_.spindle.Teco7300CVPresent)
        turning = s_.threading.Teco7300_AtSpeed(true) != kDriveRefused;
    else
        return true;
    lastDriveReading_ = s_.clock.seconds();
    return turning;
}

bool MoveSupervision::spindleShouldTurn() const {
    // A stop stops the drive with the run, at once where the board owes a reply and the relay
    // goes off only once it has come: a drive standing after it is no fault of the drive.
    const int16_t state = r_.machine.SpindleState;
    return (state == 1 || state == 2) && r_.run.running();
}

bool MoveSupervision::slowForThreadEnd(ThreadingPoll& t) {
    const MachineState& m = r_.machine;
    const MachineSettings& set = r_.settings;
    SpindleDriveLink& drive = r_.spindle;
    const float z = s_.steps.ZStepsToUnits(r_.link.HVParam[2]) + m.CoordOffsetZ;
    const bool sorvex = set.SerialSpindleControl == 1;
    const bool teco = !sorvex && set.Teco7300CVSpindle && drive.Teco7300CVPresent;
    const bool mustTurn = spindleShouldTurn();
    if (t.atSpeed == 0) {
        if (sorvex) {
            t.atSpeed = s_.threading.svPollSpindleSpeed(mustTurn);
        } else if (teco) {
            t.atSpeed = s_.threading.Teco7300_AtSpeed(mustTurn);
            drive.svDecelAt = std::fabs(m.TargetZ - z);
        }
        if (t.atSpeed == kDriveRefused)
            return false;
        if (mustTurn && (sorvex || teco))
            lastDriveReading_ = s_.clock.seconds();
        if (t.atSpeed == 1)
            drive.svDecelAt = std::fabs(m.TargetZ - z);
    }
    if (t.slowed == 0 && t.atSpeed == 0) {
        ++t.passPolls;
        SetStatusPanel(s_.status, kStatusPanel,
                       QStringLiteral("STATUS: Pass #") + QString::number(r_.interp.CyclePass) +
                           QStringLiteral(" of ") + QString::number(r_.interp.CyclePassCount) +
                           QStringLiteral(" - (") + QString::number(t.passPolls) +
                           QStringLiteral(")"));
    }
    if (drive.svDecelAt > 0) {
        if (sorvex) {
            if (s_.threading.SlowSpindleForThreading(z, m.TargetZ, set.ThreadingStartRpm,
                                                     mustTurn) == kDriveRefused)
                return false;
        } else if (teco && t.slowed == 0) {
            const float perPoll = t.previousZ == 0
                                      ? 0.0f
                                      : (t.atSpeed == 0 ? z - t.previousZ : (z - t.previousZ) / 2);
            t.slowed = s_.threading.Teco7300_CheckEnd(z - m.MoveStartZ, m.TargetZ,
                                                      set.ThreadingStartRpm, perPoll, mustTurn);
        }
    }
    t.previousZ = z;
    return t.slowed != kDriveRefused;
}

void MoveSupervision::endOfMove(bool waitTillToolStops, int32_t attempts) {
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    ControllerLink& link = r_.link;
    ControllerCommandLayer& board = s_.commands;
    if (!readCounters(attempts)) {
        if (link.RX720InUse != 0 && run.running())
            noCounters(attempts);
        return;
    }
    board.ParseCounterReply(link.CommandResponse, link.HVParam);
    showCounters(link.HVParam[1], link.HVParam[2]);

    if (!(m.ContourActive == -1 && run.SpecialOperation == 0))
        return;
    if (!board.AskQuiet(QStringLiteral("s"), QStringLiteral("S")))
        return;
    const auto word =
        static_cast<int32_t>(std::nearbyint(ParseDecimal(link.CommandResponse.mid(1))));
    const int32_t limits = word & 0x0F;
    if (limits == 0)
        return;
    QString names;
    if (isRx720Card(r_.settings.CardType)) {
        names = LimitSwitchList(r_.settings, m, limits, waitTillToolStops);
        if (names.isEmpty() || !waitTillToolStops)
            return;
    } else {
        names = LimitSwitchName(r_.settings, run.StopCode);
    }
    stopAtLimit(StopCodeOfStatusWord(word), names);
}

bool MoveSupervision::WaitForMoveToStart(float timeout, bool allowEvents) {
    if (!isRx720Card(r_.settings.CardType))
        return true;
    const MachineState& m = r_.machine;
    // The wait is for the machine: the time its counters could not be read is not counted.
    double notCounted = 0;
    const double start = s_.clock.seconds();
    if (!readCounters(kForeignReplyLimit, &notCounted))
        return false;
    float x = m.mxpos, z = m.mzpos;
    // Counter readings as fast as the board answers, the bound on the counted time; a stop ends
    // the wait.
    bool lost = false;
    MachineWait(s_.clock, s_.pump, r_.run)
        .frozen(!allowEvents)
        .every(1)
        .until(
            [&] {
                if (!(s_.clock.seconds() - start - notCounted < timeout && x == m.mxpos &&
                      z == m.mzpos))
                    return true;
                x = m.mxpos, z = m.mzpos;
                // A board that is gone answers nothing more: its loss was told and the run
                // stopped.
                lost = !r_.run.running() || !readCounters(kForeignReplyLimit, &notCounted);
                return lost;
            },
            MachineWait::kNoTimeBound);
    if (lost)
        return false;
    return !(x == m.mxpos && z == m.mzpos);
}

bool MoveSupervision::WaitForMotorsToStop(float timeout, bool allowEvents) {
    const MachineState& m = r_.machine;
    const bool rx720 = isRx720Card(r_.settings.CardType);
    double notCounted = 0;
    const double start = s_.clock.seconds();
    // The board's counters are read quietly, a failed read asked again; the plug-in cards'
    // through the command layer as before.
    auto read = [&] {
        if (!rx720) {
            s_.commands.ReadCounters();
        } else if (!readCounters(kForeignReplyLimit, &notCounted)) {
            return false;
        }
        s_.counters.UpdatePositionCounters();
        return true;
    };
    if (!read())
        return false;
    float x = m.mxpos, z = m.mzpos;
    // A reading every 10 ms, the first 10 ms after the one above; the bound is the counted time.
    bool first = true;
    bool still = false;
    const WaitEnd end =
        MachineWait(s_.clock, s_.pump, r_.run)
            .frozen(!allowEvents)
            .until(
                [&] {
                    if (std::exchange(first, false))
                        return false;
                    if (!read())
                        return true;
                    still = x == m.mxpos && z == m.mzpos;
                    x = m.mxpos, z = m.mzpos;
                    return still || s_.clock.seconds() - start - notCounted >= timeout;
                },
                MachineWait::kNoTimeBound);
    return end == WaitEnd::Reached && still;
}
