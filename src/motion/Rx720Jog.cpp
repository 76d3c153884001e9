#include "motion/Rx720Jog.h"

#include "interpreter/DecoderMath.h"
#include "interpreter/MetaCommands.h"
#include "links/BoardCommands.h"
#include "links/ControllerCommandLayer.h"
#include "links/ControllerLink.h"
#include "links/TurretCounter.h"
#include "motion/MachineMoves.h"
#include "motion/ManualMotion.h"
#include "motion/MoveSeams.h"
#include "motion/MoveTexts.h"
#include "motion/StepConversion.h"
#include "motion/ToolChange.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/BoardPosition.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/NumberEntry.h"
#include "settings/OperationGuard.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr float kFreeFormLength = 1000.0f;
constexpr float kMinimumFeed = 0.2f;
constexpr float kLowestShownFeed = 5.0f;
constexpr float kTurretWait = 20.0f;

// Windows key codes the window treats itself.
constexpr int kKeypadMinus = 109, kMinus = 189, kKeypadPlus = 107, kEquals = 187;
constexpr int kKey1 = 49, kKey6 = 54, kKeyX = 88, kKeyZ = 90, kKeyL = 76;
constexpr int kShiftCtrl = 2, kShiftAlt = 4;

const char* const kInchDistances[6] = {"0.1", "0.05", "0.01", "0.005", "0.0025", "0.001"};
// The third is 25, not 0.25: the millimetre set as it has always been offered.
const char* const kMillimetreDistances[6] = {"2.5", "1", "25", "0.5", "0.1", "0.025"};

// The boxes as the refusal names them: the distances by the number Alt selects them with.
QString feedField() {
    return QStringLiteral("Feed Rate");
}
QString distanceField(int choice) {
    return QStringLiteral("Jog Distance %1").arg(choice);
}

int32_t signOf(int32_t v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

QString spindleAt(int16_t state, bool now) {
    switch (state) {
    case 1:
        return now ? QStringLiteral("Turning Clockwise.") : QStringLiteral("Turning Clockwise ");
    case 2:
        return now ? QStringLiteral("Turning Counter-Clockwise.")
                   : QStringLiteral("Turning Counter-Clockwise ");
    default:
        return now ? QStringLiteral("OFF.") : QStringLiteral("OFF ");
    }
}
} // namespace

bool Rx720Jog::boxHoldsNumber(const QString& field, const QString& text) {
    if (numericEntry(text))
        return true;
    s_.prompts.messageBox(notNumericMessage(field, text), MsgButtons::OkOnly, MsgIcon::Exclamation,
                          QStringLiteral("RX720 Jog"));
    return false;
}

bool Rx720Jog::rx720Open() const {
    return r_.link.RX720InUse != 0;
}

void Rx720Jog::stopJog() {
    s_.commands.SendAndGet(QStringLiteral("Q"), QStringLiteral("Q"), false);
}

// ---- opening and closing

bool Rx720Jog::Load(JogPanel& panel) {
    MachineState& m = r_.machine;
    const MachineSettings& set = r_.settings;
    keyJogActive_ = 0;
    spindleAtOpen_ = m.SpindleState;
    coolantAtOpen_ = m.CoolantOn;
    mouseHeld_ = keyHeld_ = false;
    keysDown_.clear();
    releasedScan_ = 0;
    s_.board.StopJog();
    loading_ = true;
    if (!rx720Open())
        return false;

    if (memory_.JogDistanceChoice >= 1 && memory_.JogDistanceChoice <= 6)
        panel.selectDistance(memory_.JogDistanceChoice);
    panel.selectFeed(memory_.MoveToPointAtFeed);
    if (!memory_.JogMeasuredMode)
        panel.selectDistance(0);

    const bool stored = set.MeasuredJogMove[0] != 0;
    const bool millimetres = set.Units.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
    for (int i = 1; i <= 6; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        panel.setDistanceText(i, stored ? plainSingle(set.MeasuredJogMove[k])
                                        : QString::fromLatin1(millimetres ? kMillimetreDistances[k]
                                                                          : kInchDistances[k]));
    }
    for (size_t i = 1; i < xOffsetAtOpen_.size(); ++i) {
        xOffsetAtOpen_[i] = r_.tools.XToolOffset[i];
        zOffsetAtOpen_[i] = r_.tools.ZToolOffset[i];
    }
    offsetsChanged_ = false;
    memory_.JogFeedRate = std::max(memory_.JogFeedRate, kLowestShownFeed);
    panel.setFeedText(plainSingle(memory_.JogFeedRate));
    SendRapidSpeed(true);
    loading_ = false;
    return true;
}

