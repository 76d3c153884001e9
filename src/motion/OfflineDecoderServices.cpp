#include "motion/OfflineDecoderServices.h"

#include "motion/RunTimeEstimate.h"
#include "motion/StepConversion.h"
#include "settings/MachineSettings.h"
#include "settings/VbValue.h"

#include <algorithm>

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
    const bool xReversed = settings_.XPolarity == -1;
    const bool zReversed = settings_.ZPolarity == -1;
    switch (code) {
    case 1:
        return xReversed ? QStringLiteral("X+ (M1-)") : QStringLiteral("X- (M1-)");
    case 2:
        return xReversed ? QStringLiteral("X- (M1+)") : QStringLiteral("X+ (M1+)");
    case 3:
        return zReversed ? QStringLiteral("Z+ (M2-)") : QStringLiteral("Z- (M2-)");
    case 4:
        return zReversed ? QStringLiteral("Z- (M2+)") : QStringLiteral("Z+ (M2+)");
    default:
        return QString();
    }
}

QString OfflineDecoderServices::EncoderErrorText(int32_t code) {
    if (code != 32 && code != 33)
        return QString();
    return QStringLiteral("Encoder error on ") +
           (code == 32 ? QStringLiteral("X axis") : QStringLiteral("Z axis")) +
           QStringLiteral("\rCorrect and Continue?");
}
