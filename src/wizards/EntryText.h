#pragma once

#include "settings/VbValue.h"

#include <optional>
#include <QString>

// The wizards' entry boxes: a box is numeric when its whole text, blanks around it allowed, is
// one number; its value is its leading number (0 when it has none), in single precision.
inline std::optional<double> numericEntry(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return wholeNumber(t);
}

inline float entryValue(const QString& text) {
    const double v = vbVal(text);
    return std::isfinite(v) && std::fabs(v) <= 3.402823466e38 ? static_cast<float>(v) : 0.0f;
}
