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
    DiagnosticsWindowLauncherQt(SystemState& state, RunEngine& engine, frmDiags::Parts parts,
                                QWidget* owner);
    void showDiagnostics() override;
    DiagnosticsSpeedView& speedView() override;
    frmDiags* window() const { return window_; }

private:
    SystemState& state_;
    EngineDiagnosticsMachine machine_;
    frmDiags::Parts parts_;
    QWidget* owner_;
    QPointer<frmDiags> window_;
    NoDiagnosticsSpeedView none_;
};
