#include "RunnerRig.h"

#include <gtest/gtest.h>

namespace {
// Runs one M-code line inside a running program.
struct MRig : RunnerRig {
    // -1 is the running value ProgramRunning holds through these tests; a stop shows as 0.
    MRig() {
        sys.Run.ProgramRunning = -1;
        sys.Settings.CardType = "RX720";
        link.RX720InUse = 1;
    }
    // Element 0 stays empty so the text sits at index 1, matching ProgramLineCount and
    // CurrentLine; a2 carries the same text for the decoder.
    void line(const QString& text) {
        sys.Program.ProgramLines = {QString(), text};
        sys.Program.ProgramLineCount = 1;
        sys.Run.CurrentLine = 1;
        sys.Interpreter.a2 = text;
        decoder.DecodeNC();
    }
    void machineMode() { sys.Machine.MachineMode = 1; }
};
} // namespace

TEST(MCodes, OutputCodesSwitchInMachineModeOnlyExceptCoolant) {
    const struct {
        int code;
        int16_t MachineState::*flag;
        int output;
        int state;
    } cases[] = {
        {8, &MachineState::CoolantOn, 2, 1},    {9, &MachineState::CoolantOn, 2, 0},
        {10, &MachineState::VacuumOn, 3, 1},    {11, &MachineState::VacuumOn, 3, 0},
        {12, &MachineState::Aux1On, 4, 1},      {13, &MachineState::Aux1On, 4, 0},
        {39, &MachineState::ChuckClosed, 6, 1}, {40, &MachineState::ChuckClosed, 6, 0},
        {41, &MachineState::Aux3On, 7, 1},      {42, &MachineState::Aux3On, 7, 0},
        {43, &MachineState::Aux4On, 8, 1},      {44, &MachineState::Aux4On, 8, 0},
    };
    for (const auto& c : cases) {
        // Each code runs with MachineMode 0 and 1. For example, M10 with MachineMode 0 leaves
        // VacuumOn at 0 and sends nothing, while in machine mode it sets 1 and sends NewHvControl
        // 3 1.
        for (const bool machine : {false, true}) {
            MRig r;
            r.sys.Machine.MachineMode = machine ? 1 : 0;
            // The flag starts at the opposite of the code's target so that a change shows.
            r.sys.Machine.*c.flag = static_cast<int16_t>(1 - c.state);
            r.line(QStringLiteral("M%1").arg(c.code));
            // The coolant flag follows M08/M09 even with MachineMode 0, yet the output command is
            // only sent in machine mode.
            const bool changes = machine || c.code == 8 || c.code == 9;
            EXPECT_EQ(r.sys.Machine.*c.flag, changes ? c.state : 1 - c.state) << c.code << machine;
            EXPECT_EQ(r.controller.calls.contains(
                          QStringLiteral("NewHvControl %1 %2").arg(c.output).arg(c.state)),
                      machine)
                << c.code;
            // The output buttons are refreshed once in every case, whether or not anything
            // changed.
            EXPECT_EQ(r.window.outputButtons, 1) << c.code;
        }
    }
}

TEST(MCodes, UnlistedCodesOnlyRefreshTheButtonsAndM17M25DoNot) {
    // These codes are not handled: they only refresh the buttons, call nothing on the machine and
    // leave the run going.
    for (const char* code : {"M30", "M07", "M98"}) {
        MRig r;
        r.machineMode();
        r.line(code);
        EXPECT_EQ(r.window.outputButtons, 1) << code;
        EXPECT_TRUE(r.machine.calls.isEmpty()) << code;
        EXPECT_EQ(r.sys.Run.ProgramRunning, -1) << code;
    }
    MRig r;
    r.sys.Interpreter.SubStackIndex = 1;
    r.sys.Interpreter.SubStack[1].ReturnLine = 1;
    r.line("M17");
    r.line("M25");
    EXPECT_EQ(r.window.outputButtons, 0);
}

