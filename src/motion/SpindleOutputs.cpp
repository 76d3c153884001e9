#include "motion/SpindleOutputs.h"

#include "interpreter/InterpreterPorts.h"
#include "interpreter/RunnerPorts.h"
#include "links/BoardCommands.h"
#include "links/CommandLayer.h"
#include "links/ControllerCommandLayer.h"
#include "links/ControllerLink.h"
#include "links/SpeedPotTurn.h"
#include "links/SpindleDrive.h"
#include "motion/OperationPorts.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/OperatorPrompts.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"

namespace {
constexpr int16_t kSpindleOutput = 1;
constexpr int16_t kStopPulseOutput = 4;
constexpr int16_t kReverseOutput = 5;
const QString kOn = QStringLiteral("ON");
const QString kOff = QStringLiteral("OFF");
} // namespace

bool SpindleOutputs::serialDriveInUse() const {
    return r_.settings.SerialSpindleControl == 1 ||
           (r_.settings.Teco7300CVSpindle && r_.spindle.Teco7300CVPresent);
}

bool SpindleOutputs::sorvexSelected() const {
    return r_.settings.SerialSpindleControl == 1 && r_.spindle.SorvexOnline;
}

bool SpindleOutputs::tecoSelected() const {
    return r_.settings.Teco7300CVSpindle && r_.spindle.Teco7300CVPresent;
}

void SpindleOutputs::output(int16_t number, int16_t state) {
    s_.board.NewHvControl(number, state);
}

void SpindleOutputs::SpindleCommand(int16_t direction) {
    MachineState& m = r_.machine;
    const bool pulses = r_.settings.SpindlePulseMode == 1;
    // The output alone would not turn a spindle its serial drive is meant to turn.
    if (m.MachineMode == 1 && (direction == 1 || direction == 2) &&
        NamedSpindleDriveOffLine(r_.settings, r_.spindle)) {
        s_.prompts.messageBox(SpindleDriveOffLineText(r_.run.running() ? DriveOffLineAt::Run
                                                                       : DriveOffLineAt::Manual),
                              MsgButtons::OkOnly, MsgIcon::Exclamation,
                              QStringLiteral("System Message"));
        driveFailed();
        return;
    }
    const bool start = direction == 1 || direction == 2;
    // The waits of a start (the drive's spin-up, the relay's settle) end at once on a stop, and
    // nothing goes on after one: the stop switches the outputs off (and the drive with them),
    // and a relay switched on after it would start the spindle the operator just stopped.
    MachineWait wait(s_.clock, s_.events, r_.run);
    // The drive reported the spindle at its speed: from here on it must report it turning.
    bool drivenAtSpeed = false;
    if (m.MachineMode == 1 && serialDriveInUse()) {
        const bool waitForSpeed = r_.interp.SWord >= 0;
        const bool sorvex = sorvexSelected();
        const bool teco = !sorvex && tecoSelected();
        int32_t result = 0;
        if (sorvex)
            result = s_.drives.svRunSpindle(direction, waitForSpeed ? 1 : 0);
        else if (teco)
            result = s_.drives.Teco7300_StartSpindle(direction, waitForSpeed);
        if (start && wait.stopped())
            return;
        if (result == kDriveRefused || driveLost(sorvex, teco)) {
            driveFailed();
            return;
        }
        drivenAtSpeed = waitForSpeed && result == 1;
        if (result == -1 && r_.run.running())
            s_.prompts.messageBox(QStringLiteral("** Warning: Timeout while waiting for motor "
                                                 "speed& ***"),
                                  MsgButtons::OkOnly, MsgIcon::None);
    }
    if (start) {
        if (wait.stopped())
            return;
        const int16_t on = direction == 1 ? kSpindleOutput : kReverseOutput;
        output(direction == 1 ? kReverseOutput : kSpindleOutput, 0);
        output(on, 1);
        // Only a start from standstill waits for the relay and the motor to settle. A stop
        // meanwhile takes the relay off again at once, whoever switches the rest off. A drive
        // at speed that trips meanwhile is found as during a dwell, and stops the run there.
        if (drivenAtSpeed)
            wait.serving([this] { return s_.driveWatch.WatchDriveBetweenMoves(); });
        if (m.SpindleStarted == 0 && wait.settle(kStartWaitSeconds) == WaitEnd::Stopped) {
            output(on, 0);
            s_.operation.setSpindleTag(kOff);
            return;
        }
        m.SpindleStarted = 1;
        if (pulses) {
            output(on, 0);
            s_.operation.setSpindleTag(kOff);
        } else {
            s_.operation.setSpindleTag(kOn);
        }
    } else if (direction == 0) {
        output(kSpindleOutput, 0);
        output(kReverseOutput, 0);
        m.SpindleStarted = 0;
        if (pulses) {
            output(kStopPulseOutput, 1);
            MachineWait::gap<MachineWait::Gap::OutputPulse>(s_.clock).every(1).settle(
                kStopPulseSeconds);
            output(kStopPulseOutput, 0);
        }
        s_.operation.setSpindleTag(kOff);
        // What the drive said of its stop, once the outputs are off.
        s_.drives.tellHeldFault();
    }
}

bool SpindleOutputs::driveLost(bool sorvexBefore, bool tecoBefore) const {
    return (sorvexBefore && !r_.spindle.SorvexOnline) ||
           (tecoBefore && !r_.spindle.Teco7300CVPresent);
}

