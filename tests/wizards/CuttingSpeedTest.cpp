/*
 * Checks the plain speed-and-feed helpers behind the cutting speed wizard: the formulas linking
 * cutting speed, diameter and spindle speed, the reading of entry text, the problem messages
 * gathered from two entries, and the feed texts shown for a range or a single value.
 */
#include "wizards/CuttingSpeed.h"
#include "wizards/EntryText.h"

#include <gtest/gtest.h>

namespace {

using namespace speeds;

TEST(CuttingSpeedFormulas, SpindleAndSurfaceSpeed) {
    EXPECT_FLOAT_EQ(ComputeSpindleSpeed(300, 2), 573);
    EXPECT_FLOAT_EQ(ComputeSpindleSpeed(300, MillimetersToInches(50.8f)), 573);
    // 573 is itself a rounded result, so turning it back at the same 2 inch diameter gives 300.02
    // rather than the 300 it came from.
    EXPECT_FLOAT_EQ(ComputeCuttingSpeed(573, 2), 300.02f);
    EXPECT_FLOAT_EQ(ComputeSpindleSpeed(100, 1), 382); // 381.97
    EXPECT_FLOAT_EQ(MillimetersToInches(25.4f), 1);
}

TEST(CuttingSpeedEntries, TheSpeedItWroteItselfIsAccepted) {
    EXPECT_EQ(spindleSpeedEntry(QStringLiteral("573 rpm")), 573.0);
    EXPECT_EQ(spindleSpeedEntry(QStringLiteral(" 550 ")), 550.0);
    EXPECT_FALSE(spindleSpeedEntry(QStringLiteral("fast")).has_value());
    EXPECT_FALSE(numericEntry(QStringLiteral("573 rpm")).has_value());
    EXPECT_FALSE(numericEntry(QString()).has_value());
    EXPECT_EQ(cuttingSpeedProblems(QStringLiteral("573 rpm"), QStringLiteral("2")), QString());
}

TEST(CuttingSpeedEntries, ProblemsInOrder) {
    EXPECT_EQ(spindleSpeedProblems(QStringLiteral("x"), QStringLiteral("")),
              QStringLiteral("Cutting Speed is required and must be numeric.\r\nPiece Diameter is "
                             "required and must be numeric.\r\n"));
    EXPECT_EQ(spindleSpeedProblems(QStringLiteral("0"), QStringLiteral("-1")),
              QStringLiteral("Cutting Speed must be greater than 0.\r\nPiece Diameter must be "
                             "greater than 0.\r\n"));
    EXPECT_EQ(cuttingSpeedProblems(QStringLiteral("0"), QStringLiteral("2")),
              QStringLiteral("Spindle Speed must be greater than 0.\r\n"));
}

TEST(CuttingSpeedDisplay, FeedTexts) {
    EXPECT_EQ(feedPerRevolutionText(0.004f, 0.010f), QStringLiteral("0.004 to 0.010"));
    EXPECT_EQ(feedPerRevolutionText(0.008f, 0.008f), QStringLiteral("0.008"));
    // Feed per minute is feed per revolution times spindle speed: 0.004 x 550 = 2.2 and 0.010 x
    // 550 = 5.5; equal ends give a single value.
    EXPECT_EQ(feedPerMinuteText(0.004f, 0.010f, 550, true), QStringLiteral("2.2 to 5.5"));
    EXPECT_EQ(feedPerMinuteText(0.008f, 0.008f, 550, true), QStringLiteral("4.4"));
    EXPECT_EQ(feedPerMinuteText(0.008f, 0.008f, 500, true), QStringLiteral("4.0"));
    // The last flag changes only how a whole result is written: 4 appears as "4.0" when it is set
    // and as "4." when it is not.
    EXPECT_EQ(feedPerMinuteText(0.008f, 0.008f, 500, false), QStringLiteral("4."));
}

} // namespace
