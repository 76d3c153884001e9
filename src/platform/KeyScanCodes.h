#pragma once

#include <cstdint>
#include <Qt>

// Jog keys are stored as the PC keyboard's set-1 scan codes (US layout, no E0 prefix), and older
// setup files hold the Windows virtual-key codes' view of them. Every window that turns a pressed
// key into such a code goes through these tables, so that a key that can be assigned as a jog key
// also jogs.
namespace KeyScanCodes {

// The Windows virtual-key code of a Qt key; 0 when the key has none. Keypad keys (KeypadModifier)
// count as the keypad digits and operators whether NumLock is on or off: the program never
// switches NumLock for the operator.
int virtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The scan code of a key code through the code's low seven bits, as the plug-in cards' keyboard
// jog hands keys to the driver; 0 for a key the table does not hold.
int16_t scanCodeOfKeyCode(int keyCode);

// The scan code of a key that may be assigned as a jog key: the punctuation keys first, then the
// low-seven-bit table without Esc. 0 means the key is not valid as a jog key.
int16_t assignableScanCode(int keyCode);

// The scan code a pressed key is compared with the stored jog keys by.
int16_t jogScanCode(int qtKey, Qt::KeyboardModifiers modifiers);

// The virtual-key code of a stored jog key's scan code; 0 for a scan code outside the table.
int keyCodeOfScanCode(int scanCode);

// The text on the keycap of a scan code (1..94); empty for a code without a key of its own.
const char* keycapText(int scanCode);

} // namespace KeyScanCodes
