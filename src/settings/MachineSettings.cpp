#include "settings/MachineSettings.h"

int32_t boardMaxRateFor(const QString& cardType) {
    return cardType.toUpper() == QLatin1String("RX720") ? 150000 : 32760;
}

float unitsScaleFor(const QString& units) {
    return units.toUpper() == QLatin1String("M") ? 1.0f / 25.4f : 1.0f;
}
