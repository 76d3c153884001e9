/*
 * Makes the print window on first request and shows, raises and activates it on each later one.
 * The tool-path picture for printing is read from the main screen's canvas at the moment it is
 * asked for.
 */
#include "tools/forms/PrintWindowLauncher.h"

#include "mainwindow/forms/MainScreen.h"
#include "tools/forms/frmPrintDialog.h"

QImage MainScreenPicture::toolPathImage() const {
    return screen_.canvas().picture();
}

PrintWindowLauncher::PrintWindowLauncher(PrintCommands::Ports ports, ProgramWindowLaunchers& others,
                                         QWidget* owner)
    : ports_(ports), others_(others), owner_(owner) {}

PrintWindowLauncher::~PrintWindowLauncher() {
    // The QPointer is null if the window has already been destroyed, and deleting null does
    // nothing.
    delete window_.data();
}

void PrintWindowLauncher::showPrintDialog() {
    // A hidden window is reused as it was left; if it was destroyed, the QPointer reads null and a
    // new one is made.
    if (!window_)
        window_ = new frmPrintDialog(ports_, owner_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

frmPrintDialog* PrintWindowLauncher::window() const {
    return window_.data();
}
