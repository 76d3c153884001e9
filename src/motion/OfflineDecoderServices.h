#pragma once

#include "interpreter/DecoderPorts.h"

class StepConversion;
struct MachineSettings;

// The motion services of the decoder while no controller is on line: step
// conversion and the step-rate split are real, everything that talks to the machine does
// nothing. Machine mode replaces it once the controller links exist.
class OfflineDecoderServices final : public MotionServices {
public:
    OfflineDecoderServices(const MachineSettings& settings, StepConversion& steps)
        : settings_(settings), steps_(steps) {}

    int32_t XToSteps(float x) override;
    int32_t ZToSteps(float z) override;
    // Plug-in cards: the rate is raised to at least clock \ 32767 + 1 and the divisor is
    // clock / rate rounded; the RX720 takes the rate itself, at least 1.
    void SplitStepRate(int32_t& rate, int16_t& divisor, int32_t clock) override;
    void WatchMove(bool) override {}
    void SetEncoderWindow(int16_t) override {}
    void CheckShield() override {}
    QString LimitSwitchName(int32_t code) override;
    QString EncoderErrorText(int32_t code) override;
    void ShowKeyPause() override {}

private:
    const MachineSettings& settings_;
    StepConversion& steps_;
};
