#pragma once

#include <cstdint>

// What the axis speed tests have found; the start-up adopts the configured speeds.
struct DiagnosticsState {
    int32_t AcceptedUnrampedSpeed = 0; // steps per second
    int32_t AcceptedMaximumSpeed = 0;  // steps per second
    // What move supervision gathers for the axis tests while they run.
    int16_t DiagnosticsRunning = 0; // -1 while the axis tests run
    int32_t PeakStepRate = 0;       // tens of steps per second
    int32_t SpeedSampleCount = 0;
};
