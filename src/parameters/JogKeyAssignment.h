#pragma once

#include <cstdint>
#include <optional>
#include <QString>

struct MachineSettings;

// The jog key being assigned and the key last pressed for it, kept at program level so that
// it outlives the assignment window and the parameters dialog.
struct JogKeyAssignment {
    QString JogKeyToAssign;   // "XM", "XP", "ZM" or "ZP"; empty when no assignment is open
    QString AssignedScanCode; // the last key's scan code as decimal text, or "INVALID"
    int16_t PressedScanCode = 0;

    // The key's code, when a key has been pressed and it can jog.
    std::optional<int16_t> validCode() const;
    // Stores the code as the setting of the jog key being assigned; false when none is.
    bool storeInto(MachineSettings& settings, int16_t code) const;
};

// The keycap picture a code box's text stands for: the picture of its number from 1 to 94,
// else picture 1 (blank).
int keycapPictureFor(const QString& codeBoxText);
