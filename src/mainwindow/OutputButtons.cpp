#include "mainwindow/OutputButtons.h"

#include "display/StatusDisplay.h"
#include "interpreter/RunnerPorts.h"
#include "links/BoardGuard.h"
#include "links/ControllerServices.h"
#include "links/SpindleDrive.h"
#include "mainwindow/MachineCommands.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"

namespace {
constexpr int16_t kSpindleOutput = 1;
} // namespace

template <class F> void OutputButtons::output(OutputButton button, bool aux, F switchOutput) {
    if (p_.view.graphicModeSelected() || (aux && p_.program.FileLoading))
        return;
    if (!p_.commands.BoardAllows(BoardNeed::Link, QStringLiteral("the outputs cannot be "
                                                                 "switched.")))
        return;
    // The RX720 takes a while over an output; the button waits for it. The jog window keeps the
    // coolant button's state itself.
    const bool hold = isRx720Card(p_.settings.CardType) &&
                      (button != OutputButton::Coolant || !p_.view.jogWindowLoaded());
    if (hold)
        p_.view.setOutputButtonEnabled(button, false);
    switchOutput();
    p_.status.UpdateOutputButtons();
    if (hold) {
        p_.view.setOutputButtonEnabled(button, true);
        p_.view.focusOutputButton(button);
    }
}

void OutputButtons::toggle(int16_t outputNo, int16_t& flag) {
    const auto n = static_cast<size_t>(outputNo);
    p_.controller.NewHvControl(outputNo, int16_t(1 - p_.machine.OutputStates[n]));
    // The flag shows what the output was last given, not a count of clicks: a click that sent
    // nothing (a file loading) leaves it as it was.
    flag = p_.machine.OutputStates[n];
    if (programsOwn())
        ProgramSwitchedOutput(p_.machine, outputNo, flag);
}

bool OutputButtons::programsOwn() const {
    // While a program runs the only output buttons at hand are those of its M66 jog window:
    // what the operator switches there the program goes on with, and Continue puts back after
    // a later stop.
    return p_.run.RunUnderWay && p_.run.ProgramRunning != 0;
}

void OutputButtons::stopSpindleByPulse() {
    p_.machine.SpindleState = 0;
    p_.machine.SpindleSpeed = 0;
    p_.motion.SpindleCommand(0);
}

// AUX 1, 3 and 4 switch their outputs, or in spindle pulse mode stop the spindle.
void OutputButtons::auxOrSpindleStop(OutputButton button, int16_t outputNo, int16_t& flag) {
    output(button, true, [&] {
        if (p_.settings.SpindlePulseMode == 1)
            stopSpindleByPulse();
        else
            toggle(outputNo, flag);
    });
}

void OutputButtons::cmdCoolantCtrl_Click() {
    output(OutputButton::Coolant, false, [this] { toggle(2, p_.machine.CoolantOn); });
}

void OutputButtons::cmdVacuumCtrl_Click() {
    output(OutputButton::Vacuum, false, [this] { toggle(3, p_.machine.VacuumOn); });
}

void OutputButtons::cmdChuckCtrl_Click() {
    output(OutputButton::Chuck, false, [this] { toggle(6, p_.machine.ChuckClosed); });
}

void OutputButtons::cmdAux1Ctrl_Click() {
    auxOrSpindleStop(OutputButton::Aux1, 4, p_.machine.Aux1On);
}

void OutputButtons::cmdAux2Ctrl_Click() {
    output(OutputButton::Aux2, true, [this] {
        if (p_.settings.SpindlePulseMode == 1) {
            p_.machine.SpindleState = 2;
            p_.motion.SpindleCommand(p_.machine.SpindleState);
        } else {
            toggle(5, p_.machine.Aux2On);
        }
    });
}

void OutputButtons::cmdAux3Ctrl_Click() {
    auxOrSpindleStop(OutputButton::Aux3, 7, p_.machine.Aux3On);
}

void OutputButtons::cmdAux4Ctrl_Click() {
    auxOrSpindleStop(OutputButton::Aux4, 8, p_.machine.Aux4On);
}

void OutputButtons::click(OutputButton button) {
    switch (button) {
    case OutputButton::Spindle:
        return cmdSpindleCtrl_Click();
    case OutputButton::Coolant:
        return cmdCoolantCtrl_Click();
    case OutputButton::Vacuum:
        return cmdVacuumCtrl_Click();
    case OutputButton::Aux1:
        return cmdAux1Ctrl_Click();
    case OutputButton::Aux2:
        return cmdAux2Ctrl_Click();
    case OutputButton::Chuck:
        return cmdChuckCtrl_Click();
    case OutputButton::Aux3:
        return cmdAux3Ctrl_Click();
    case OutputButton::Aux4:
        return cmdAux4Ctrl_Click();
    }
}

