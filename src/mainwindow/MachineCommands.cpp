#include "mainwindow/MachineCommands.h"

#include "interpreter/InterpreterPorts.h"
#include "interpreter/RunnerPorts.h"
#include "links/BoardGuard.h"
#include "links/CommandLayer.h"
#include "links/ControllerServices.h"
#include "links/SpindleDrive.h"
#include "mainwindow/InterfaceLock.h"
#include "platform/OperatorPrompts.h"
#include "settings/BoardPosition.h"
#include "settings/Helpers.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MessageTexts.h"
#include "settings/PartSetup.h"
#include "settings/PathGeometry.h"
#include "settings/RunState.h"

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
}

std::optional<int16_t> MachineCommands::CheckProgMode() {
    if (p_.machine.ControllerOnline == 0) {
        if (p_.showOfflineMessage)
            p_.showOfflineMessage();
        return int16_t{0};
    }
    if (p_.machine.MachineMode == 0) {
        const MsgAnswer answer = p_.prompts.messageBox(
            QStringLiteral("This feature requires Machine Mode.  Turn on Machine Mode?"),
            MsgButtons::OkCancel, MsgIcon::None, kSystemMessage);
        if (answer != AnswerOk)
            return std::nullopt;
        if (p_.selectMachineMode)
            p_.selectMachineMode();
    }
    return int16_t{1};
}

bool MachineCommands::BoardAllows(BoardNeed need, const QString& refused) {
    return ::BoardAllows(p_.link, p_.machine, p_.settings, p_.prompts, need, refused);
}

void MachineCommands::RetractLastMove() {
    if (CheckProgMode() != int16_t{1})
        return;
    // The move goes back to a point reckoned from the position the program knows.
    if (p_.machine.MachineMode == 1 &&
        !BoardAllows(BoardNeed::KnownPosition, QStringLiteral("the last move cannot be "
                                                              "retracted.")))
        return;
    MachineState& m = p_.machine;
    if (m.BoardMoves.forgotten()) {
        p_.prompts.messageBox(
            QStringLiteral("Unable to retract last move: the last move the controller made is "
                           "not known. The tool has been moved since by a jog, a tool change, a "
                           "raw move command or a new position."),
            MsgButtons::OkOnly, MsgIcon::None, QString());
        return;
    }
    if (!m.BoardMoves.known()) {
        p_.prompts.messageBox(QStringLiteral("Unable to retract last move, XZ coordinates = 0"),
                              MsgButtons::OkOnly, MsgIcon::None, QString());
        return;
    }
    if (m.MachineMode == 0)
        return;
    // Back along the move the board stands on, to where the board began it: the counters say
    // which, never the line the program read last (which may be one the board never ran).
    p_.controller.ReadCounters();
    const std::optional<SentMove> last = m.BoardMoves.moveAt(m.mxpos, m.mzpos);
    if (!last) {
        p_.prompts.messageBox(
            QStringLiteral("Unable to retract last move: the tool has been moved off the path "
                           "of the last move the controller was sent."),
            MsgButtons::OkOnly, MsgIcon::None, QString());
        return;
    }
    p_.lock.LockUserInterface();
    SetStatusPanel(p_.status, 2, QStringLiteral("STATUS: Repositioning from limits"));
    OperationState retracting(p_.run);
    p_.controller.StopJog();
    if (!retracting.running()) {
        p_.lock.UnlockUserInterface();
        SetStatusPanel(p_.status, 2, QStringLiteral("STATUS: Idle"));
        return;
    }
    // The way back is no move to go back along: a second retract, or one after this was
    // stopped part-way, goes on back along the same move.
    const SentMoves retracted = m.BoardMoves;
    const double chordAngle = ChordAngle(p_.settings.ChordsPerCircle);
    retracting.moveMode(3);
    // Each move of the way back goes out alone and is followed to its end: continuous
    // contouring left on by the run (a run ended inside a cycle by a lost board, say) would
    // gather them into a block that nothing closes.
    const int16_t contour = m.ContourActive;
    m.ContourActive = 0;
    for (const SentPoint& p : retracted.wayBack(*last, m.mxpos, m.mzpos, chordAngle)) {
        m.TargetX = p.x + m.CoordOffsetX;
        m.TargetZ = p.z + m.CoordOffsetZ;
        p_.motion.MachineMove(false);
        if (retracting.stopped() || p_.run.ProgramRunning == 0)
            break;
    }
    retracting.moveMode(0);
    m.ContourActive = contour;
    m.BoardMoves = retracted;
    m.BoardMoves.wentBackTo(m.mxpos, m.mzpos);
    // The next line starts where the board put the tool, at the move's start or short of it.
    ProgramPositionFromCounters(m);
    if (p_.updatePositionCounters)
        p_.updatePositionCounters();
    retracting.restore();
    p_.lock.UnlockUserInterface();
    SetStatusPanel(p_.status, 2, QStringLiteral("STATUS: Idle"));
}

void MachineCommands::AbortThreadingPass() {
    // A board late with a reply can be neither stopped nor moved yet: the abort's "Q" and its
    // way back would wait behind the reply it owes, and the way back would move the tool once
    // the board answers again. The key is then the stop it is in any other wait, which the pause
    // box takes at once, with no box: the drive stopped and the run ended now, the board's "Q"
    // as soon as it can take it, nothing moved after.
    if (p_.commands.replyOverdue()) {
        p_.dialogs.ShowKeyPause();
        return;
    }
    const MachineSettings& s = p_.settings;
    if (s.SerialSpindleControl == 1) {
        p_.drives.svWriteParams12(2, 2);
        p_.drives.svStopSpindle(1);
    } else if (s.Teco7300CVSpindle && p_.spindle.Teco7300CVPresent) {
        p_.drives.Teco7300_SetAccelDecel(0, 0);
        p_.drives.Teco7300_StopSpindle(true);
    }
    p_.commands.DriverSend(QStringLiteral("Q"), false);
    p_.commands.DriverGet(QString(), QStringLiteral("Q"), false, true);
    p_.drives.tellHeldFault();
    p_.run.ThreadingMove = 0;

    MachineState& m = p_.machine;
    const float startX = p_.part.XStartPos;
    const float startZ = p_.part.ZStartPos;
    // The start point is the machine's: the G92 offsets go before the targets are set, so that
    // Z stays where the board has it on the way across.
    m.CoordOffsetX = 0;
    m.CoordOffsetZ = 0;
    if (m.MachineMode == 0) {
        m.PlotX = startX;
        m.PlotZ = startZ;
    }
    // Across first, clear of the thread, then along to the start point.
    const auto retract = [this] {
        p_.moves.LinearMove();
        p_.controller.ReadCounters();
        if (p_.run.StopCode >= 1 && p_.run.StopCode <= 8)
            p_.prompts.messageBox(p_.messages.LimitClosureMessage, MsgButtons::OkOnly,
                                  MsgIcon::Exclamation, kSystemMessage);
    };
    const LineRun line(p_.run);
    m.TargetX = startX;
    m.TargetZ = m.mzpos;
    retract();
    m.TargetZ = startZ;
    retract();
    // A retract stopped on its way (a sensor) did not reach the start point: the program
    // stands where the board does.
    if (line.stopped() && m.MachineMode != 0) {
        TakePositionFromCounters(m);
    } else {
        m.ProgramX = startX;
        m.ProgramZ = startZ;
    }
    p_.dialogs.ShowKeyAbort();
}