TEST(MCodes, SpindleCodes) {
    MRig g;
    // With MachineMode 0, M04 only records the program's direction, 2; the machine's SpindleState
    // stays 0.
    g.line("M04");
    EXPECT_EQ(g.sys.Machine.ProgramSpindleState, 2);
    EXPECT_EQ(g.sys.Machine.SpindleState, 0);

    MRig r;
    r.machineMode();
    r.line("M03");
    EXPECT_EQ(r.machine.calls, QStringList({"StartSpindle 1"}));
    EXPECT_EQ(r.sys.Machine.SavedSpindleState, 1);
    // Marks the spindle as started at 900, so M05 has something to clear: it sends SpindleCommand
    // 0 and zeroes the speed, the started flag and the program state.
    r.sys.Machine.SpindleStarted = 1;
    r.sys.Machine.SpindleSpeed = 900;
    r.line("M05");
    EXPECT_EQ(r.machine.calls.last(), "SpindleCommand 0");
    EXPECT_EQ(r.sys.Machine.SpindleSpeed, 0);
    EXPECT_EQ(r.sys.Machine.SpindleStarted, 0);
    EXPECT_EQ(r.sys.Machine.ProgramSpindleState, 0);
}

TEST(MCodes, M02EndsTheProgramUnlessTypedInteractively) {
    // Typed interactively, with ProgramRunning 0 and InteractiveRunning -1, M02 refreshes the
    // buttons but does not mark the program tested.
    MRig i;
    i.sys.Run.ProgramRunning = 0;
    i.sys.Run.InteractiveRunning = -1;
    i.line("M02");
    EXPECT_EQ(i.sys.Part.ProgramTested, 0);
    EXPECT_EQ(i.window.outputButtons, 1);

    MRig r;
    r.machineMode();
    r.line("M02");
    // In a run, M02 marks the program tested and ended, stops it and reads the counters.
    EXPECT_EQ(r.sys.Part.ProgramTested, 1);
    EXPECT_EQ(r.sys.Run.ProgramEnded, 1);
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.controller.calls.contains("ReadCounters"));
    EXPECT_EQ(r.window.outputButtons, 1); // only from the stop's reset
}

TEST(MCodes, M00StopBoxShowsTheMessageAndCountsTheWait) {
    MRig r;
    // Twelve seconds pass while the stop window is open, and they are added to UserWaitSeconds.
    // Going by the two halves of this test, the first choice of the pair stops the run and the
    // second turns on single stepping.
    r.dialogs.onStopWindow = [&] { r.ir.clock.advance(12); };
    r.dialogs.stopChoices = {{false, true}};
    // The text after the slash goes into the window after the bar, its leading blank included.
    r.line("M00 / CHECK PART");
    EXPECT_EQ(r.dialogs.stopWindows, QStringList({"M00 Temporary STOP !| CHECK PART"}));
    EXPECT_EQ(r.sys.Run.SingleStepMode, 1);
    EXPECT_FLOAT_EQ(r.sys.Run.UserWaitSeconds, 12);
    EXPECT_EQ(r.sys.Run.ProgramRunning, -1);

    r.dialogs.stopChoices = {{true, false}};
    r.line("M00");
    // With no slash text the message field is empty; the trailing step field appears here after
    // the first M00 left SingleStepMode at 1.
    EXPECT_EQ(r.dialogs.stopWindows.last(), "M00 Temporary STOP !||step");
    EXPECT_EQ(r.sys.Run.SingleStepMode, 0);
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
}