void SpindleOutputs::driveFailed() {
    // The drive did not start the spindle, or over a fault it was given up and may not have
    // stopped it: the outputs go off and nothing shows the spindle running. Whatever runs stops
    // here (the board too), as the next feed would cut with a standing (or unknown) spindle.
    MachineState& m = r_.machine;
    const bool stopRun = r_.run.running();
    output(kSpindleOutput, 0);
    output(kReverseOutput, 0);
    m.SpindleStarted = 0;
    m.SpindleState = 0;
    m.SpindleSpeed = 0;
    s_.operation.setSpindleTag(kOff);
    if (stopRun)
        s_.stopper.StopProgramForFault();
    // The drive's word on why, once the outputs are off and the run stopped.
    s_.drives.tellHeldFault();
    s_.window.UpdateOutputButtons();
}

void SpindleOutputs::StartSpindle() {
    const MachineState& m = r_.machine;
    if (m.MachineMode == 1 && r_.settings.Axis4Type != 2) {
        if (AskSpindleSpeed() == AnswerCancel)
            s_.stopper.StopProgram();
    } else if (m.MachineMode == 1) {
        SpindleCommand(m.SpindleState);
    }
    // A start the drive refused has left the spindle off.
    s_.operation.setSpindleTag(m.MachineMode == 1 && m.SpindleState == 0 ? kOff : kOn);
    s_.window.UpdateOutputButtons();
}

int16_t SpindleOutputs::AskSpindleSpeed() {
    const int16_t asked = r_.machine.SpindleState;
    const MachineWait start(s_.clock, s_.events, r_.run);
    SpindleCommand(asked);
    // A start the drive refused has stopped the run, and a stop in the start's waits has
    // switched the spindle off: there is no speed to set by hand.
    if ((asked == 1 || asked == 2) && (r_.machine.SpindleState == 0 || start.stopped()))
        return 0;
    int16_t answer = 0;
    if (r_.settings.SerialSpindleControl == 0 && !r_.settings.Teco7300CVSpindle &&
        r_.settings.SpindleSpeedPause == 1) {
        const double opened = s_.clock.seconds();
        answer = s_.prompts.messageBox(QStringLiteral("Set spindle motor speed"),
                                       MsgButtons::OkCancel, MsgIcon::None);
        r_.run.UserWaitSeconds += static_cast<float>(s_.clock.seconds() - opened);
        if (answer == AnswerCancel && r_.machine.MachineMode == 1) {
            s_.window.clearTag();
            s_.window.CleanUp(-1);
        }
    }
    s_.board.SetDrivePower(15);
    return answer;
}

void SpindleOutputs::StopSerialDrive() {
    if (r_.machine.MachineMode != 1)
        return;
    if (sorvexSelected())
        s_.drives.svStopSpindle(0);
    else if (tecoSelected())
        s_.drives.Teco7300_StopSpindle(true);
}

void SpindleOutputs::AllOutputsOff() {
    MachineState& m = r_.machine;
    StopSerialDrive();
    m.SpindleState = 0;
    m.SpindleSpeed = 0;
    m.ProgramSpindleState = 0;
    output(kSpindleOutput, 0);
    s_.operation.setSpindleTag(kOff);
    for (const int16_t n : {2, 3, 4, 6, 5, 7, 8}) {
        *m.outputFlag(n) = 0;
        output(n, 0);
    }
    // No lock output configured (0) is no output to switch.
    const int16_t lock = r_.settings.ToolChangeLockOutput;
    if (lock >= 1 && lock <= 8)
        output(lock, 0);
    // What the drive said of its stop comes once everything is off.
    s_.drives.tellHeldFault();
}

void SpindleOutputs::ZeroSpindleSpeed(int32_t& potSteps) {
    MachineState& m = r_.machine;
    if (m.MachineMode != 1)
        return;
    if (sorvexSelected() || tecoSelected()) {
        const bool sorvex = sorvexSelected();
        if (sorvex)
            s_.drives.svStopSpindle(0);
        else
            s_.drives.Teco7300_StopSpindle(false);
        m.SpindleState = 0;
        m.SpindleSpeed = 0;
        output(kSpindleOutput, 0);
        // A drive that met a fault on the run's own stop is in a state nobody knows: the run
        // stops before the drive's word, which comes once everything is off.
        if (r_.run.running() && s_.drives.faultHeld()) {
            driveFailed();
            return;
        }
        s_.drives.tellHeldFault();
        s_.window.UpdateOutputButtons();
        // A drive given up over a fault here would leave the run with a spindle it cannot
        // start: the run stops before it begins.
        if (driveLost(sorvex, !sorvex)) {
            driveFailed();
            return;
        }
    }
    if (r_.settings.Axis4Type != 2)
        return;
    potSteps = r_.settings.HomeSpeedPotSteps;
    if (s_.prompts.messageBox(QStringLiteral("Resetting spindle speed to zero.\rPress <OK> to "
                                             "continue or <CANCEL> to quit!"),
                              MsgButtons::OkCancel, MsgIcon::Information) == AnswerCancel)
        return;
    SendSpeedPotTurn(
        s_.commands, r_.link, r_.settings, [this](int16_t level) { s_.board.SetDrivePower(level); },
        potSteps);
    m.SpindleSpeed = 0;
}
