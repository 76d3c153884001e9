#include "motion/MachineMoves.h"

#include "interpreter/InterpreterPorts.h"
#include "interpreter/RunnerPorts.h"
#include "links/ControllerCommandLayer.h"
#include "links/ControllerLink.h"
#include "links/ControllerServices.h"
#include "links/SpindleDrive.h"
#include "motion/MoveBoardServices.h"
#include "motion/MoveSupervision.h"
#include "motion/MoveTexts.h"
#include "motion/RunTimeEstimate.h"
#include "motion/StepConversion.h"
#include "platform/AppInfo.h"
#include "platform/AppPaths.h"
#include "platform/OperatorPrompts.h"
#include "settings/BoardPosition.h"
#include "settings/DiagnosticsState.h"
#include "settings/ErrorNumbers.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MessageTexts.h"
#include "settings/PartSetup.h"
#include "settings/PathGeometry.h"
#include "settings/RunState.h"
#include "settings/SetupItems.h"
#include "settings/TextCodec.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
constexpr int16_t kStatusPanel = 2;

int32_t roundedRate(double value) {
    const double v = std::nearbyint(value);
    if (!(v < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return v < 0 ? 0 : static_cast<int32_t>(v);
}

QString number(int32_t n) {
    return QString::number(n);
}
} // namespace

int32_t FeedStepRate(const MachineSettings& s, float feed, int32_t stepsX, int32_t stepsZ, float dx,
                     float dz) {
    const bool zLeads = std::abs(int64_t{stepsZ}) > std::abs(int64_t{stepsX});
    const float perInch = zLeads ? static_cast<float>(s.ZStepsInRev) * s.ZScrewPitch
                                 : static_cast<float>(s.XStepsInRev) * s.XScrewPitch;
    const double b = std::nearbyint(double(feed * perInch));
    const double lead = std::fabs(double(zLeads ? dz : dx));
    const double path = std::sqrt(double(dx) * dx + double(dz) * dz);
    int32_t rate = roundedRate(path == 0 ? lead * b : lead * b / path);
    if (rate >= s.BoardMaxRate)
        rate = s.BoardMaxRate;
    return rate;
}

float ManualFeedSpeed(const MachineSettings& settings, float feedPerMinute) {
    return feedPerMinute / 60.0f * settings.UnitsScale;
}

int32_t MachineMoves::stepRate(bool force, float dx, float dz) const {
    const MachineSettings& s = r_.settings;
    const MachineState& m = r_.machine;
    int32_t rate = r_.interp.CurrentGCode > 0 || force
                       ? FeedStepRate(s, m.FeedSpeed, m.MoveXSteps, m.MoveZSteps, dx, dz)
                       : s.MaximumSpeed;
    return std::min(rate, s.MaximumSpeed);
}

void MachineMoves::sendVelocity(int32_t rate) {
    ControllerCommandLayer& board = s_.commands;
    board.DriverSend(VelocityCommand(r_.settings, r_.machine.VelocityWord, rate), true);
    if (!r_.link.Contour.SkipReply)
        board.DriverGet(QString(), QStringLiteral("V"), true, true);
}

void MachineMoves::SendMoveVelocity(float feed, float dx, float dz) {
    MachineState& m = r_.machine;
    const int32_t sx = s_.steps.XToSteps(dx);
    const int32_t sz = s_.steps.ZToSteps(dz);
    if (sx == 0 && sz == 0)
        return;
    int32_t rate =
        std::min(FeedStepRate(r_.settings, feed, sx, sz, dx, dz), r_.settings.MaximumSpeed);
    SplitStepRate(r_.settings, rate, m.VelocityWord, kCardStepClock);
    if (r_.settings.ExternalSyncActive == 1)
        m.VelocityWord = -1;
    sendVelocity(rate);
}

void MachineMoves::MachineMove(bool force) {
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    const MachineSettings& set = r_.settings;
    ControllerLink& link = r_.link;
    const bool rx720 = isRx720Card(set.CardType);
    if (link.LimitStop != 0) {
        // The operation a limit sensor stopped moves no further; a new one starts afresh.
        if (!run.running())
            return;
        link.LimitStop = 0;
    }

    float dx = m.TargetX - m.CoordOffsetX - m.mxpos;
    float dz = m.TargetZ - m.CoordOffsetZ - m.mzpos;
    m.MoveXSteps = s_.steps.XToSteps(dx);
    m.MoveZSteps = s_.steps.ZToSteps(dz);
    if (link.Contour.Active) {
        m.MoveXSteps -= link.Contour.XSteps;
        m.MoveZSteps -= link.Contour.ZSteps;
        dx = s_.steps.XStepsToUnits(m.MoveXSteps);
        dz = s_.steps.ZStepsToUnits(m.MoveZSteps);
    }
    if ((dx == 0 && dz == 0) || (m.MoveXSteps == 0 && m.MoveZSteps == 0)) {
        endStep();
        return;
    }

    int32_t rate = stepRate(force, dx, dz);
    SplitStepRate(set, rate, m.VelocityWord, kCardStepClock);
    const int16_t word = m.VelocityWord;
    bool fromHere = false;
    const bool feedMove = r_.interp.CurrentGCode != 0 && run.ThreadingMove == 0;

    for (int sends = 1;; ++sends) {
        // A run or operation stopped before its move went out (from a window opened while the
        // line was read, the pause box, a lost board) sends nothing of it, not even its speed.
        if (!run.running())
            return;
        // A feed goes out only on a fresh word from the drive that the spindle still turns: the
        // rapids before it were not watched. (An open contour block is watched as it runs.)
        if (feedMove && !link.Contour.Active && !s_.supervision.WatchDriveBetweenMoves())
            return;
        if (sends > kResendLimit) {
            s_.prompts.messageBox(
                QStringLiteral("Error: the move was sent ") + QString::number(kResendLimit) +
                    QStringLiteral(" times without ending. The run is stopped."),
                MsgButtons::OkOnly, MsgIcon::Critical, QStringLiteral("Machine Move"));
            run.stop();
            break;
        }
        if (!rx720 && rate > set.MaximumUnrampedSpeed)
            s_.commands.DriverSend(QStringLiteral("n"), true);
        m.VelocityWord = word;
        if (fromHere) {
            dz = m.TargetZ - m.CoordOffsetZ - m.mzpos;
            dx = m.TargetX - m.CoordOffsetX - m.mxpos;
            m.MoveZSteps = s_.steps.ZToSteps(dz);
            m.MoveXSteps = s_.steps.XToSteps(dx);
            fromHere = false;
        }
        if (set.ExternalSyncActive == 1)
            m.VelocityWord = -1;
        sendVelocity(rate);
        if (link.LimitStop != 0) {
            // The speed ran the open contour block into a limit sensor, already reported.
            run.StopCode = 0;
            return;
        }
        s_.controller.SetDrivePower(15);
        if (m.ContourActive == -1 && link.ContourBlockOpen && run.SpecialOperation == 0) {
            link.BufferingDots =
                static_cast<int16_t>(link.BufferingDots >= 9 ? 0 : link.BufferingDots + 1);
            SetStatusPanel(s_.status, kStatusPanel,
                           QStringLiteral("STATUS: Buffering contouring moves.") +
                               QString(link.BufferingDots, QLatin1Char('.')));
        }
        if (!run.running())
            return;

        if (sends == 1)
            recordSentMove();
        else
            m.BoardMoves.sentAgain();
        if (run.ThreadingMove != 0) {
            if (!sendThreadingPass())
                return;
        } else {
            sendPlainMove();
        }
        if (!rx720)
            s_.commands.ReadCounters();
        if (link.LimitStop != 0) {
            run.StopCode = 0;
            endStep();
            return;
        }

        const Reaction reaction = react();
        if (reaction == Reaction::EndNow)
            return;
        if (reaction == Reaction::Finished)
            break;
        fromHere = reaction == Reaction::SendFromHere;
    }
    run.StopCode = 0;
    endStep();
}

bool MachineMoves::sendThreadingPass() {
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    const MachineSettings& set = r_.settings;
    const InterpreterState& in = r_.interp;
    ControllerCommandLayer& board = s_.commands;
    board.DriverSend(QStringLiteral("t") + number(m.MoveXSteps) + QLatin1Char(',') +
                         number(m.MoveZSteps) + QLatin1Char(',') + number(m.MoveYSteps) +
                         QStringLiteral(",0,") + number(in.ThreadSpindleCounts) + QLatin1Char(',') +
                         number(in.ThreadStartOffset),
                     true);
    board.DriverGet(QString(), QStringLiteral("T"), true, true);
    // The pass is armed on the board; a drive that refused its speed, or that no longer turns
    // the spindle (tripped since the last pass), cancels it, as no thread is cut with a spindle
    // at an unknown speed. (A standing spindle gives no index: the pass would only wait for it.)
    // The armed pass starts at the next index, so the drive's word on its fault waits until
    // the pass is cancelled and the run stopped.
    {
        const DriveCutScope cut(s_.drives, &s_.supervision);
        const bool sorvex = set.SerialSpindleControl == 1 && r_.spindle.SorvexOnline;
        const bool teco = !sorvex && set.Teco7300CVSpindle && r_.spindle.Teco7300CVPresent;
        if ((sorvex && s_.drives.svSetSpindleSpeed(m.CommandedRpm, 0) == kDriveRefused) ||
            (teco && s_.drives.Teco7300_SetSpeed(m.CommandedRpm, false) == kDriveRefused) ||
            ((sorvex || teco) && !s_.supervision.ConfirmSpindleTurning())) {
            board.DriverSend(QStringLiteral("Q"), true);
            board.DriverGet(QString(), QStringLiteral("Q"), true, true);
            s_.stopper.StopProgram();
            return false;
        }
    }

    while (!s_.supervision.WaitForMoveToStart(8, true)) {
        // A lost board or a stop meanwhile ended the wait, not the encoder: the run is over.
        if (r_.link.RX720InUse == 0 || !run.running())
            return false;
        const MsgAnswer answer = s_.prompts.messageBox(
            QStringLiteral("Timeout occured waiting for Threading Encoder Signal.  Would you "
                           "like to continue waiting ? "),
            MsgButtons::YesNo, MsgIcon::Question, QString::fromLatin1(kAppTitle));
        if (answer == AnswerNo) {
            // The pass is still armed on the board: it is cancelled and the run stopped, so
            // that no thread is cut once the index comes after all.
            board.DriverSend(QStringLiteral("Q"), true);
            board.DriverGet(QString(), QStringLiteral("Q"), true, true);
            s_.stopper.StopProgram();
            return false;
        }
    }
    s_.supervision.WatchMove(false);
    // Why the board ended the pass is read before anything else goes out: a pass stopped by a
    // sensor is not followed by the cycle's retract.
    readStopCode();
    return true;
}

void MachineMoves::sendPlainMove() {
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    ControllerLink& link = r_.link;
    ControllerCommandLayer& board = s_.commands;
    board.DriverSend(
        QStringLiteral("m") + number(m.MoveXSteps) + QLatin1Char(',') + number(m.MoveZSteps) +
            QStringLiteral(",0,") +
            (r_.run.DiagSessionActive != 0 ? QStringLiteral("1") : QStringLiteral("0")),
        true);
    if (!link.Contour.SkipReply)
        board.DriverGet(QString(), QStringLiteral("M"), true, true);
    if (link.RX720InUse != 0)
        s_.supervision.WatchMove(run.SpecialOperation == 1);
    readStopCode();
}

void MachineMoves::readStopCode() {
    RunState& run = r_.run;
    ControllerLink& link = r_.link;
    ControllerCommandLayer& board = s_.commands;
    if (link.LimitStop != 0)
        return; // supervision has read the stop and reported it
    if (!isRx720Card(r_.settings.CardType) || run.StopCode == 51) {
        run.StopCode = link.StatusArray[2];
        return;
    }
    if (link.ContourBlockOpen || run.DiagSessionActive != 0) {
        link.StatusArray[2] = 0;
        run.StopCode = 0;
        return;
    }
    board.Ask(QStringLiteral("s"), true, QStringLiteral("S"));
    board.WaitForReply(QStringLiteral("S"));
    if (link.CommandResponse.startsWith(QLatin1Char('E'), Qt::CaseInsensitive))
        board.DriverGet(QString(), QStringLiteral("S"), true, true);
    if (link.CommandResponse.startsWith(QLatin1Char('S'), Qt::CaseInsensitive))
        run.StopCode = StopCodeOfStatusWord(
            static_cast<int32_t>(std::nearbyint(ParseDecimal(link.CommandResponse))));
    // The status word has bits for four sensors only: a move that stopped short of its target
    // without one of them set asks the board which sensor stopped it. Homing and the axis
    // diagnostics run into the sensors on purpose.
    const bool sensorsExpected = run.MoveMode == 2 || run.SpecialOperation == 5;
    if (run.StopCode == 0 && !sensorsExpected && run.running() && shortOfTarget() &&
        board.QueryStopReasonQuiet(QStringLiteral("/")) && NamesLimitSensor(link.CommandResponse))
        run.StopCode = link.StatusArray[2];
}

bool MachineMoves::shortOfTarget() const {
    const std::array<int32_t, 7>& counters = r_.link.HVParam;
    const StepConversion::AxisSteps target = s_.steps.TargetSteps();
    return counters[1] != target.x || counters[2] != target.z;
}

MachineMoves::Reaction MachineMoves::react() {
    RunState& run = r_.run;
    const int32_t code = run.StopCode;
    const bool rx720 = isRx720Card(r_.settings.CardType);
    if (code >= 1 && code <= 8) {
        if (run.MoveMode == 2 || run.SpecialOperation == 5)
            return Reaction::Finished;
        // The board stopped itself at the sensor: the stop (the position read from it, the
        // outputs off) comes first, the box tells what already happened.
        r_.link.LimitStop = code;
        s_.stopper.StopProgram();
        // A plug-in card's stop code names its sensor as the board's status bit does.
        s_.prompts.messageBox(r_.messages.LimitClosureOnMessage +
                                  LimitSwitchName(r_.settings, code),
                              MsgButtons::OkOnly, MsgIcon::None, QStringLiteral("System Message"));
        return Reaction::Finished;
    }
    switch (code) {
    case 32:
    case 33:
        if (s_.prompts.messageBox(EncoderErrorText(code), MsgButtons::YesNo, MsgIcon::Exclamation,
                                  QStringLiteral("System Message")) == AnswerYes) {
            s_.board.SetEncoderWindow(1);
            return Reaction::SendAgain;
        }
        run.stop();
        s_.stopper.TakeBoardPosition();
        return Reaction::EndNow;
    case 51: {
        if (rx720)
            return Reaction::Finished;
        const uint32_t stops = run.Stops;
        s_.board.CheckShield();
        // A stop in the shield's wait: the move is not sent again.
        if (run.Stops != stops)
            return Reaction::Finished;
        if (run.DiagSessionActive != 0)
            showDiagnosticsLog();
        return Reaction::SendAgain;
    }
    case 129:
    case 185:
        if (run.ThreadingMove != 0) {
            retractAfterThreadingAbort();
            s_.dialogs.ShowKeyAbort();
        } else {
            s_.counters.UpdatePositionCounters();
            s_.dialogs.ShowKeyPause();
        }
        if (!run.running())
            return Reaction::Finished;
        run.ThreadingMove = 0;
        return Reaction::SendFromHere;
    default:
        return Reaction::Finished;
    }
}

// The card stopped the test on its own: the log tells the operator how far the test got, one
// item (as sequential input reads them) a box.
void MachineMoves::showDiagnosticsLog() {
    const QString path = r_.paths.filePath(QString::fromLatin1(kDiagnosticsLogFile));
    r_.fileAccessed = path;
    const std::optional<QString> text = readCp1252File(path);
    if (!text) {
        s_.prompts.messageBox(QStringLiteral("Error: ") + errorDescription(Err::FileNotFound),
                              MsgButtons::OkOnly, MsgIcon::Critical,
                              QStringLiteral("Machine Move"));
        return;
    }
    for (const QString& item : splitSetupItems(*text))
        s_.prompts.messageBox(item, MsgButtons::OkOnly, MsgIcon::None,
                              QString::fromLatin1(kAppTitle));
}

void MachineMoves::retractAfterThreadingAbort() {
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    run.ThreadingMove = 0;
    r_.interp.CurrentGCode = 0;
    auto retract = [&] {
        s_.moves.LinearMove();
        s_.commands.ReadCounters();
        if (run.StopCode >= 1 && run.StopCode <= 8)
            s_.prompts.messageBox(r_.messages.LimitClosureMessage, MsgButtons::OkOnly,
                                  MsgIcon::Exclamation, QStringLiteral("System Message"));
    };
    const LineRun line(run);
    // The start point is the machine's: the G92 offsets go before the targets are set, so that
    // Z stays where the board has it on the way across.
    m.CoordOffsetX = 0;
    m.CoordOffsetZ = 0;
    m.TargetX = r_.part.XStartPos;
    m.TargetZ = m.mzpos;
    retract();
    m.TargetZ = r_.part.ZStartPos;
    retract();
    // A retract that was stopped did not reach the start point: the program stands where the
    // board does.
    if (line.stopped()) {
        s_.stopper.TakeBoardPosition();
        return;
    }
    m.ProgramX = r_.part.XStartPos;
    m.ProgramZ = r_.part.ZStartPos;
}

// Where the board stands as the move goes out, and where it is to end: inside an open contour
// block the board starts it where the block's moves sent so far end.
void MachineMoves::recordSentMove() {
    MachineState& m = r_.machine;
    const ContourBuffer& contour = r_.link.Contour;
    SentMove move;
    move.startX = m.mxpos + (contour.Active ? s_.steps.XStepsToUnits(contour.XSteps) : 0.0f);
    move.startZ = m.mzpos + (contour.Active ? s_.steps.ZStepsToUnits(contour.ZSteps) : 0.0f);
    move.endX = m.TargetX - m.CoordOffsetX;
    move.endZ = m.TargetZ - m.CoordOffsetZ;
    m.BoardMoves.record(move, contour.Active, PathTolerance(r_.settings));
}

void MachineMoves::endStep() {
    s_.board.SetEncoderWindow(r_.settings.EncoderAutoCorrect);
}

void MachineMotionServices::WatchMove(bool waitTillToolStops) {
    watch_.WatchMove(waitTillToolStops);
}

bool MachineMotionServices::WatchDriveBetweenMoves() {
    return watch_.WatchDriveBetweenMoves();
}

void MachineMotionServices::SetEncoderWindow(int16_t autoFix) {
    board_.SetEncoderWindow(autoFix);
}

void MachineMotionServices::CheckShield() {
    board_.CheckShield();
}

void MachineMotionServices::ShowKeyPause() {
    dialogs_.ShowKeyPause();
}
