/*
 * Passes step conversion to StepConversion, and the step-rate split, limit-switch names and
 * encoder error texts to the free functions of the same names. The split and the switch name read
 * the machine settings.
 */
#include "motion/OfflineDecoderServices.h"

#include "motion/MoveTexts.h"
#include "motion/RunTimeEstimate.h"
#include "motion/StepConversion.h"
#include "settings/MachineSettings.h"
#include "settings/VbValue.h"

int32_t OfflineDecoderServices::XToSteps(float x) {
    return steps_.XToSteps(x);
}

int32_t OfflineDecoderServices::ZToSteps(float z) {
    return steps_.ZToSteps(z);
}

void OfflineDecoderServices::SplitStepRate(int32_t& rate, int16_t& divisor, int32_t clock) {
    ::SplitStepRate(settings_, rate, divisor, clock);
}

QString OfflineDecoderServices::LimitSwitchName(int32_t code) {
    return ::LimitSwitchName(settings_, code);
}

QString OfflineDecoderServices::EncoderErrorText(int32_t code) {
    return ::EncoderErrorText(code);
}
