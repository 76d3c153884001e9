#pragma once

#include <cstdint>

// The three communications-log switches and the letters that turn them on while Ctrl, Alt and
// Shift are held: Z the controller, X the spindle drive, C the card driver.
struct CommLogSwitches {
    int16_t& controller;
    int16_t& spindle;
    int16_t& driver;
};

struct HeldLetters {
    bool z = false, x = false, c = false;
};

// A click on the main window with Ctrl, Alt and Shift held switches on the log of every letter
// held with them; it never switches one off (closing the log window does). True when any was
// switched on, so that the caller shows the log window.
bool SwitchOnHeldCommLogs(CommLogSwitches switches, bool ctrlAltShift, HeldLetters held);
