#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <QString>

struct AppState;
struct ControllerLink;
struct MachineSettings;
struct MachineState;
struct RunState;
struct SpindleDriveLink;
class AppPaths;
class CommandLayer;
class Clock;
class EventPump;
class FormRegistry;
class LinkStartup;
class PathPlotter;
class ProgramStopper;
class StatusDisplay;

// The main window's three mode options ("Graphic", "Machine", "Both") and its status picture.
class ModeOptions {
public:
    enum class Mode { Graphic, Machine, Both };
    virtual ~ModeOptions() = default;
    virtual Mode selectedMode() const = 0;
    // Selects an option without running its click handler.
    virtual void checkMode(Mode mode) = 0;
    virtual bool setStatusPicture(int panel, const QString& path) = 0;
};

// Graphic, Machine or Both: what the switch between them drops (a running program, the G92
// offsets), connects (the serial spindle drive) and shows (the machine picture, the tool at the
// machine's position). Machine and Both need the controller on line.
class OperatingMode {
public:
    struct Parts {
        MachineState& machine;
        const MachineSettings& settings;
        SpindleDriveLink& spindle;
        QString& fileAccessed;
        const AppPaths& paths;
        ModeOptions& options;
        LinkStartup& links;
        ProgramStopper& stopper;
        PathPlotter& plotter;
        StatusDisplay& status;
        CommandLayer& commands;
    };
    explicit OperatingMode(Parts parts) : p_(parts) {}

    // The switch to whichever option is selected.
    void optGraphicsMode_Click();
    // "Machine" or "Both" clicked: the switch, or with the controller off line the offline
    // notice and the way back to Graphic.
    void optMachineMode_Click();
    // Selects "Machine" and runs its click, as a command that needs Machine mode does.
    void selectMachineMode();
    // Opens the serial spindle drive's link if it is configured and not on line, unless the
    // operator declined further checks.
    void ConnectSpindleDrive();

private:
    void ConnectMachine();
    void RefreshPositionDisplay();
    void showMachinePicture(bool machine);

    Parts p_;
};

// Follows moves made on the controller's own panel while the machine stands idle: every 500 ms
// the counters are read until two replies agree, and a window left in Graphic mode goes over to
// Machine mode since the machine has moved.
class PanelTracking {
public:
    struct Parts {
        const MachineSettings& settings;
        const RunState& run;
        const AppState& app;
        ControllerLink& link;
        MachineState& machine;
        CommandLayer& commands;
        LinkStartup& links;
        const FormRegistry& forms;
        ModeOptions& options;
        OperatingMode& mode;
        StatusDisplay& status;
        Clock& clock;
        EventPump& events;
        // The first four fields of the previous reply, kept by the window.
        std::array<QString, 5>& lastFields;
    };
    explicit PanelTracking(Parts parts) : p_(parts) {}

    void Timer1_Timer();

private:
    bool idle() const;
    void track();

    Parts p_;
    // A tick lets window events run; a tick that comes meanwhile must not poll the same replies.
    bool ticking_ = false;
};
