/*
 * Checks the offline decoder services against fixed cases: how a step rate is split into a rate
 * and a divisor for each card type, and the texts given for limit switches and encoder errors. The
 * fixture feeds the settings through a step converter into the services, so changing a setting
 * field between calls changes the answers.
 */
#include "motion/OfflineDecoderServices.h"
#include "motion/StepConversion.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace {

struct OfflineServices : ::testing::Test {
    MachineSettings settings;
    MachineState machine;
    RunState run;
    QString fileAccessed;
    ScriptedPrompts prompts;
    ErrorReporter errors{fileAccessed, prompts};
    StepConversion steps{settings, machine, run, errors};
    OfflineDecoderServices services{settings, steps};
};

TEST_F(OfflineServices, StepRateSplitByCard) {
    struct Case {
        const char* card;
        int32_t rate;
        int32_t raised;
        int16_t divisor;
    } const cases[] = {
        {"strobel plus", 20, 62, 32258}, // raised to the card's lowest rate
        {"strobel plus", 100, 100, 20000},
        {"strobel plus", 3000, 3000, 667},
        {"rx720", 0, 1, -5}, // the RX720 keeps the divisor as it was
        {"RX720", 100, 100, -5},
    };
    for (const auto& c : cases) {
        settings.CardType = QString::fromLatin1(c.card);
        int32_t rate = c.rate;
        int16_t divisor = -5;
        // With a base of 2000000 the divisor is the rounded quotient: 2000000/100 = 20000 and
        // 2000000/3000 = 666.7, which rounds to 667. A rate of 20 is first raised to 62, giving
        // 32258. For the last two card names, in either letter case, the divisor keeps the -5 it
        // was given and only a zero rate is raised to 1.
        services.SplitStepRate(rate, divisor, 2000000);
        EXPECT_EQ(rate, c.raised) << c.card << " " << c.rate;
        EXPECT_EQ(divisor, c.divisor) << c.card << " " << c.rate;
    }
}

TEST_F(OfflineServices, LimitAndEncoderTexts) {
    settings.XPolarity = 1;
    settings.ZPolarity = -1;
    EXPECT_EQ(services.LimitSwitchName(1), QStringLiteral("X- (M1-)"));
    EXPECT_EQ(services.LimitSwitchName(2), QStringLiteral("X+ (M1+)"));
    // Negative Z polarity swaps the sign names: switch 3, motor 2's minus switch, reads Z+, and
    // switch 4 reads Z-. X polarity 1 keeps M1- as X-.
    EXPECT_EQ(services.LimitSwitchName(3), QStringLiteral("Z+ (M2-)"));
    EXPECT_EQ(services.LimitSwitchName(4), QStringLiteral("Z- (M2+)"));
    EXPECT_TRUE(services.LimitSwitchName(6).isEmpty());
    EXPECT_EQ(services.EncoderErrorText(33),
              QStringLiteral("Encoder error on Z axis\rCorrect and Continue?"));
    // Switch and error codes outside the known ones give empty text.
    EXPECT_TRUE(services.EncoderErrorText(51).isEmpty());
}

} // namespace
