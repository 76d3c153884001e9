#include "interpreter/CircularMove.h"

#include "interpreter/DecoderPorts.h"
#include "interpreter/InterpreterPorts.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MessageTexts.h"
#include "settings/PathGeometry.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <cmath>

namespace {
const QString kProc = QStringLiteral("CircularMove ( )");
} // namespace

// The whole arc as one "a" command, repeated from where the machine stopped after an encoder
// error or an open shield. False when the run was stopped.
bool ArcMover::runNativeArc(const SentMove& arc) {
    InterpreterState& s = p_.state;
    MachineState& m = p_.machine;
    RunState& run = p_.run;
    ControllerLink& link = p_.link;
    const MachineSettings& set = p_.settings;
    const bool rx720 = isRx720Card(set.CardType);

    const float stepsPerSecond =
        m.FeedSpeed * static_cast<float>(set.XStepsInRev) * set.XScrewPitch;
    int32_t rate = 0;
    if (const auto r = toInt32(stepsPerSecond)) {
        rate = *r;
    } else {
        p_.errors.ReportError(Err::Overflow, kProc);
        rate = set.BoardMaxRate;
    }
    if (rate > set.BoardMaxRate)
        rate = set.BoardMaxRate;
    p_.motion.SplitStepRate(rate, m.VelocityWord, kCardStepClock);

    const int32_t direction = (s.CurrentGCode == 2 ? -1 : 1) * set.XPolarity * set.ZPolarity;
    int32_t iSteps = p_.motion.XToSteps(s.IWord);
    int32_t kSteps = p_.motion.ZToSteps(s.KWord);
    m.MoveXSteps = p_.motion.XToSteps(m.ProgramX - m.CoordOffsetX - m.mxpos);
    m.MoveZSteps = p_.motion.ZToSteps(m.ProgramZ - m.CoordOffsetZ - m.mzpos);

    bool first = true;
    for (;;) {
        // A run stopped since the chords were drawn, or in the pause box below, sends no arc.
        if (!run.running())
            return false;
        m.TargetX = m.ProgramX - m.CoordOffsetX;
        m.TargetZ = m.ProgramZ - m.CoordOffsetZ;
        if (set.ExternalSyncActive == 1)
            m.VelocityWord = -1;
        const QString velocity =
            QLatin1Char('v') + QString::number(rx720 ? rate : static_cast<int32_t>(m.VelocityWord));
        p_.commands.DriverSend(velocity, true);
        if (!link.Contour.SkipReply)
            p_.commands.DriverGet(QString(), QStringLiteral("V"), true, true);
        if (!run.running())
            return false;

        const QString command = QStringLiteral("a%1,%2,%3,%4,%5")
                                    .arg(iSteps)
                                    .arg(kSteps)
                                    .arg(m.MoveXSteps)
                                    .arg(m.MoveZSteps)
                                    .arg(direction);
        // Sent again from where an encoder error or the shield stopped it, it is the same arc
        // to go back along.
        if (first) {
            first = false;
            m.BoardMoves.record(arc, false, PathTolerance(set));
        } else {
            m.BoardMoves.sentAgain();
        }
        p_.commands.DriverSend(command, true);
        p_.commands.DriverGet(QString(), QStringLiteral("A"), true, true);
        if (link.LimitStop != 0 && !run.running())
            return false;
        run.StopCode = link.StatusArray[2];

        if (link.RX720InUse != 0) {
            p_.motion.WatchMove(false);
            // A limit sensor the supervision met is reported and the run stopped already.
            if (link.LimitStop != 0)
                return false;
            p_.commands.DriverSend(QStringLiteral("s"), true);
            p_.commands.DriverGet(QString(), QStringLiteral("S"), true, true);
            // A board given up before it answered gives no stop code: the run is over.
            if (!p_.commands.answered())
                return false;
            p_.controller.WaitForReply(QStringLiteral("S"));
            const double n = roundHalfEven(ParseDecimal(link.CommandResponse));
            // The RX720 names its stop reason by a single bit: bit k is stop code k.
            run.StopCode = n > 0 ? static_cast<int32_t>(std::lround(std::log2(2 * n)))
                                 : static_cast<int32_t>(std::max(n, -2147483648.0));
            p_.controller.ReadCounters();
            p_.display.UpdatePositionCounters();
        } else if (!rx720) {
            p_.controller.ReadCounters();
        }

        const int32_t code = run.StopCode;
        if (code >= 1 && code <= 4) {
            // Stopped at the sensor: the stop first, then the box that tells of it.
            p_.stopper.StopProgram();
            p_.prompts.messageBox(
                p_.messages.LimitClosureOnMessage + p_.motion.LimitSwitchName(code),
                MsgButtons::OkOnly, MsgIcon::None, QStringLiteral("System Message"));
            return false;
        }
        if (code == 32 || code == 33) {
            const MsgAnswer a =
                p_.prompts.messageBox(p_.motion.EncoderErrorText(code), MsgButtons::YesNo,
                                      MsgIcon::Exclamation, QStringLiteral("System Message"));
            if (a != AnswerYes) {
                p_.stopper.StopProgram();
                return false;
            }
            p_.motion.SetEncoderWindow(1);
        } else if (code == 51) {
            p_.motion.CheckShield();
            // A stop in the shield's wait ends the run with the arc.
            if (!run.running())
                return false;
        } else {
            if (code == 129 || code == 185)
                p_.motion.ShowKeyPause();
            // Stop in the pause box ends the run with the arc: no closing move follows.
            if (!run.running())
                return false;
            break;
        }

        // The rest of the arc from where the machine stands, about the same centre.
        const int32_t oldX = m.MoveXSteps;
        const int32_t oldZ = m.MoveZSteps;
        m.MoveXSteps = p_.motion.XToSteps(m.ProgramX - m.CoordOffsetX - m.mxpos);
        m.MoveZSteps = p_.motion.ZToSteps(m.ProgramZ - m.CoordOffsetZ - m.mzpos);
        iSteps += m.MoveXSteps - oldX;
        kSteps += m.MoveZSteps - oldZ;
    }

    run.StopCode = 0;
    p_.motion.SetEncoderWindow(set.EncoderAutoCorrect);
    return true;
}
