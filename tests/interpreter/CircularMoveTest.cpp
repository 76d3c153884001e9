#include "DecoderRig.h"
#include "interpreter/ArcGeometry.h"

#include <gtest/gtest.h>

namespace {

constexpr float kC = 0.6234898f; // cos(2 pi / 7)
constexpr float kS = 0.7818315f; // sin(2 pi / 7)

// G75, I and K: a quarter turn clockwise about (Z0, X0) in chords of a seventh of a circle; the
// first target is the start point, the last chord stops short and the end segment and the
// closing move reach the end point.
TEST(CircularMove, QuarterTurnByIAndKInG75) {
    DecoderRig rig;
    rig.sys.Settings.ChordsPerCircle = 7;
    rig.startAt(1, 0);
    rig.run("G02 X0 Z1 I-1 K0");
    expectMoves(rig.moves.moves,
                {{'S', 2, 1, 0}, {'S', 2, kC, kS}, {'S', 2, 0, 1}, {'L', 2, 0, 1}});
    EXPECT_FALSE(rig.moves.moves[0].skipMachine);
    EXPECT_EQ(rig.sys.Interpreter.IWord, 0); // cleared after a completed arc
    EXPECT_EQ(rig.sys.Interpreter.KWord, 0);
    // The start Z of exactly 0 was nudged so that its angle is defined.
    EXPECT_FLOAT_EQ(rig.sys.Machine.MoveStartZ, 1e-07f);
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

// G74: unsigned offsets take their signs from the direction of travel.
TEST(CircularMove, SingleQuadrantArcInG74) {
    DecoderRig rig;
    rig.sys.Settings.ChordsPerCircle = 7;
    rig.startAt(1, 0);
    rig.run({QStringLiteral("G74"), QStringLiteral("G03 X0 Z1 I0 K1")});
    // Centre (Z1, X1): Z = 1 - cos a, X = 1 - sin a.
    expectMoves(rig.moves.moves,
                {{'S', 3, 1, 0}, {'S', 3, 1 - kS, 1 - kC}, {'S', 3, 0, 1}, {'L', 3, 0, 1}});
}

TEST(CircularMove, NegativeOffsetsInG74AndMismatchedCentreInG75AskFirst) {
    struct Case {
        const char* mode;
        const char* arc;
        MsgAnswer answer;
        size_t moves;
        bool running;
    } const cases[] = {
        {"G74", "G02 X0 Z1 I-0.1 K1", AnswerNo, 0, true},
        {"G74", "G02 X0 Z1 I-0.1 K1", AnswerCancel, 0, false},
        {"G75", "G02 X0 Z1 I-1 K0.5", AnswerNo, 0, true},
        {"G75", "G02 X0 Z1 I-1 K0.5", AnswerYes, 5, true},
    };
    for (const auto& c : cases) {
        DecoderRig rig;
        rig.startAt(1, 0);
        rig.prompts.answer(c.answer);
        rig.run({QString::fromLatin1(c.mode), QString::fromLatin1(c.arc)});
        ASSERT_EQ(rig.prompts.boxes.size(), 1u) << c.mode;
        EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("Circular Move"));
        EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(rig.moves.moves.size(), c.moves) << c.mode << " " << c.answer;
        EXPECT_EQ(rig.sys.Run.running(), c.running) << c.mode << " " << c.answer;
        // The program position is the arc's end point in every case.
        EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramZ, 1);
    }
    DecoderRig rig;
    rig.startAt(1, 0);
    rig.prompts.answer(AnswerNo);
    rig.run("G02 X0 Z1 I-1 K0.5");
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("Warning: Arc Start Point, End Point or Center Point may be "
                             "incorrect.  Check the I and K parameters as well as the G74/G75 "
                             "mode.\r\n\r\nCenter Distance from Start Point = 1.118034\r\nCenter "
                             "Distance from End Point = 0.5\r\n\r\nDo you want to continue ?"));
}

// R 2 takes the arc of at most a half turn, R -2 the one over it, in both directions: the chord
// from (Z0, X0) to (Z2, X0) bulges by 0.268 or by 3.732.
TEST(CircularMove, RadiusSignChoosesTheShortOrTheLongArc) {
    struct Case {
        const char* line;
        float extremeX; // the X farthest from the chord
    } const cases[] = {
        {"G03 X0 Z2 R2", -0.2679492f},
        {"G03 X0 Z2 R-2", -3.7320508f},
        {"G02 X0 Z2 R2", 0.2679492f},
        {"G02 X0 Z2 R-2", 3.7320508f},
    };
    for (const auto& c : cases) {
        DecoderRig rig;
        rig.sys.Settings.ChordsPerCircle = 360;
        rig.startAt(0, 0);
        rig.run(c.line);
        float extreme = 0;
        for (const Move& m : rig.moves.moves)
            if (std::fabs(m.x) > std::fabs(extreme))
                extreme = m.x;
        EXPECT_NEAR(extreme, c.extremeX, 2e-3) << c.line;
        EXPECT_EQ(rig.moves.moves.back().kind, 'L');
        EXPECT_FLOAT_EQ(rig.moves.moves.back().z, 2);
    }
}

