#pragma once

#include <optional>
#include <QString>

// The speeds and feeds calculator's formulas, checks and display forms. Cutting speeds are in
// surface feet a minute, spindle speeds in revolutions a minute, diameters in inches, feeds in
// inches a revolution and a minute.
namespace speeds {

// rpm = speed x 12 / (diameter x pi), to a whole number.
float ComputeSpindleSpeed(float cuttingSpeed, float diameter);
// sfm = rpm x diameter x pi / 12, to 2 decimals.
float ComputeCuttingSpeed(float spindleSpeed, float diameter);
float MillimetersToInches(float value);

// The spindle speed box also takes the " rpm" that the calculator itself writes after a speed.
std::optional<double> spindleSpeedEntry(const QString& text);

// The messages of the two Compute buttons, each line ended by CR LF; empty when all is well.
QString spindleSpeedProblems(const QString& cuttingSpeedText, const QString& diameterText);
QString cuttingSpeedProblems(const QString& spindleSpeedText, const QString& diameterText);

// Feed per revolution: "0.004 to 0.010", or one value when both are the same.
QString feedPerRevolutionText(float feedMin, float feedMax);
// Feed per minute at an rpm; one value shows "###0.0##" after a recommendation, "###0.##"
// after a Compute button.
QString feedPerMinuteText(float feedMin, float feedMax, float rpm, bool recommendation);

} // namespace speeds
