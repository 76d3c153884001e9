/*
 * Converts a Qt key and its modifiers to a Windows virtual-key code, then to a set-1 scan code,
 * and converts back from scan codes to key codes and keycap text. virtualKey picks between the
 * keypad mapping and the main-key mapping. Both assignableScanCode and scanCodeOfKeyCode end in
 * lowTable, which is indexed by the key code's low seven bits; assignableScanCode looks up
 * punctuation codes above 127 first and leaves Esc out. jogScanCode chains virtualKey and
 * assignableScanCode, so a pressed key and a key being assigned take the same path.
 */
#include "platform/KeyScanCodes.h"

#include <array>

namespace KeyScanCodes {
namespace {

// Set-1 make codes of the letters A to Z.
constexpr std::array<int16_t, 26> kLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// Keypad 0 to 9.
constexpr std::array<int16_t, 10> kKeypadDigits = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};

// Keypad keys give their navigation meaning while NumLock is off; as jog keys they are the digits.
int keypadKey(int qtKey) {
    // Reached only under KeypadModifier, and any key not listed here, digits aside, gives 0 so
    // that virtualKey falls back to mainKey; digits map by offset, so Qt::Key_4 gives 96 + 4 =
    // 100.
    switch (qtKey) {
    case Qt::Key_Insert:
        return 96;
    case Qt::Key_End:
        return 97;
    case Qt::Key_Down:
        return 98;
    case Qt::Key_PageDown:
        return 99;
    case Qt::Key_Left:
        return 100;
    case Qt::Key_Clear:
        return 101;
    case Qt::Key_Right:
        return 102;
    case Qt::Key_Home:
        return 103;
    case Qt::Key_Up:
        return 104;
    case Qt::Key_PageUp:
        return 105;
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Comma:
        return 108;
    case Qt::Key_Minus:
        return 109;
    case Qt::Key_Period:
    case Qt::Key_Delete:
        return 110;
    case Qt::Key_Slash:
        return 111;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return 13;
    default:
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 96 + (qtKey - Qt::Key_0);
        return 0;
    }
}

// Shifted digits of a US keyboard, ")" first: the key is the digit's.
constexpr std::array<int, 10> kShiftedDigits = {
    Qt::Key_ParenRight, Qt::Key_Exclam,   Qt::Key_At,          Qt::Key_NumberSign,
    Qt::Key_Dollar,     Qt::Key_Percent,  Qt::Key_AsciiCircum, Qt::Key_Ampersand,
    Qt::Key_Asterisk,   Qt::Key_ParenLeft};

// Tries letters, digits, shifted digits, function keys and then the switch, in that order, so a
// shifted symbol shares its key's code: Qt::Key_Exclam sits at kShiftedDigits[1] and returns 48 +
// 1 = 49, the same as Qt::Key_1.
int mainKey(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // the virtual-key codes of letters and digits are their capitals' codes
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    for (int d = 0; d < 10; ++d)
        if (kShiftedDigits[static_cast<size_t>(d)] == qtKey)
            return 48 + d;
    // F1 to F24 form one contiguous range: Qt::Key_F3 gives 112 + 2 = 114.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Clear:
        return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Print:
        return 44;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return 91;
    case Qt::Key_Super_R:
        return 92;
    case Qt::Key_Menu:
        return 93;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 222;
    default:
        // 0 stands for no key, and lowTable maps index 0 to 0 as well, so it passes through the
        // later steps unchanged.
        return 0;
    }
}

