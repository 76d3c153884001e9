#include "links/ControllerBoard.h"

#include "links/CommLogSink.h"
#include "links/ControllerLink.h"
#include "links/PacketFrame.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/BoardPosition.h"
#include "settings/Helpers.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/VbValue.h"

#include <cmath>

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
} // namespace

int32_t BaudCodeFor(int32_t baudRate) {
    switch (baudRate) {
    case 19200:
        return 6;
    case 38400:
        return 7;
    case 57600:
        return 8;
    case 115200:
        return 9;
    default:
        return 5;
    }
}

BoardControllerServices::BoardControllerServices(ControllerLink& link,
                                                 ControllerCommandLayer& commands,
                                                 BoardCommands& board, BoardLink& rx720,
                                                 CommLogSink& commLog, OperatorPrompts& prompts)
    : link_(link), commands_(commands), board_(board), rx720_(rx720), commLog_(commLog),
      prompts_(prompts) {}

void BoardControllerServices::CloseControllerPort() {
    if (link_.RX720InUse == 0)
        return;
    const int32_t closed = rx720_.rxCloseComm(link_.ControllerPortInUse);
    link_.RX720InUse = 0;
    if (closed != 1)
        prompts_.messageBox(
            QStringLiteral("Error closing COM Port. You may need to re-start your computer."),
            MsgButtons::OkOnly, MsgIcon::Critical, kSystemMessage);
}

BoardLinkStartup::BoardLinkStartup(ControllerLink& link, MachineSettings& settings,
                                   MachineState& machine, ControllerCommandLayer& commands,
                                   BoardCommands& board, BoardLink& rx720, StepScale& steps,
                                   OperatorPrompts& prompts, Clock& clock, EventPump& events,
                                   LinkStartup& notOnTheBoard)
    : link_(link), settings_(settings), machine_(machine), commands_(commands), board_(board),
      rx720_(rx720), steps_(steps), prompts_(prompts), clock_(clock), events_(events),
      notOnTheBoard_(notOnTheBoard) {}

int16_t BoardLinkStartup::InitControllerCard(const QString& cardType, int16_t cardAddress, bool) {
    if (link_.RX720InUse != 0)
        return machine_.ControllerOnline;
    if (isRx720Card(cardType)) {
        // Whichever command connects (start-up, Init As Start Position, Set New Position, the
        // machine parameters), the set-up is an operation: a lost reply is asked for again.
        const QuietReads quiet(commands_);
        ConnectController();
        if (link_.RX720InUse != 0 && link_.BoardLost)
            CheckCountersOfLostBoard();
        return link_.RX720InUse != 0 ? 4 : 0;
    }
    if (cardAddress < 100) {
        prompts_.messageBox(QStringLiteral("Invalid card address!"), MsgButtons::OkOnly,
                            MsgIcon::Exclamation, kSystemMessage);
        return 0;
    }
    int32_t answer = 0;
    for (int i = 0; i < 10; ++i) {
        commands_.DriverSend(QStringLiteral("k") + QString::number(cardAddress), true);
        commands_.DriverGet(QString(), QString(), true, true);
        answer = static_cast<int16_t>(link_.StatusArray[2]);
        if (answer > 0)
            break;
    }
    if (answer == 0) {
        prompts_.messageBox(QString(26, QLatin1Char(' ')) +
                                QStringLiteral("Card not found!\r\r"
                                               "Check controller settings in Options-Machine "
                                               "Parameters\r"),
                            MsgButtons::OkOnly, MsgIcon::Exclamation, kSystemMessage);
        return 0;
    }
    const QString type = cardType.toUpper();
    const int16_t family = type == QLatin1String("BRINDLE")   ? 1
                           : type == QLatin1String("STROBEL") ? 2
                                                              : 3;
    commands_.SendAndGet(QStringLiteral("z") + QString::number(family), QStringLiteral("Z"));
    return family;
}

