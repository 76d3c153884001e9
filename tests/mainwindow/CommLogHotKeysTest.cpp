/*
 * Checks that SwitchOnHeldCommLogs sets to 1 the controller, spindle and driver log flags whose
 * letters are held with Ctrl+Alt+Shift, and reports whether any were held. It never clears a flag.
 */
#include "mainwindow/CommLogHotKeys.h"

#include <gtest/gtest.h>

namespace {

TEST(CommLogHotKeys, HeldLettersWithCtrlAltShiftSwitchLogsOnAndNeverOff) {
    // Each case starts from all three flags at 0 and gives the flags and result expected
    // afterwards.
    struct Case {
        bool ctrlAltShift;
        HeldLetters held;
        int16_t controller, spindle, driver;
        bool shown;
    } const cases[] = {
        {true, {true, false, false}, 1, 0, 0, true},
        {true, {false, true, true}, 0, 1, 1, true},
        {true, {}, 0, 0, 0, false},
        {false, {true, true, true}, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        int16_t controller = 0, spindle = 0, driver = 0;
        EXPECT_EQ(SwitchOnHeldCommLogs({controller, spindle, driver}, c.ctrlAltShift, c.held),
                  c.shown);
        EXPECT_EQ(controller, c.controller);
        EXPECT_EQ(spindle, c.spindle);
        EXPECT_EQ(driver, c.driver);
    }
    // Flags already at 1 keep that value even though their letters are not held, so the call only
    // ever turns logs on.
    int16_t on = 1, alsoOn = 1, off = 0;
    EXPECT_TRUE(SwitchOnHeldCommLogs({on, alsoOn, off}, true, {false, false, true}));
    EXPECT_EQ(on, 1);
    EXPECT_EQ(alsoOn, 1);
    EXPECT_EQ(off, 1);
}

} // namespace
