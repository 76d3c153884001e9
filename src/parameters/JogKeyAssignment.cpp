/*
 * Checks a typed jog key scan code, stores it under the jog key being assigned, and picks a keycap
 * picture for a code box's text.
 */
#include "parameters/JogKeyAssignment.h"

#include "settings/MachineSettings.h"
#include "settings/VbValue.h"

#include <cmath>

// Valid only when the text parses as an integer from 1 to 32767. For example, "0", "-3" or "abc"
// give nullopt.
std::optional<int16_t> JogKeyAssignment::validCode() const {
    bool ok = false;
    const int code = AssignedScanCode.toInt(&ok);
    if (!ok || code <= 0 || code > 32767)
        return std::nullopt;
    return int16_t(code);
}

// XM, XP, ZM and ZP pick their setting; any other key name stores nothing.
bool JogKeyAssignment::storeInto(MachineSettings& settings, int16_t code) const {
    int16_t* field = JogKeyToAssign == QLatin1String("XM")   ? &settings.XMinus
                     : JogKeyToAssign == QLatin1String("XP") ? &settings.XPlus
                     : JogKeyToAssign == QLatin1String("ZM") ? &settings.ZMinus
                     : JogKeyToAssign == QLatin1String("ZP") ? &settings.ZPlus
                                                             : nullptr;
    if (!field)
        return false;
    *field = code;
    return true;
}

int keycapPictureFor(const QString& codeBoxText) {
    // The whole number nearest the box's leading number, halves to even.
    const double code = std::nearbyint(vbVal(codeBoxText));
    // For example, "12.5" gives picture 12; zero, negatives and 95 or more fall back to 1.
    return code > 0 && code < 95 ? int(code) : 1;
}
