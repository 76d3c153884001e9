#include "motion/MachineMoves.h"
#include "motion/MoveSupervision.h"
#include "motion/MoveTexts.h"
#include "motion/RunTimeEstimate.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"

#include <gtest/gtest.h>

namespace {

MachineSettings lathe(const char* card) {
    MachineSettings s;
    s.CardType = QString::fromLatin1(card);
    s.XStepsInRev = 200;
    s.ZStepsInRev = 200;
    s.XScrewPitch = 5;
    s.ZScrewPitch = 5;
    s.XPolarity = 1;
    s.ZPolarity = 1;
    s.BoardMaxRate = 150000;
    s.MaximumSpeed = 20000;
    s.UnitsScale = 1;
    return s;
}

TEST(MachineMoveRates, LeadingAxisFeedAlongThePath) {
    struct Case {
        float feed;
        float dx, dz;
        int32_t boardMax;
        int32_t rate;
    } const cases[] = {
        {0.1f, 3, 4, 150000, 80},    // Z leads: 4 x 100 / 5
        {0.1f, 4, 3, 150000, 80},    // X leads
        {0.1f, 3, 3, 150000, 71},    // a tie goes to X: 3 x 100 / 4.243
        {0.1f, 0, 2, 150000, 100},   // one axis: the feed itself
        {0.1f, -3, -4, 150000, 80},  // direction does not count
        {50.0f, 0, 1, 30000, 30000}, // at or above the board's top rate
        {0.0f, 1, 1, 150000, 0},     // no feed
    };
    for (const Case& c : cases) {
        MachineSettings s = lathe("rx720");
        s.BoardMaxRate = c.boardMax;
        const int32_t sx = int32_t(c.dx * 1000), sz = int32_t(c.dz * 1000);
        EXPECT_EQ(FeedStepRate(s, c.feed, sx, sz, c.dx, c.dz), c.rate)
            << c.feed << " " << c.dx << "," << c.dz;
    }
    // The manual velocity of a single axis passes a zero path length.
    EXPECT_EQ(FeedStepRate(lathe("rx720"), 0.1f, 0, 0, 0, 0), 0);
}

TEST(MachineMoveRates, VelocityCommandWordOrRate) {
    struct Case {
        const char* card;
        int32_t rate;
        const char* command;
    } const cases[] = {
        {"strobel plus", 50, "v32258"}, // raised to 62 steps per second
        {"strobel plus", 1000, "v2000"},
        {"brindle", 32000, "v62"},
        {"rx720", 0, "v1"}, // the RX720 gets its rate, at least 1
        {"RX720", 1000, "v1000"},
    };
    for (const Case& c : cases) {
        const MachineSettings s = lathe(c.card);
        int32_t rate = c.rate;
        int16_t word = 7;
        SplitStepRate(s, rate, word, 2000000);
        EXPECT_EQ(VelocityCommand(s, word, rate), QString::fromLatin1(c.command)) << c.card;
    }
    EXPECT_EQ(VelocityCommand(lathe("strobel plus"), -1, 400), QStringLiteral("v-1"));
    EXPECT_EQ(VelocityCommand(lathe("rx720"), -1, 400), QStringLiteral("v400"));
}

TEST(MachineMoveRates, ManualFeedIsInchesPerSecondInBothUnits) {
    MachineSettings s = lathe("rx720");
    EXPECT_FLOAT_EQ(ManualFeedSpeed(s, 6.0f), 0.1f);
    s.UnitsScale = 1.0f / 25.4f;
    // 152.4 mm a minute is 0.1 inch a second, not 2.54.
    EXPECT_FLOAT_EQ(ManualFeedSpeed(s, 152.4f), 0.1f);
}

TEST(MoveTexts, LimitSensorNamesFollowThePolarity) {
    MachineSettings s = lathe("rx720");
    MachineState m;
    m.MoveXSteps = 10;
    m.MoveZSteps = 10;
    EXPECT_EQ(LimitSwitchList(s, m, 5, false), QStringLiteral("X- (M1-), Z- (M2-)"));
    EXPECT_EQ(LimitSwitchList(s, m, 15, false),
              QStringLiteral("X- (M1-), X+ (M1+), Z- (M2-), Z+ (M2+)"));
    s.XPolarity = -1;
    s.ZPolarity = -1;
    EXPECT_EQ(LimitSwitchList(s, m, 10, false), QStringLiteral("X- (M1+), Z- (M2+)"));
    // An axis the move did not run is named only when all axes are asked for.
    m.MoveXSteps = 0;
    EXPECT_EQ(LimitSwitchList(s, m, 3, false), QString());
    EXPECT_EQ(LimitSwitchList(s, m, 3, true), QStringLiteral("X+ (M1-), X- (M1+)"));
    EXPECT_EQ(LimitSwitchList(s, m, 0, true), QString());
    EXPECT_EQ(LimitSwitchName(s, 3), QStringLiteral("Z+ (M2-)"));
    s.ZPolarity = 1;
    EXPECT_EQ(LimitSwitchName(s, 3), QStringLiteral("Z- (M2-)"));
    EXPECT_EQ(LimitSwitchName(s, 6), QString());
    EXPECT_EQ(EncoderErrorText(32),
              QStringLiteral("Encoder error on X axis\rCorrect and Continue?"));
    EXPECT_EQ(EncoderErrorText(0), QString());
}

TEST(MoveTexts, StopCodeReadsOnlyTheLimitBits) {
    struct Case {
        int32_t word;
        int32_t code;
    } const cases[] = {
        {0, 0},      {1, 1}, {2, 2},
        {4, 3},      {8, 4}, {256 + 4, 3}, // an input in bits 8..15 does not hide the limit
        {0xFF00, 0},                       // inputs alone are no stop
        {32, 0},                           // the external signal alone is no limit
        {32 + 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StopCodeOfStatusWord(c.word), c.code) << c.word;
}

TEST(MoveTexts, SurfaceSpeedRpmHeldInItsRangeAndTakenInInches) {
    MachineSettings s = lathe("rx720");
    EXPECT_EQ(CssSpindleRpm(s, 300, 1.0f), 573);
    EXPECT_EQ(CssSpindleRpm(s, 300, 0.3f), 1500); // 1910 is held at 1500
    EXPECT_EQ(CssSpindleRpm(s, 1, 1.0f), 5);      // 2 is raised to 5
    s.UnitsScale = 1.0f / 25.4f;
    EXPECT_EQ(CssSpindleRpm(s, 300, 25.4f), 573);
}

TEST(MoveTexts, DiagnosticsSpeedCaption) {
    struct Case {
        int32_t rate, maximum;
        const char* caption;
    };
    const Case cases[] = {
        {0, 4000, "Speed:  0        FRO: 0 %"},
        {400, 4000, "Speed:  4000     FRO: 100 %"},
        {1333, 4000, "Speed:  13330    FRO: 333 %"},        // 333.25 rounded down
        {-7, 4000, "Speed: -70       FRO: -2 %"},           // -1.75 rounded toward minus infinity
        {9999999, 4000, "Speed:  9999999  FRO: 2499999 %"}, // the rate wider than its room
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiagnosticsSpeedCaption(c.rate, c.maximum), QLatin1String(c.caption)) << c.rate;
}

} // namespace