TEST(MCodes, M01SwitchesSpindleAndCoolantOffAndBackOnAfterContinue) {
    MRig r;
    r.machineMode();
    r.sys.Machine.SpindleState = 1;
    r.sys.Machine.CoolantOn = 1;
    // With no stop choice given the run continues: spindle and coolant (output 2) go off while the
    // window is open and come back on afterwards.
    r.line("M01");
    EXPECT_EQ(r.dialogs.stopWindows, QStringList({"M01 Temporary STOP !|"}));
    EXPECT_EQ(r.machine.calls, QStringList({"SpindleCommand 0", "StartSpindle 1"}));
    EXPECT_TRUE(r.controller.calls.contains("NewHvControl 2 0"));
    EXPECT_EQ(r.controller.calls.filter("NewHvControl").last(), "NewHvControl 2 1");
    EXPECT_EQ(r.sys.Machine.SpindleState, 1);
    EXPECT_EQ(r.sys.Machine.CoolantOn, 1);

    MRig s;
    s.machineMode();
    s.sys.Machine.SpindleState = 1;
    s.sys.Machine.CoolantOn = 1;
    // Choosing stop leaves both off, and the spindle is never restarted.
    s.dialogs.stopChoices = {{true, false}};
    s.line("M01");
    EXPECT_EQ(s.sys.Machine.SpindleState, 0);
    EXPECT_EQ(s.sys.Machine.CoolantOn, 0);
    EXPECT_FALSE(s.machine.calls.filter("StartSpindle").size());
}

TEST(MCodes, M06ToolChange) {
    MRig r;
    r.machineMode();
    r.sys.Settings.ToolChangePause = -1;
    r.sys.Machine.SpindleState = 2;
    // Forty seconds spent in the tool change count as user wait; the spindle stops first and
    // restarts in its old direction, 2.
    r.machine.onToolChange = [&] { r.ir.clock.advance(40); };
    r.line("M06 T2");
    EXPECT_EQ(r.machine.calls,
              QStringList({"SpindleCommand 0", "ToolChange M06 T2", "StartSpindle 2"}));
    EXPECT_FLOAT_EQ(r.sys.Run.UserWaitSeconds, 40);

    MRig limit;
    // StopCode 3 set during the change brings up the limit box, while ProgramRunning stays -1.
    limit.machine.onToolChange = [&] { limit.sys.Run.StopCode = 3; };
    limit.line("M06 T2");
    EXPECT_EQ(limit.boxTexts(), QStringList({"Unexpected limit switch closure"}));
    EXPECT_EQ(limit.sys.Run.ProgramRunning, -1);

    MRig refused;
    // A tool change returning -1 stops the run and switches every output off.
    refused.machine.toolChangeResult = -1;
    refused.line("M06");
    EXPECT_EQ(refused.sys.Run.ProgramRunning, 0);
    EXPECT_TRUE(refused.machine.calls.contains("AllOutputsOff"));
}

TEST(MCodes, M25ReturnOrderFollowsTheToolOrTheLine) {
    // The start point is X1 Z2 and the tool is at X3 Z5. With rotation 0 and no letters, X goes
    // first (X1 Z5, then Z); rotation 1 sends Z first (X3 Z2). Letters after M25 override the
    // tool, and the first named axis moves first.
    const struct {
        const char* line;
        int16_t rotation;
        QStringList moves;
    } cases[] = {
        {"M25", 0, {"X1 Z5", "X1 Z2"}},
        {"M25", 1, {"X3 Z2", "X1 Z2"}},
        {"M25 X", 1, {"X1 Z5", "X1 Z2"}},
        {"M25 Z X", 0, {"X3 Z2", "X1 Z2"}},
    };
    for (const auto& c : cases) {
        MRig r;
        r.sys.Machine.CurrentTool = 4;
        r.sys.Tools.ToolRotation[4] = c.rotation;
        r.sys.Part.XStartPos = 1;
        r.sys.Part.ZStartPos = 2;
        r.sys.Machine.PlotX = 3;
        r.sys.Machine.PlotZ = 5;
        r.sys.Machine.CoordOffsetX = 0.5f;
        r.line(c.line);
        EXPECT_EQ(r.moves.moves, c.moves) << c.line;
        // Afterwards the program position is the start point, the X coordinate offset is cleared
        // and CurrentGCode is 0.
        EXPECT_EQ(r.sys.Machine.ProgramX, 1);
        EXPECT_EQ(r.sys.Machine.ProgramZ, 2);
        EXPECT_EQ(r.sys.Machine.CoordOffsetX, 0);
        EXPECT_EQ(r.sys.Interpreter.CurrentGCode, 0);
    }
}

