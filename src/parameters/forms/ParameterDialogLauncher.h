#pragma once

#include "mainwindow/DialogLaunchers.h"
#include "parameters/ComPorts.h"
#include "parameters/forms/machParam.h"
#include "parameters/ParameterServices.h"

#include <memory>

class AppPaths;
class DefaultSetup;
class ErrorReporter;
class FileDialog;
class OperatorPrompts;
class ParameterPassword;
class SetupFile;
class frmMain;
struct SystemState;

// The main window as the machine parameters dialog sees it: its refreshes, the tool picture,
// the setup-file label and the View menu's "Track Tool Position".
class MainWindowParameterView final : public ParameterWindow {
public:
    MainWindowParameterView(SystemState& state, frmMain& window, OperatorPrompts& prompts)
        : state_(state), window_(window), prompts_(prompts) {}
    void UpdateOutputButtons() override;
    void UpdateStatusLabels() override;
    void UpdatePositionCounters() override;
    void ShowToolPicture() override;
    void RedrawLatheScreen() override;
    void RestoreGraphics(bool noAsk) override;
    void InitAsStartPosition() override;
    void showSetupFileName(const QString& name) override;
    void showTrackToolEntry(bool rx720) override;

private:
    SystemState& state_;
    frmMain& window_;
    OperatorPrompts& prompts_;
};

// Opens the machine parameters dialog (Options > Machine Parameters and a click on the
// setup-file name) modally over the main window, a new one at every opening; every other
// dialog goes to the next launchers.
class ParameterDialogLauncher final : public DialogLaunchers {
public:
    struct Services {
        SetupFile& setupFile;
        DefaultSetup& defaults;
        OperatorPrompts& prompts;
        FileDialog& fileDialog;
        ErrorReporter& errors;
        const AppPaths& paths;
        ParameterPassword& password; // the Password tab's
    };
    ParameterDialogLauncher(SystemState& state, frmMain& window, Services services,
                            DialogLaunchers& next, machParam::PageActions actions = {});
    void show(Dialog dialog) override;

private:
    SystemState& state_;
    frmMain& window_;
    Services s_;
    DialogLaunchers& next_;
    machParam::PageActions actions_;
    MainWindowParameterView view_;
    EngineParameterLinks links_;
    ComPorts ports_;
};
