#include "mainwindow/forms/frmMain.h"

#include "links/BoardGuard.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "SystemState.h"

#include <QAction>

void frmMain::connectDiagnosticsCommands() {
    connect(findChild<QAction*>(QStringLiteral("mnuCtrlDiag")), &QAction::triggered, this,
            [this] { mnuCtrlDiag_Click(); });
}

// The diagnostics move the machine, so outside Machine mode the operator is first asked to
// switch to it; Machine and Both mode open the window at once.
void frmMain::mnuCtrlDiag_Click() {
    const OperationClaim diagnostics(state_.Run.Operation, OperationKind::Diagnostics);
    if (!diagnostics)
        return;
    if (state_.Machine.MachineMode == 0) {
        const std::optional<int16_t> mode = machineCommands_->CheckProgMode();
        if (!mode || *mode != 1)
            return;
    }
    if (!machineCommands_->BoardAllows(BoardNeed::Link,
                                       QStringLiteral("the diagnostics cannot run.")))
        return;
    OperationState diagnosing(state_.Run);
    diagnosing.special(5);
    if (diagnosticsWindow_)
        diagnosticsWindow_->showDiagnostics();
    else
        prompts_.messageBox(QStringLiteral("The diagnostics are not available."),
                            MsgButtons::OkOnly, MsgIcon::Information,
                            QStringLiteral("System Message"));
}
