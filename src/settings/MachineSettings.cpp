#include "settings/MachineSettings.h"

#include "settings/VbValue.h"

#include <algorithm>

bool isRx720Card(const QString& cardType) {
    // Only ASCII letters fold to these characters, so a plain ASCII fold gives the answer of a
    // case-blind compare without building an upper-case copy.
    static constexpr char kName[] = "rx720";
    if (cardType.size() != 5)
        return false;
    for (qsizetype i = 0; i < 5; ++i) {
        const char16_t c = cardType.at(i).unicode();
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        if (lower != char16_t(kName[i]))
            return false;
    }
    return true;
}

int32_t boardMaxRateFor(const QString& cardType) {
    return isRx720Card(cardType) ? 150000 : 32760;
}

float unitsScaleFor(const QString& units) {
    return units.toUpper() == QLatin1String("M") ? 1.0f / 25.4f : 1.0f;
}

void SplitStepRate(const MachineSettings& settings, int32_t& rate, int16_t& divisor,
                   int32_t clock) {
    if (isRx720Card(settings.CardType)) {
        rate = std::max(rate, int32_t{1});
        return;
    }
    rate = std::max(rate, clock / 32767 + 1);
    divisor = toInt16(static_cast<double>(clock) / rate).value_or(divisor);
}

namespace {
float stepProduct(int16_t polarity, float length, int16_t stepsInRev, float pitch, float unitsScale,
                  float machineScale) {
    float p = static_cast<float>(polarity) * length;
    p = p * static_cast<float>(stepsInRev);
    p = p * pitch;
    p = p * unitsScale;
    p = p * machineScale;
    return p;
}
} // namespace

float XStepProduct(const MachineSettings& s, float length) {
    return stepProduct(s.XPolarity, length, s.XStepsInRev, s.XScrewPitch, s.UnitsScale,
                       s.MachineScale);
}

float ZStepProduct(const MachineSettings& s, float length) {
    return stepProduct(s.ZPolarity, length, s.ZStepsInRev, s.ZScrewPitch, s.UnitsScale,
                       s.MachineScale);
}

double RoundJogResolution(const MachineSettings& settings, double resolution) {
    // X motor steps per program unit; with a setting of 0 nothing can be rounded to steps.
    const double perUnit = double(settings.XStepsInRev) * double(settings.XScrewPitch);
    if (perUnit == 0)
        return resolution;
    const double n =
        roundHalfEven(double(settings.XStepsInRev) * resolution * double(settings.XScrewPitch));
    double r = n / perUnit;
    if (!(r > 0))
        r = 1 / perUnit;
    return roundDecimalsHalfEven(r, 8);
}
