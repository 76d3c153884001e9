#pragma once

#include "settings/NumberEntry.h"
#include "settings/VbValue.h"

#include <cmath>
#include <optional>
#include <QString>

// The wizards' entry boxes: a box is numeric when `anyNumericEntry` reads it (its whole text, blanks
// around it allowed, is one number); its value is its leading number (0 when it has none), in
// single precision.
inline float entryValue(const QString& text) {
    const double v = vbVal(text);
    return std::isfinite(v) && std::fabs(v) <= 3.402823466e38 ? static_cast<float>(v) : 0.0f;
}

// Whether a box holds a number the wizards cannot compute with: one beyond single precision
// (kLargestSingle). The wizards compute in single precision, where a larger number is an
// infinity: such an entry is refused, never used as 0.
inline bool beyondSingle(const QString& text) {
    const std::optional<double> v = anyNumericEntry(text);
    return v && !(std::fabs(*v) <= kLargestSingle);
}

// Whether an inch feed box holds a feed whose word, ten times the feed, single precision cannot
// hold: the word would be an infinity.
inline bool feedBeyondSingle(const QString& text, bool millimetres) {
    const std::optional<double> v = anyNumericEntry(text);
    const double largest = millimetres ? kLargestSingle : kLargestSingle / 10;
    return v && !(std::fabs(*v) <= largest);
}

inline QString feedBeyondSingleMessage(const QString& field) {
    return field + QStringLiteral(" is too large to compute with: in inches it must lie between "
                                  "-3.402823E+37 and 3.402823E+37.");
}


// The most roughing levels or thread passes a wizard plans: a count a 16-bit whole number
// holds. A depth per pass that would need more is refused.
inline constexpr int kMostPasses = 32767;
