#pragma once

#include "platform/InterfaceLock.h"

#include <cstdint>
#include <functional>
#include <vector>

struct AppState;
struct MachineSettings;
struct ProgramText;

// What decides the outcome of a lock or an unlock.
struct LockConditions {
    bool cncEditMode = false;    // the View menu's "CNC Edit Mode" is checked
    bool startingUp = false;     // the main window's start-up is running
    bool programRunning = false; // a program or a machine operation runs
    bool fileLoading = false;    // a program file is being read
    bool rx720 = false;          // the controller is the RX720 board
};

// One control switched on or off, by its object name, in the order the switches happen.
struct ControlSwitch {
    const char* name;
    bool enabled;
};

std::vector<ControlSwitch> lockSwitches(const LockConditions& c);
std::vector<ControlSwitch> unlockSwitches(const LockConditions& c);

// The controls of the main window by their object names.
class NamedControls {
public:
    virtual ~NamedControls() = default;
    virtual void setControlEnabled(const char* name, bool enabled) = 0;
    virtual bool isControlChecked(const char* name) const = 0;
};

// The lock over the shared records; the window applies the switches to its controls.
class UserInterfaceLock final : public InterfaceLock {
public:
    UserInterfaceLock(NamedControls& controls, const AppState& app, const ProgramText& program,
                      const MachineSettings& settings);

    // Whether a program or a machine operation runs; the runner connects it.
    void setProgramRunningQuery(std::function<bool()> query) { programRunning_ = std::move(query); }

    void LockUserInterface() override;
    void UnlockUserInterface() override;

    LockConditions conditions() const;

private:
    NamedControls& controls_;
    const AppState& app_;
    const ProgramText& program_;
    const MachineSettings& settings_;
    std::function<bool()> programRunning_;
};