void BoardLinkStartup::OpenControllerPort() {
    link_.ControllerPortInUse = settings_.RX720ComPort;
    link_.RX720InUse =
        rx720_.rxInitComm(link_.ControllerPortInUse, BaudCodeFor(settings_.RX720BaudRate));
}

void BoardLinkStartup::ConnectController() {
    OpenControllerPort();
    if (link_.RX720InUse == 0)
        return;
    commands_.SendAndGet(QStringLiteral("Q"), QStringLiteral("Q"));
    // Halted, the board gets its outputs as the window shows them before anything else: a
    // board that comes back after a loss still has the relays it had (the stop's outputs-off
    // went to it while it was silent), a spindle among them.
    board_.SendOutputStates();

    // The board's version and free buffer are read after the time it takes to answer.
    MachineWait answerTime = MachineWait::gap<MachineWait::Gap::CommandGap>(clock_);
    answerTime.every(1);
    commands_.DriverSend(QStringLiteral("?"), true);
    answerTime.settle(0.2);
    commands_.ProcessRX_Buf(false);
    link_.ControllerVersion = link_.CommandResponse;

    commands_.DriverSend(QStringLiteral("%"), true);
    answerTime.settle(0.2);
    commands_.DriverGet(QString(), QStringLiteral("%"), true, true);
    if (!link_.CommandResponse.startsWith(QLatin1Char('%')))
        commands_.WaitForReply(QStringLiteral("%"));
    const double free = roundHalfEven(ParseDecimal(link_.CommandResponse) - 50);
    link_.FreeContourBuffer = free < 1000 ? 1000 : static_cast<int32_t>(std::min(free, 2.0e9));

    commands_.SendAndGet(QStringLiteral("j0"), QStringLiteral("J"));
    commands_.SendAndGet(QStringLiteral("i1"), QStringLiteral("I"));
    commands_.SendAndGet(JogDivisorCommand(), QStringLiteral("G"));
    commands_.SendAndGet(QStringLiteral("p1,2,2"), QStringLiteral("P"));
    commands_.SendAndGet(settings_.FeedholdMode == 1 ? QStringLiteral(";1") : QStringLiteral(";0"),
                         QStringLiteral(";"));
}

bool BoardLinkStartup::CheckCountersOfLostBoard() {
    static const QString kReconnected = QStringLiteral("RX720 Reconnected");
    const float x = machine_.mxpos;
    const float z = machine_.mzpos;
    // Read in whichever mode the window is in: the position the program goes on from is the
    // board's from here on, also when Machine mode is chosen later.
    commands_.chkRX_Count(QString());
    // A link closed again during the read leaves the board given up on.
    if (link_.RX720InUse == 0)
        return false;
    link_.BoardLost = false;
    // The board is set up whatever the operator answers below: only the position is in doubt.
    // Counters not confirmed are not the position: the program keeps the one it knew, which
    // counts as unknown until it is set again.
    const auto setUp = [this, x, z](bool confirmed) {
        if (!confirmed) {
            machine_.mxpos = x;
            machine_.mzpos = z;
            machine_.PositionUnknown = true;
        }
        // The next line starts from here, not from where the program was before the loss
        // (Machine mode only: the switch to it takes the counters too).
        if (machine_.MachineMode != 0)
            TakePositionFromCounters(machine_);
        board_.FBandBL();
        board_.SendSpeedLimits();
        return confirmed;
    };
    // Counters that were never read compare with nothing.
    if (commands_.lastReadFailed())
        return setUp(false);
    // A position set by the program rather than read (the start point loaded, say) comes back
    // from the counters within a step of itself.
    const auto near = [](float a, float b, float step) { return std::abs(a - b) < step / 2; };
    const bool unchanged = near(machine_.mxpos, x, std::abs(steps_.XStepsToUnits(1))) &&
                           near(machine_.mzpos, z, std::abs(steps_.ZStepsToUnits(1)));
    if (unchanged) {
        prompts_.messageBox(UsbLink::MessageA(), MsgButtons::OkOnly, MsgIcon::Information,
                            kReconnected);
    } else if (machine_.mxpos == 0 && machine_.mzpos == 0) {
        if (prompts_.messageBox(UsbLink::MessageB(), MsgButtons::YesNo, MsgIcon::Question,
                                kReconnected) != AnswerYes)
            return setUp(false);
        machine_.mxpos = x;
        machine_.mzpos = z;
        const int32_t xSteps = steps_.XToSteps(x);
        const int32_t zSteps = steps_.ZToSteps(z);
        LoadCounters(commands_, xSteps, zSteps, machine_);
        if (!commands_.loadTaken(xSteps, zSteps))
            return setUp(false);
    } else if (prompts_.messageBox(UsbLink::MessageC(machine_.mxpos, machine_.mzpos),
                                   MsgButtons::YesNo, MsgIcon::Question,
                                   kReconnected) != AnswerYes) {
        return setUp(false);
    }
    return setUp(true);
}