void Rx720Jog::Exit() {
    ++exits_;
    s_.commands.SendAndGet(QStringLiteral("Q"), QStringLiteral("Q"), true);
    s_.commands.SendAndGet(QStringLiteral("j0"), QStringLiteral("J"), true);
    SetStatusPanel(s_.status, 2, QStringLiteral("STATUS: Idle"));
    if (offsetsChanged_)
        WriteToolMetaCommands();
}

bool Rx720Jog::ConfirmClose() {
    // The question offers to go on with the program: a program no longer running (stopped while
    // the window was up, by the exit's stop, the close box or an end request, or a stop before
    // the window was opened from the menu) has nothing to go on with, and the stop itself has
    // switched the spindle and coolant off.
    if (r_.interp.mcode != 66 || (r_.run && !r_.run->running()))
        return true;
    const MachineState& m = r_.machine;
    const QString twoLines = QStringLiteral("\r\n\r\n");
    QString text;
    if (m.SpindleState != spindleAtOpen_)
        text += QStringLiteral("The Spindle was ") + spindleAt(spindleAtOpen_, false) +
                QStringLiteral("when entering the Jog screen.  Now it is ") +
                spindleAt(m.SpindleState, true) + twoLines;
    if (m.CoolantOn != coolantAtOpen_)
        text += QStringLiteral("The Coolant was ") +
                (coolantAtOpen_ == 1 ? QStringLiteral("ON ") : QStringLiteral("OFF ")) +
                QStringLiteral("when entering the Jog screen.  Now it is ") +
                (m.CoolantOn == 1 ? QStringLiteral("ON.") : QStringLiteral("OFF.")) + twoLines;
    if (text.isEmpty())
        return true;
    text += QStringLiteral("Continue with the current machine state ?\r\n\r\n"
                           "Press <Yes> to continue with the G-Code program in progress.\r\n"
                           "Press <No> to return back to the Jog Screen to restore the machine "
                           "state.");
    return s_.prompts.messageBox(text, MsgButtons::YesNo, MsgIcon::Exclamation, QString()) !=
           AnswerNo;
}

void Rx720Jog::Unload(const JogPanel& panel) {
    keyHeld_ = mouseHeld_ = false;
    if (loading_)
        return;
    MachineSettings& set = r_.settings;
    MachineState& m = r_.machine;
    memory_.MoveToPointAtFeed = panel.feedSelected();
    memory_.JogMeasuredMode = panel.distanceChoice() != 0;
    for (int n = 1; n <= 6; ++n) {
        float& stored = set.MeasuredJogMove[static_cast<size_t>(n - 1)];
        const std::optional<double> typed = numericEntry(panel.distanceText(n));
        if (!typed) {
            set.ParametersChanged = -1;
            continue;
        }
        const float v = static_cast<float>(roundDecimalsHalfEven(*typed, 5));
        if (v != stored)
            set.ParametersChanged = -1;
        stored = v;
    }
    memory_.JogDistanceChoice = static_cast<int16_t>(panel.distanceChoice());
    if (m.MachineMode != 0) {
        s_.commands.SendAndGet(QStringLiteral("m0,0,0,0"), QStringLiteral("M"), false);
        s_.commands.WaitForReply(QStringLiteral("M"));
        s_.commands.ReadCounters();
        s_.counters.UpdatePositionCounters();
        // Whatever ran in the window, stopped or not (its return to start, say), the program
        // goes on from where the board stands.
        ProgramPositionFromCounters(m);
    }
    if (m.MachineMode != 0 && m.GraphicsMode != 0) {
        TakePositionFromCounters(m);
        s_.plotter.MovePenTo();
    }
}

