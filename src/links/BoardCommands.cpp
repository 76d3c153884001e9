#include "links/BoardCommands.h"

#include "links/ControllerCommandLayer.h"
#include "links/ControllerLink.h"
#include "platform/Clock.h"
#include "platform/EncoderBoard.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/BoardPosition.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <optional>

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
constexpr int16_t kStatusPanel = 2;

QString numbers(std::initializer_list<long long> values) {
    QString text;
    for (long long v : values) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += QString::number(v);
    }
    return text;
}
} // namespace

bool EncoderBoardPresent(const MachineSettings& settings, const EncoderBoard& board) {
    return !isRx720Card(settings.CardType) && board.supported() && settings.CanvellAddress != 0;
}

void RefuseZeroSetting(OperatorPrompts& prompts, const QString& what) {
    prompts.messageBox(QLatin1Char('"') + what +
                           QStringLiteral("\" is 0 and cannot be used.\r\r"
                                          "Check the settings in Options-Machine Parameters."),
                       MsgButtons::OkOnly, MsgIcon::Exclamation, kSystemMessage);
}

BoardCommands::BoardCommands(Records records, Services services) : r_(records), s_(services) {}

bool BoardCommands::rx720() const {
    return isRx720Card(r_.settings.CardType);
}

void BoardCommands::NewHvControl(int16_t outputNo, int16_t state) {
    if (r_.program.FileLoading)
        return;
    sendOutput(outputNo, state);
    if (outputNo < 0 || outputNo >= int16_t(r_.machine.OutputStates.size())) {
        s_.errors.ReportError(Err::SubscriptOutOfRange,
                              QStringLiteral("NewHvControl (%1, %2)").arg(outputNo).arg(state));
        return;
    }
    const auto n = size_t(outputNo);
    if (state != r_.machine.OutputStates[n] && r_.run.running()) {
        s_.window.setProgressVisible(false);
        const float delay = state == 0   ? r_.settings.DelayAfterOff[n]
                            : state == 1 ? r_.settings.DelayAfterOn[n]
                                         : 0.0f;
        if (delay > 0)
            waitOutputDelay(delay);
        s_.window.setProgressVisible(true);
    }
    r_.machine.OutputStates[n] = state;
}

void BoardCommands::SendOutputStates() {
    for (int16_t n = 1; n < int16_t(r_.machine.OutputStates.size()); ++n) {
        sendOutput(n, r_.machine.OutputStates[size_t(n)]);
    }
}

void BoardCommands::sendOutput(int16_t outputNo, int16_t state) {
    // The RX720's outputs are active low.
    const bool board = rx720();
    const int32_t level = board ? 1 - state : state;
    const bool linked = !board || r_.link.RX720InUse != 0;
    s_.commands.SendAndGet(QStringLiteral("c") + numbers({outputNo, level}), QStringLiteral("C"));
    // A plug-in card answers nothing: what it was sent is what it does.
    const bool confirmed =
        !board || (linked && s_.commands.answered() && !s_.commands.lastReadFailed());
    if (outputNo < 1 || outputNo > 8)
        return;
    const auto n = size_t(outputNo);
    if (state != 0 && linked) {
        ++r_.link.OutputOnsSent[n];
        if (confirmed)
            ++r_.link.OutputOnsConfirmed[n];
    }
    if (!confirmed)
        return;
    const auto bit = static_cast<uint16_t>(1u << outputNo);
    confirmedOn_ = state != 0 ? static_cast<uint16_t>(confirmedOn_ | bit)
                              : static_cast<uint16_t>(confirmedOn_ & ~bit);
}

void BoardCommands::waitOutputDelay(float delay) {
    s_.window.setProgressVisible(false);
    s_.window.showStatusBar();
    const double start = s_.clock.seconds();
    // The window stays live and a stop ends the delay at once: the operator's stop must not
    // wait for a relay to settle (the step after the delay sees the stop and sends nothing).
    // The window takes the operator's clicks meanwhile as in any other wait of a run.
    MachineWait(s_.clock, s_.events, r_.run)
        .until(
            [&] {
                const double elapsed = s_.clock.seconds() - start;
                if (!(static_cast<float>(elapsed) < delay))
                    return true;
                SetStatusPanel(s_.status, kStatusPanel,
                               QStringLiteral("STATUS: Delay ") + formatNumber(elapsed, u"###.00"));
                return false;
            },
            MachineWait::kNoTimeBound);
    s_.window.setProgressVisible(true);
}

