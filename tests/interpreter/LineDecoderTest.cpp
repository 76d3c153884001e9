/*
 * Tests DecodeNC line by line through DecoderRig: straight and modal moves, comments and stop
 * messages, variable substitution, running and abort states, G92 offsets, units and mode codes,
 * repeat counts, the letter O warning, dwell limits and G26 conditional jumps, plus two
 * DecoderMath helpers. Each test checks the recorded moves, prompt boxes, the shared call log or
 * the system state after its lines ran. DecodeNC keeps modal state in SystemState, so lines run in
 * one rig behave as consecutive program lines.
 */
#include "DecoderRig.h"
#include "interpreter/DecoderMath.h"
#include "settings/BoardPosition.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeNC, StraightMovesModalLinesAndWordsWithoutMotion) {
    DecoderRig rig;
    // Lower-case codes are accepted; "G01 A5" and "F12" set words but move nothing because they
    // carry no X or Z.
    rig.run({QStringLiteral("G00 X1 Z0.1"), QStringLiteral("g1 z-1 f6"), QStringLiteral("X0.5"),
             QStringLiteral("G01 A5"), QStringLiteral("F12"), QStringLiteral("G00 X2 Z1")});
    expectMoves(rig.moves.moves,
                {{'L', 0, 1, 0.1f}, {'L', 1, 1, -1}, {'L', 1, 0.5f, -1}, {'L', 0, 2, 1}});
    EXPECT_FLOAT_EQ(rig.sys.Machine.FeedSpeed, 12.0f / 600);
    EXPECT_EQ(rig.sys.Interpreter.ModalGCode, 0);
    EXPECT_EQ(rig.screen.labels, 4); // before each move
}

TEST(DecodeNC, StopMessagesCommentLinesAndLabels) {
    DecoderRig rig;
    // A line that starts with '/' is skipped entirely, setting no stop message either.
    rig.run("/ G01 X9");
    EXPECT_TRUE(rig.moves.moves.empty());
    EXPECT_TRUE(rig.sys.Interpreter.StopMessage.isEmpty());

    // Text after a '/' later in the line becomes the stop message, keeping its leading space.
    rig.run("G01 X1 / FINISH PASS");
    EXPECT_EQ(rig.sys.Interpreter.StopMessage, QStringLiteral(" FINISH PASS"));
    // A label line alone moves nothing; with words after the label, they run.
    rig.run("#LOOP");
    rig.run("#LOOP G01 X2");
    rig.run("G100 X3"); // reads as G10: nothing
    expectMoves(rig.moves.moves, {{'L', 1, 1, 0}, {'L', 1, 2, 0}});
}

TEST(DecodeNC, MessageVariablesAreSubstitutedOnlyForM00AndM01) {
    DecoderRig rig;
    rig.sys.Machine.CurrentTool = 4;
    // For M00 the known variable becomes the tool number 4 while the unknown "(INSERT)" stays as
    // text; for M05 nothing after the slash is substituted.
    rig.run("M00 /(KV_TOOLNUM) CHECK (INSERT)");
    EXPECT_EQ(rig.sys.Interpreter.StopMessage, QStringLiteral("4 CHECK (INSERT)"));
    rig.run("M05 /(KV_TOOLNUM)");
    EXPECT_EQ(rig.sys.Interpreter.StopMessage, QStringLiteral("(KV_TOOLNUM)"));
}

TEST(DecodeNC, AnMCodeLineRunsOnlyItsMCode) {
    DecoderRig rig;
    // A line with an M code runs only that code, so its X1 is not moved to.
    rig.run("G00 X1 M03");
    rig.run("M3");
    EXPECT_TRUE(rig.moves.moves.empty());
    EXPECT_EQ(rig.mcodes.codes, (std::vector<int16_t>{3, 3}));
}

