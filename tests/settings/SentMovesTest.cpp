// The moves the board was sent, and the way back along the one the board stands on.
#include "settings/SentMoves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A half circle of radius 0.2 about X 0.5 Z -0.2, from Z 0 to Z -0.4 through X 0.7 (the board's
// own arc command), then a straight move sent in the same contour block.
SentMoves arcThenStraight() {
    SentMoves m;
    m.record(SentMove::arcThrough(0.5f, 0.0f, 0.7f, -0.2f, 0.5f, -0.4f, 0.5f, -0.2f), false,
             0.0005f);
    m.record({0.5f, -0.4f, 0.3f, -0.4f}, true, 0.0005f);
    return m;
}

TEST(SentMoves, TheWayBackFollowsTheMoveTheBoardStandsOnToWhereItBegan) {
    const SentMoves moves = arcThenStraight();
    const double chord = kPi / 18; // ten degrees
    struct Case {
        const char* name;
        float x, z;
        bool found;
        bool arc;
        size_t points; // the way back's points, the start last
    } const cases[] = {
        // 100 degrees round the arc: chords back at 90, 80, ... 10 degrees, then the start.
        {"on the arc", float(0.5 + 0.2 * std::sin(100 * kPi / 180)),
         float(-0.2 + 0.2 * std::cos(100 * kPi / 180)), true, true, 10},
        {"on the later straight move", 0.4f, -0.4f, true, false, 1},
        // The arc's end is the straight move's start: the latest move is the one gone back along.
        {"where the two meet", 0.5f, -0.4f, true, false, 1},
        {"inside the arc", 0.6f, -0.2f, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SentMove> on = moves.moveAt(c.x, c.z);
        ASSERT_EQ(on.has_value(), c.found);
        if (!on)
            continue;
        EXPECT_EQ(on->arc, c.arc);
        const std::vector<SentPoint> back = moves.wayBack(*on, c.x, c.z, chord);
        ASSERT_EQ(back.size(), c.points);
        EXPECT_FLOAT_EQ(back.back().x, on->startX);
        EXPECT_FLOAT_EQ(back.back().z, on->startZ);
        // Every point on the arc, each farther back than the one before: never across it, never
        // on towards its end.
        double before = 1e9;
        for (const SentPoint& p : back) {
            if (!on->arc)
                continue;
            EXPECT_NEAR(std::hypot(p.x - 0.5, p.z + 0.2), 0.2, 1e-5);
            const double toStart = std::hypot(p.x - on->startX, p.z - on->startZ);
            EXPECT_LT(toStart, before);
            before = toStart;
        }
    }
}

TEST(SentMoves, AMoveSentAloneEndsTheBlockAndALoadForgetsThemAll) {
    SentMoves moves = arcThenStraight();
    moves.record({0.3f, -0.4f, 0.3f, 0.1f}, false, 0.0005f);
    EXPECT_FALSE(moves.moveAt(0.4f, -0.4f)) << "a move of the block before is kept";
    EXPECT_TRUE(moves.moveAt(0.3f, 0.0f));
    moves.forget();
    EXPECT_FALSE(moves.known());
    EXPECT_FALSE(moves.moveAt(0.3f, 0.0f));
}

} // namespace
