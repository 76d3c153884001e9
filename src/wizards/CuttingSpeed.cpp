/*
 * Holds the calculator's speed formulas, its entry checks and its display text. Both formulas
 * compute in double and round half to even before narrowing to float. The two problem functions
 * read each box through anyNumericEntry or spindleSpeedEntry and pass it to check, which adds one
 * CR LF line per failing box, in box order.
 */
#include "wizards/CuttingSpeed.h"

#include "settings/VbValue.h"
#include "wizards/EntryText.h"

#include <cmath>

namespace speeds {

namespace {
constexpr double kPi = 3.14159265358979;
const QString kCrLf = QStringLiteral("\r\n");

// A box checked for a value above 0, with its two messages.
void check(QString& out, std::optional<double> value, const char* required, const char* positive) {
    // The test `!(*value > 0)` also catches 0, negatives and NaN with the "greater than 0"
    // message.
    if (!value)
        out += QLatin1String(required) + kCrLf;
    else if (!(*value > 0))
        out += QLatin1String(positive) + kCrLf;
}
} // namespace

float ComputeSpindleSpeed(float cuttingSpeed, float diameter) {
    // Example: 100 sfm on a 1 inch piece gives 1200 / 3.14159 = 381.97, which rounds to 382 rpm.
    return static_cast<float>(roundHalfEven(static_cast<double>(cuttingSpeed) * 12 /
                                            (static_cast<double>(diameter) * kPi)));
}

float ComputeCuttingSpeed(float spindleSpeed, float diameter) {
    // Example: 382 rpm on 1 inch gives 382 x 3.14159 / 12 = 100.0074, which rounds to 100.01 sfm.
    return static_cast<float>(
        roundDecimalsHalfEven(static_cast<double>(spindleSpeed) * diameter * kPi / 12, 2));
}

float MillimetersToInches(float value) {
    return value / 25.4f;
}

std::optional<double> spindleSpeedEntry(const QString& text) {
    // Trimming first lets "rpm" be found even with trailing blanks. "1200 rpm" loses the three
    // letters, and the blank left over is accepted by anyNumericEntry.
    QString t = text.trimmed();
    if (t.endsWith(QLatin1String("rpm"), Qt::CaseInsensitive))
        t.chop(3);
    return anyNumericEntry(t);
}

QString spindleSpeedProblems(const QString& cuttingSpeedText, const QString& diameterText) {
    QString out;
    check(out, anyNumericEntry(cuttingSpeedText), "Cutting Speed is required and must be numeric.",
          "Cutting Speed must be greater than 0.");
    check(out, anyNumericEntry(diameterText), "Piece Diameter is required and must be numeric.",
          "Piece Diameter must be greater than 0.");
    return out;
}

QString cuttingSpeedProblems(const QString& spindleSpeedText, const QString& diameterText) {
    QString out;
    check(out, spindleSpeedEntry(spindleSpeedText),
          "Spindle Speed is required and must be numeric.",
          "Spindle Speed must be greater than 0.");
    check(out, anyNumericEntry(diameterText), "Piece Diameter is required and must be numeric.",
          "Piece Diameter must be greater than 0.");
    return out;
}

QString feedPerRevolutionText(float feedMin, float feedMax) {
    // This is an exact float comparison, so two nearly equal feeds still show as a range.
    if (feedMin != feedMax)
        return formatNumber(feedMin, u"0.000") + QStringLiteral(" to ") +
               formatNumber(feedMax, u"0.000");
    return formatNumber(feedMin, u"0.000");
}

QString feedPerMinuteText(float feedMin, float feedMax, float rpm, bool recommendation) {
    // Example: feeds 0.004 to 0.010 at 500 rpm give 2 and 5 inches a minute.
    const float low = feedMin * rpm;
    const float high = feedMax * rpm;
    if (feedMin != feedMax)
        return formatNumber(low, u"###0.##") + QStringLiteral(" to ") +
               formatNumber(high, u"###0.##");
    return formatNumber(low, recommendation ? u"###0.0##" : u"###0.##");
}

} // namespace speeds