// ---- speed

void Rx720Jog::SendRapidSpeed(bool allowEvents) {
    MachineState& m = r_.machine;
    int32_t rate = r_.settings.MaximumSpeed;
    SplitStepRate(r_.settings, rate, m.VelocityWord, kCardStepClock);
    if (r_.settings.ExternalSyncActive == 1)
        m.VelocityWord = -1;
    s_.commands.SendAndGet(VelocityCommand(r_.settings, m.VelocityWord, rate), QStringLiteral("V"),
                           allowEvents);
}

void Rx720Jog::RapidSelected() {
    if (!r_.operations.underWay())
        SendRapidSpeed(false);
}

void Rx720Jog::SetJogFeed(const JogPanel& panel, char axis) {
    MachineState& m = r_.machine;
    const MachineSettings& set = r_.settings;
    const float feed = static_cast<float>(vbVal(panel.feedText()));
    memory_.JogFeedRate = feed;
    m.FeedSpeed = ManualFeedSpeed(set, feed);
    // The rate of the feed along one axis comes from that axis's steps per inch alone: no
    // length is turned into steps, so the carried fraction of a step stays for the jog itself
    // and no distance can overflow a step count.
    const bool z = axis == 'Z';
    int32_t rate = std::min(
        FeedStepRate(set, m.FeedSpeed, z ? 0 : 1, z ? 1 : 0, z ? 0.0f : 1.0f, z ? 1.0f : 0.0f),
        set.MaximumSpeed);
    SplitStepRate(set, rate, m.VelocityWord, kCardStepClock);
    if (set.ExternalSyncActive == 1)
        m.VelocityWord = -1;
    s_.commands.SendAndGet(VelocityCommand(set, m.VelocityWord, rate), QStringLiteral("V"), true);
}

bool Rx720Jog::CheckJogFeed(JogPanel& panel) {
    if (!panel.feedSelected() || vbVal(panel.feedText()) >= double(kMinimumFeed))
        return true;
    panel.setFeedText(QStringLiteral("0.2"));
    s_.prompts.messageBox(QStringLiteral("Invalid Feed Rate entered.  The Feed Rate has been "
                                         "reset to the minimum value of 0.2 IPM."),
                          MsgButtons::OkOnly, MsgIcon::Exclamation, QStringLiteral("Feed Rate"));
    return false;
}

bool Rx720Jog::ConfirmLargeJog(const JogPanel& panel) {
    const int choice = panel.distanceChoice();
    if (choice == 0 || memory_.SkipDistanceCheck)
        return false;
    const QString t = panel.distanceText(choice);
    if (t.contains(QLatin1Char('.')))
        return false;
    if (vbVal(t) < double(InchToUnits(10, r_.settings.Units)))
        return false;
    const bool inch = r_.settings.Units.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0;
    const bool mm = r_.settings.Units.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
    const QString text =
        QStringLiteral("It appears the distance entered may be too large.\r\n\r\n"
                       "Are you sure you want to move ") +
        t +
        (inch ? QStringLiteral(" Inches ?\r\n\r\n")
         : mm ? QStringLiteral(" MM ?\r\n\r\n")
              : QString()) +
        QStringLiteral("Press <Yes> to make this move.\r\n"
                       "Press <No> to skip this move.\r\n"
                       "Press <Cancel> to make the move and cancel further checks.\r\n");
    switch (s_.prompts.messageBox(text, MsgButtons::YesNoCancel, MsgIcon::Question, QString(), 2)) {
    case AnswerNo:
        return true;
    case AnswerCancel:
        memory_.SkipDistanceCheck = true;
        return false;
    default:
        return false;
    }
}

