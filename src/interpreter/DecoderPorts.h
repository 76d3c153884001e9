#pragma once

#include "links/ControllerServices.h"

#include <cstdint>
#include <QString>

// What the line decoder, the arcs and the canned cycles need of the display, the controller
// link and motion beyond the move sink. The display, links and motion implement these; tests
// record the calls.

// The main window's status labels, counters and loop label.
class DecoderDisplay {
public:
    virtual ~DecoderDisplay() = default;
    // Line, mode, units, spindle, move and loop labels, then the counters.
    virtual void UpdateStatusLabels() = 0;
    virtual void UpdatePositionCounters() = 0;
    // The pass number of a repeated line ("lblLoopStat").
    virtual void ShowLoopPass(const QString& text) = 0;
};

// The motion services of the native arc and the cycles.
class MotionServices {
public:
    virtual ~MotionServices() = default;
    // Distances in motor steps, with the carried rounding remainder.
    virtual int32_t XToSteps(float x) = 0;
    virtual int32_t ZToSteps(float z) = 0;
    // Turns a step rate into the controller's divisor; raises the rate where the card needs it.
    virtual void SplitStepRate(int32_t& rate, int16_t& divisor, int32_t clock) = 0;
    // Follows a move already sent until it has ended or stopped.
    virtual void WatchMove(bool waitTillToolStops) = 0;
    virtual void SetEncoderWindow(int16_t autoFix) = 0;
    // Waits while the machine shield is open.
    virtual void CheckShield() = 0;
    // Axis and side of a limit stop (codes 1 to 4).
    virtual QString LimitSwitchName(int32_t code) = 0;
    // The encoder question of stop codes 32 and 33; empty for others.
    virtual QString EncoderErrorText(int32_t code) = 0;
    // The pause window, modal over the main window.
    virtual void ShowKeyPause() = 0;
    // Between the moves of a line (during its dwell): while the spindle should turn, the serial
    // drive is watched as during a feed. False when the drive was found stopped and the line
    // was stopped for it (the board first, then the box). Without a board nothing is watched.
    virtual bool WatchDriveBetweenMoves() { return true; }
};