void BoardCommands::StartJog(int16_t scanCode) {
    SetDrivePower(15);
    int16_t fast = 0;
    int16_t slow = 0;
    SplitStepRate(r_.settings, r_.settings.FastJogSpeed, fast, kCardStepClock);
    SplitStepRate(r_.settings, r_.settings.SlowJogSpeed, slow, kCardStepClock);
    s_.commands.SendAndGet(rx720() ? QStringLiteral("j1")
                                   : QStringLiteral("j") + numbers({fast, slow, scanCode}),
                           QStringLiteral("J"));
    SetDrivePower(10);
}

void BoardCommands::StopJog() {
    if (!rx720() || r_.machine.MachineMode != 1 || r_.link.RX720InUse != 1)
        return;
    s_.commands.SendAndGet(QStringLiteral("J0"), QStringLiteral("J"));
}

void BoardCommands::ZeroAxisCounter(const QString& axis) {
    ControllerCommandLayer& c = s_.commands;
    c.DriverSend(QStringLiteral("e"), false);
    c.DriverGet(QString(), QStringLiteral("E"), true, true);
    // Without the board's counters there is nothing to load them back from.
    if (!c.answered())
        return;
    c.WaitForReply(QStringLiteral("E"));
    c.WaitForCounterReply();
    std::array<int32_t, 7>& v = r_.link.StatusArray;
    // The RX720 replies its four counters from the first value on, a plug-in card from the
    // second.
    const size_t first = rx720() ? 1 : 2;
    const bool x = axis == QLatin1String("X");
    const bool z = axis == QLatin1String("Z");
    if (x || z)
        v[first + (x ? 0 : 1)] = 0;
    if (!rx720() && (x || z))
        s_.encoderBoard.trClrPos(x ? EncoderBoard::kChannelX : EncoderBoard::kChannelZ);
    const int32_t xSteps = v[first];
    const int32_t zSteps = v[first + 1];
    c.DriverSend(QStringLiteral("l") + numbers({xSteps, zSteps, v[first + 2], v[first + 3]}),
                 false);
    c.DriverGet(QString(), QStringLiteral("L"), true, true);
    r_.machine.RoundingErrors.ClearAccumulatedErrors();
    // The axis is at zero only once the board holds it there.
    // In program coordinates the zeroed counter reads the G92 offset, as the counters shown do.
    if (rx720() && c.loadTaken(xSteps, zSteps)) {
        if (x)
            r_.machine.ProgramX = r_.machine.CoordOffsetX;
        if (z)
            r_.machine.ProgramZ = r_.machine.CoordOffsetZ;
    }
}

void BoardCommands::SetDrivePower(int16_t level) {
    if (rx720())
        return;
    s_.commands.SendAndGet(QStringLiteral("u") + QString::number(level), QString());
}

void BoardCommands::FBandBL() {
    const MachineSettings& st = r_.settings;
    s_.commands.SendAndGet(QStringLiteral("D") +
                               numbers({int32_t(st.XBacklashDirection) * st.XPolarity,
                                        int32_t(st.ZBacklashDirection) * st.ZPolarity, 0, 0}),
                           QStringLiteral("D"));
    // The backlash is a fixed amount of steps: it is rounded on its own, without the fraction
    // of a step that manual moves carry, and leaves that carry alone.
    if (st.MachineScale == 0) {
        RefuseZeroSetting(s_.prompts, QStringLiteral("Machining Scale"));
    } else {
        auto steps = [&](float product) -> std::optional<int32_t> {
            const std::optional<int32_t> whole = toInt32(product);
            if (!whole)
                return std::nullopt;
            return toInt32(std::abs(double(*whole)) / double(st.MachineScale));
        };
        const std::optional<int32_t> bx = steps(XStepProduct(st, st.XBacklash));
        const std::optional<int32_t> bz = steps(ZStepProduct(st, st.ZBacklash));
        if (bx && bz)
            s_.commands.SendAndGet(QStringLiteral("B") + numbers({*bx, *bz, 0, 0}),
                                   QStringLiteral("B"));
        else
            s_.errors.ReportError(Err::Overflow, QStringLiteral("FBandBL ( )"));
    }
    EncoderMaybe();
}