// ---- jogging

bool Rx720Jog::SendJogString(const JogPanel& panel, const QString& jogText) {
    const bool measured = jogText.startsWith(QLatin1Char('T'));
    const QChar axis = jogText.at(measured ? 1 : 0);
    const bool minus = jogText.endsWith(QLatin1Char('-'));
    float value = kFreeFormLength;
    if (measured) {
        const std::optional<double> typed =
            numericEntry(panel.distanceText(panel.distanceChoice()));
        if (!typed)
            return false;
        value = static_cast<float>(*typed);
    }
    if (minus)
        value = -value;
    const QString cmd = axis == QLatin1Char('X')
                            ? QStringLiteral("m") + QString::number(s_.steps.XToSteps(value)) +
                                  QStringLiteral(",0,0,0")
                            : QStringLiteral("m0,") + QString::number(s_.steps.ZToSteps(value)) +
                                  QStringLiteral(",0,0");
    s_.commands.SendAndGet(cmd, QStringLiteral("M"), false);
    return true;
}

// Polls "e" until the jog has ended. The feed sets how many polls without a change count as
// standing still (slow feeds move a step less often). With cWait the routine returns after that
// many unchanged polls plus one; with vWaitToStart those count only once the counters have
// changed, or once 3 s have passed without a start. With neither it polls once.
void Rx720Jog::RX720Jog_Count(bool cWait, bool vWaitToStart) {
    const bool outer = !std::exchange(following_, true);
    Rx720JogCount({r_.link, r_.machine, s_.commands, s_.replies, s_.counters, s_.clock, s_.events,
                   &s_.prompts},
                  lastCounters_, memory_.JogFeedRate, cWait, vWaitToStart);
    if (outer)
        following_ = false;
}

void Rx720Jog::MouseDown(JogPanel& panel, char axis, int direction) {
    if (following_)
        return;
    const OperationClaim jog(r_.operations, OperationKind::Jog);
    if (!jog)
        return;
    const int choice = panel.distanceChoice();
    if (choice != 0) {
        const QString text = panel.distanceText(choice);
        if (!boxHoldsNumber(distanceField(choice), text) || *numericEntry(text) <= 0)
            return;
    }
    // Named here, not as the box is left: the jog's own check, so the box keeps its text.
    if (panel.feedSelected() && !boxHoldsNumber(feedField(), panel.feedText()))
        return;
    if (ConfirmLargeJog(panel) || !CheckJogFeed(panel))
        return;
    const bool x = axis == 'X';
    if (x)
        panel.setArrowsEnabled(false);
    if (panel.feedSelected())
        SetJogFeed(panel, axis);
    else
        SendRapidSpeed(false);
    const QString text = QString(QLatin1Char(axis)) + QLatin1Char(direction < 0 ? '-' : '+');
    mouseHeld_ = true;
    if (choice == 0) {
        SendJogString(panel, text);
        // Until the button is let go or the window loses the focus, or the link closes: a closed
        // link answers at once and lets no event through, so the let-go would never be seen.
        // The jog is a wait on the operator's hand: each look at the counters paces it, and a
        // stop of the run or the window's Exit ends it as the let-go does.
        turnWait().every(0).until(
            [this] {
                if (!mouseHeld_ || r_.link.RX720InUse == 0)
                    return true;
                RX720Jog_Count(false, false);
                return false;
            },
            MachineWait::kNoTimeBound);
        stopJog();
        RX720Jog_Count(false, false);
        RX720Jog_Count(true, false);
    } else {
        SendJogString(panel, QLatin1Char('T') + text);
        RX720Jog_Count(true, true);
    }
    mouseHeld_ = false;
    if (x)
        panel.setArrowsEnabled(true);
}

