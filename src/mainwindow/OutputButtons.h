#pragma once

#include <cstdint>

struct MachineSettings;
struct MachineState;
struct ProgramText;
struct RunState;
struct SpindleDriveLink;
class ControllerServices;
class MachineCommands;
class MachineServices;
class OperatorPrompts;
class SpindleDrives;
class StatusDisplay;

// The eight output buttons of the main window, in their order in the frame.
enum class OutputButton { Spindle, Coolant, Vacuum, Aux1, Aux2, Chuck, Aux3, Aux4 };

// What the output buttons need of the window around them.
class OutputButtonView {
public:
    virtual ~OutputButtonView() = default;
    virtual bool graphicModeSelected() const = 0;
    virtual void setOutputButtonEnabled(OutputButton button, bool enabled) = 0;
    virtual void focusOutputButton(OutputButton button) = 0;
    // The RX720 jog window is open; it handles the coolant and spindle buttons' focus itself.
    virtual bool jogWindowLoaded() const = 0;
    // The spindle speed dialog, modally: it sets SpindleState to the direction, or leaves it 0.
    virtual void askSpindleSpeed() = 0;
};

// The output buttons' clicks: each switches its output by hand, the spindle button starts and
// stops the spindle through its relay, pulse or serial drive. A flag shows the state last sent
// to its output.
class OutputButtons {
public:
    struct Parts {
        MachineState& machine;
        const MachineSettings& settings;
        const SpindleDriveLink& spindle;
        RunState& run;
        const ProgramText& program;
        ControllerServices& controller;
        MachineServices& motion;
        SpindleDrives& drives;
        MachineCommands& commands;
        StatusDisplay& status;
        OperatorPrompts& prompts;
        OutputButtonView& view;
    };
    explicit OutputButtons(Parts parts) : p_(parts) {}

    void cmdSpindleCtrl_Click();
    void cmdCoolantCtrl_Click();
    void cmdVacuumCtrl_Click();
    void cmdAux1Ctrl_Click();
    void cmdAux2Ctrl_Click();
    void cmdChuckCtrl_Click();
    void cmdAux3Ctrl_Click();
    void cmdAux4Ctrl_Click();
    void click(OutputButton button);

private:
    // The frame of the seven outputs; `switchOutput` sends the change.
    template <class F> void output(OutputButton button, bool aux, F switchOutput);
    void toggle(int16_t outputNo, int16_t& flag);
    // A switch made now is the program's own.
    bool programsOwn() const;
    void stopSpindleByPulse();
    void auxOrSpindleStop(OutputButton button, int16_t outputNo, int16_t& flag);
    bool spindleStartAllowed();
    void switchSerialSpindle();
    void switchRelaySpindle();

    Parts p_;
};
