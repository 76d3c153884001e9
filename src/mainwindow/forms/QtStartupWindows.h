#pragma once

#include "mainwindow/StartupWindows.h"

#include <QPointer>

class OperatorPrompts;
class StartupChecks;
class TermsStamp;
class frmSplash;

// The start-up windows as real windows: the terms and the anti-virus warning modal, the splash
// modeless until the start-up unloads it.
class QtStartupWindows final : public StartupWindows {
public:
    QtStartupWindows(const TermsStamp& stamp, StartupChecks& checks, OperatorPrompts& prompts);
    ~QtStartupWindows() override;

    bool showTerms() override;
    void showSplash(int tickMilliseconds) override;
    void splashPleaseWait() override;
    void unloadSplash() override;
    void showAntiVirus() override;

    frmSplash* splash() const;

private:
    const TermsStamp& stamp_;
    StartupChecks& checks_;
    OperatorPrompts& prompts_;
    QPointer<frmSplash> splash_;
};
