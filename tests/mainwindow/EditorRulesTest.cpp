/*
 * Pins down the editor's key, line-label and font-size rules at their boundary values.
 */
#include "mainwindow/EditorRules.h"

#include <gtest/gtest.h>

// The sampled codes from 32 up to 177 mark the program untested, as does 8. Codes 9 to 31 and
// codes from 178 up do not.
TEST(EditorRules, TypedCharactersThatMarkTheProgramUntested) {
    struct Case {
        int code;
        bool marks;
    } cases[] = {{8, true},    {9, false},   {13, false}, {27, false}, {31, false},
                 {32, true},   {48, true},   {71, true},  {127, true}, {177, true},
                 {178, false}, {233, false}, {255, false}};
    for (const Case& c : cases)
        EXPECT_EQ(keyMarksProgramUntested(c.code), c.marks) << c.code;
}

TEST(EditorRules, LineTextKeepsTheSignBlank) {
    // Two spaces follow the colon whatever the number.
    EXPECT_EQ(editModeLineText(12), "Line #:  12");
    EXPECT_EQ(editModeLineText(1), "Line #:  1");
}

// Enlarging stops at 16 and reducing stops at 8.25. A stored size applies only within 8.25 to 16
// inclusive.
TEST(EditorRules, FontLimits) {
    EXPECT_TRUE(canEnlargeEditorFont(15.75));
    EXPECT_FALSE(canEnlargeEditorFont(16));
    EXPECT_TRUE(canReduceEditorFont(8.5));
    EXPECT_FALSE(canReduceEditorFont(8.25));
    EXPECT_TRUE(storedEditorFontApplies(8.25));
    EXPECT_TRUE(storedEditorFontApplies(16));
    EXPECT_FALSE(storedEditorFontApplies(8));
    EXPECT_FALSE(storedEditorFontApplies(16.5));
}
