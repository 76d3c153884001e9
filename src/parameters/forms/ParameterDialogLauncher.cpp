/*
 * MainWindowParameterView carries the dialog's window requests to the main window and its screen.
 * ParameterDialogLauncher sits in the launcher chain and passes every other dialog on. For the two
 * machine parameter requests it builds a fresh modal form on each show from the system state and
 * the services. The view and the links are built once, in the constructor, and serve every form.
 */
#include "parameters/forms/ParameterDialogLauncher.h"

#include "display/forms/LathePicture.h"
#include "engine/RunEngine.h"
#include "mainwindow/forms/frmMain.h"
#include "mainwindow/forms/MainScreen.h"
#include "platform/OperatorPrompts.h"
#include "SystemState.h"

#include <QAction>

void MainWindowParameterView::UpdateOutputButtons() {
    window_.mainScreen().status().UpdateOutputButtons();
}

void MainWindowParameterView::UpdateStatusLabels() {
    window_.UpdateStatusLabels();
}

void MainWindowParameterView::UpdatePositionCounters() {
    window_.mainScreen().status().UpdatePositionCounters();
}

void MainWindowParameterView::ShowToolPicture() {
    window_.ShowToolPicture();
}

void MainWindowParameterView::RedrawLatheScreen() {
    // The screen is refreshed after redrawing so that the new drawing is shown.
    window_.mainScreen().screen().RedrawLatheScreen();
    window_.refreshScreen();
}

void MainWindowParameterView::RestoreGraphics(bool noAsk) {
    window_.mainScreen().screen().RestoreGraphics(noAsk);
    window_.refreshScreen();
}

// The counters are updated before either message, so the position shown is what the controller
// holds. PositionUnknown after SetPositionToStart decides which message appears.
void MainWindowParameterView::InitAsStartPosition() {
    window_.engine().motionStartup().SetPositionToStart();
    UpdatePositionCounters();
    if (state_.Machine.PositionUnknown) {
        prompts_.messageBox(QStringLiteral("The controller did not take the start position: the "
                                           "position shown is the one its counters hold."),
                            MsgButtons::OkOnly, MsgIcon::Exclamation,
                            QStringLiteral("System Message"));
        return;
    }
    prompts_.messageBox(QStringLiteral("Position counters have been reset!"), MsgButtons::OkOnly,
                        MsgIcon::Information, QStringLiteral("System Message"));
}

void MainWindowParameterView::showSetupFileName(const QString& name) {
    window_.showSetupFileName(name);
}

void MainWindowParameterView::showTrackToolEntry(bool rx720) {
    // The entry is found by its object name; when it is missing nothing changes.
    QAction* track = window_.findChild<QAction*>(QStringLiteral("mnuViewTrackTool"));
    if (!track)
        return;
    track->setVisible(rx720);
    // For the RX720 only visibility changes and the check state stays; otherwise the entry is
    // unchecked, the marker hidden and TrackToolPosition cleared.
    if (rx720)
        return;
    track->setChecked(false);
    window_.mainScreen().picture().hideMarker();
    state_.View.TrackToolPosition = 0;
}

ParameterDialogLauncher::ParameterDialogLauncher(SystemState& state, frmMain& window,
                                                 Services services, DialogLaunchers& next,
                                                 machParam::PageActions actions)
    : state_(state), window_(window), s_(services), next_(next), actions_(std::move(actions)),
      view_(state, window, services.prompts),
      links_(window.engine().linkStartup(), window.engine().controller(),
             window.engine().drives()) {}

void ParameterDialogLauncher::show(Dialog dialog) {
    if (dialog != Dialog::MachineParameters && dialog != Dialog::MachineParametersPasswordPage) {
        next_.show(dialog);
        return;
    }
    RunEngine& engine = window_.engine();
    // The unit-conversion callback holds the engine by reference. This is sound only because the
    // form is modal and lives no longer than this call.
    machParam form({state_.Settings, state_.Tools, state_.Part, state_.Machine, state_.Run,
                    state_.Interpreter, state_.Link, state_.SpindleLink, state_.FileAccessed},
                   {s_.setupFile, s_.defaults, links_, view_, s_.prompts, s_.fileDialog, s_.errors,
                    s_.paths, ports_, s_.password, [&engine] { engine.units().ConvertAll(); },
                    actions_},
                   &window_);
    // The password page is selected before exec, so the form opens on it.
    if (dialog == Dialog::MachineParametersPasswordPage)
        form.showPasswordPage();
    form.exec();
}
