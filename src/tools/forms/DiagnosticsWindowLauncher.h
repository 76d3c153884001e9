#pragma once

#include "mainwindow/DiagnosticsWindow.h"
#include "tools/DiagnosticsRun.h"
#include "tools/forms/frmDiags.h"

#include <QPointer>

struct SystemState;
class QWidget;

// Opens the Diagnostics window over the main window for the Control menu, and serves its speed
// readout to move supervision while it is open.
class DiagnosticsWindowLauncherQt final : public DiagnosticsWindowLauncher {
public:
    // The window's services besides the machine, which is the engine's.
    struct Parts {
        Clock& clock;
        EventPump& pump;
        ErrorReporter& errors;
        OperatorPrompts& prompts;
        const AppPaths& paths;
        const PrinterInfo& printers;
        RunDialogs& pause;
        InterfaceLock& lock;
    };
    DiagnosticsWindowLauncherQt(SystemState& state, GraphicEngine& engine, Parts parts,
                                QWidget* owner);
    void showDiagnostics() override;
    DiagnosticsSpeedView& speedView() override;
    frmDiags* window() const { return window_; }

private:
    SystemState& state_;
    EngineDiagnosticsMachine machine_;
    Parts parts_;
    QWidget* owner_;
    QPointer<frmDiags> window_;
    NoDiagnosticsSpeedView none_;
};
