/*
 * Checks the KeyScanCodes tables in three ways: a Qt key plus modifiers to a jog scan code, a key
 * code to a scan code through its low seven bits and back again, and each assignable key to a
 * keycap text. Throughout, a scan code of 0 stands for a key with no entry.
 */
#include "platform/KeyScanCodes.h"

#include <gtest/gtest.h>

using namespace KeyScanCodes;

namespace {

// One row per pressed key: the Qt key and modifiers as Qt reports them, and the scan code
// jogScanCode must give for them.
struct KeyCase {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int16_t scanCode; // 0: not valid as a jog key
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
// Keypad keys are told from main-row keys by this modifier alone: Qt::Key_Minus gives 74 with it
// and 12 without it.
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

// With NumLock off, the keypad sends navigation keys such as Left, Clear, Insert and Delete. These
// still map to keypad scan codes, while the same keys without the keypad modifier are refused.
const KeyCase kKeys[] = {
    {"keypad 4", Qt::Key_4, kPad, 75},
    {"keypad 4 without NumLock", Qt::Key_Left, kPad, 75},
    {"keypad 5 without NumLock", Qt::Key_Clear, kPad, 76},
    {"keypad 8", Qt::Key_8, kPad, 72},
    {"keypad 0 without NumLock", Qt::Key_Insert, kPad, 82},
    {"keypad .", Qt::Key_Period, kPad, 83},
    {"keypad . without NumLock", Qt::Key_Delete, kPad, 83},
    {"keypad +", Qt::Key_Plus, kPad, 78},
    {"keypad -", Qt::Key_Minus, kPad, 74},
    {"keypad *", Qt::Key_Asterisk, kPad, 55},
    {"keypad /", Qt::Key_Slash, kPad, 53},
    {"keypad Enter", Qt::Key_Enter, kPad, 28},
    {"main-row minus", Qt::Key_Minus, kNone, 12},
    {"underscore is the minus key", Qt::Key_Underscore, Qt::ShiftModifier, 12},
    {"equals", Qt::Key_Equal, kNone, 13},
    {"main-row plus is the equals key", Qt::Key_Plus, Qt::ShiftModifier, 13},
    {"semicolon", Qt::Key_Semicolon, kNone, 39},
    {"apostrophe", Qt::Key_Apostrophe, kNone, 40},
    {"grave", Qt::Key_QuoteLeft, kNone, 41},
    {"backslash", Qt::Key_Backslash, kNone, 43},
    {"comma", Qt::Key_Comma, kNone, 51},
    {"main slash", Qt::Key_Slash, kNone, 53},
    {"brackets", Qt::Key_BracketRight, kNone, 27},
    {"letter A", Qt::Key_A, kNone, 30},
    {"letter B", Qt::Key_B, kNone, 48},
    {"letter X", Qt::Key_X, kNone, 45},
    {"digit 0", Qt::Key_0, kNone, 11},
    {"digit 1", Qt::Key_1, kNone, 2},
    {"shifted 1 is the 1 key", Qt::Key_Exclam, Qt::ShiftModifier, 2},
    {"Shift", Qt::Key_Shift, Qt::ShiftModifier, 42},
    {"Ctrl", Qt::Key_Control, Qt::ControlModifier, 29},
    {"Space", Qt::Key_Space, kNone, 57},
    {"Backspace", Qt::Key_Backspace, kNone, 14},
    {"Tab", Qt::Key_Tab, kNone, 15},
    {"Enter", Qt::Key_Return, kNone, 28},
    {"F1", Qt::Key_F1, kNone, 59},
    {"F10", Qt::Key_F10, kNone, 68},
    {"NumLock meets the table as Shift", Qt::Key_NumLock, kPad, 42},
    {"Esc refused", Qt::Key_Escape, kNone, 0},
    {"F11 refused", Qt::Key_F11, kNone, 0},
    {"F12 refused", Qt::Key_F12, kNone, 0},
    {"arrow refused", Qt::Key_Left, kNone, 0},
    {"Home refused", Qt::Key_Home, kNone, 0},
    {"Alt refused", Qt::Key_Alt, Qt::AltModifier, 0},
    {"unknown key refused", Qt::Key_Launch0, kNone, 0},
};

} // namespace

TEST(KeyScanCodes, PressedKeysGiveTheirJogScanCodes) {
    // The row name goes into each failure message, so one bad mapping does not hide the others.
    for (const KeyCase& k : kKeys)
        EXPECT_EQ(jogScanCode(k.qtKey, k.modifiers), k.scanCode) << k.name;
}

TEST(KeyScanCodes, KeyboardJogTableTakesTheLowSevenBits) {
    struct {
        int keyCode;
        int16_t scanCode;
    } const cases[] = {
        {27, 1},   // Esc reaches the card's driver
        {106, 55}, // keypad *
        {187, 0},  // the main-row = key masked to 59 is not in the table
        {144, 42}, // NumLock masked to Shift
        {65, 30},  {48, 11}, {57, 10}, {108, 28}, {121, 68}, {122, 0},
    };
    // Only the low seven bits of the key code are used. 187 & 127 = 59, which has no entry and
    // gives 0. 144 & 127 = 16, which gives 42 like Shift.
    for (const auto& c : cases)
        EXPECT_EQ(scanCodeOfKeyCode(c.keyCode), c.scanCode) << c.keyCode;
}

TEST(KeyScanCodes, StoredScanCodesGoBackToTheirKeyCodes) {
    struct {
        int scanCode;
        int keyCode;
    } const cases[] = {{75, 100}, {77, 102}, {80, 98}, {72, 104}, {30, 65},
                       {11, 48},  {2, 49},   {28, 13}, {1, 27},   {55, 106},
                       {53, 111}, {59, 112}, {0, 0},   {129, 0},  {12, 0}};
    // Scan codes without a key code give 0: 0 itself, 129, and 12, even though jogScanCode gives
    // 12 for the main-row minus.
    for (const auto& c : cases)
        EXPECT_EQ(keyCodeOfScanCode(c.scanCode), c.keyCode) << c.scanCode;
}

TEST(KeyScanCodes, EveryAssignableKeyHasAKeycapText) {
    // Every key code from 0 to 255 that assignableScanCode turns into a non-zero scan code must
    // have a non-empty keycap text.
    for (int k = 0; k < 256; ++k) {
        const int16_t s = assignableScanCode(k);
        if (s != 0) {
            EXPECT_STRNE(keycapText(s), "") << "key code " << k;
        }
    }
    // Scan codes without a key, here 95 and -1, give an empty text rather than failing.
    EXPECT_STREQ(keycapText(95), "");
    EXPECT_STREQ(keycapText(-1), "");
}