TEST(CircularMove, HalfCircleByRadiusHasOneCentre) {
    for (const char* line : {"G03 X0 Z2 R1", "G03 X0 Z2 R-1"}) {
        DecoderRig rig;
        rig.sys.Settings.ChordsPerCircle = 4;
        rig.startAt(0, 0);
        rig.run(line);
        // Centre (Z1, X0), counter-clockwise from the start: through (Z1, X-1).
        expectMoves(
            rig.moves.moves,
            {{'S', 3, 0, 0}, {'S', 3, -1, 1}, {'S', 3, 0, 2}, {'S', 3, 0, 2}, {'L', 3, 0, 2}});
    }
}

TEST(CircularMove, RadiusTooSmallOrWithoutChordAsksForAStraightLine) {
    DecoderRig rig;
    rig.startAt(0, 0);
    rig.prompts.answer(AnswerNo);
    rig.run("G03 X0 Z2 R0.5");
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("The R (Radius) parameter specified is too small.\r\n\r\nWould you "
                             "like to continue by substituting a straight line for the circle ?"));
    EXPECT_FALSE(rig.sys.Run.running());
    EXPECT_TRUE(rig.moves.moves.empty());
    EXPECT_FLOAT_EQ(rig.sys.Interpreter.RWord, 0.5f); // left as it was

    // Equal points: the G02/G03 box, then the question; Yes draws a straight line.
    DecoderRig same;
    same.startAt(1, 1);
    same.run("G02 X1 Z1 R1");
    ASSERT_EQ(same.prompts.boxes.size(), 2u);
    EXPECT_EQ(same.prompts.boxes[0].title, QStringLiteral("G02/G03 Command"));
    EXPECT_EQ(same.prompts.boxes[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(same.moves.moves.back().kind, 'L');
}

// Equal start and end points with I or K give a full circle.
TEST(CircularMove, FullCircle) {
    for (const char* line : {"G03 X1 Z0 I-1 K0", "G02 X1 Z0 I-1 K0"}) {
        DecoderRig rig;
        rig.sys.Settings.ChordsPerCircle = 72;
        rig.startAt(1, 0);
        rig.run(line);
        const auto& moves = rig.moves.moves;
        ASSERT_GE(moves.size(), 74u) << line;
        ASSERT_LE(moves.size(), 75u) << line;
        float turned = 0;
        for (size_t i = 0; i + 2 < moves.size(); ++i) {
            EXPECT_NEAR(std::hypot(moves[i].z, moves[i].x), 1, 1e-5) << line << " " << i;
            if (i > 0)
                turned += std::atan2(moves[i - 1].z * moves[i].x - moves[i - 1].x * moves[i].z,
                                     moves[i - 1].z * moves[i].z + moves[i - 1].x * moves[i].x);
        }
        const float expected = line[2] == '3' ? 2 * arc::kPi : -2 * arc::kPi;
        EXPECT_NEAR(turned, expected, 5 * arc::kPi / 180) << line;
    }
}

TEST(CircularMove, OneDegreeChordsOutsideTheValidCountsOrForTheNativeArc) {
    for (int32_t chords : {3, 7201}) {
        DecoderRig rig;
        rig.sys.Settings.ChordsPerCircle = chords;
        rig.startAt(1, 0);
        rig.run("G02 X0 Z1 I-1 K0");
        EXPECT_GE(rig.moves.moves.size(), 91u) << chords;
        EXPECT_LE(rig.moves.moves.size(), 93u) << chords;
    }
    // Equal steps per unit on both axes and no chords asked for: one-degree segments that are
    // only drawn, the controller gets nothing in Graphic mode.
    DecoderRig rig;
    rig.sys.Settings.UseChords = false;
    rig.startAt(1, 0);
    rig.run("G02 X0 Z1 I-1 K0");
    EXPECT_GE(rig.moves.moves.size(), 91u);
    EXPECT_TRUE(rig.moves.moves.front().skipMachine);
    EXPECT_TRUE(rig.commands.sent.isEmpty());
}

TEST(CircularMove, AStopBetweenSegmentsEndsTheArcAndKeepsTheWords) {
    DecoderRig rig;
    rig.startAt(1, 0);
    rig.moves.stopAfter = 2;
    rig.moves.runToStop = &rig.sys.Run;
    rig.run("G02 X0 Z1 I-1 K0");
    EXPECT_EQ(rig.moves.moves.size(), 2u);
    EXPECT_FLOAT_EQ(rig.sys.Interpreter.IWord, -1);
    EXPECT_EQ(rig.stopper.stops, 1);
}

} // namespace
