#include "DecoderRig.h"

#include <gtest/gtest.h>

namespace {

// From 0.05 outside a 1.0 stock: four passes 0.05 deeper each, each backed off by one depth at
// the feed and returned to the start Z at the rapid rate, then the tool goes back to the start X.
TEST(CannedCycles, RoughingSweep) {
    DecoderRig rig;
    rig.startAt(1.05f, 0);
    rig.run("G81 X-0.2 Z-1 I0.05");
    std::vector<Move> expected;
    for (int pass = 1; pass <= 4; ++pass) {
        const float x = 1.0f - 0.05f * static_cast<float>(pass);
        expected.push_back({'L', 1, x, 0});
        expected.push_back({'L', 1, x, -1});
        expected.push_back({'L', 1, x + 0.05f, -1});
        expected.push_back({'L', 0, x + 0.05f, 0});
    }
    expected.push_back({'L', 0, 1.05f, 0});
    expectMoves(rig.moves.moves, expected);
    const InterpreterState& s = rig.sys.Interpreter;
    EXPECT_EQ(s.ModalGCode, 81);
    EXPECT_FLOAT_EQ(s.CycleX, -0.2f);
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramX, 1.05f);
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramZ, 0);
    EXPECT_EQ(rig.status.panels[2], QStringLiteral("STATUS: CNC Mode"));
}

TEST(CannedCycles, SweepPassCountsAndTheLimit) {
    // I0.06: Int(0.2 / 0.06 + 0.999) = 4 passes, the fourth held at the limit 0.2 down.
    DecoderRig rig;
    rig.startAt(1.05f, 0);
    rig.run("G81 X-0.2 Z-1 I0.06");
    ASSERT_EQ(rig.moves.moves.size(), 17u);
    EXPECT_NEAR(rig.moves.moves[12].x, 0.8f, 1e-6);

    // Q4 without I: four passes of -0.05; a modal line without X uses the last depth.
    DecoderRig q;
    q.startAt(1.05f, 0);
    q.run({QStringLiteral("G81 X-0.2 Z-1 Q4"), QStringLiteral("Z-2 Q2")});
    ASSERT_EQ(q.moves.moves.size(), 17u + 9u);
    EXPECT_NEAR(q.moves.moves[17].x, 0.9f, 1e-6); // -0.1 a pass
    EXPECT_NEAR(q.moves.moves[18].z, -2, 1e-6);
}

TEST(CannedCycles, SweepChecks) {
    struct Case {
        const char* line;
        const char* text;
        bool positionReset;
    } const cases[] = {
        {"G81 X-0.2 Z-1 I0.2", "Roughing cuts are too deep. Reduce I to no more than 0.1", false},
        {"G81 X-0.2 Z-1",
         " Q-Parameter missing or equal to zero.\r Use 'Q' to specify number of "
         "cuts!",
         true},
        {"G81 Z-1 I0.05",
         "  X-Parameter missing or equal to zero.\r Use 'X' to specify turned "
         "down radius!  ",
         true},
        {"G81 X-0.5 Z-1 Q2", "Roughing cuts are too deep. Increase Q to at least 5", true},
        {"G33 X-0.05 Z-1 Q2",
         " K-Parameter missing or equal to zero.\r Use 'K' to specify the "
         "lead of the thread!",
         true},
    };
    for (const auto& c : cases) {
        DecoderRig rig;
        rig.startAt(1.05f, 0);
        rig.run(c.line);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u) << c.line;
        EXPECT_EQ(rig.prompts.boxes[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("System Message"));
        EXPECT_EQ(rig.stopper.stops, 1);
        EXPECT_TRUE(rig.moves.moves.empty());
        // The reduce-I box keeps the position the line read.
        EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramZ, c.positionReset ? 0.0f : -1.0f) << c.line;
    }
}

