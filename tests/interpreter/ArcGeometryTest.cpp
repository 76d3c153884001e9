#include "interpreter/ArcGeometry.h"
#include "TestDoubles.h"

#include <cmath>
#include <gtest/gtest.h>

using arc::kPi;
using arc::Point;

TEST(GetAngle, QuadrantsAndTheAxes) {
    struct Case {
        Point p;
        float expected;
    } cases[] = {
        {{1, 0}, 0},          {{0, 1}, kPi / 2},         {{-1, 0}, kPi},
        {{0, -1}, 3 * kPi / 2}, {{1, 1}, kPi / 4},       {{-1, 1}, 3 * kPi / 4},
        {{-1, -1}, 5 * kPi / 4}, {{1, -1}, 7 * kPi / 4}, {{0, 0}, kPi},
        {{0.000005f, 2}, kPi / 2}, // |dz| below the threshold counts as on the X axis
    };
    for (const auto& c : cases)
        EXPECT_NEAR(arc::GetAngle(c.p, {0, 0}), c.expected, 1e-6) << c.p.z << "," << c.p.x;
    // Measured from the centre, not the origin.
    EXPECT_NEAR(arc::GetAngle({3, 2}, {2, 2}), 0, 1e-6);
}

TEST(GetCenterPoints, PositiveRadiusTakesTheShortArcInTheProgrammedDirection) {
    ScriptedPrompts prompts;
    // From (Z0, X0) to (Z2, X0) with radius 2: centres at X = +1.732 and X = -1.732.
    for (int16_t g : {2, 3}) {
        const auto c = arc::GetCenterPoints({0, 0}, {2, 0}, 2, g, prompts);
        ASSERT_EQ(c.count, 2);
        EXPECT_NEAR(c.first.z, 1, 1e-5);
        EXPECT_NEAR(c.second.z, 1, 1e-5);
        EXPECT_NEAR(std::fabs(c.first.x), std::sqrt(3.0f), 1e-5);
        EXPECT_FLOAT_EQ(c.first.x, -c.second.x);
        // The sweep about the first centre in the programmed direction is at most a half turn.
        const float a1 = arc::GetAngle({0, 0}, c.first);
        const float a2 = arc::GetAngle({2, 0}, c.first);
        float sweep = g == 3 ? a2 - a1 : a1 - a2;
        if (sweep < 0)
            sweep += 2 * kPi;
        EXPECT_LE(sweep, kPi) << "G0" << g;
    }
    // G02 and G03 choose opposite sides for the same short arc.
    const auto cw = arc::GetCenterPoints({0, 0}, {2, 0}, 2, 2, prompts);
    const auto ccw = arc::GetCenterPoints({0, 0}, {2, 0}, 2, 3, prompts);
    EXPECT_FLOAT_EQ(cw.first.x, ccw.second.x);
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST(GetCenterPoints, HalfCircleTooSmallAndCoincidingPoints) {
    ScriptedPrompts prompts;
    const auto half = arc::GetCenterPoints({0, 1}, {2, 1}, 0.99995f, 3, prompts);
    EXPECT_EQ(half.count, 1);
    EXPECT_FLOAT_EQ(half.first.z, 1);
    EXPECT_FLOAT_EQ(half.first.x, 1);

    EXPECT_EQ(arc::GetCenterPoints({0, 0}, {2, 0}, 0.9f, 3, prompts).count, 0);
    EXPECT_TRUE(prompts.boxes.empty());

    EXPECT_EQ(arc::GetCenterPoints({1, 1}, {1, 1}, 2, 2, prompts).count, 0);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].title, "G02/G03 Command");
    EXPECT_EQ(prompts.boxes[0].text,
              "The R-parameter can only be used when the start and end points are different."
              "\r\n\r\nTo draw a complete circle, use I and/or K parameters.");
    EXPECT_EQ(prompts.boxes[0].icon, MsgIcon::Critical);
}

TEST(ComputeArcAngles, RawAnglesAndTheZeroZNudge) {
    float sz = 0, ez = 2;
    const auto a = arc::ComputeArcAngles(sz, 1, ez, 1, {1, 0});
    EXPECT_FLOAT_EQ(sz, 1e-07f); // the caller's start Z is nudged off zero
    EXPECT_FLOAT_EQ(ez, 2);
    EXPECT_NEAR(a.radius, std::sqrt(2.0f), 1e-6);
    EXPECT_NEAR(a.startAngle, -kPi / 4, 1e-5);
    EXPECT_NEAR(a.endAngle, kPi / 4, 1e-5);
    // Straight above the centre: the division is by the nudge, not by zero.
    float z1 = 1, z2 = 1;
    const auto b = arc::ComputeArcAngles(z1, 2, z2, 2, {1, 0});
    EXPECT_NEAR(b.startAngle, kPi / 2, 1e-5);
}