void BoardCommands::EncoderMaybe() {
    r_.machine.EncoderMask =
        int16_t(r_.settings.XEncoderActive + 2 * int32_t(r_.settings.ZEncoderActive));
    SetEncoderWindow(r_.settings.EncoderAutoCorrect);
}

void BoardCommands::SetEncoderWindow(int16_t autoFix) {
    if (!EncoderBoardPresent(r_.settings, s_.encoderBoard))
        return;
    s_.commands.DriverSend(QStringLiteral("w") + numbers({r_.settings.EncoderTolerance,
                                                          r_.machine.EncoderMask, autoFix}),
                           true);
}

void BoardCommands::CheckShield() {
    if (rx720() || r_.machine.MachineMode == 0)
        return;
    MachineState& m = r_.machine;
    // Until the shield reads closed, the window live meanwhile (the operator closes it); a stop
    // ends the wait. The operator's wait: no bound of its own.
    MachineWait shieldWait(s_.clock, s_.events, r_.run);
    shieldWait.every(1).until(
        [&] {
            s_.commands.SendAndGet(QStringLiteral("s"), QString());
            s_.commands.WaitForReply(QStringLiteral("S"));
            const int32_t shield = r_.link.StatusArray[3];
            if (shield == 0) {
                if (s_.window.spindleButtonOn() && m.SpindleState == 0 && r_.run.MoveMode == 0) {
                    m.SpindleState = 1;
                    s_.spindle.SpindleCommand(1);
                    // The spindle's time to settle; a stop ends it, and the caller asks.
                    MachineWait(shieldWait).settle(1.0);
                }
                return true;
            }
            if (shield != 1)
                return false;
            if (m.SpindleState == 1 || m.SpindleState == 2) {
                m.SpindleState = 0;
                m.SpindleSpeed = 0;
                s_.spindle.SpindleCommand(0);
            }
            // With feed hold on, the machine's own hold shows the operator why nothing
            // moves.
            if (r_.settings.FeedholdMode == 0)
                s_.prompts.messageBox(
                    QStringLiteral(" Shield is open! Close shield to start machining... "),
                    MsgButtons::OkOnly, MsgIcon::None, kSystemMessage);
            return false;
        },
        MachineWait::kNoTimeBound);
}

void BoardCommands::sendSpeedCommand(int32_t unramped, int32_t maxSpeed, int32_t accel) {
    // The board's gaps around the speed command's reply: nothing breaks into them.
    MachineWait gap = MachineWait::gap<MachineWait::Gap::CommandGap>(s_.clock);
    s_.commands.DriverSend(QStringLiteral("f") + numbers({unramped, maxSpeed, accel}), true);
    gap.settle(0.005);
    s_.commands.DriverGet(QString(), QStringLiteral("F"), true, true);
    gap.settle(0.005);
}

void BoardCommands::SendSpeedLimits() {
    MachineSettings& st = r_.settings;
    if (r_.machine.MachineMode == 1 || r_.program.FileLoading)
        sendSpeedCommand(st.MaximumUnrampedSpeed, st.MaximumSpeed, st.AccelerationRate);
    SplitStepRate(st, st.MaximumSpeed, r_.machine.MaxSpeedWord, kCardStepClock);
    int16_t jogDivisor = 0;
    SplitStepRate(st, st.FastJogSpeed, jogDivisor, kCardStepClock);
    SplitStepRate(st, st.SlowJogSpeed, jogDivisor, kCardStepClock);
}

void BoardCommands::SendSpeedTriple(int32_t unramped, int32_t maxSpeed, int32_t accel) {
    if (r_.machine.MachineMode != 1 || unramped <= 0 || maxSpeed <= 0 || accel <= 0)
        return;
    sendSpeedCommand(unramped, maxSpeed, accel);
}

void BoardCommands::ResendAfterStop() {
    EncoderMaybe();
    SendSpeedLimits();
    MachineWait::turn<MachineWait::Turn::AfterStop>(s_.events);
}
