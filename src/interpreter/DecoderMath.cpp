/*
 * Converts constant-surface-speed values and inch lengths for the interpreter, and switches
 * constant surface speed on or off in the shared interpreter state.
 */
#include "interpreter/DecoderMath.h"

#include "settings/InterpreterState.h"

float CssToRpm(float surfaceSpeed, float radius) {
    // Circumference in feet of a radius in inches, 2πr/12 = πr/6; radius 3 gives 1.571 ft, so 300
    // ft/min turns at about 191 rpm.
    const float perFoot = radius / 6.0f * 3.1415927f;
    return perFoot == 0 ? 0.0f : surfaceSpeed / perFoot;
}

float InchToUnits(float value, const QString& units) {
    if (units.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0)
        return value;
    if (units.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0)
        return value * 25.4f;
    return 0;
}

void SetConstantSurfaceSpeed(InterpreterState& state, float surfaceSpeed) {
    state.CssOn = true;
    state.CssSurfaceSpeed = surfaceSpeed;
}

void CancelConstantSurfaceSpeed(InterpreterState& state) {
    state.CssOn = false;
    state.CssSurfaceSpeed = 0;
}
