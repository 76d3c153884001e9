#pragma once

#include "settings/NumberEntry.h"
#include "settings/VbValue.h"

#include <optional>
#include <QString>

// The wizards' entry boxes: a box is numeric when `numericEntry` reads it (its whole text, blanks
// around it allowed, is one number); its value is its leading number (0 when it has none), in
// single precision.
inline float entryValue(const QString& text) {
    const double v = vbVal(text);
    return std::isfinite(v) && std::fabs(v) <= 3.402823466e38 ? static_cast<float>(v) : 0.0f;
}
