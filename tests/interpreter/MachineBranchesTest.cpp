/*
 * Runs G-code lines through DecoderRig and checks the hardware branches of decoding: arcs sent to
 * the card as one command, what the card's status replies lead to, how an S word reaches a serial
 * drive or a fourth-axis potentiometer, and when an open contour block is flushed. The rig records
 * every command sent, reply read and machine call in log, in order, so most tests compare that
 * sequence. nativeArcMachine sets up the shared machine, and startAt(1, 0) gives the X1 Z0 start
 * that the arc numbers below are worked from.
 */
#include "DecoderRig.h"

#include <gtest/gtest.h>

namespace {

// A driven machine whose axes have the same steps per unit, so arcs may go as one command.
void nativeArcMachine(DecoderRig& rig, const char* card) {
    // 200 steps a turn and pitch 10 on both axes give each 2000 steps a unit; with UseChords off,
    // the arc may go as one command.
    MachineSettings& s = rig.sys.Settings;
    s.UseChords = false;
    s.XStepsInRev = s.ZStepsInRev = 200;
    s.XScrewPitch = s.ZScrewPitch = 10;
    s.XPolarity = s.ZPolarity = 1;
    s.BoardMaxRate = 32760;
    s.EncoderAutoCorrect = 1;
    s.CardType = QString::fromLatin1(card);
    rig.sys.Machine.MachineMode = 1;
    rig.sys.Machine.FeedSpeed = 0.05f; // 100 steps a second
}

// Copies the log without any entry equal to entry, keeping the order, so the expectations do not
// depend on how many ExecuteSegment entries appear.
std::vector<std::string> without(const std::vector<std::string>& log, const char* entry) {
    std::vector<std::string> out;
    for (const auto& e : log)
        if (e != entry)
            out.push_back(e);
    return out;
}

TEST(NativeArc, PlugInCardGetsVelocityAndArcCommands) {
    DecoderRig rig;
    nativeArcMachine(rig, "strobel plus");
    rig.startAt(1, 0);
    // The arc from X1 Z0 around I-1 K0 to X0 Z1 becomes -2000, 0, -2000, 2000 at 2000 steps a
    // unit: the centre offsets, then the X and Z travel.
    rig.run("G02 X0 Z1 I-1 K0");
    // The plotted move is marked to skip the machine, because the arc command has already moved
    // it.
    EXPECT_TRUE(rig.moves.moves.front().skipMachine);
    EXPECT_EQ(rig.commands.sent,
              (QStringList{QStringLiteral("v20000"), QStringLiteral("a-2000,0,-2000,2000,-1")}));
    EXPECT_EQ(
        without(rig.log, "ExecuteSegment"),
        (std::vector<std::string>{"send v20000", "get V", "send a-2000,0,-2000,2000,-1", "get A",
                                  "ReadCounters", "SetEncoderWindow 1", "LinearMove"}));
    EXPECT_EQ(rig.sys.Run.StopCode, 0);
    EXPECT_EQ(rig.sys.Machine.VelocityWord, 20000);
}

TEST(NativeArc, Rx720FollowsTheArcAndRepeatsAfterAnEncoderError) {
    DecoderRig rig;
    nativeArcMachine(rig, "rx720");
    rig.link.RX720InUse = 1;
    rig.startAt(1, 0);
    // The first arc stops on an X encoder error (bit 32) half-way; the second completes.
    rig.commands.replies = {{}, {}, {QStringLiteral("2147483648"), {}},
                            {}, {}, {QStringLiteral("0"), {}}};
    // The one counter read after the error leaves the tool at X0.5 Z0.25, so the repeated arc is
    // worked from there: offsets -0.5 and -0.25 and travel -0.5 and 0.75 give -1000, -500, -1000
    // and 1500. Replies 3 and 6 answer the status polls s.
    rig.controller.counters = {[&] {
        rig.sys.Machine.mxpos = 0.5f;
        rig.sys.Machine.mzpos = 0.25f;
    }};
    // Answering yes to the encoder question repeats the rest of the arc instead of stopping.
    rig.prompts.answer(AnswerYes);
    rig.run("G02 X0 Z1 I-1 K0");
    EXPECT_EQ(rig.commands.sent,
              (QStringList{QStringLiteral("v100"), QStringLiteral("a-2000,0,-2000,2000,-1"),
                           QStringLiteral("s"), QStringLiteral("v100"),
                           QStringLiteral("a-1000,-500,-1000,1500,-1"), QStringLiteral("s")}));
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, QStringLiteral("Encoder error on X axis"));
    const auto log = without(rig.log, "ExecuteSegment");
    EXPECT_NE(std::find(log.begin(), log.end(), "WatchMove 0"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "SetEncoderWindow 1"), log.end());
    EXPECT_EQ(log.back(), "LinearMove");
    EXPECT_GE(rig.screen.counters, 2);
}

