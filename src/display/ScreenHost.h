#pragma once

#include "settings/VbValue.h"

#include <QString>

// What the lathe screen and the status display need of the main window that hosts them.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    virtual void ShowProgramName() = 0;
    virtual void UnlockUserInterface() = 0;
    // Repaints the main window, the picture with the tool picture on top included.
    virtual void refreshScreen() = 0;
};

// The labels of the status row beside the lathe screen.
enum class StatusLabel { Line, Mode, Move, Unit, Rpm, Loop };

// The main window's counters, output buttons and status labels.
class StatusView {
public:
    virtual ~StatusView() = default;
    // Buttons in the order of the "Outputs:" frame: spindle, coolant, vacuum, AUX 1, AUX 2,
    // chuck, AUX 3, AUX 4.
    virtual void setOutputButton(int button, const QString& iconPath, const QString& toolTip) = 0;
    // Both counters, repainted at once so that they move during loops that do not yield.
    virtual void setCounters(const QString& x, const QString& z) = 0;
    // The counters as numbers with their display pattern. A view that shows its texts at screen
    // rate during a run keeps the numbers and formats only the ones it shows.
    virtual void setCounterValues(float x, float z, const QString& pattern) {
        setCounters(formatNumber(x, pattern), formatNumber(z, pattern));
    }
    virtual void setStatusLabel(StatusLabel label, const QString& text) = 0;
    // Whether the machine position the counters show is known; while it is not, the idle
    // status says so.
    virtual void showPositionKnown(bool /*known*/) {}
};