// Modal lines have their variables and expressions substituted too.
TEST(DecodeNC, SubstitutionOnModalLinesButNotOnM29) {
    DecoderRig rig;
    // G28 assigns A = 2; the modal lines then evaluate (A), a bracketed sum and an unbracketed
    // product: X2, X3, Z6.
    rig.run({QStringLiteral("G28 (A)=2"), QStringLiteral("G01 X0"), QStringLiteral("X(A)"),
             QStringLiteral("X[1+2]"), QStringLiteral("Z2*3")});
    expectMoves(rig.moves.moves, {{'L', 1, 0, 0}, {'L', 1, 2, 0}, {'L', 1, 3, 0}, {'L', 1, 3, 6}});

    rig.run("M29 (HOMEX)");
    // M29 leaves its line untouched, so "(HOMEX)" is not treated as a variable.
    EXPECT_EQ(rig.sys.Interpreter.a2, QStringLiteral("M29 (HOMEX)"));
    EXPECT_TRUE(rig.prompts.boxes.empty()); // no "Variable not defined"
}

// Which lines have their names in parentheses taken as variables: an undefined one shows
// "Variable not defined" and the line's text changes.
TEST(DecodeNC, OnlyLinesThatCarryAWordHaveTheirVariablesSubstituted) {
    struct Case {
        const char* line;
        bool substituted;
    } cases[] = {
        {"(ROUGHING PASS)", false}, // a G and an M inside the remark are no words
        {"(FINISH)", false},        {"#TOP (START HERE)", false}, {"  (MGX)  ", false},
        {"G01 X1 (NOPE)", true},    {"X1 (NOPE)", true}, // a modal line
        {"#LOOP Z1 (NOPE)", true},  {"M05 (NOPE)", true},         {"M00 (NOPE)", false},
        {"G100 (NOPE)", false},     {"M29 (NOPE)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DecoderRig rig;
        rig.run(c.line);
        EXPECT_EQ(rig.prompts.boxes.size(), c.substituted ? 1u : 0u);
        // A substituted line loses its parentheses from a2; a remark keeps them.
        EXPECT_EQ(rig.sys.Interpreter.a2.contains(QLatin1Char('(')), !c.substituted);
    }
}

TEST(DecodeNC, NothingMovesWhenNotRunningAndAStopDuringAMoveStopsTheProgram) {
    DecoderRig rig;
    // With the run stopped, the line is not even read, so ProgramX keeps its old value.
    rig.sys.Run.ProgramRunning = 0;
    rig.run("G01 X1");
    EXPECT_TRUE(rig.moves.moves.empty());
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramX, 0); // not even read

    // An interactive run lets a line execute while ProgramRunning is 0.
    rig.sys.Run.InteractiveRunning = -1;
    rig.run("G01 X1");
    EXPECT_EQ(rig.moves.moves.size(), 1u);

    DecoderRig stopped;
    // The sink clears ProgramRunning after the first move; the decoder answers with one
    // StopProgram call.
    stopped.moves.stopAfter = 1;
    stopped.moves.runToStop = &stopped.sys.Run;
    stopped.run("G01 X1");
    EXPECT_EQ(stopped.stopper.stops, 1);

    DecoderRig aborted;
    // A pending abort prevents the move, is reset to 0 and stops the program once.
    aborted.sys.Run.AbortRequest = 3;
    aborted.run("G01 X1");
    EXPECT_TRUE(aborted.moves.moves.empty());
    EXPECT_EQ(aborted.sys.Run.AbortRequest, 0);
    EXPECT_EQ(aborted.stopper.stops, 1);
}