TEST(NativeArc, LimitStopAndRefusedEncoderQuestionStopTheRun) {
    DecoderRig rig;
    nativeArcMachine(rig, "strobel plus");
    rig.startAt(1, 0);
    RecordingCommands::Reply limit;
    // A status value of 2 here brings the limit box naming X+; the run stops after the counters
    // are read.
    limit.status[2] = 2;
    rig.commands.replies = {{}, limit};
    rig.run("G02 X0 Z1 I-1 K0");
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, QStringLiteral("Unexpected limit switch closure on: X+"));
    EXPECT_FALSE(rig.sys.Run.running());
    EXPECT_EQ(rig.log.back(), "ReadCounters"); // no closing move

    DecoderRig refused;
    nativeArcMachine(refused, "strobel plus");
    refused.startAt(1, 0);
    RecordingCommands::Reply encoder;
    encoder.status[2] = 33;
    refused.commands.replies = {{}, encoder};
    refused.controller.counters = {[&] { refused.sys.Machine.mxpos = 0.4f; }};
    // Answering no to the encoder question stops the run.
    refused.prompts.answer(AnswerNo);
    refused.run("G02 X0 Z1 I-1 K0");
    // The stop takes the program's position from the counters the board gave last.
    EXPECT_FLOAT_EQ(refused.sys.Machine.mxpos, 0.4f);
    EXPECT_GE(refused.stopper.stops, 1);
    EXPECT_FALSE(refused.sys.Run.running());
}

// The card holds the arc (stop code 129) and the pause box opens; Stop Program there ends the
// run with the arc: neither the arc again nor the closing move is sent.
TEST(NativeArc, StopInThePauseBoxEndsTheArc) {
    DecoderRig rig;
    nativeArcMachine(rig, "strobel plus");
    rig.startAt(1, 0);
    RecordingCommands::Reply held;
    held.status[2] = 129;
    rig.commands.replies = {{}, held};
    // ProgramRunning 0 from inside the pause box plays the Stop Program choice.
    rig.motion.onKeyPause = [&] { rig.sys.Run.ProgramRunning = 0; };
    rig.run("G02 X0 Z1 I-1 K0");
    EXPECT_EQ(rig.commands.sent,
              (QStringList{QStringLiteral("v20000"), QStringLiteral("a-2000,0,-2000,2000,-1")}));
    EXPECT_EQ(without(rig.log, "ExecuteSegment").back(), "KeyPause");
}

TEST(NativeArc, ContouringOrDifferentAxesKeepTheChordsOnTheMachine) {
    DecoderRig rig;
    nativeArcMachine(rig, "rx720");
    // Pitch 8 gives Z 1600 steps a unit against X's 2000, so the arc stays as chords driven
    // through the plotted moves, and no command is sent.
    rig.sys.Settings.ZScrewPitch = 8;
    rig.startAt(1, 0);
    rig.run("G02 X0 Z1 I-1 K0");
    EXPECT_FALSE(rig.moves.moves.front().skipMachine);
    EXPECT_TRUE(rig.commands.sent.isEmpty());
}

// The S word on a driven machine with a serial spindle drive.
TEST(SpindleSpeed, SorvexDriveIsCommandedFromGAndMLines) {
    DecoderRig rig;
    rig.sys.Machine.MachineMode = 1;
    rig.sys.Settings.SerialSpindleControl = 1;
    rig.spindle.SorvexOnline = true;

    // An S word on its own stores the speed and sends nothing to the drive.
    rig.run("S800");
    EXPECT_TRUE(rig.log.empty());
    EXPECT_EQ(rig.sys.Machine.SpindleSpeed, 800);

    rig.run("M03 S900");
    // The drive command goes before the M code is handled, and CommandedRpm takes the S value.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"sv 900,1", "ProcessMCode 3"}));
    EXPECT_EQ(rig.sys.Machine.CommandedRpm, 900);

    rig.log.clear();
    rig.run("G01 X1 S-700");
    EXPECT_EQ(rig.log.front(), "sv -700,0"); // a negative S does not wait
    EXPECT_EQ(rig.sys.Machine.SpindleSpeed, -700);

    rig.log.clear();
    // With G97 the S word is sent as rpm, even alone on its line.
    rig.run("G97 S500");
    EXPECT_EQ(rig.log, (std::vector<std::string>{"sv 500,1"}));
    EXPECT_EQ(rig.sys.Machine.CommandedRpm, 500);

    // G96: the S word is a surface speed, turned into rpm at the machine X.
    rig.log.clear();
    rig.sys.Settings.UnitsScale = 1; // an inch set-up
    rig.sys.Machine.mxpos = 1;
    rig.run("G96 S300");
    // 300 × 12 / (2π × 1) is about 572.96, sent as 573; CommandedRpm keeps the 500 of the G97
    // line.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"sv 573,1"}));
    EXPECT_EQ(rig.sys.Interpreter.CssSValue, 300);
    EXPECT_FLOAT_EQ(rig.sys.Interpreter.CssSurfaceSpeed, 300);
    EXPECT_EQ(rig.sys.Machine.CommandedRpm, 500);

    // A millimetre program's radius is taken in inches by the formula: 25.4 mm is 1 inch.
    rig.log.clear();
    rig.sys.Settings.UnitsScale = 1.0f / 25.4f;
    rig.sys.Machine.mxpos = 25.4f;
    rig.run("G96 S300");
    EXPECT_EQ(rig.log, (std::vector<std::string>{"sv 573,1"}));

    // In Graphic mode nothing goes to the drive.
    rig.log.clear();
    rig.sys.Machine.MachineMode = 0;
    rig.run("M03 S100");
    EXPECT_EQ(rig.log, (std::vector<std::string>{"ProcessMCode 3"}));
}

