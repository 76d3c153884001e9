#pragma once

#include <cstdint>
#include <QString>

// What the start-up learns once, and the main window's size limits.
struct AppState {
    // Operating-system name read at start-up; empty when none was read.
    QString OSName;
    // -1 while the main window's start-up runs, 0 after it; the unlock does nothing while -1.
    int16_t StartingUp = 0;
    // Bounds of the main window in screen pixels, set from the screen at start-up.
    int32_t WindowMaxLeft = 0;
    int32_t WindowMaxTop = 0;
    int32_t WindowMaxRight = 0;
    int32_t WindowMaxBottom = 0;
    // Smallest outer size of the main window in pixels.
    float WindowMinTrackWidth = 632;
    float WindowMinTrackHeight = 500;
};