// A machine that cuts no deeper than 0.00012345 a pass: the message writes that limit as plain
// decimals, and a line that asks for it, written so, is taken as no deeper.
TEST(CannedCycles, AFineDepthLimitIsWrittenAndReadInPlainDecimals) {
    DecoderRig rig;
    rig.sys.Settings.MaxDepthPerPass = 0.00012345f;
    rig.startAt(1.05f, 0);
    rig.run("G81 X-0.001 Z-1 I0.0002");
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("Roughing cuts are too deep. Reduce I to no more than 0.00012345"));

    DecoderRig fine;
    fine.sys.Settings.MaxDepthPerPass = 0.00012345f;
    fine.startAt(1.05f, 0);
    fine.run("G81 X-0.001 Z-1 I0.00012345");
    EXPECT_TRUE(fine.prompts.boxes.empty());
    EXPECT_FALSE(fine.moves.moves.empty());
}

// Three starts of two passes: each start cuts at its own spindle offset; the thread passes are
// flagged for motion, the returns are rapid.
TEST(CannedCycles, MultiStartThread) {
    DecoderRig rig;
    rig.startAt(1.05f, 0);
    rig.run("G33 X-0.02 Z-1 K0.05 Q2 T3 A0.01");
    const auto& moves = rig.moves.moves;
    ASSERT_EQ(moves.size(), 3u * (2 * 4 + 1));
    const int16_t offsets[] = {0, 33, 67};
    for (int start = 0; start < 3; ++start) {
        const Move* m = &moves[static_cast<size_t>(start) * 9];
        for (int pass = 1; pass <= 2; ++pass, m += 4) {
            const float x = 1.0f - 0.01f * static_cast<float>(pass);
            expectMoves(
                {m[0], m[1], m[2], m[3]},
                {{'L', 1, x, 0}, {'L', 1, x + 0.01f, -1}, {'L', 0, 1.06f, -1}, {'L', 0, 1.05f, 0}});
            EXPECT_TRUE(m[1].threading);
            EXPECT_FALSE(m[2].threading);
            EXPECT_EQ(m[1].startOffset, offsets[start]);
        }
        EXPECT_EQ(m[0].gCode, 0);
    }
    EXPECT_EQ(rig.sys.Interpreter.ThreadSpindleCounts, 2000); // 1 / 0.05 leads of 100 counts
    EXPECT_EQ(rig.sys.Run.ThreadingMove, 0);
    EXPECT_FALSE(rig.sys.Interpreter.ThreadingCycle);
}

TEST(CannedCycles, ThreadingSetsUpAndRestoresTheSerialDrive) {
    DecoderRig rig;
    rig.sys.Settings.SerialSpindleControl = 1;
    rig.sys.Settings.AccelDecelTime = 2.5f;
    rig.sys.Settings.ThreadingStartRpm = 300;
    rig.spindle.SorvexOnline = true;
    rig.startAt(1.05f, 0);
    rig.run("G33 X-0.01 Z-1 K0.05 Q1");
    ASSERT_GE(rig.log.size(), 4u);
    EXPECT_EQ(rig.log[0], "svRamp 2,2");
    EXPECT_EQ(rig.log[1], "sv 300,1");
    EXPECT_EQ(rig.log.back(), "svRamp 5,5");

    DecoderRig teco;
    teco.sys.Settings.Teco7300CVSpindle = true;
    teco.sys.Settings.AccelDecelTime = 3;
    teco.sys.Settings.ThreadingStartRpm = 250;
    teco.spindle.Teco7300CVPresent = true;
    teco.startAt(1.05f, 0);
    teco.run("G33 X-0.01 Z-1 K0.05 Q1");
    EXPECT_EQ(
        std::vector<std::string>(teco.log.begin(), teco.log.begin() + 4),
        (std::vector<std::string>{"tecoReadAccel", "tecoReadDecel", "tecoRamp 3,3", "teco 250,1"}));
    EXPECT_EQ(teco.log.back(), "tecoRamp 0,0");
}

