#include "interpreter/CircularMove.h"

#include "interpreter/ArcGeometry.h"
#include "interpreter/DecoderMath.h"
#include "interpreter/DecoderPorts.h"
#include "interpreter/InterpreterPorts.h"
#include "interpreter/PathRecord.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/MessageTexts.h"
#include "settings/PathGeometry.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <cmath>
#include <QScopeGuard>

namespace {

const QString kProc = QStringLiteral("CircularMove ( )");
const QString kSystemMessage = QStringLiteral("System Message");
const QString kCircularMove = QStringLiteral("Circular Move");
constexpr float kTwoPi = 2 * arc::kPi;

float sign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

// The arc tangent is worked in double precision and handed back as float, like the arc's other
// angles.
float atanSingle(float ratio) {
    return static_cast<float>(std::atan(static_cast<double>(ratio)));
}

// The straight distance from (z, x) to the centre, worked in double for the G75 distance check.
double centreDistance(float z, float x, float cz, float cx) {
    const double dz = static_cast<double>(z) - cz;
    const double dx = static_cast<double>(x) - cx;
    return std::sqrt(dz * dz + dx * dx);
}

} // namespace

bool ArcMover::running() const {
    return p_.run.running();
}

MsgAnswer ArcMover::ask(const QString& text, MsgButtons buttons, MsgIcon icon,
                        const QString& title) {
    const double opened = p_.clock.seconds();
    const MsgAnswer answer = p_.prompts.messageBox(text, buttons, icon, title);
    p_.run.UserWaitSeconds += static_cast<float>(p_.clock.seconds() - opened);
    return answer;
}

// Returns false when the operator refused to go on.
bool ArcMover::centreFromRadius() {
    InterpreterState& s = p_.state;
    MachineState& m = p_.machine;
    // GetCenterPoints is given |R|; the sign of R only picks between two centres below. A count of
    // 0 is the case the message calls too small.
    const arc::CenterPoints c =
        arc::GetCenterPoints({m.MoveStartZ, m.MoveStartX}, {m.ProgramZ, m.ProgramX},
                             std::fabs(s.RWord), s.CurrentGCode, p_.prompts);
    if (c.count == 0) {
        const MsgAnswer a =
            ask(QStringLiteral("The R (Radius) parameter specified is too small.\r\n\r\n"
                               "Would you like to continue by substituting a straight line for "
                               "the circle ?"),
                MsgButtons::YesNo, MsgIcon::Exclamation, kSystemMessage);
        if (a == AnswerNo) {
            p_.stopper.StopProgram();
            return false;
        }
        return true;
    }
    // With two candidate centres a negative R takes the second; a positive R, or a single centre,
    // takes the first.
    const arc::Point centre = (c.count == 2 && s.RWord < 0) ? c.second : c.first;
    // The centre is stored back as I (X) and K (Z) offsets from the move start, rounded half-even
    // to 5 decimals, so an R line then follows the same I/K path as any other.
    s.IWord = static_cast<float>(roundDecimalsHalfEven(centre.x - m.MoveStartX, 5));
    s.KWord = static_cast<float>(roundDecimalsHalfEven(centre.z - m.MoveStartZ, 5));
    return true;
}

ArcMover::Go ArcMover::signG74Offsets() {
    InterpreterState& s = p_.state;
    const MachineState& m = p_.machine;
    s.IWord = NonZero(s.IWord);
    s.KWord = NonZero(s.KWord);
    if (s.IWord < 0 || s.KWord < 0) {
        const MsgAnswer a = ask(
            QStringLiteral("Warning: Negative I and K parameters are not allowed in G74 Arc mode.  "
                           "Either add a G75 command prior to this Arc command or use positive "
                           "values for I and K.\r\n\r\nDo you want to continue ?"),
            MsgButtons::YesNoCancel, MsgIcon::Question, kCircularMove);
        if (const Go go = goOnAnswer(a); go != Go::On)
            return go;
    }
    if (m.ProgramZ < m.MoveStartZ)
        s.IWord = -s.IWord;
    if (m.ProgramX > m.MoveStartX)
        s.KWord = -s.KWord;
    if (s.CurrentGCode == 2) {
        s.IWord = -s.IWord;
        s.KWord = -s.KWord;
    }
    return Go::On;
}

