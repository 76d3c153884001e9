// The moves the board was sent, and the way back along the one the board stands on.
#include "settings/SentMoves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
    const double chord = kPi / 18; // ten degrees
    const float onArcX = float(0.5 + 0.2 * std::sin(100 * kPi / 180));
    const float onArcZ = float(-0.2 + 0.2 * std::cos(100 * kPi / 180));
    struct Case {
        const char* name;
        std::vector<SentPoint> reports; // the counters as the board reported them, in turn
        bool found;
        bool arc;
        size_t points; // the way back's points, the start last
    } const cases[] = {
        // 100 degrees round the arc: chords back at 90, 80, ... 10 degrees, then the start.
        {"on the arc", {{0.5f, 0.0f}, {onArcX, onArcZ}}, true, true, 10},
        {"on the later straight move",
         {{onArcX, onArcZ}, {0.5f, -0.4f}, {0.4f, -0.4f}},
         true,
         false,
         1},
        // The arc's end is the straight move's start: the board has begun no more than the arc.
        {"where the two meet", {{onArcX, onArcZ}, {0.5f, -0.4f}}, true, true, 18},
        {"inside the arc", {{onArcX, onArcZ}, {0.6f, -0.2f}}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SentMoves moves = arcThenStraight();
        for (const SentPoint& p : c.reports)
            moves.boardAt(p.x, p.z);
        const SentPoint at = c.reports.back();
        const std::optional<SentMove> on = moves.moveAt(at.x, at.z);
        ASSERT_EQ(on.has_value(), c.found);
        if (!on)
            continue;
        EXPECT_EQ(on->arc, c.arc);
        const std::vector<SentPoint> back = moves.wayBack(*on, at.x, at.z, chord);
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

// A plunge and the move back out along it, in one contour block: the board stands on both, and
// only its reports, in their order, tell which it has begun.
TEST(SentMoves, TheMoveBegunIsTakenFromTheBoardsProgressNotFromWhatWasQueued) {
    struct Case {
        const char* name;
        std::vector<SentPoint> reports;
        float backToX; // the start of the move gone back along
    } const cases[] = {
        {"in the plunge", {{0.5f, -0.2f}, {0.48f, -0.2f}, {0.449f, -0.2f}}, 0.5f},
        {"at the bottom", {{0.45f, -0.2f}, {0.3f, -0.2f}}, 0.5f},
        {"out again, the bottom seen", {{0.45f, -0.2f}, {0.3f, -0.2f}, {0.449f, -0.2f}}, 0.3f},
        // The bottom fell between two reports: the board is seen farther back along the plunge.
        {"out again, the bottom missed", {{0.4f, -0.2f}, {0.449f, -0.2f}}, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SentMoves moves;
        moves.record({0.5f, -0.2f, 0.3f, -0.2f}, true, 0.0005f);
        moves.record({0.3f, -0.2f, 0.5f, -0.2f}, true, 0.0005f);
        for (const SentPoint& p : c.reports)
            moves.boardAt(p.x, p.z);
        const SentPoint at = c.reports.back();
        const std::optional<SentMove> on = moves.moveAt(at.x, at.z);
        ASSERT_TRUE(on);
        EXPECT_FLOAT_EQ(moves.wayBack(*on, at.x, at.z, 0).back().x, c.backToX);
    }
}

// A whole circle, its end the start again as the program or the counters put it, a hair either
// side: recorded in the sense of the point it passes through a quarter of the way round.
TEST(SentMoves, AWholeCircleKeepsTheSenseItTurnsIn) {
    for (int i = 0; i < 24; ++i) {
        const double a0 = i * kPi / 12 + 0.01;
        for (const double sense : {-1.0, 1.0}) {
            for (const double hair : {-1e-6, 0.0, 1e-6}) {
                SCOPED_TRACE(testing::Message() << i << " " << sense << " " << hair);
                const double r = 0.3, cx = 0.5, cz = -0.3;
                auto at = [&](double a) {
                    return SentPoint{float(cx + r * std::sin(a)), float(cz + r * std::cos(a))};
                };
                const SentPoint start = at(a0), through = at(a0 + sense * kPi / 2),
                                end = at(a0 + hair);
                const SentMove m = SentMove::arcThrough(start.x, start.z, through.x, through.z,
                                                        end.x, end.z, float(cx), float(cz));
                EXPECT_NEAR(m.sweep, sense * 2 * kPi, 1e-4);
            }
        }
    }
}

// The chords a run cuts an arc into are kept as that arc, begun where the first chord goes out.
TEST(SentMoves, AnArcsChordsAreKeptAsTheArc) {
    SentMoves moves;
    const double r = 0.2;
    moves.chordsOf({0.7f, -0.2f}, {0.5f, -0.4f}, {0.5f, -0.2f},
                   float(r * (1 - std::cos(kPi / 36))));
    SentPoint from{0.5f, 0.0f};
    for (int k = 1; k <= 18; ++k) {
        const SentPoint to{float(0.5 + r * std::sin(k * kPi / 18)),
                           float(-0.2 + r * std::cos(k * kPi / 18))};
        moves.record({from.x, from.z, to.x, to.z}, k > 1, 0.0005f);
        EXPECT_TRUE(moves.takeAnnounced());
        from = to;
    }
    moves.chordsEnded();
    ASSERT_EQ(moves.moves.size(), 1u);
    // Half way along a chord 120 degrees round, inside the arc by the chord's sag.
    const double a = 125 * kPi / 180, inside = r * std::cos(kPi / 36);
    const SentPoint at{float(0.5 + inside * std::sin(a)), float(-0.2 + inside * std::cos(a))};
    moves.boardAt(at.x, at.z);
    const std::optional<SentMove> on = moves.moveAt(at.x, at.z);
    ASSERT_TRUE(on);
    EXPECT_TRUE(on->arc);
    EXPECT_NEAR(on->sweep, kPi, 1e-5);
    // Back by the chords' own ends: 120, 110, ... 10 degrees, then the start.
    EXPECT_EQ(moves.wayBack(*on, at.x, at.z, kPi / 18).size(), 13u);
    EXPECT_FALSE(moves.takeAnnounced()) << "taken by the last chord's command";
}

TEST(SentMoves, AMoveSentAloneEndsTheBlockAndALoadForgetsThemAll) {
    SentMoves moves = arcThenStraight();
    EXPECT_FALSE(moves.forgotten());
    moves.record({0.3f, -0.4f, 0.3f, 0.1f}, false, 0.0005f);
    moves.boardAt(0.3f, 0.0f);
    EXPECT_FALSE(moves.moveAt(0.4f, -0.4f)) << "a move of the block before is kept";
    EXPECT_TRUE(moves.moveAt(0.3f, 0.0f));
    moves.forget();
    EXPECT_FALSE(moves.known());
    EXPECT_TRUE(moves.forgotten());
    EXPECT_FALSE(moves.moveAt(0.3f, 0.0f));
}

} // namespace
