#pragma once

#include "mainwindow/StartupArguments.h"

#include <cstdint>
#include <functional>
#include <QString>
#include <vector>

class AppPaths;
class Clock;
class CommandLayer;
class ControllerServices;
class EventPump;
class InterfaceLock;
class LinkStartup;
class MachineServices;
class MainWindowStartup;
class MotionStartup;
class PrinterInfo;
class StartupWindows;
class StatusSink;
struct AppState;
struct ControllerLink;
struct DiagnosticsState;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct MessageTexts;
struct PartSetup;
struct ProgramText;
struct RunState;
struct SpindleDriveLink;
struct ToolTable;
struct ViewWindow;

// The terms of use: when the stamp file is missing and the terms text is there (the data
// folder's, else the installed copy), the terms window is shown; false when the operator did
// not accept them (the program then ends). An acceptance that could not be stored holds for
// this start.
bool TermsAccepted(const AppPaths& paths, StartupWindows& windows);

// "Corvane Pro 2014 - Version " and the version, the revision with at least three digits.
QString MainWindowCaption(int major, int minor, int revision);

// What the operating-system detection found.
struct OsDetection {
    QString OSName;
    // "No_Msg" (or any text) stops the anti-virus warning; empty lets it show.
    QString AntiVirusSwitch;
};

// The main window's start: after the single-instance check, the terms, the splash and the
// recent files (Initialize), then the window's Load sequence in its fixed order. From the
// drawing defaults on, a step that fails is skipped and the sequence goes on.
class StartupSequence {
public:
    struct Records {
        AppState& app;
        MachineSettings& settings;
        ToolTable& tools;
        PartSetup& part;
        ProgramText& program;
        MachineState& machine;
        RunState& run;
        InterpreterState& interpreter;
        ViewWindow& view;
        MessageTexts& messages;
        DiagnosticsState& diagnostics;
        ControllerLink& link;
        SpindleDriveLink& spindleLink;
        QString& fileAccessed;
    };
    struct Services {
        MainWindowStartup& window;
        InterfaceLock& lock;
        StatusSink& status;
        CommandLayer& commands;
        ControllerServices& controller;
        LinkStartup& links;
        MachineServices& machine;
        MotionStartup& motion;
    };
    struct Platform {
        StartupWindows& windows;
        const AppPaths& paths;
        const PrinterInfo& printers;
        Clock& clock;
        EventPump& pump;
    };
    // Work of other parts of the program; an empty hook is skipped.
    struct Hooks {
        // Finds the operating system's name (looking for os.dat, starting the detection).
        std::function<OsDetection()> detectOperatingSystem;
        // Warns about an installed anti-virus product unless the switch says not to.
        std::function<void(const QString& antiVirusSwitch)> checkAntiVirus;
        // Reads the default setup file into the settings records.
        std::function<void()> loadDefaults;
        // Shows the communications log window when it is not shown yet.
        std::function<void()> showCommLog;
        // The operator has been told that the setup could not be loaded and the program starts
        // without a controller board: none is looked for.
        bool withoutController = false;
    };

    StartupSequence(Records records, Services services, Platform platform, Hooks hooks,
                    StartupArguments arguments);

    // Terms, splash, recent files and the Load sequence. False when the program must end at
    // once (the terms were not accepted).
    bool Initialize();
    // The window's Load sequence; does nothing while the window unloads.
    void Load();

    // The Load steps that failed and were skipped, in order, by their place in the sequence:
    // 21 a status-bar picture, 32 the default tool's panel, 45 the command-line file, 47 the
    // first counter reply (fewer than four fields).
    const std::vector<int>& failedSteps() const { return failed_; }

    static constexpr float kSplashSeconds = 2.0f;
    static constexpr int kSplashTickMs = 125;

private:
    void step(int number, bool succeeded);
    void placeWindow();
    void setCommLogSwitches();
    void setStartDefaults();
    void fillMessageTexts();
    void checkSystem();
    void readSetup();
    void showWindowAndScreen();
    void prepareProgram();
    bool showDefaultTool();
    void setUpController();
    void putToolAtStart();
    void openCommandLineFile();
    void connectSpindleDrive();
    bool firstStatusPoll();

    Records r_;
    Services s_;
    Platform p_;
    Hooks hooks_;
    StartupArguments arguments_;
    std::vector<int> failed_;
};