TEST(SpindleSpeed, TecoDriveSkipsThreadingLinesAndFlushesTheContourBlock) {
    DecoderRig rig;
    rig.sys.Machine.MachineMode = 1;
    rig.sys.Machine.ContourActive = -1;
    rig.link.RX720InUse = 1;
    rig.sys.Settings.Teco7300CVSpindle = true;
    rig.spindle.Teco7300CVPresent = true;
    // With a contour block open, the counters are refreshed and the buffer reset before the drive
    // gets its speed.
    rig.run("G01 X1 S1200");
    EXPECT_EQ(std::vector<std::string>(rig.log.begin(), rig.log.begin() + 3),
              (std::vector<std::string>{"RefreshCounters", "ResetContourBuffer", "teco 1200,1"}));
    rig.log.clear();
    rig.sys.Run.ProgramRunning = 0;
    // The threading line sends nothing to the drive, yet records 300 as CommandedRpm.
    rig.run("G33 X-0.1 Z-1 K0.1 Q1 S300");
    EXPECT_TRUE(rig.log.empty());
    EXPECT_EQ(rig.sys.Machine.CommandedRpm, 300);
}

TEST(SpindleSpeed, Axis4TurnsTheSpeedPotentiometer) {
    for (const char* card : {"strobel plus", "rx720"}) {
        DecoderRig rig;
        rig.sys.Machine.MachineMode = 1;
        rig.sys.Settings.CardType = QString::fromLatin1(card);
        // Axis 4 as type 2 turns S into a position: 500 times StepsPerDegRpm 2 gives 1000, stored
        // as SpindleSpeed, and the move sent is 1000 - 100 = 900 from the old 100. The velocity
        // word differs by card.
        rig.sys.Settings.Axis4Type = 2;
        rig.sys.Settings.StepsPerDegRpm = 2;
        rig.sys.Machine.SpindleSpeed = 100;
        rig.run("S500");
        const std::string velocity = card[0] == 'r' ? "send v400" : "send v5000";
        EXPECT_EQ(rig.log, (std::vector<std::string>{velocity, "get V", "SetDrivePower 15",
                                                     "send m0,0,0,900", "get M"}));
        EXPECT_EQ(rig.sys.Machine.SpindleSpeed, 1000);
        // The speed label is redrawn once.
        EXPECT_EQ(rig.screen.labels, 1);
    }
    // Commands kept in an open contour block get no reply read.
    DecoderRig rig;
    rig.sys.Machine.MachineMode = 1;
    rig.sys.Settings.Axis4Type = 2;
    rig.sys.Settings.StepsPerDegRpm = 1;
    // With skipReplies no get follows a send; S50 at 1 step gives the move m0,0,0,50.
    rig.commands.skipReplies = true;
    rig.run("S50");
    EXPECT_EQ(rig.log,
              (std::vector<std::string>{"send v5000", "SetDrivePower 15", "send m0,0,0,50"}));
}

TEST(DecodeNC, DwellAndContouringOffFlushTheContourBlock) {
    DecoderRig rig;
    rig.sys.Machine.MachineMode = 1;
    rig.sys.Machine.ContourActive = -1;
    rig.link.RX720InUse = 1;
    // A zero dwell with a contour block open flushes the block, then reads the counters.
    rig.run("G04 F0");
    EXPECT_EQ(rig.log,
              (std::vector<std::string>{"RefreshCounters", "ResetContourBuffer", "ReadCounters"}));
    rig.log.clear();
    // G60 flushes the block the same way and clears ContourActive, without reading the counters.
    rig.run("G60");
    EXPECT_EQ(rig.log, (std::vector<std::string>{"RefreshCounters", "ResetContourBuffer"}));
    EXPECT_EQ(rig.sys.Machine.ContourActive, 0);
}

} // namespace