// The spindle-encoder counts of a thread pass and the drive's ramp are whole numbers: a value
// beyond what they hold is reported by the cycle that met it, never cut or written as 0. A
// thread of more counts than a Long holds ends before its first move.
TEST(CannedCycles, CountsBeyondTheirWholeNumbersAreReported) {
    struct Case {
        const char* line;
        float rampSeconds;
        const char* reported; // the first box, or nullptr: none
        int counts;           // the passes' counts, or -1: no pass runs
        bool qBox;            // the line's Q is lost with its overflow
    } const cases[] = {
        {"G33 X-0.1191 Z-1 Q7 K0.000001", 2, "MultiSweepCycle ( )\r\n\r\nError #6 :  Overflow", -1,
         false},
        {"G33 X-0.1191 Z-1 Q40000 K0.2", 2, "MultiSweepCycle ( )\r\n\r\nError #6 :  Overflow", -1,
         true},
        {"G33 X-0.1191 Z-1 Q7 K0.000002", 2, nullptr, 2000000000, false},
        {"G33 X-0.01 Z-1 Q1 K0.05", 1e6f, "DoCycle ( )\r\n\r\nError #6 :  Overflow", 80000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DecoderRig rig;
        rig.sys.Settings.SpindleEncoderResolution = 4000;
        rig.sys.Settings.SerialSpindleControl = 1;
        rig.sys.Settings.AccelDecelTime = c.rampSeconds;
        rig.sys.Settings.ThreadingStartRpm = 300;
        rig.spindle.SorvexOnline = true;
        rig.startAt(1.05f, 0);
        rig.run(c.line);
        const auto& boxes = rig.prompts.boxes;
        if (c.reported) {
            if (boxes.empty()) {
                ADD_FAILURE() << "nothing reported";
                continue;
            }
            EXPECT_TRUE(boxes[0].text.startsWith(QString::fromLatin1(c.reported)))
                << boxes[0].text.toStdString();
            EXPECT_EQ(boxes.size(), c.qBox ? 2u : 1u);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        if (c.counts < 0) {
            EXPECT_TRUE(rig.moves.moves.empty());
            EXPECT_EQ(rig.stopper.stops, 1);
            EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramX, 1.05f);
            EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramZ, 0);
            continue;
        }
        EXPECT_EQ(rig.stopper.stops, 0);
        ASSERT_FALSE(rig.moves.moves.empty());
        EXPECT_TRUE(rig.moves.moves[1].threading);
        EXPECT_EQ(rig.sys.Interpreter.ThreadSpindleCounts, c.counts);
        // A ramp the drive cannot take is not written; the speed and the restore still are.
        const bool rampWritten = c.rampSeconds < 32768;
        EXPECT_EQ(rig.log.front(), rampWritten ? "svRamp 2,2" : "sv 300,1");
        EXPECT_EQ(rig.log.back(), "svRamp 5,5");
    }
}

// A groove 0.5 wide in steps of 0.125: a stroke at the start Z and four more, the last on the
// far edge.
TEST(CannedCycles, GroovingStrokes) {
    DecoderRig rig;
    rig.startAt(1.0f, 0);
    rig.run("G82 X-0.1 Z-0.5 K0.125");
    std::vector<Move> expected{{'L', 1, 0.89f, 0}, {'L', 1, 1.0f, 0}};
    for (int pass = 1; pass <= 4; ++pass) {
        const float z = -0.125f * static_cast<float>(pass);
        expected.push_back({'L', 1, 1.0f, z});
        expected.push_back({'L', 1, 0.89f, z});
        expected.push_back({'L', 1, 1.0f, z});
    }
    expected.push_back({'L', 0, 1.0f, -0.5f});
    expectMoves(rig.moves.moves, expected);
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramZ, -0.5f);
    EXPECT_FLOAT_EQ(rig.sys.Interpreter.CycleX, -0.1f);

    for (const char* line : {"G82 X-0.1 Z-0.5", "G82 Z-0.5 Q2", "G82 X-0.1 Q2"}) {
        DecoderRig bad;
        bad.run(line);
        EXPECT_EQ(bad.prompts.boxes.size(), 1u) << line;
        EXPECT_EQ(bad.stopper.stops, 1) << line;
    }
}