std::optional<Rx720Jog::JogKey> Rx720Jog::jogKeyOf(int16_t scanCode) const {
    if (scanCode <= 0 || scanCode > 128)
        return std::nullopt; // outside the table: matches nothing
    const MachineSettings& set = r_.settings;
    const JogKey keys[] = {{set.XPlus, 'X', '+'},
                           {set.XMinus, 'X', '-'},
                           {set.ZPlus, 'Z', '+'},
                           {set.ZMinus, 'Z', '-'}};
    for (const JogKey& k : keys)
        if (k.scan == scanCode)
            return k;
    return std::nullopt;
}

void Rx720Jog::KeyUp(int16_t scanCode, uint64_t time) {
    if (keysDown_.erase(scanCode) != 0) {
        releasedScan_ = scanCode;
        releasedAt_ = time;
    }
    if (scanCode == heldScan_)
        keyHeld_ = false;
}

void Rx720Jog::FocusLost() {
    keyHeld_ = false;
    mouseHeld_ = false;
}

void Rx720Jog::zeroAxis(const QString& axis) {
    if (r_.run)
        r_.run->dropStopped(AxisZeroedText(axis));
    s_.board.ZeroAxisCounter(axis);
    s_.commands.DriverSend(QStringLiteral("e"), false);
    s_.commands.ProcessRX_Buf(false);
    // The board's time to zero its counter before it is read again.
    MachineWait::gap<MachineWait::Gap::CommandGap>(s_.clock).every(1).settle(0.1);
    s_.commands.DriverSend(QStringLiteral("e"), false);
    s_.commands.ProcessRX_Buf(false);
    s_.counters.UpdatePositionCounters();
}

bool Rx720Jog::KeyDown(JogPanel& panel, int keyCode, int shift, int16_t scanCode, bool autoRepeat,
                       uint64_t time) {
    const bool ctrl = (shift & kShiftCtrl) != 0;
    const bool jogKey = jogKeyOf(scanCode).has_value();
    // A press of a jog key already down is its repeat (a server that sends no release before a
    // repeat), and so is one stamped with the time of that key's release just before it.
    bool repeat = autoRepeat;
    if (jogKey) {
        repeat = repeat || keysDown_.count(scanCode) != 0 ||
                 (time != 0 && scanCode == releasedScan_ && time == releasedAt_);
        keysDown_.insert(scanCode);
        releasedScan_ = 0;
    }
    // The keys the window acts on itself besides the jog keys. The rapid speed goes out during
    // the window's own key jog, as it always has, but never inside another operation, whose
    // next move would take it.
    const bool ownJog = keyJogActive_ == 1 || following_;
    bool windowKey = false;
    if (keyCode == kKeypadMinus || keyCode == kMinus) {
        panel.selectFeed(true);
        windowKey = true;
    } else if (keyCode == kKeypadPlus || keyCode == kEquals) {
        panel.selectFeed(false);
        if (ownJog || !r_.operations.underWay())
            SendRapidSpeed(false);
        windowKey = true;
    }
    if (shift == kShiftAlt && keyCode >= kKey1 && keyCode <= kKey6) {
        panel.selectDistance(keyCode - kKey1 + 1);
        windowKey = true;
    }
    if (ownJog)
        return windowKey;
    // A held jog key's repeats never start a jog: not after a jog the focus, the link or a
    // limit sensor ended while the key stayed down, nor when the system delivers them late.
    if (repeat && jogKey)
        return true;
    // What follows starts something (a jog, a zeroing, the stop of a key that is no jog key, the
    // offset capture at the position, the position log): one at a time, and never inside
    // another operation, such as the return to start the window's button runs. A refused key
    // sends nothing; the window's own keys are still taken, so that none types into a box.
    const OperationClaim claim(r_.operations, OperationKind::Jog);
    if (!claim)
        return windowKey || jogKey || keyCode == kKeyX || keyCode == kKeyZ ||
               (shift == 0 && keyCode == kKeyL);
    if ((keyCode == kKeyX || keyCode == kKeyZ) && !ctrl) {
        zeroAxis(keyCode == kKeyX ? QStringLiteral("X") : QStringLiteral("Z"));
        return true;
    }
    if ((keyCode == kKeyX || keyCode == kKeyZ) && ctrl) {
        if (s_.captureToolOffset)
            s_.captureToolOffset(keyCode == kKeyX ? QStringLiteral("X") : QStringLiteral("Z"));
        offsetsChanged_ = true;
        windowKey = true;
    }
    if (shift == 0 && keyCode == kKeyL) {
        LogPosition();
        windowKey = true;
    }
    if (ctrl)
        return windowKey;

    keyJogActive_ = 1;
    const int choice = panel.distanceChoice();
    const QString prefix = choice == 0 ? QString() : QStringLiteral("T");
    const std::optional<JogKey> match = jogKeyOf(scanCode);
    if (!match) {
        stopJog();
        keyJogActive_ = 0;
        return windowKey;
    }
    // A distance or feed that is no number as a whole is named before anything is sent.
    if ((choice != 0 && !boxHoldsNumber(distanceField(choice), panel.distanceText(choice))) ||
        (panel.feedSelected() && !boxHoldsNumber(feedField(), panel.feedText()))) {
        keyJogActive_ = 0;
        return true;
    }
    // Held from here: the feed's velocity command lets events through, the release among them.
    keyHeld_ = true;
    heldScan_ = scanCode;
    if (panel.feedSelected())
        SetJogFeed(panel, match->axis);
    const QString text = prefix + QLatin1Char(match->axis) + QLatin1Char(match->sign);
    // A measured distance that is no number moves nothing; the key still counts as a jog key.
    if (SendJogString(panel, text)) {
        // Held as the button is: a wait on the key's release, paced by the counters' reads.
        turnWait().every(0).until(
            [this] {
                RX720Jog_Count(false, false);
                return !keyHeld_ || r_.link.RX720InUse == 0;
            },
            MachineWait::kNoTimeBound);
        if (choice == 0) {
            stopJog();
            RX720Jog_Count(false, false);
        }
        RX720Jog_Count(true, false);
    }
    keyHeld_ = false;
    heldScan_ = 0;
    keyJogActive_ = 0;
    return true;
}

