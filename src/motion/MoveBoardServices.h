#pragma once

#include <cstdint>

// What move execution and move supervision need around the board beyond single commands. The
// board set-up, the main window and the serial drive links implement them; the offline forms
// below stand in while those are not wired.

// The encoder window after each move, and the wait for a closed shield after a plug-in card's
// status stop.
class MoveBoardServices {
public:
    virtual ~MoveBoardServices() = default;
    virtual void SetEncoderWindow(int16_t autoFix) = 0;
    virtual void CheckShield() = 0;
};

// The main window's side of a run that the board's own control panel stopped.
class PanelStopWindow {
public:
    virtual ~PanelStopWindow() = default;
    virtual void UpdateOutputButtons() = 0;
    // The end-of-run clean-up with the saved program reloaded: run button back, interface
    // unlocked, pause window unloaded.
    virtual void CleanUpAfterPanelStop() = 0;
};

// The threading slow-down of the serial spindle drives.
class ThreadingSpindle {
public:
    virtual ~ThreadingSpindle() = default;
    // Sorvex: 1 once the drive reports the commanded speed.
    virtual int32_t svPollSpindleSpeed() = 0;
    // Sorvex: slows the spindle as Z nears the end of the pass.
    virtual void SlowSpindleForThreading(float z, float targetZ, int16_t startRpm) = 0;
    // TECO 7300CV: 1 once the drive runs at the commanded speed.
    virtual int32_t Teco7300_AtSpeed() = 0;
    // TECO 7300CV: slows the drive when the pass is near its end; 1 once slowed, 0 not yet,
    // kDriveRefused when the drive did not take the slow-down speed.
    virtual int16_t Teco7300_CheckEnd(float travelled, float targetZ, int16_t startRpm,
                                      float stepPerPoll) = 0;
    // TECO 7300CV: the drive's speed in the main window's rpm label.
    virtual void Teco7300_ShowRPM() = 0;
};

// Nothing of the above is on line.
class NoMoveBoardServices final : public MoveBoardServices {
public:
    void SetEncoderWindow(int16_t) override {}
    void CheckShield() override {}
};

class NoThreadingSpindle final : public ThreadingSpindle {
public:
    int32_t svPollSpindleSpeed() override { return 0; }
    void SlowSpindleForThreading(float, float, int16_t) override {}
    int32_t Teco7300_AtSpeed() override { return 0; }
    int16_t Teco7300_CheckEnd(float, float, int16_t, float) override { return 0; }
    void Teco7300_ShowRPM() override {}
};
