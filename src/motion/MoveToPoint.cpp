/*
 * Runs Move To Point moves for the window. activate saves the maximum unramped speed and the feed
 * speed, and close gives them back after stopping any board move still under way. accept claims
 * the Move operation, keeps a window-long OperationState, and sends a rapid or feed velocity. In
 * machine mode it stops jogging, sets the target in program coordinates and hands the move to
 * MachineMove, with RX720 jog counts taken before and after. Every accept then plots the move,
 * refreshes the counters and, in machine mode, takes the program position from them.
 */
#include "motion/MoveToPoint.h"

#include "interpreter/RunnerPorts.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/ControllerServices.h"
#include "motion/MachineMoves.h"
#include "motion/MoveSeams.h"
#include "motion/StepConversion.h"
#include "settings/BoardPosition.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

QString PointText(float value) {
    return plainSingle(value);
}

// The values saved here are what close writes back, undoing the feed speed a feed move sets in
// accept.
void MoveToPoint::activate() {
    unramped_ = r_.settings.MaximumUnrampedSpeed;
    feedSpeed_ = r_.machine.FeedSpeed;
}

std::array<QString, 2> MoveToPoint::positionTexts() const {
    return {PointText(r_.machine.mxpos), PointText(r_.machine.mzpos)};
}

// The mode is stored in a record that outlives the window. Relative returns nothing, so the boxes
// keep what the operator typed.
std::optional<std::array<QString, 2>> MoveToPoint::choose(Mode mode) {
    r_.mode = mode;
    if (mode == Absolute)
        return positionTexts();
    return std::nullopt;
}

std::array<QString, 2> MoveToPoint::resetTexts(bool absolute) const {
    return absolute ? positionTexts()
                    : std::array<QString, 2>{QStringLiteral("0"), QStringLiteral("0")};
}

bool MoveToPoint::moving() const {
    return r_.run.ProgramRunning != 0;
}

std::optional<QString> MoveToPoint::beyondCounter(const QString& field, bool xAxis, float value,
                                                  bool absolute) const {
    if (absolute)
        return beyondStepCounter(r_.settings, field, xAxis, value);
    // In relative mode the counter check uses the end point. For example, with the tool at 1.5 and
    // a value of 2, the check is made at 3.5, and the refusal shows the start as "1.5000".
    const float from = xAxis ? r_.machine.mxpos : r_.machine.mzpos;
    return beyondStepCounter(r_.settings,
                             field + QStringLiteral(" from where the tool stands (") +
                                 formatNumber(from, u"#0.0000") + QLatin1Char(')'),
                             xAxis, from + value);
}

void MoveToPoint::accept(const Point& p, bool absolute) {
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    // The window stays live during its move (a key opens the pause box); Accept again would
    // queue a second move behind the first.
    const OperationClaim move(run.Operation, OperationKind::Move);
    // The claim fails while another operation holds run.Operation, so that Accept does nothing at
    // all.
    if (!move)
        return;
    // Created on the first Accept only and kept until close resets it.
    if (!window_)
        window_.emplace(run);
    window_->special(1);
    r_.interp.CurrentGCode = 0;
    // With a program running, nothing is sent. The special state and the cleared G code set above
    // stay in place.
    if (moving())
        return;
    OperationState moveState(run);
    const float x = static_cast<float>(vbVal(p.x));
    const float z = static_cast<float>(vbVal(p.z));
    if (!p.feed) {
        SendRapidVelocity(r_.settings, m, s_.commands);
    } else {
        m.FeedSpeed = ManualFeedSpeed(r_.settings, static_cast<float>(vbVal(p.feedText)));
        // In absolute mode the distance is measured from the machine position (x 2 with the tool
        // at 0.5 gives dx 1.5). In relative mode the typed value already is the distance.
        const float dx = absolute ? x - m.mxpos : x;
        const float dz = absolute ? z - m.mzpos : z;
        s_.sendMoveVelocity(m.FeedSpeed, dx, dz);
    }
    const bool rx720Open = r_.link.RX720InUse != 0;
    if (m.MachineMode != 0) {
        s_.controller.StopJog();
        // Stopping the jog can end the run. In that case no move is sent and nothing is plotted.
        if (!moveState.running())
            return;
        // The point is the machine's, as the window shows it; the target is in program
        // coordinates, which a G92 offset moves.
        m.TargetX = (absolute ? x : x + m.mxpos) + m.CoordOffsetX;
        m.TargetZ = (absolute ? z : z + m.mzpos) + m.CoordOffsetZ;
        moveState.moveMode(3);
        if (rx720Open)
            Rx720JogCount(s_.polling, lastCounters_, jogFeedRate(), false, false);
        s_.motion.MachineMove(p.feed);
    }
    // Plotted in every mode. Outside machine mode, this plot is all the move does.
    run.PlotResult = s_.plotter.PlotMove();
    if (rx720Open)
        Rx720JogCount(s_.polling, lastCounters_, jogFeedRate(), true, true);
    s_.polling.counters.UpdatePositionCounters();
    // The next line starts where the board put the tool, stopped on the way or not.
    if (m.MachineMode != 0)
        ProgramPositionFromCounters(m);
    moveState.restore();
}

// Acts only while a run is under way on an open RX720 link. It sends Q and waits for its Q reply.
void MoveToPoint::stopBoardMove() {
    if (!moving() || r_.link.RX720InUse == 0)
        return;
    s_.commands.DriverSend(QStringLiteral("Q"), true);
    s_.commands.DriverGet(QString(), QStringLiteral("Q"), true, true);
}

void MoveToPoint::close() {
    // The board move is stopped before the speeds are given back.
    stopBoardMove();
    window_.reset();
    r_.settings.MaximumUnrampedSpeed = unramped_;
    r_.machine.FeedSpeed = feedSpeed_;
}