// ---- turret

bool Rx720Jog::revLockShown() const {
    const MachineSettings& s = r_.settings;
    return s.Axis3Type == 1 && r_.machine.MachineMode == 1 && s.StepsReverseLock != 0;
}

bool Rx720Jog::advanceShown() const {
    const MachineSettings& s = r_.settings;
    return s.Axis3Type == 1 && r_.machine.MachineMode == 1 && s.StepsPerToolStation != 0;
}

namespace {} // namespace

MachineWait Rx720Jog::turnWait() {
    MachineWait turn = MachineWait::forRun(s_.clock, s_.events, r_.run);
    turn.alsoStoppedBy([this, exits = exits_] { return exits_ != exits; });
    return turn;
}

bool Rx720Jog::turretMove(int32_t steps, const MachineWait& turn) {
    const MachineSettings& s = r_.settings;
    s_.board.NewHvControl(8, 1);
    s_.board.SendSpeedTriple(s.Axis3TurretUnrampedSpeed, s.Axis3TurretSpeed, s.Axis3TurretAccel);
    s_.commands.SendAndGet(TurretSpeedCommand(s), QStringLiteral("V"), true);
    return lockMove(steps, turn);
}

bool Rx720Jog::lockMove(int32_t steps, const MachineWait& turn) {
    // Each step here waits on the board with the window's events let through: a stop met
    // meanwhile leaves the turret where the stop left it.
    if (turn.stopped())
        return false;
    NoteTurretMove(s_.commands, r_.link, r_.machine, steps);
    if (turn.stopped())
        return false;
    s_.commands.SendAndGet(QStringLiteral("m0,0,") + QString::number(steps) + QStringLiteral(",0"),
                           QStringLiteral("M"), true);
    if (s_.waitForTurretToStop)
        s_.waitForTurretToStop(kTurretWait, turn);
    return true;
}