bool OutputButtons::spindleStartAllowed() {
    const MachineState& m = p_.machine;
    const bool tecoAlone =
        p_.settings.Teco7300CVSpindle && p_.spindle.Teco7300CVPresent && m.ControllerOnline == 0;
    if (tecoAlone) {
        // With the drive on its own line the spindle can run without the controller.
        if (m.SpindleState != 0)
            return true;
        return p_.prompts.messageBox(QStringLiteral("No controller is available.\r\n\r\n"
                                                    "Do you want to operate the VFD only ?"),
                                     MsgButtons::YesNo, MsgIcon::Exclamation,
                                     QStringLiteral("Controller is OffLine")) != AnswerNo;
    }
    // A refused mode check ends the click only: the operation it may have come from (the jog
    // window's own spindle button) keeps what it set.
    if (p_.commands.CheckProgMode() != int16_t{1})
        return false;
    return true;
}

void OutputButtons::switchSerialSpindle() {
    MachineState& m = p_.machine;
    const MachineSettings& s = p_.settings;
    const bool sorvex = s.SerialSpindleControl == 1 && p_.spindle.SorvexOnline;
    const bool teco = s.Teco7300CVSpindle && p_.spindle.Teco7300CVPresent;
    if (m.SpindleState == 0) {
        p_.view.askSpindleSpeed();
        if (m.SpindleState <= 0)
            return;
        // The dialog's speed may have found the drive faulty and the operator given it up: then
        // nothing starts the spindle, and the button must not show it running.
        const bool sorvexNow = s.SerialSpindleControl == 1 && p_.spindle.SorvexOnline;
        const bool tecoNow = s.Teco7300CVSpindle && p_.spindle.Teco7300CVPresent;
        if ((sorvex && !sorvexNow) || (teco && !tecoNow)) {
            m.SpindleState = 0;
            m.SpindleSpeed = 0;
            return;
        }
        p_.controller.NewHvControl(kSpindleOutput, 1);
        if (!((s.SerialSpindleControl == 1 && m.MachineMode != 0) || teco))
            return;
        int16_t result = 0;
        if (sorvex)
            result = p_.drives.svRunSpindle(m.SpindleState, p_.run.ProgramRunning == -1 ? 1 : 0);
        else if (teco)
            result = p_.drives.Teco7300_StartSpindle(m.SpindleState, true);
        if (result == kDriveRefused) {
            // The drive did not start: the output goes off again and the button stays grey;
            // then the drive says why.
            m.SpindleState = 0;
            m.SpindleSpeed = 0;
            p_.controller.NewHvControl(kSpindleOutput, 0);
            p_.drives.tellHeldFault();
        }
        return;
    }
    m.SpindleState = 0;
    m.SpindleSpeed = 0;
    p_.controller.NewHvControl(kSpindleOutput, 0);
    if (sorvex)
        p_.drives.svStopSpindle(0);
    else if (teco)
        p_.drives.Teco7300_StopSpindle(true);
    p_.drives.tellHeldFault();
}

void OutputButtons::switchRelaySpindle() {
    MachineState& m = p_.machine;
    if (m.SpindleState == 0) {
        m.SpindleState = 1;
        if (p_.settings.SpindlePulseMode == 1)
            p_.motion.SpindleCommand(m.SpindleState);
        else
            p_.controller.NewHvControl(kSpindleOutput, 1);
        return;
    }
    // The stop pulse belongs to AUX 1; this button only drops the run output.
    m.SpindleState = 0;
    m.SpindleSpeed = 0;
    p_.controller.NewHvControl(kSpindleOutput, 0);
}

void OutputButtons::cmdSpindleCtrl_Click() {
    if (!spindleStartAllowed())
        return;
    if (!p_.commands.BoardAllows(BoardNeed::Link,
                                 QStringLiteral("the spindle cannot be switched.")))
        return;
    const MachineSettings& s = p_.settings;
    const bool hold = isRx720Card(s.CardType) && !p_.view.jogWindowLoaded();
    if (hold)
        p_.view.setOutputButtonEnabled(OutputButton::Spindle, false);
    if (s.SerialSpindleControl == 1 || (s.Teco7300CVSpindle && p_.spindle.Teco7300CVPresent))
        switchSerialSpindle();
    else
        switchRelaySpindle();
    if (programsOwn())
        p_.machine.SavedSpindleState = p_.machine.SpindleState;
    p_.status.UpdateOutputButtons();
    if (hold) {
        p_.view.setOutputButtonEnabled(OutputButton::Spindle, true);
        p_.view.focusOutputButton(OutputButton::Spindle);
    }
}
