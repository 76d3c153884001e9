#pragma once

#include "mainwindow/StartupWindows.h"

// Until the start-up windows are connected: nothing is shown. The terms window is never asked
// for in practice, since no terms text is shipped.
class NoStartupWindows final : public StartupWindows {
public:
    void showTerms() override {}
    void showSplash(int) override {}
    void splashPleaseWait() override {}
    void unloadSplash() override {}
    void showAntiVirus() override {}
};