void Rx720Jog::RevLock() {
    const OperationClaim turret(r_.operations, OperationKind::Jog);
    if (!turret)
        return;
    const MachineSettings& s = r_.settings;
    if (s.StepsReverseLock == 0 || s.Axis3Type != 1)
        return;
    const int32_t lock =
        TurretLockBack(s.StepsPerToolStation, s.StepsReverseLock, kTurretButtonLockBack);
    if (lock == 0)
        return;
    turretMove(lock, turnWait());
    s_.board.SendSpeedLimits();
    s_.board.NewHvControl(8, 0);
}

void Rx720Jog::AdvanceTool() {
    // A click while the turret still turns is refused with every other start: the turn under
    // way ends first, so every advance overshoots by the lock distance and locks back.
    const OperationClaim turret(r_.operations, OperationKind::Jog);
    if (!turret)
        return;
    const MachineSettings& s = r_.settings;
    if (s.StepsPerToolStation == 0 || s.Axis3Type != 1 || r_.machine.MachineMode != 1)
        return;
    const int32_t steps =
        s.StepsPerToolStation + signOf(s.StepsPerToolStation) * std::abs(s.StepsReverseLock);
    if (steps == 0)
        return;
    // A stop during the turn (Exit, Esc, the close box, an end request) leaves the turn to the
    // stop: no move back into the lock goes out after it.
    const MachineWait turn = turnWait();
    if (turretMove(steps, turn) && s.StepsReverseLock != 0) {
        const int32_t lock =
            TurretLockBack(s.StepsPerToolStation, s.StepsReverseLock, kTurretButtonLockBack);
        if (lock != 0)
            lockMove(lock, turn);
    }
    s_.board.SendSpeedLimits();
    s_.board.NewHvControl(8, 0);
}

// ---- position log and tool offsets

QString Rx720Jog::PositionLogLine() const {
    return QStringLiteral("X") + numberText(r_.machine.mxpos) + QStringLiteral(" Z") +
           numberText(r_.machine.mzpos) + QStringLiteral("   /-- Log current position\r\n");
}

void Rx720Jog::LogPosition() {
    // The board's word for where the tool stands, not the position last kept (which M66 sets
    // to zero as its window opens).
    if (r_.machine.MachineMode != 0 && rx720Open()) {
        s_.commands.ReadCounters();
        s_.counters.UpdatePositionCounters();
    }
    const QString line = PositionLogLine();
    s_.editor.edit([line](const QString& shown) {
        if (shown.isEmpty())
            return line;
        if (shown.endsWith(QLatin1Char('\n')))
            return shown + line;
        return shown + QStringLiteral("\r\n") + line;
    });
}

void Rx720Jog::WriteToolMetaCommands() {
    ToolTable& t = r_.tools;
    bool changed = false;
    for (size_t i = 1; i < xOffsetAtOpen_.size(); ++i) {
        if (t.XToolOffset[i] != xOffsetAtOpen_[i] || t.ZToolOffset[i] != zOffsetAtOpen_[i]) {
            t.ToolUsed[i] = true;
            changed = true;
        }
    }
    if (!changed)
        return;
    if (s_.prompts.messageBox(
            QStringLiteral("At least one X and/or Z-Offset value(s) have changed.\r\n\r\n"
                           "Would you like to write the Tool Meta-Commands to the current G-Code "
                           "program ?"),
            MsgButtons::YesNo, MsgIcon::Question,
            QStringLiteral("Write Meta-Commands")) != AnswerYes)
        return;
    // The lines as the tools stand now, whenever the editor takes them.
    QStringList lines;
    for (size_t i = 1; i < t.ToolUsed.size(); ++i) {
        if (t.ToolUsed[i])
            lines << ToolMetaLine(t, int(i));
    }
    s_.editor.edit([lines](const QString& shown) {
        QString text = shown;
        RemoveToolMetaCommands(text);
        for (const QString& line : lines)
            WriteMetaCommand(line, text);
        return text;
    });
}
