#pragma once

#include <QString>

struct InterpreterState;

// Rpm for a surface speed in feet per minute at a radius in inches; 0 at the centre line.
float CssToRpm(float surfaceSpeed, float radius);

// A length held in inches in program units: "I" as it is, "M" times 25.4, other units 0.
float InchToUnits(float value, const QString& units);

// G96 and G97.
void SetConstantSurfaceSpeed(InterpreterState& state, float surfaceSpeed);
void CancelConstantSurfaceSpeed(InterpreterState& state);