TEST(CannedCycles, PeckDrilling) {
    // G83: each peck from the face 0.05 in front of the start, a full retract after each and,
    // from the second on, a rapid back down to the last depth.
    DecoderRig rig;
    rig.startAt(0, 0.1f);
    rig.run("G83 X0 Z-1 K0.25");
    std::vector<Move> expected{{'L', 0, 0, 0.1f}};
    float last = 0.1f;
    for (int pass = 1; pass <= 4; ++pass) {
        const float z = 0.05f - 0.25f * static_cast<float>(pass);
        if (pass > 1)
            expected.push_back({'L', 0, 0, last});
        expected.push_back({'L', 1, 0, z});
        expected.push_back({'L', 0, 0, 0.1f});
        last = z;
    }
    expectMoves(rig.moves.moves, expected);
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramZ, 0.1f);

    // G87: a short back-off after each peck, the retract at the end.
    DecoderRig chip;
    chip.startAt(0, 0.1f);
    chip.run("G87 X0 Z-1 K0.25");
    std::vector<Move> shortBack{{'L', 0, 0, 0.1f}};
    for (int pass = 1; pass <= 4; ++pass) {
        const float z = 0.05f - 0.25f * static_cast<float>(pass);
        if (pass > 1)
            shortBack.push_back({'L', 0, 0, z + 0.25f});
        shortBack.push_back({'L', 1, 0, z});
        shortBack.push_back({'L', 0, 0, z + 0.25f});
    }
    shortBack.push_back({'L', 0, 0, 0.1f});
    expectMoves(chip.moves.moves, shortBack);
}

TEST(CannedCycles, PeckDepthFromQAndItsChecks) {
    DecoderRig rig;
    rig.startAt(0, 0);
    rig.run("G83 X0 Z-1 Q3");
    EXPECT_FLOAT_EQ(rig.sys.Interpreter.CycleDepthPerPass, 0.333333f);
    EXPECT_EQ(rig.sys.Interpreter.CyclePassCount, 3);

    struct Case {
        const char* line;
        const char* title;
    } const cases[] = {
        {"G83 X0 Z-2 K1.1", "System Message"},
        {"G83 X0 Z-1", "MultiDepthCycle ()"},
        {"G83 X0 K0.2", "MultiDepthCycle ()"},
        {"G83 X0 Z-3 Q2", "System Message"},
    };
    for (const auto& c : cases) {
        DecoderRig bad;
        bad.run(c.line);
        ASSERT_EQ(bad.prompts.boxes.size(), 1u) << c.line;
        EXPECT_EQ(bad.prompts.boxes[0].title, QString::fromLatin1(c.title)) << c.line;
        EXPECT_TRUE(bad.moves.moves.empty()) << c.line;
    }
}

TEST(CannedCycles, CancelAndTheCodesThatDoNothing) {
    DecoderRig rig;
    rig.startAt(1.05f, 0);
    rig.run({QStringLiteral("G84 X1"), QStringLiteral("X2")});
    EXPECT_TRUE(rig.moves.moves.empty());
    EXPECT_EQ(rig.sys.Interpreter.ModalGCode, 84);

    rig.run({QStringLiteral("G81 X-0.1 Z-1 I0.05"), QStringLiteral("G80")});
    EXPECT_EQ(rig.sys.Interpreter.ModalGCode, 1);
    EXPECT_EQ(rig.sys.Interpreter.CycleX, 0);
    rig.prompts.boxes.clear();
    rig.run("G81 Z-1 I0.05");
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.contains(QStringLiteral("X-Parameter")));
}