TEST(DecodeNC, G92SetsOnlyTheOffsetsOfItsAxes) {
    DecoderRig rig;
    rig.startAt(1, 2);
    rig.sys.Machine.CoordOffsetZ = 0.5f;
    rig.run("G92 X0");
    // The offset is new value minus current position: 0 - 1 = -1. Z keeps its 0.5 because no Z
    // word was given.
    EXPECT_FLOAT_EQ(rig.sys.Machine.CoordOffsetX, -1);
    EXPECT_FLOAT_EQ(rig.sys.Machine.CoordOffsetZ, 0.5f);
    EXPECT_FLOAT_EQ(rig.sys.Machine.DisplayedX, 1);
    EXPECT_EQ(rig.screen.counters, 1);
    EXPECT_EQ(rig.sys.Interpreter.ModalGCode, 92);
    EXPECT_TRUE(rig.moves.moves.empty());

    // A modal line with Z sets the coordinates again; an A word alone changes nothing.
    rig.run("Z0");
    // A modal line after G92 reapplies it: 0 - 2 = -2.
    EXPECT_FLOAT_EQ(rig.sys.Machine.CoordOffsetZ, -2);
    rig.run("G92 A5");
    EXPECT_FLOAT_EQ(rig.sys.Machine.CoordOffsetZ, -2);
    // A line with only an A word neither changes offsets nor refreshes the counters.
    EXPECT_EQ(rig.screen.counters, 2);

    // In incremental mode G92 is still absolute; the machine position counts when driven.
    rig.sys.Machine.IncrementalMode = 1;
    rig.sys.Machine.MachineMode = 1;
    rig.sys.Machine.mxpos = 3;
    // With MachineMode set, the offset is taken from the machine position: 1 - 3 = -2, and the
    // incremental mode is ignored.
    rig.run("G92 X1");
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramX, 1);
    EXPECT_FLOAT_EQ(rig.sys.Machine.CoordOffsetX, -2);
}

// A G92 line, and a modal line after it, names the point the tool stands at anew and moves
// nothing: the last move's start stays that of the move before, and stays the same point on the
// machine in the new offsets (where Retract Last Move goes back to), through a change of units
// too. The next move starts afresh in the new offsets.
TEST(DecodeNC, TheLastMoveStartIsTheSamePointOnTheMachineThroughG92) {
    DecoderRig rig;
    rig.startAt(1, 2);
    MachineState& m = rig.sys.Machine;
    rig.run("G01 X0.5 Z-1 F10");
    ASSERT_FLOAT_EQ(m.MoveStartX, 1);
    ASSERT_FLOAT_EQ(m.MoveStartZ, 2);
    rig.run("G92 X3 Z4");
    rig.run("Z5");
    ASSERT_NE(m.CoordOffsetX, 0);
    ASSERT_NE(m.CoordOffsetZ, 0);
    EXPECT_FLOAT_EQ(m.MoveStartX, 1);
    EXPECT_FLOAT_EQ(m.MoveStartZ, 2);
    EXPECT_FLOAT_EQ(LastMoveStart(m).x - m.CoordOffsetX, 1);
    EXPECT_FLOAT_EQ(LastMoveStart(m).z - m.CoordOffsetZ, 2);

    rig.run("G71");
    // Switching to metric scales the start through the unit change: 1 inch is 25.4 and 2 inches is
    // 50.8.
    EXPECT_FLOAT_EQ(LastMoveStart(m).x - m.CoordOffsetX, 25.4f);
    EXPECT_FLOAT_EQ(LastMoveStart(m).z - m.CoordOffsetZ, 50.8f);
    rig.run("G70");

    const float programX = m.ProgramX, programZ = m.ProgramZ;
    // A real move starts from the program position in force just before it.
    rig.run("G01 X4");
    EXPECT_FLOAT_EQ(LastMoveStart(m).x, programX);
    EXPECT_FLOAT_EQ(LastMoveStart(m).z, programZ);
}