TEST(MCodes, M29StoresTheLimitPositionAbsoluteOrTravelled) {
    for (const int16_t incremental : {0, 1}) {
        MRig r;
        r.machineMode();
        // With 200 steps a turn and pitch 10, an axis has 2000 steps a unit, so the unramped 1000
        // steps a second become a FeedSpeed of 0.5. The move sent is negative, as XLimitDir is.
        r.sys.Settings.XLimitDir = -1;
        r.sys.Settings.UnitsScale = 1;
        r.sys.Settings.XStepsInRev = 200;
        r.sys.Settings.XScrewPitch = 10;
        r.sys.Settings.MaximumUnrampedSpeed = 1000;
        r.sys.Machine.IncrementalMode = incremental;
        r.sys.Machine.mxpos = 1.5f;
        r.controller.steadyReply = ScriptedController::Reply{"/2", {0, 1, 2, 3, 4, 5, 6}};
        // The move leaves the counter at -2.5. The variable named in parentheses gets that
        // position, or, in incremental mode, the distance travelled: -2.5 - 1.5 = -4.
        r.machine.onMachineMove = [&] { r.sys.Machine.mxpos = -2.5f; };
        r.line("M29 X (XHOME)");
        EXPECT_EQ(r.machine.calls, QStringList({"MachineMove -50 0"}));
        EXPECT_FLOAT_EQ(r.sys.Machine.FeedSpeed, 0.5f);
        EXPECT_EQ(r.sys.Interpreter.VarNames[1], "XHOME");
        EXPECT_FLOAT_EQ(r.sys.Interpreter.VarValues[1], incremental ? -4.0f : -2.5f);
        EXPECT_EQ(r.link.StatusArray[2], 0);
        EXPECT_EQ(r.sys.Run.MoveMode, 0);
        EXPECT_EQ(r.window.calls.count("MovePenTo"), 2);
    }
    MRig none;
    none.machineMode();
    // With no Z limit sensors set up, the code only shows a box and moves nothing.
    none.line("M29 Z (ZHOME)");
    ASSERT_EQ(none.boxTexts().size(), 1u);
    EXPECT_TRUE(none.boxTexts()[0].startsWith(" Z-Limit sensors are not available!\r You may use"));
    EXPECT_TRUE(none.machine.calls.isEmpty());
}

TEST(MCodes, M94SendsTheCommandAsWrittenAndFollowsAMove) {
    MRig r;
    r.machineMode();
    r.sys.Machine.mxpos = 0.25f;
    // The lowercase m94 is read. The command after it is sent exactly as written, with its
    // lowercase kept and the slash comment dropped; it is logged and its reply is read with m. As
    // a move it is watched, and ProgramX then follows the counted X, 0.25.
    r.line("m94 mx1000,0,0,0 / raw move");
    EXPECT_EQ(r.controller.sent, QStringList({"mx1000,0,0,0"}));
    EXPECT_EQ(r.controller.commLog, QStringList({"mx1000,0,0,0"}));
    EXPECT_EQ(r.controller.gets, QStringList({"m"}));
    EXPECT_EQ(r.machine.calls, QStringList({"WatchMove 1"}));
    EXPECT_FLOAT_EQ(r.sys.Machine.ProgramX, 0.25f);

    MRig offline;
    offline.machineMode();
    offline.link.RX720InUse = 0;
    // With RX720InUse 0 the command is not sent.
    offline.line("M94 \"v100\"");
    EXPECT_TRUE(offline.controller.sent.isEmpty());
}