TEST(CannedCycles, AbortRunsTheClosingStepsAndALimitStopEndsTheCycle) {
    DecoderRig rig;
    rig.startAt(1.05f, 0);
    struct AbortAfter final : MoveSink {
        DecoderRig& r;
        explicit AbortAfter(DecoderRig& rig) : r(rig) {}
        void LinearMove() override {
            r.moves.LinearMove();
            if (r.moves.moves.size() == 2)
                r.sys.Run.AbortRequest = 1;
        }
        void ExecuteSegment(bool s) override { r.moves.ExecuteSegment(s); }
    } sink(rig);
    CannedCycles cycles{{rig.sys.Interpreter, rig.sys.Machine, rig.sys.Run, rig.sys.Settings,
                         rig.spindle, rig.messages, rig.words, sink, rig.controller, rig.motion,
                         rig.drives, rig.dwell, rig.status, rig.stopper, rig.prompts, rig.pump,
                         rig.errors}};
    rig.sys.Interpreter.a2 = QStringLiteral("G81 X-0.2 Z-1 I0.05");
    rig.sys.Interpreter.ModalGCode = 81;
    cycles.DoCycle();
    ASSERT_EQ(rig.moves.moves.size(), 3u);
    EXPECT_FLOAT_EQ(rig.moves.moves[2].x, 1.05f); // out to the start X
    EXPECT_EQ(rig.moves.moves[2].gCode, 0);

    DecoderRig limit;
    limit.startAt(1.05f, 0);
    limit.sys.Run.StopCode = 0;
    struct LimitAfter final : MoveSink {
        DecoderRig& r;
        explicit LimitAfter(DecoderRig& rig) : r(rig) {}
        void LinearMove() override {
            r.moves.LinearMove();
            r.sys.Run.StopCode = 3;
        }
        void ExecuteSegment(bool) override {}
    } limitSink(limit);
    CannedCycles limited{{limit.sys.Interpreter, limit.sys.Machine, limit.sys.Run,
                          limit.sys.Settings, limit.spindle, limit.messages, limit.words, limitSink,
                          limit.controller, limit.motion, limit.drives, limit.dwell, limit.status,
                          limit.stopper, limit.prompts, limit.pump, limit.errors}};
    limit.sys.Interpreter.a2 = QStringLiteral("G81 X-0.2 Z-1 I0.05");
    limit.sys.Interpreter.ModalGCode = 81;
    limited.DoCycle();
    EXPECT_EQ(limit.moves.moves.size(), 1u);
    ASSERT_EQ(limit.prompts.boxes.size(), 1u);
    EXPECT_EQ(limit.prompts.boxes[0].text, QStringLiteral("Unexpected limit switch closure"));
    EXPECT_EQ(limit.stopper.stops, 1);
}

TEST(CannedCycles, AStoppedThreadPassIsNoLongerAThreadPass) {
    DecoderRig rig;
    rig.startAt(1.05f, 0);
    rig.moves.stopAfter = 2; // stopped during the first cut
    rig.moves.runToStop = &rig.sys.Run;
    rig.run("G33 X-0.02 Z-1 K0.05 Q2");
    ASSERT_EQ(rig.moves.moves.size(), 2u);
    EXPECT_TRUE(rig.moves.moves[1].threading);
    EXPECT_EQ(rig.sys.Run.ThreadingMove, 0);
}

