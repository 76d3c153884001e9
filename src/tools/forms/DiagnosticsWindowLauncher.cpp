/*
 * Shows the Diagnostics window modally, built from the system state's parts, the messages and the
 * engine's diagnostics machine. While it is open, speedView serves the window itself, and
 * otherwise a do-nothing view.
 */
#include "tools/forms/DiagnosticsWindowLauncher.h"

#include "SystemState.h"

DiagnosticsWindowLauncherQt::DiagnosticsWindowLauncherQt(SystemState& state, RunEngine& engine,
                                                         frmDiags::Parts parts, QWidget* owner)
    : state_(state), machine_(engine), parts_(parts), owner_(owner) {}

void DiagnosticsWindowLauncherQt::showDiagnostics() {
    frmDiags window({state_.Settings, state_.Machine, state_.Run, state_.Interpreter, state_.Link,
                     state_.Diagnostics},
                    state_.Messages, machine_, parts_, owner_);
    // window_ points at the stack-allocated window only during exec and is cleared afterwards, so
    // speedView never hands out a destroyed window.
    window_ = &window;
    window.exec();
    window_ = nullptr;
}

DiagnosticsSpeedView& DiagnosticsWindowLauncherQt::speedView() {
    if (window_)
        return *window_;
    return none_;
}