double BoardLinkStartup::RoundJogResolution(double resolution) const {
    return ::RoundJogResolution(settings_, resolution);
}

QString BoardLinkStartup::JogDivisorCommand() {
    static constexpr double kDefaults[4] = {0.05, 0.01, 0.005, 0.001};
    double* res[4] = {&settings_.JogResolution1, &settings_.JogResolution2,
                      &settings_.JogResolution3, &settings_.JogResolution4};
    for (int i = 0; i < 4; ++i) {
        if (!(*res[i] > 0))
            *res[i] = kDefaults[i];
    }
    const double s = settings_.XStepsInRev;
    const double p = settings_.XScrewPitch;
    // The divisors divide by the steps per unit: a setting of 0 there is refused and the board
    // gets the divisors it takes when no others fit.
    if (s == 0 || p == 0) {
        RefuseZeroSetting(prompts_, s == 0 ? QStringLiteral("X Logical Steps per Revolution")
                                           : QStringLiteral("X Lead Screw Pitch"));
        return QStringLiteral("G1000,2000,4000,8000,10000");
    }
    double base = std::floor(32768 / (s * p)) * s * p * 2;
    for (double* r : res)
        *r = RoundJogResolution(*r);
    double d[4];
    bool usable = true;
    for (int i = 0; i < 4; ++i) {
        d[i] = std::floor(base / (*res[i] * s * p));
        usable = usable && d[i] >= 1;
    }
    if (!usable) {
        d[0] = 1000, d[1] = 2000, d[2] = 4000, d[3] = 8000;
        base = 10000;
    }
    return QStringLiteral("G%1,%2,%3,%4,%5")
        .arg(qint64(d[0]))
        .arg(qint64(d[1]))
        .arg(qint64(d[2]))
        .arg(qint64(d[3]))
        .arg(qint64(std::floor(base)));
}

ControllerBoard::ControllerBoard(Records r, Services s)
    : rx720_(r.link, s.port, s.clock, s.events, s.offlineDialog, s.commLog),
      // The USB link's reconnect sets the board up again through the command layer and the
      // start-up built below; it keeps them by reference and uses them only after construction.
      usb_({r.link, r.machine, r.run},
           {s.usbDevice, s.clock, s.events, s.status, s.prompts, s.offlineDialog, s.commLog,
            s.usbReconnect, s.steps, commands_, startup_}),
      roads_(r.link, rx720_, usb_),
      commands_({r.link, r.settings, r.machine, r.run, r.interp},
                {roads_, s.card, s.events, s.status, s.prompts, s.commLog, s.moves, s.steps, s.lock,
                 s.clock, s.spindle}),
      board_({r.link, r.settings, r.machine, r.run, r.program},
             {commands_, s.encoderBoard, s.window, s.spindle, s.status, s.prompts, s.errors,
              s.clock, s.events}),
      controller_(r.link, commands_, board_, roads_, s.commLog, s.prompts),
      startup_(r.link, r.settings, r.machine, commands_, board_, roads_, s.steps, s.prompts,
               s.clock, s.events, s.startupNotOnTheBoard) {
    rx720_.letStopsIn([this] { return commands_.stopMayCome(); });
}