ArcMover::Go ArcMover::checkG75Distances(float cz, float cx) {
    const MachineState& m = p_.machine;
    double fromStart = centreDistance(m.MoveStartZ, m.MoveStartX, cz, cx);
    double fromEnd = centreDistance(m.ProgramZ, m.ProgramX, cz, cx);
    const float tolerance = InchToUnits(0.001f, p_.settings.Units);
    // The distances are compared as kept to 6 decimals; rounding moves their difference by at
    // most 1e-6, so a difference well inside the tolerance needs no decimal rounding.
    if (std::fabs(fromStart - fromEnd) < static_cast<double>(tolerance) - 1e-5)
        return Go::On;
    // Past the quick test, the distances are rounded half-even to 6 decimals and compared as
    // float; a difference equal to the tolerance still passes. Example in inches: 1.000000 and
    // 1.001500 differ by 0.0015, above 0.001, so the operator is asked.
    fromStart = roundDecimalsHalfEven(fromStart, 6);
    fromEnd = roundDecimalsHalfEven(fromEnd, 6);
    if (!(static_cast<float>(std::fabs(fromStart - fromEnd)) > tolerance))
        return Go::On;
    const MsgAnswer a =
        ask(QStringLiteral("Warning: Arc Start Point, End Point or Center Point may be incorrect.  "
                           "Check the I and K parameters as well as the G74/G75 mode.\r\n\r\n"
                           "Center Distance from Start Point = ") +
                numberText(static_cast<float>(fromStart)) +
                QStringLiteral("\r\nCenter Distance from End Point = ") +
                numberText(static_cast<float>(fromEnd)) +
                QStringLiteral("\r\n\r\nDo you want to continue ?"),
            MsgButtons::YesNoCancel, MsgIcon::Question, kCircularMove);
    return goOnAnswer(a);
}

ArcMover::Go ArcMover::goOnAnswer(MsgAnswer answer) {
    if (answer == AnswerNo)
        return Go::Skip;
    if (answer == AnswerCancel) {
        p_.run.stop();
        return Go::End;
    }
    return Go::On;
}

// The chords and the end segment; false when the arc ended early.
bool ArcMover::runChords(float cz, float cx, float radius, float start, float end, bool g74) {
    InterpreterState& s = p_.state;
    MachineState& m = p_.machine;
    // The chord segments run with ExecuteSegment's skip flag set whenever a native arc is possible
    // for this arc.
    const bool skipMachine = s.NativeArcPossible != 0;
    const float sweep = end - start;
    if (sweep != 0) {
        const int32_t chords = p_.settings.ChordsPerCircle;
        // The step is one circle divided by ChordsPerCircle when that lies in 4..7200 and no
        // native arc is possible; otherwise it is one degree. Example: 720 chords give half a
        // degree, so a 90° arc takes about 180 segments plus the closing one.
        float step = (chords >= 4 && chords <= 7200 && s.NativeArcPossible == 0)
                         ? kTwoPi / static_cast<float>(chords)
                         : arc::kPi / 180.0f;
        step *= sign(sweep);
        const float signK = sign(s.KWord);
        const float signI = sign(s.IWord);
        // The loop includes end when the float sum lands on it; accumulated rounding can stop it
        // one step short, and the closing segment after the loop covers that.
        for (float a = start; step > 0 ? a <= end : a >= end; a += step) {
            const auto c = static_cast<float>(std::cos(static_cast<double>(a)));
            const auto sn = static_cast<float>(std::sin(static_cast<double>(a)));
            if (g74) {
                m.TargetZ = cz - radius * c * signK;
                m.TargetX = cx - radius * sn * signI;
            } else {
                m.TargetZ = cz + radius * c;
                m.TargetX = cx + radius * sn;
            }
            p_.moves.ExecuteSegment(skipMachine);
            // After each chord the pump gets a decoding turn, and a stop or abort ends the arc
            // before the next chord.
            MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
            if (!running() || p_.run.AbortRequest != 0)
                return false;
        }
    }
    // Checked again because a zero sweep skips the loop: the closing segment is sent only while
    // the run goes on and no abort is pending.
    if (!running() || p_.run.AbortRequest != 0)
        return false;
    // The last segment ends on the programmed point itself, not on the last computed chord point.
    m.TargetX = m.ProgramX;
    m.TargetZ = m.ProgramZ;
    p_.moves.ExecuteSegment(skipMachine);
    return running();
}

