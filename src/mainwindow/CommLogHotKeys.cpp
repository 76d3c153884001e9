/*
 * Switches on the logs whose letters are held with Ctrl, Alt and Shift, through the references in
 * CommLogSwitches.
 */
#include "mainwindow/CommLogHotKeys.h"

bool SwitchOnHeldCommLogs(CommLogSwitches switches, bool ctrlAltShift, HeldLetters held) {
    if (!ctrlAltShift)
        return false;
    bool any = false;
    // Sets the referenced switch to 1 and remembers that one was set.
    const auto on = [&any](int16_t& logSwitch, bool letter) {
        if (letter) {
            logSwitch = 1;
            any = true;
        }
    };
    on(switches.controller, held.z);
    on(switches.spindle, held.x);
    on(switches.driver, held.c);
    return any;
}
