/*
 * Every override here returns at once with no effect, and the three that return a value give 0
 * whatever their arguments.
 */
#pragma once

#include "interpreter/RunnerPorts.h"
#include "links/ControllerServices.h"

// Controller and machine services that do nothing; a test fake overrides only the calls it
// records or scripts.
class QuietControllerServices : public ControllerServices {
public:
    void ReadCounters() override {}
    void RefreshCounters() override {}
    void ResetContourBuffer() override {}
    void NewHvControl(int16_t, int16_t) override {}
    void SetDrivePower(int16_t) override {}
    void WaitForReply(const QString&) override {}
    void QueryStopReason(const QString&) override {}
    void chkRX_Count(const QString&) override {}
    void EncoderMaybe() override {}
    void StopJog() override {}
    void ResendAfterStop() override {}
    void LogRawCommand(const QString&) override {}
    void CloseControllerPort() override {}
};

class QuietMachineServices : public MachineServices {
public:
    void AllOutputsOff() override {}
    void SpindleCommand(int16_t) override {}
    void StartSpindle() override {}
    // Leaves its int16_t and float out-references as the caller passed them, so any tool values
    // read back after the call are the caller's own.
    int16_t ToolChange(const QString&, int16_t&, float&, float&) override { return 0; }
    void HomeToLimits(int16_t, int16_t) override {}
    void WatchMove(bool) override {}
    void ZeroSpindleSpeed(int32_t) override {}
    void MachineMove(bool) override {}
    // Any distance, negative included, converts to 0 steps on both axes.
    int32_t XToSteps(float) override { return 0; }
    int32_t ZToSteps(float) override { return 0; }
};