// The low-seven-bit table; Esc is the one entry the jog-key assignment leaves out.
int16_t lowTable(int index, bool withEscape) {
    // Letters index kLetters from 'A' = 65, so index 67 gives kLetters[2] = 46.
    if (index >= 65 && index <= 90)
        return kLetters[static_cast<size_t>(index - 65)];
    // The keycap row runs 1 to 9 and then 0, so 0 is handled apart and gives 11, while 49 to 57
    // give index - 47; for example, 53 gives 6.
    if (index == 48)
        return 11;
    if (index >= 49 && index <= 57)
        return static_cast<int16_t>(index - 47);
    // Keypad digits come from kKeypadDigits: 100, which keypadKey gives keypad 4, yields 75.
    if (index >= 96 && index <= 105)
        return kKeypadDigits[static_cast<size_t>(index - 96)];
    // Only F1 to F10 are held here; 114 gives 114 - 53 = 61.
    if (index >= 112 && index <= 121)
        return static_cast<int16_t>(index - 53);
    switch (index) {
    case 8:
        return 14;
    case 9:
        return 15;
    case 13:
        return 28;
    case 16:
        return 42;
    case 17:
        return 29;
    case 27:
        // Esc is the only entry that depends on withEscape: scanCodeOfKeyCode and
        // keyCodeOfScanCode see it as 1, while assignableScanCode gets 0 for it.
        return withEscape ? 1 : 0;
    case 32:
        return 57;
    case 106:
        return 55;
    case 107:
        return 78;
    case 108:
        return 28;
    case 109:
        return 74;
    case 110:
        return 83;
    case 111:
        return 53;
    default:
        return 0;
    }
}

} // namespace

// The keypad mapping wins only when it is non-zero: Qt::Key_Up gives 104 with KeypadModifier and
// 38 without it.
int virtualKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (modifiers.testFlag(Qt::KeypadModifier))
        if (const int k = keypadKey(qtKey))
            return k;
    return mainKey(qtKey);
}

int16_t scanCodeOfKeyCode(int keyCode) {
    // Masking folds codes above 127 onto the table; 187 & 127 = 59, which lowTable does not hold,
    // so the result is 0.
    return lowTable(keyCode & 127, true);
}

int16_t assignableScanCode(int keyCode) {
    // Punctuation codes are matched whole before masking, which would lose them: 186 & 127 = 58
    // gives 0. Here 187 gives 13, and 27 (Esc) reaches lowTable without Esc and gives 0.
    switch (keyCode) {
    case 186:
        return 39;
    case 187:
        return 13;
    case 188:
        return 51;
    case 189:
        return 12;
    case 190:
        return 52;
    case 191:
        return 53;
    case 192:
        return 41;
    case 219:
        return 26;
    case 220:
        return 43;
    case 221:
        return 27;
    case 222:
        return 40;
    default:
        return lowTable(keyCode & 127, false);
    }
}

int16_t jogScanCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    return assignableScanCode(virtualKey(qtKey, modifiers));
}

int keyCodeOfScanCode(int scanCode) {
    // Returns the smallest key code from 8 to 121 that lowTable maps to scanCode, so 61 gives 114
    // and 1 gives 27. Punctuation scan codes that only assignableScanCode produces, such as 39,
    // give 0.
    if (scanCode < 1 || scanCode > 128)
        return 0;
    // Enter and the keypad separator share 28 and Enter comes first; 53 is keypad / since the
    // main / key's own code lies above the table.
    for (int k = 8; k <= 121; ++k)
        if (lowTable(k, true) == scanCode)
            return k;
    return 0;
}

const char* keycapText(int scanCode) {
    static constexpr std::array<const char*, 95> kText = {
        "",      "Esc", "1",    "2",   "3",     "4",    "5",     "6",  "7",   "8",     "9",    "0",
        "-",     "=",   "Bksp", "Tab", "Q",     "W",    "E",     "R",  "T",   "Y",     "U",    "I",
        "O",     "P",   "[",    "]",   "Enter", "Ctrl", "A",     "S",  "D",   "F",     "G",    "H",
        "J",     "K",   "L",    ";",   "'",     "`",    "Shift", "\\", "Z",   "X",     "C",    "V",
        "B",     "N",   "M",    ",",   ".",     "/",    "Shift", "*",  "Alt", "Space", "Caps", "F1",
        "F2",    "F3",  "F4",   "F5",  "F6",    "F7",   "F8",    "F9", "F10", "Num",   "Scrl", "7",
        "8",     "9",   "-",    "4",   "5",     "6",    "+",     "1",  "2",   "3",     "0",    ".",
        "SysRq", "",    "\\",   "F11", "F12",   "",     "",      "",   "",    "",      ""};
    // kText is indexed by scan code, and codes without a key hold empty strings, so anything
    // outside 1 to 94 gives an empty string as well.
    if (scanCode < 1 || scanCode >= static_cast<int>(kText.size()))
        return "";
    return kText[static_cast<size_t>(scanCode)];
}

} // namespace KeyScanCodes