// A run stopped while the counters are read before the code acts (the pause box over an open
// contour block, a raw command's counter read) carries out nothing of the code.
TEST(MCodes, AStopWhileTheCountersAreReadLeavesTheCodeUndone) {
    const struct {
        const char* line;
        int16_t contouring;
    } cases[] = {{"M08", -1}, {"M03", -1}, {"M94 mx1000,0,0,0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        MRig r;
        r.machineMode();
        // The M08 and M03 lines run with a contour block open, which brings the pause box; M94 has
        // no block and reads the counters itself.
        r.sys.Machine.ContourActive = c.contouring;
        // Every counter read clears ProgramRunning as an operator's stop would, so nothing of the
        // code may follow it.
        r.controller.onRead = [&r] { r.sys.Run.ProgramRunning = 0; };
        r.line(QString::fromLatin1(c.line));
        EXPECT_TRUE(r.controller.sent.isEmpty());
        EXPECT_TRUE(r.controller.calls.filter(QStringLiteral("NewHvControl")).isEmpty())
            << r.controller.calls.join(' ').toStdString();
        EXPECT_TRUE(r.machine.calls.isEmpty()) << r.machine.calls.join(' ').toStdString();
        EXPECT_EQ(r.sys.Machine.CoolantOn, 0);
        EXPECT_EQ(r.sys.Machine.SpindleState, 0);
    }
}

TEST(MCodes, M95WaitsForTheExternalSignalYieldingUntilTimeoutOrStop) {
    // The signal is bit value 32 of the board's status word: the RX720's reply is the word
    // alone (its one status value), a plug-in card's driver fills the second status value.
    const struct {
        const char* card;
        ScriptedController::Reply reply;
        bool signalled;
    } cases[] = {
        {"RX720", {"S1056", {0, 1056, 0, 0, 0, 0, 0}}, true},
        {"RX720", {"S32", {0, 32, 0, 0, 0, 0, 0}}, true},
        {"RX720", {"S1024", {0, 1024, 0, 0, 0, 0, 0}}, false},
        {"RX720", {"S1024", {0, 1024, 32, 0, 0, 0, 0}}, false},
        {"STROBEL PLUS", {"S", {0, 0, 32, 0, 0, 0, 0}}, true},
        {"STROBEL PLUS", {"S32", {0, 32, 0, 0, 0, 0, 0}}, false},
    };
    // Bit 32 decides: 1056 is 1024 plus 32 and counts, 1024 alone does not, and a 32 in the status
    // value the card does not use is ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + c.reply.text.toStdString());
        MRig r;
        r.machineMode();
        r.sys.Settings.CardType = QLatin1String(c.card);
        r.controller.steadyReply = c.reply;
        r.line("M95");
        if (c.signalled) {
            EXPECT_EQ(r.controller.sent, QStringList({"s"}));
            EXPECT_EQ(r.sys.Run.ProgramRunning, -1);
            EXPECT_TRUE(r.boxTexts().isEmpty());
            EXPECT_TRUE(r.window.progressVisible);
        } else {
            EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
            // Without the signal, the wait runs until the rig's clock passes 1060 seconds and then
            // stops the run.
            EXPECT_GE(r.ir.clock.seconds(), 1060.0);
        }
    }

    // A wait that runs out says why the run stopped.
    MRig timeout;
    timeout.machineMode();
    timeout.line("M95");
    EXPECT_EQ(timeout.sys.Run.ProgramRunning, 0);
    EXPECT_GE(timeout.ir.clock.seconds(), 1060.0);
    EXPECT_TRUE(timeout.status.panels[2].startsWith("Waiting for external signal: "));
    // The wait yields to the event pump over a hundred times rather than blocking.
    EXPECT_GT(timeout.ir.pump.yields, 100);
    EXPECT_EQ(timeout.boxTexts(),
              QStringList({"External signal not received: program stopped."}));

    MRig stopped;
    stopped.machineMode();
    int polls = 0;
    // The third reply clears ProgramRunning; the wait ends at once, well before its timeout.
    stopped.controller.onReply = [&] {
        if (++polls == 3)
            stopped.sys.Run.ProgramRunning = 0;
    };
    stopped.line("M95");
    EXPECT_EQ(polls, 3);
    EXPECT_LT(stopped.ir.clock.seconds(), 1001.0);
    EXPECT_TRUE(stopped.boxTexts().isEmpty()) << "the operator's own stop needs no word";
}

