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
    // Each call with confirmTurning reads whether the drive's output still turns, and answers
    // kDriveRefused when it stands (the drive tripped or stopped) or the drive does not answer.
    // Sorvex: 1 once the drive reports the commanded speed.
    virtual int32_t svPollSpindleSpeed(bool confirmTurning) = 0;
    // Sorvex: slows the spindle as Z nears the end of the pass; kDriveRefused when the drive did
    // not take the slow-down speed, else 0.
    virtual int16_t SlowSpindleForThreading(float z, float targetZ, int16_t startRpm,
                                            bool confirmTurning) = 0;
    // TECO 7300CV: 1 once the drive runs at the commanded speed.
    virtual int32_t Teco7300_AtSpeed(bool confirmTurning) = 0;
    // TECO 7300CV: slows the drive when the pass is near its end; 1 once slowed, 0 not yet,
    // kDriveRefused when the drive did not take the slow-down speed.
    virtual int16_t Teco7300_CheckEnd(float travelled, float targetZ, int16_t startRpm,
                                      float stepPerPoll, bool confirmTurning) = 0;
    // TECO 7300CV: the drive's speed in the main window's rpm label; 1, or kDriveRefused.
    virtual int16_t Teco7300_ShowRPM(bool confirmTurning) = 0;
};

// Nothing of the above is on line.
class NoMoveBoardServices final : public MoveBoardServices {
public:
    void SetEncoderWindow(int16_t) override {}
    void CheckShield() override {}
};

class NoThreadingSpindle final : public ThreadingSpindle {
public:
    int32_t svPollSpindleSpeed(bool) override { return 0; }
    int16_t SlowSpindleForThreading(float, float, int16_t, bool) override { return 0; }
    int32_t Teco7300_AtSpeed(bool) override { return 0; }
    int16_t Teco7300_CheckEnd(float, float, int16_t, float, bool) override { return 0; }
    int16_t Teco7300_ShowRPM(bool) override { return 1; }
};
