#pragma once

#include <cstdint>

// What the axis speed tests have found; the start-up adopts the configured speeds.
struct DiagnosticsState {
    int32_t AcceptedUnrampedSpeed = 0; // steps per second
    int32_t AcceptedMaximumSpeed = 0;  // steps per second
};