TEST(DecodeNC, UnitsModesAndTheOnLineCodes) {
    DecoderRig rig;
    rig.sys.Part.PartDimZ = 2;
    rig.run("G71");
    EXPECT_EQ(rig.sys.Settings.Units, QStringLiteral("M"));
    // G71 converts part dimensions too: 2 inches becomes 50.8.
    EXPECT_FLOAT_EQ(rig.sys.Part.PartDimZ, 50.8f);
    rig.run("G01 X25.4 F1524");
    EXPECT_FLOAT_EQ(rig.sys.Machine.FeedSpeed, 1);
    rig.run("G70");
    EXPECT_EQ(rig.sys.Settings.Units, QStringLiteral("I"));
    EXPECT_EQ(rig.sys.Settings.OldUnits, QStringLiteral("M"));
    EXPECT_FLOAT_EQ(rig.sys.Part.PartDimZ, 2);
    // Three label updates: one for G71, one for the move and one for G70.
    EXPECT_EQ(rig.screen.labels, 3);

    rig.run({QStringLiteral("G91"), QStringLiteral("G01 X1"), QStringLiteral("X1"),
             QStringLiteral("G90"), QStringLiteral("G74"), QStringLiteral("G64")});
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramX, 3); // 25.4 mm became 1 inch at G70
    EXPECT_EQ(rig.sys.Machine.IncrementalMode, 0);
    EXPECT_EQ(rig.sys.Machine.ArcCenterMode, 0);
    EXPECT_EQ(rig.sys.Machine.ContourActive, -1);
    rig.run({QStringLiteral("G75"), QStringLiteral("G60"), QStringLiteral("G96")});
    EXPECT_EQ(rig.sys.Machine.ArcCenterMode, 1);
    EXPECT_EQ(rig.sys.Machine.ContourActive, 0);
    EXPECT_TRUE(rig.sys.Interpreter.CssOn);
    rig.run("G97");
    EXPECT_FALSE(rig.sys.Interpreter.CssOn);
    // G01 set the modal code earlier; none of the mode codes since then replaced it.
    EXPECT_EQ(rig.sys.Interpreter.ModalGCode, 1); // none of them became modal

    rig.log.clear();
    rig.run({QStringLiteral("G25 #SUB"), QStringLiteral("G27 #TOP"), QStringLiteral("G95 NEXT")});
    // Subroutine call, branch and chain go to ProgramFlow in the order of the lines.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"DoSubCall", "DoBranch", "ChainFile"}));
}

TEST(DecodeNC, RepeatCountIsReadOnceAndShown) {
    DecoderRig rig;
    rig.run("G01 X1 L3");
    EXPECT_EQ(rig.sys.Run.LoopCount, 3);
    EXPECT_EQ(rig.sys.Run.LoopTotal, 3);
    // The pass display starts at "1".
    EXPECT_EQ(rig.screen.loopText, QStringLiteral("1"));
    rig.sys.Run.LoopCount = 2;
    rig.run("G01 X1 L9");
    // While a count is running, a later L word is not read again.
    EXPECT_EQ(rig.sys.Run.LoopCount, 2);
}

TEST(DecodeNC, TheLetterOWarnsAndTheLineStillRuns) {
    DecoderRig rig;
    rig.run("G01 X1 O2");
    rig.run("#ONE G01 X2 / NO O HERE");
    // Only the first line warns: its O is a word, while in the second line the O is in the stop
    // message after '/'.
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("CAUTION:\r\rThe letter O was detected. This may cause unintended "
                             "machine movement!"));
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Critical);
    // The warning does not stop either line from moving.
    EXPECT_EQ(rig.moves.moves.size(), 2u);
}

