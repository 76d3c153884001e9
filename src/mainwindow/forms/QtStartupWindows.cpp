/*
 * Shows the start-up windows with Qt dialogs. The terms and the anti-virus warning are modal
 * dialogs built on the stack for each call. The splash is made once, kept in a QPointer, and
 * deleted by unloadSplash or the destructor.
 */
#include "mainwindow/forms/QtStartupWindows.h"

#include "mainwindow/forms/frmAntiVirus.h"
#include "mainwindow/forms/frmSplash.h"
#include "mainwindow/forms/frmTermsConditions.h"
#include "mainwindow/StartupChecks.h"

#include <QTimer>

QtStartupWindows::QtStartupWindows(const TermsStamp& stamp, StartupChecks& checks,
                                   OperatorPrompts& prompts)
    : stamp_(stamp), checks_(checks), prompts_(prompts) {}

frmSplash* QtStartupWindows::splash() const {
    return splash_;
}

QtStartupWindows::~QtStartupWindows() {
    // A QPointer goes null when its object is deleted, so this delete does nothing if unloadSplash
    // already removed the splash.
    delete splash_.data();
}

bool QtStartupWindows::showTerms() {
    frmTermsConditions terms(stamp_, prompts_);
    return terms.exec() == QDialog::Accepted;
}

void QtStartupWindows::showSplash(int tickMilliseconds) {
    // Later calls reuse the existing splash and only reset its timer interval.
    if (!splash_)
        splash_ = new frmSplash;
    splash_->loadTimer()->setInterval(tickMilliseconds);
    splash_->showCentred();
}

void QtStartupWindows::splashPleaseWait() {
    if (splash_)
        splash_->showPleaseWait();
}

void QtStartupWindows::unloadSplash() {
    delete splash_.data();
}

void QtStartupWindows::showAntiVirus() {
    // The splash, or null once it is gone, becomes the warning's owner and sets its place.
    frmAntiVirus warning([this] { checks_.SkipAntiVirusMessage(); }, splash_.data());
    warning.exec();
}
