#include "settings/MachineSettings.h"

#include "settings/VbValue.h"

#include <algorithm>
#include <tuple>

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

bool sameRunMachine(const MachineSettings& a, const MachineSettings& b) {
    // A setting of something the machine does not use (a turret, its lock or in-position input,
    // a drive's port) is left out: the machine parameters dialog shows its designed default
    // there, which any Accept then stores.
    const auto run = [](const MachineSettings& s) {
        const bool rx720 = isRx720Card(s.CardType);
        const bool turret = s.Axis3Type != 0;
        const bool lock = turret && s.ToolChangeLock;
        const bool inPosition = turret && s.ToolChangeWaitForInPosInput;
        const bool drive = s.SerialSpindleControl != 0 || s.Teco7300CVSpindle;
        return std::make_tuple(
            rx720 ? s.RX720ComPort : s.CardAddress, s.XStepsInRev, s.ZStepsInRev,
            s.XScrewPitch, s.ZScrewPitch, s.XPolarity, s.ZPolarity, s.MachineScale, s.XLimitPos,
            s.ZLimitPos, s.XLimitDir, s.ZLimitDir, s.XBacklash, s.ZBacklash, s.XBacklashDirection,
            s.ZBacklashDirection, s.Axis3Type, turret ? s.ToolsPerTurret : int16_t{0},
            turret ? s.StepsPerToolStation : 0, turret ? s.StepsReverseLock : 0,
            turret && s.UnidirectionalTurret, lock, lock ? s.ToolChangeLockOutput : int16_t{0},
            inPosition, inPosition ? s.ToolChangeInPositionInput : int16_t{0}, s.Axis4Type,
            s.StepsPerDegRpm, s.HomeSpeedPotSteps, s.SpindlePulseMode, s.SerialSpindleControl,
            s.Teco7300CVSpindle, drive ? s.SpindleControlComPort : int16_t{0}, s.GearSelectionRpm);
    };
    return a.CardType.compare(b.CardType, Qt::CaseInsensitive) == 0 && run(a) == run(b);
}
