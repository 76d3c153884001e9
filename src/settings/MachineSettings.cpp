#include "settings/MachineSettings.h"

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
