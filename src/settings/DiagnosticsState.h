#pragma once

#include <cstdint>
#include <QString>

// The axis speed tests' log in the data folder: the tests write it, and a plug-in card's status
// stop during a test shows it to the operator.
inline constexpr const char* kDiagnosticsLogFile = "diag.log";

// What the axis speed tests have found; the start-up adopts the configured speeds.
struct DiagnosticsState {
    int32_t AcceptedUnrampedSpeed = 0; // steps per second
    int32_t AcceptedMaximumSpeed = 0;  // steps per second
    // What move supervision gathers for the axis tests while they run.
    int16_t DiagnosticsRunning = 0; // -1 while the axis tests run
    int32_t PeakStepRate = 0;       // tens of steps per second
    int32_t SpeedSampleCount = 0;

    // The axis speed tests: results kept between runs, and the state of the run under way.
    int32_t DiagXUnrampedSpeed = 0, DiagZUnrampedSpeed = 0; // steps per second, 0 = none yet
    int32_t DiagXRampedSpeed = 0, DiagZRampedSpeed = 0;
    float DiagStartPosition = 0; // axis position at the sensor before a step's move away
    int32_t DiagHomingSpeed = 0;
    int32_t DiagTestSpeed = 0;
    float DiagTestDistance = 0; // 0 before the passes
    float DiagPreviousSeconds = 0;
    int32_t DiagPreviousPeakRate = 0;
    float DiagMoveStart = 0, DiagMoveEnd = 0, DiagMoveSeconds = 0;
    QString DiagSpeedProfile;
    int16_t DiagAborted = 0; // 1 once the operator stopped a move of the run
    // The maximum speeds when the diagnostics window opened (or the last adopted results).
    int32_t DiagOpenUnrampedSpeed = 0, DiagOpenMaximumSpeed = 0;
};