void ArcMover::CircularMove() {
    InterpreterState& s = p_.state;
    MachineState& m = p_.machine;
    const MachineSettings& set = p_.settings;

    if (std::fabs(s.RWord) > 0 && !centreFromRadius())
        return;

    // A native arc is possible only when both axes have the same steps per revolution times screw
    // pitch, and never with UseChords or while ContourActive is −1.
    const float zPerUnit = static_cast<float>(set.ZStepsInRev) * set.ZScrewPitch;
    const float xPerUnit = static_cast<float>(set.XStepsInRev) * set.XScrewPitch;
    s.NativeArcPossible = zPerUnit == xPerUnit ? 1 : 0;
    if (set.UseChords || m.ContourActive == -1)
        s.NativeArcPossible = 0;

    // ArcCenterMode 0 is G74, where the offsets carry no sign; any other value takes the G75 path.
    const bool g74 = m.ArcCenterMode == 0;
    float cz = 0, cx = 0, radius = 0, start = 0, end = 0;
    if (g74) {
        const Go go = signG74Offsets();
        if (go != Go::On)
            return;
        cz = m.MoveStartZ + s.KWord;
        cx = m.MoveStartX + s.IWord;
        // Both angles lie in 0..π/2, from |ΔX| over |ΔZ| to the centre. The signs of K and I, not
        // the angles, then put the chord points in their quadrant.
        start = atanSingle(std::fabs(m.MoveStartX - cx) / NonZero(std::fabs(m.MoveStartZ - cz)));
        end = atanSingle(std::fabs(m.ProgramX - cx) / NonZero(std::fabs(m.ProgramZ - cz)));
        radius = static_cast<float>(std::sqrt(static_cast<double>(s.IWord) * s.IWord +
                                              static_cast<double>(s.KWord) * s.KWord));
    } else {
        cz = m.MoveStartZ + s.KWord;
        cx = m.MoveStartX + s.IWord;
        // Start and end points at different distances from the centre raise the warning; No or
        // Cancel leave before any path is recorded.
        if (checkG75Distances(cz, cx) != Go::On)
            return;
        const arc::ArcAngles angles = arc::G75ArcAngles(
            m.MoveStartZ, m.MoveStartX, m.ProgramZ, m.ProgramX, {cz, cx}, s.KWord, s.CurrentGCode);
        radius = angles.radius;
        start = angles.startAngle;
        end = angles.endAngle;
    }

    const float signK = sign(s.KWord);
    const float signI = sign(s.IWord);
    // The arc's points as the chords below reach them.
    const auto pointAt = [&](float a, float& z, float& x) {
        const auto c = static_cast<float>(std::cos(static_cast<double>(a)));
        const auto sn = static_cast<float>(std::sin(static_cast<double>(a)));
        z = g74 ? cz - radius * c * signK : cz + radius * c;
        x = g74 ? cx - radius * sn * signI : cx + radius * sn;
    };
    // The recorded path uses the same point formula as runChords.
    path_record::Arc(p_.run, m, s, s.CurrentGCode, cz, cx, radius, start, end, pointAt);
    // The arc in machine coordinates: a point a quarter of the way round (never across the
    // circle from the start, where a whole circle's middle lies and its sense would come down to
    // rounding), its end and its centre.
    float throughZ = 0, throughX = 0;
    pointAt(start + (end - start) / 4, throughZ, throughX);
    // SentPoint takes X before Z; machine coordinates are program coordinates less CoordOffsetX
    // and CoordOffsetZ.
    const SentPoint through{throughX - m.CoordOffsetX, throughZ - m.CoordOffsetZ};
    const SentPoint arcEnd{m.ProgramX - m.CoordOffsetX, m.ProgramZ - m.CoordOffsetZ};
    const SentPoint centre{cx - m.CoordOffsetX, cz - m.CoordOffsetZ};
    {
        // The chords the board is sent are one arc to go back along.
        const bool chordsToBoard = s.NativeArcPossible == 0 && m.MachineMode != 0;
        if (chordsToBoard) {
            // The last argument is the chord's sagitta r·(1 − cos(θ/2)), the furthest a chord of
            // angle θ strays from the arc. Example: r 10 and θ 1° give about 0.00038.
            const double chord = ChordAngle(set.ChordsPerCircle);
            m.BoardMoves.chordsOf(through, arcEnd, centre,
                                  static_cast<float>(radius * (1 - std::cos(chord / 2))));
        }
        // The guard calls chordsEnded on every way out of this block, the early return after a
        // stopped runChords included, so a chord run opened for the board is always closed.
        const auto chordsEnded = qScopeGuard([&] {
            if (chordsToBoard)
                m.BoardMoves.chordsEnded();
        });
        if (!runChords(cz, cx, radius, start, end, g74))
            return;
    }
    // A false return from runNativeArc leaves without the closing move and without clearing I, K
    // and R.
    if (s.NativeArcPossible == 1 && m.MachineMode != 0) {
        // The arc as the board will run it, from where it stands.
        const SentMove arc = SentMove::arcThrough(m.mxpos, m.mzpos, through.x, through.z, arcEnd.x,
                                                  arcEnd.z, centre.x, centre.z);
        if (!runNativeArc(arc))
            return;
    }

    // The closing LinearMove to the programmed point follows either path. I, K and R are then
    // zeroed, so offsets written by centreFromRadius or signG74Offsets do not carry into a later
    // line.
    m.TargetX = m.ProgramX;
    m.TargetZ = m.ProgramZ;
    p_.moves.LinearMove();
    s.IWord = 0;
    s.KWord = 0;
    s.RWord = 0;
}