// Cycles of 32,767 passes, the most the pass count holds, and a thread of as many starts: each
// ends after its last pass, having cut every pass at its share of the whole (the last ones held
// at the cycle's limit where the share written overshoots it).
TEST(CannedCycles, ThirtyTwoThousandSevenHundredSixtySevenPassesEnd) {
    constexpr int kPasses = 32767;
    struct Case {
        const char* line;
        float x, z;                                // the start
        size_t moves;                              // the whole cycle's
        std::function<size_t(int)> cutOf;          // the move that cuts pass k (1 to kPasses)
        std::function<float(const Move&)> depthOf; // how far the cut reaches
        std::function<double(int, const DecoderRig&)> share; // where pass k is to cut
    };
    const auto sweepCut = [](int k) { return size_t(4 * (k - 1)); };
    const auto xOf = [](const Move& m) { return m.x; };
    const auto zOf = [](const Move& m) { return m.z; };
    // 0.05 clear of the 1.0 surface, 0.1191 deep in all, the last passes at 0.8809.
    const auto sweepShare = [](int k, const DecoderRig& r) {
        return std::max(0.8809, 1.0 + double(k) * r.sys.Interpreter.CycleDepthPerPass);
    };
    const Case cases[] = {
        {"G33 X-0.1191 Z-1 K0.2 Q32767", 1.05f, 0, 4u * kPasses + 1, sweepCut, xOf, sweepShare},
        {"G33 X-0.1191 Z-1 I0.000003634755 K0.2", 1.05f, 0, 4u * kPasses + 1, sweepCut, xOf,
         sweepShare},
        {"G81 X-0.1191 Z-1 Q32767", 1.05f, 0, 4u * kPasses + 1, sweepCut, xOf, sweepShare},
        // A stroke at the start Z, then one a step further each across the 0.5 width.
        {"G82 X-0.1 Z-0.5 Q32767", 1.0f, 0, 2 + 3u * kPasses + 1,
         [](int k) { return size_t(2 + 3 * (k - 1)); }, zOf,
         [](int k, const DecoderRig&) { return -0.5 * k / kPasses; }},
        // Pecks from 0.05 in front of the face, 0.000031 deeper each, held at the hole's bottom.
        {"G83 X0 Z-1 Q32767", 0, 0.1f, 1 + 2 + 3u * (kPasses - 1),
         [](int k) { return size_t(k == 1 ? 1 : 3 * k - 2); }, zOf,
         [](int k, const DecoderRig&) { return std::max(-0.95, 0.05 - 0.000031 * k); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DecoderRig rig;
        rig.startAt(c.x, c.z);
        // A cycle that never ends is stopped a little past its last move.
        rig.moves.stopAfter = c.moves + 10;
        rig.moves.runToStop = &rig.sys.Run;
        rig.run(c.line);
        EXPECT_TRUE(rig.prompts.boxes.empty());
        EXPECT_NE(rig.sys.Run.ProgramRunning, 0);
        EXPECT_EQ(rig.moves.moves.size(), c.moves);
        if (rig.moves.moves.size() != c.moves)
            continue;
        int wrong = 0;
        for (int k = 1; k <= kPasses; ++k) {
            const float at = c.depthOf(rig.moves.moves[c.cutOf(k)]);
            if (std::fabs(at - c.share(k, rig)) > 1e-5 && ++wrong <= 3)
                ADD_FAILURE() << "pass " << k << " cuts at " << at << ", not " << c.share(k, rig);
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(rig.moves.moves.back().gCode, 0); // the tool goes back out
    }

    // 32,767 starts of one pass each: every start once, each a share of a turn further on.
    DecoderRig starts;
    starts.startAt(1.05f, 0);
    const size_t moves = 5u * kPasses;
    starts.moves.stopAfter = moves + 10;
    starts.moves.runToStop = &starts.sys.Run;
    starts.run("G33 X-0.01 Z-0.05 K0.05 Q1 T32767");
    ASSERT_EQ(starts.moves.moves.size(), moves);
    EXPECT_NE(starts.sys.Run.ProgramRunning, 0);
    EXPECT_EQ(starts.moves.moves[1].startOffset, 0);
    EXPECT_EQ(starts.moves.moves[moves - 4].startOffset, 100); // 32766/32767 of 100 counts
}

// In incremental mode the sweep's Z is still an end position from the start; a modal line
// without Z cuts to the start Z again rather than to twice it.
TEST(CannedCycles, IncrementalSweepEndsAtItsZFromTheStart) {
    DecoderRig rig;
    rig.startAt(1.05f, -1);
    rig.sys.Machine.IncrementalMode = 1;
    rig.run("G81 X-0.1 Z-1 I0.05");
    ASSERT_EQ(rig.moves.moves.size(), 9u);
    EXPECT_FLOAT_EQ(rig.moves.moves[1].z, -2);
    rig.moves.moves.clear();
    rig.run("X-0.1 I0.05");
    ASSERT_EQ(rig.moves.moves.size(), 9u);
    EXPECT_FLOAT_EQ(rig.moves.moves[1].z, -1);
    EXPECT_EQ(rig.sys.Machine.IncrementalMode, 1);
}

TEST(CannedCycles, SingleStepPausesAfterEveryMove) {
    DecoderRig rig;
    rig.sys.Run.SingleStepMode = 1;
    rig.sys.Run.CannedCycleSingleStep = -1;
    rig.startAt(0, 0.1f);
    rig.run("G83 X0 Z-0.5 K0.25");
    EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "KeyPause"),
              6); // after each of the six moves
}

} // namespace
