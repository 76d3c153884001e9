/*
 * Stores each axis's rounding carry and pending step correction, folding a write of half a step or
 * more into a one-step correction.
 */
#include "settings/AccumulatedErrors.h"

void AccumulatedErrors::ClearAccumulatedErrors() {
    for (int i = 0; i < 4; ++i) {
        accumulated_[i] = 0;
        stepsError_[i] = 0;
    }
    inhibitCalcs_ = false;
}

float AccumulatedErrors::read(Axis axis) {
    // A carry at or beyond ±2 reads as 0 and is reset.
    if (accumulated_[axis] >= 2 || accumulated_[axis] <= -2) {
        accumulated_[axis] = 0;
        return 0;
    }
    return accumulated_[axis];
}

void AccumulatedErrors::write(Axis axis, double value) {
    if (value >= 2 || value <= -2) {
        ClearAccumulatedErrors();
    } else if (value >= 0.5) {
        stepsError_[axis] = 1;
        // E.g. 0.7 keeps one pending step and a carry of -0.3.
        accumulated_[axis] = static_cast<float>(value - 1);
    } else if (value <= -0.5) {
        stepsError_[axis] = -1;
        accumulated_[axis] = static_cast<float>(value + 1);
    } else {
        accumulated_[axis] = static_cast<float>(value);
    }
}
