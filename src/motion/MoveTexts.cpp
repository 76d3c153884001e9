/*
 * Builds the operator texts for limit sensors, encoder stops and a zeroed axis, and the velocity
 * command string. Limit names depend on each axis's polarity setting. A reversed axis swaps which
 * program direction its motor's minus or plus sensor faces, while the motor label (M1 for X, M2
 * for Z) stays the same.
 */
#include "motion/MoveTexts.h"

#include "settings/MachineSettings.h"
#include "settings/MachineState.h"

QString LimitSwitchName(const MachineSettings& settings, int32_t code) {
    // Any polarity other than -1 gives the plain names here, while LimitSwitchList below gives the
    // plain names only for exactly 1.
    const bool xReversed = settings.XPolarity == -1;
    const bool zReversed = settings.ZPolarity == -1;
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

QString LimitSwitchList(const MachineSettings& settings, const MachineState& machine, int32_t mask,
                        bool allAxes) {
    // An axis the last move did not run is left out unless allAxes, so its sensor bits are
    // ignored.
    const bool xNamed = machine.MoveXSteps != 0 || allAxes;
    const bool zNamed = machine.MoveZSteps != 0 || allAxes;
    const bool xPlain = settings.XPolarity == 1;
    const bool zPlain = settings.ZPolarity == 1;
    QString names;
    if ((mask & 1) && xNamed)
        names += xPlain ? QStringLiteral("X- (M1-), ") : QStringLiteral("X+ (M1-), ");
    if ((mask & 2) && xNamed)
        names += xPlain ? QStringLiteral("X+ (M1+), ") : QStringLiteral("X- (M1+), ");
    if ((mask & 4) && zNamed)
        names += zPlain ? QStringLiteral("Z- (M2-), ") : QStringLiteral("Z+ (M2-), ");
    if ((mask & 8) && zNamed)
        names += zPlain ? QStringLiteral("Z+ (M2+), ") : QStringLiteral("Z- (M2+), ");
    // Drops the trailing ", ". With mask 5, both axes named and plain polarity, the text is "X-
    // (M1-), Z- (M2-)". It stays empty when no bit is named.
    if (names.size() > 2)
        names.chop(2);
    return names;
}

QString EncoderErrorText(int32_t code) {
    if (code != 32 && code != 33)
        return QString();
    return QStringLiteral("Encoder error on ") +
           (code == 32 ? QStringLiteral("X axis") : QStringLiteral("Z axis")) +
           QStringLiteral("\rCorrect and Continue?");
}

QString VelocityCommand(const MachineSettings& settings, int16_t word, int32_t rate) {
    // The RX720 takes the rate itself; other cards take the clock divisor word.
    return QStringLiteral("v") +
           (isRx720Card(settings.CardType) ? QString::number(rate) : QString::number(word));
}

QString AxisZeroedText(const QString& axis) {
    return QStringLiteral("The ") + axis +
           QStringLiteral(" position has been zeroed in the jog window");
}