TEST(MCodes, M97WaitsOnTheInputBitOfTheBoard) {
    MRig rx;
    rx.machineMode();
    rx.controller.replies = {{"0", {}}, {"256", {}}, {"512", {}}};
    rx.line("M97 I2");
    EXPECT_EQ(rx.controller.sent, QStringList({"s", "s", "s"}));
    EXPECT_EQ(rx.sys.Interpreter.IWord, 0);
    EXPECT_EQ(rx.sys.Run.ProgramRunning, -1);

    MRig strobel;
    strobel.machineMode();
    strobel.sys.Settings.CardType = "strobel plus";
    // On the plug-in card, the reply with 512 in the second status value does not end the wait,
    // and the next one, with that value clear, does.
    strobel.controller.replies = {{"S", {0, 0, 512}}, {"S", {0, 0, 0}}};
    strobel.line("M97 I2");
    EXPECT_EQ(strobel.controller.sent.size(), 2);

    const struct {
        const char* card;
        const char* line;
        const char* message;
    } errors[] = {
        {"RX720", "M97", "I parameter missing!"},
        {"DB25", "M97 I1", "Strobel Plus or RX720 required to use M97."},
        {"RX720", "M97 I9", "Input number not valid!"},
        {"strobel plus", "M97 I7", "Input number not valid!"},
    };
    // Each error shows one box, stops the run and sends nothing; the valid input range differs by
    // card, so I9 fails on one and I7 on the other.
    for (const auto& e : errors) {
        MRig r;
        r.machineMode();
        r.sys.Settings.CardType = e.card;
        r.line(e.line);
        EXPECT_EQ(r.boxTexts(), QStringList({e.message})) << e.line;
        EXPECT_EQ(r.sys.Run.ProgramRunning, 0) << e.line;
        EXPECT_TRUE(r.controller.sent.isEmpty()) << e.line;
    }
}

TEST(MCodes, M66JogsAndReloadsTheCountersWithTheOldPosition) {
    MRig offline;
    offline.machineMode();
    offline.line("M66");
    EXPECT_TRUE(offline.dialogs.jogWindows.isEmpty());

    MRig r;
    r.machineMode();
    // With ControllerOnline 4, M66 opens the jog window; with the rig's default value it opens
    // none.
    r.sys.Machine.ControllerOnline = 4;
    r.sys.Machine.mxpos = 1.5f;
    r.sys.Machine.mzpos = -2;
    // The counters read zero while jogging. Afterwards they are reloaded with the old position in
    // thousandths, 1.5 and -2 becoming L1500,-2000, and the five jogging seconds count as user
    // wait.
    r.dialogs.onJog = [&] {
        EXPECT_EQ(r.sys.Machine.mxpos, 0);
        r.sys.Machine.mxpos = 0.7f;
        r.ir.clock.advance(5);
    };
    r.line("M66");
    EXPECT_EQ(r.dialogs.jogWindows, QStringList({"rx720Jog"}));
    EXPECT_EQ(r.controller.sent, QStringList({"L1500,-2000,0,0"}));
    EXPECT_FLOAT_EQ(r.sys.Machine.mxpos, 1.5f);
    EXPECT_FLOAT_EQ(r.sys.Machine.ProgramZ, -2);
    EXPECT_FLOAT_EQ(r.sys.Run.UserWaitSeconds, 5);
    EXPECT_TRUE(r.window.calls.contains("SyncCanvell"));
}

TEST(MCodes, M99RestartsAndWritesARecordPerPass) {
    RunnerRig r;
    r.sys.Machine.MachineMode = 1;
    r.sys.Part.ProgramTested = 1;
    int passes = 0;
    // The hook runs on each pass over the first line and stops the program on the third, so the
    // moves hold three X1 entries and G01 X9 is never reached.
    r.decoder.hooks["G01 X1"] = [&] {
        if (++passes == 3)
            r.stopper.StopProgram();
    };
    r.run("G01 X1\r\nM99 L3\r\nG01 X9\r\n");
    EXPECT_EQ(r.moves.moves, QStringList({"X1 Z0", "X1 Z0", "X1 Z0"}));
    // PART.TIM gets one record per pass, three here, read back as a code page 1252 file.
    const QString log = readCp1252File(r.home.file("PART.TIM")).value_or("");
    EXPECT_EQ(log.count("Program Name:  "), 3);
    EXPECT_EQ(log.count("Time of Completion:  "), 3);
}
