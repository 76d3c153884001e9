#pragma once

#include "mainwindow/StartupWindows.h"

// Until the start-up windows are connected: nothing is shown, and terms that would have to be
// shown count as not accepted.
class NoStartupWindows final : public StartupWindows {
public:
    bool showTerms() override { return false; }
    void showSplash(int) override {}
    void splashPleaseWait() override {}
    void unloadSplash() override {}
    void showAntiVirus() override {}
};
