/*
 * Builds the ordered lists of controls to switch off for a lock and back on for an unlock, and
 * applies them to the window. `conditions()` reads the current state: the checked state of
 * `mnuCncDisp`, the start-up flag, the runner's query, the file-loading flag and the card type.
 * `lockSwitches` and `unlockSwitches` depend only on those conditions, so the same state always
 * gives the same list. `UserInterfaceLock` then passes each switch in turn to `NamedControls`.
 */
#include "mainwindow/InterfaceLock.h"

#include "mainwindow/AppState.h"
#include "settings/MachineSettings.h"
#include "settings/ProgramText.h"

namespace {
constexpr const char* kOutputButtons[] = {"cmdSpindleCtrl", "cmdAux1Ctrl",    "cmdAux2Ctrl",
                                          "cmdChuckCtrl",   "cmdCoolantCtrl", "cmdVacuumCtrl",
                                          "cmdAux3Ctrl",    "cmdAux4Ctrl"};
constexpr const char* kModeOptions[] = {"optGraphicsMode", "optMachineMode", "optMachandGraphMode"};

void addAll(std::vector<ControlSwitch>& out, std::initializer_list<const char*> names, bool on) {
    for (const char* n : names)
        out.push_back({n, on});
}
} // namespace

std::vector<ControlSwitch> lockSwitches(const LockConditions& c) {
    std::vector<ControlSwitch> out;
    // In CNC Edit Mode a lock switches nothing, so the controls keep whatever state they have.
    if (c.cncEditMode)
        return out;
    addAll(out,
           {"mnufile", "mnuCncDisp", "mnuView", "mnuRun", "mnuControl", "mnuRunAutoRun",
            "mnuRunStep", "mnuRunCont", "mnuWizards", "mnuOptions", "mnuHelp", "mnuEdit",
            "CncDisp"},
           false);
    for (const char* b : kOutputButtons)
        out.push_back({b, false});
    // `mnuView` and `mnuRun`, already switched off above, are listed again here; switching a
    // control off twice leaves it off.
    if (c.rx720 || c.fileLoading) {
        addAll(out, {"mnuView", "mnuRun", "Label8", "lblGcodeFile"}, false);
        for (const char* o : kModeOptions)
            out.push_back({o, false});
    }
    return out;
}

std::vector<ControlSwitch> unlockSwitches(const LockConditions& c) {
    std::vector<ControlSwitch> out;
    // An unlock during start-up or a run switches nothing, so a lock taken then stays in force.
    if (c.cncEditMode || c.startingUp || c.programRunning)
        return out;
    addAll(out,
           {"mnufile", "mnuCncDisp", "mnuControl", "mnuRunAutoRun", "mnuRunStep", "mnuRunCont",
            "mnuWizards", "mnuOptions", "mnuHelp", "mnuEdit", "CncDisp"},
           true);
    for (const char* b : kOutputButtons)
        out.push_back({b, true});
    // With the RX720 board these controls come back even while a file loads; with other boards
    // they come back only once no file is loading. `Toolbar1` is switched on here although the
    // lock never switches it off.
    if (c.rx720 || !c.fileLoading) {
        addAll(out, {"mnuView", "mnuRun", "Label8", "lblGcodeFile", "Toolbar1"}, true);
        for (const char* o : kModeOptions)
            out.push_back({o, true});
    }
    if (c.rx720)
        out.push_back({"sbStatusBar", true});
    return out;
}

UserInterfaceLock::UserInterfaceLock(NamedControls& controls, const AppState& app,
                                     const ProgramText& program, const MachineSettings& settings)
    : controls_(controls), app_(app), program_(program), settings_(settings) {}

LockConditions UserInterfaceLock::conditions() const {
    LockConditions c;
    c.cncEditMode = controls_.isControlChecked("mnuCncDisp");
    // A `StartingUp` value of -1 is read as the start-up running.
    c.startingUp = app_.StartingUp == -1;
    // With no query connected, no program counts as running.
    c.programRunning = programRunning_ && programRunning_();
    c.fileLoading = program_.FileLoading;
    c.rx720 = isRx720Card(settings_.CardType);
    return c;
}

void UserInterfaceLock::LockUserInterface() {
    for (const ControlSwitch& s : lockSwitches(conditions()))
        controls_.setControlEnabled(s.name, s.enabled);
}

void UserInterfaceLock::UnlockUserInterface() {
    for (const ControlSwitch& s : unlockSwitches(conditions()))
        controls_.setControlEnabled(s.name, s.enabled);
}