TEST(DecodeNC, DwellWaitsBetweenTheLimitsAndGivesThePanelsBack) {
    DecoderRig rig;
    rig.status.panels[1] = QStringLiteral("T1");
    rig.status.panels[2] = QStringLiteral("STATUS: CNC Mode");
    rig.run("G04 F2");
    EXPECT_NEAR(rig.sys.Run.UserWaitSeconds, 2, 0.02);
    EXPECT_EQ(rig.status.panels[1], QStringLiteral("T1"));
    // The status panels are restored after the dwell.
    EXPECT_EQ(rig.status.panels[2], QStringLiteral("STATUS: CNC Mode"));

    // A dwell this short or this long, or one with no time at all, does not sleep.
    for (const char* line : {"G04 D0.005", "G04 D1000", "G04"}) {
        const int sleeps = rig.clock.sleeps;
        rig.run(line);
        EXPECT_EQ(rig.clock.sleeps, sleeps) << line;
    }
    // A typed G04 dwells as the same line of a run does; once its line is stopped, no longer.
    rig.sys.Run.ProgramRunning = 0;
    // A typed line dwells although ProgramRunning is 0; after stop() its dwell is skipped.
    rig.sys.Run.beginTypedLine();
    const float waited = rig.sys.Run.UserWaitSeconds;
    rig.run("G04 D1");
    EXPECT_NEAR(rig.sys.Run.UserWaitSeconds - waited, 1, 0.02);
    rig.sys.Run.stop();
    const int sleeps = rig.clock.sleeps;
    rig.run("G04 D1");
    EXPECT_EQ(rig.clock.sleeps, sleeps);
}

// One card type reads the reply text (bit 10, value 1024), another reads status word 2 with bit 10
// active low; an input number it does not accept or an unknown card stops the run. A bracketed
// condition jumps when true, a missing condition never jumps, and a missing label stops.
TEST(DecodeNC, ConditionalJumps) {
    struct Case {
        const char* card;
        const char* line;
        QString response;
        int32_t status2;
        bool jumps;
        int stops;
    } const cases[] = {
        {"rx720", "G26 I3 #L", QStringLiteral("1024"), 0, true, 0}, // bit 10 set
        {"rx720", "G26 I3 #L", QStringLiteral("512"), 0, false, 0},
        {"strobel plus", "G26 I3 #L", QString(), 0, true, 0}, // active low
        {"strobel plus", "G26 I3 #L", QString(), 1024, false, 0},
        {"strobel plus", "G26 I7 #L", QString(), 0, false, 1},
        {"rx720", "G26 I9 #L", QString(), 0, false, 1},
        {"brindle", "G26 I3 #L", QString(), 0, false, 1},
        {"rx720", "G26 [2>1] #L", QString(), 0, true, 0},
        {"rx720", "G26 [2<1] #L", QString(), 0, false, 0},
        {"rx720", "G26 #L", QString(), 0, false, 0},
        {"rx720", "G26 [1]", QString(), 0, false, 1},
    };
    for (const auto& c : cases) {
        DecoderRig rig;
        rig.sys.Settings.CardType = QString::fromLatin1(c.card);
        // One queued reply per case feeds the single DriverGet the jump reads.
        RecordingCommands::Reply reply{c.response, {}};
        reply.status[2] = c.status2;
        rig.commands.replies.push_back(reply);
        rig.run(c.line);
        // A taken jump shows up as exactly one DoBranch in the shared log.
        const bool jumped = std::count(rig.log.begin(), rig.log.end(), "DoBranch") == 1;
        EXPECT_EQ(jumped, c.jumps) << c.card << " " << c.line;
        EXPECT_EQ(rig.stopper.stops, c.stops) << c.card << " " << c.line;
    }
}

TEST(DecoderMath, SurfaceSpeedAndInches) {
    EXPECT_NEAR(CssToRpm(300, 1), 572.958f, 0.01);
    // A zero second argument gives 0 rather than dividing by zero.
    EXPECT_EQ(CssToRpm(300, 0), 0);
    EXPECT_FLOAT_EQ(InchToUnits(0.05f, QStringLiteral("i")), 0.05f);
    // Metric multiplies by 25.4 (0.05 × 25.4 = 1.27); the inch check accepts lower case, and an
    // unknown unit gives 0.
    EXPECT_FLOAT_EQ(InchToUnits(0.05f, QStringLiteral("M")), 1.27f);
    EXPECT_EQ(InchToUnits(0.05f, QStringLiteral("X")), 0);
}

} // namespace
