/*
 * Drives ProgramRunner through RunnerRig, whose fakes record each move, decoded line, window call,
 * message-box text, controller command and the shared system state, so every test sets that state,
 * runs a program text and checks what came out. Most tests call run, which goes through the run's
 * checks first; startAndRun continues from sys.Run.CurrentLine without them, and the RunnerChecks
 * tests call single checks or static helpers directly. Decoder hooks keyed by line text let a test
 * act in the middle of a run, for example advancing the fake clock or requesting a stop, and a rig
 * can be run more than once, keeping its recorded state.
 */
#include "FileSizeLimit.h"
#include "RunnerRig.h"

#include <gtest/gtest.h>
#include <QDir>

namespace {
// Builds a program text with each line ended by CR LF, the last one included, so {"A", "B"}
// becomes "A\r\nB\r\n"; each string is read as Latin-1.
QString lines(std::initializer_list<const char*> l) {
    QString text;
    for (const char* s : l)
        text += QString::fromLatin1(s) + QStringLiteral("\r\n");
    return text;
}
} // namespace

// L3 repeats the first line three times, giving three X1 Z0 moves, and the blank line adds
// nothing; the decodes are those three passes, G01 X2, G00 Z5 and the closing m02, six in all.
TEST(RunProgram, RepeatCountsShowEachPassAndTheRunEndsWithTheSummary) {
    RunnerRig r;
    r.run(lines({"G01 X1 L3", "", "G01 X2", "G00 Z5"}));
    EXPECT_EQ(r.moves.moves, QStringList({"X1 Z0", "X1 Z0", "X1 Z0", "X2 Z0", "X2 Z5"}));
    // One pass number is shown for each repeat, then 0 once the repeat is done.
    EXPECT_EQ(r.window.passes, QStringList({"1", "2", "3", "0"}));
    EXPECT_EQ(r.decoder.decoded.last(), "m02");
    // The empty line is neither highlighted nor decoded and does not move the progress bar.
    EXPECT_EQ(r.decoder.decoded.size(), 6);
    // Six highlights, as many as there are decodes in this run.
    EXPECT_EQ(r.window.highlights, 5 + 1);
    EXPECT_EQ(r.window.progress, r.window.progressMax);
    EXPECT_EQ(r.boxTexts(),
              QStringList({"End of Program.\r\n\r\nEstimated Running Time:  00:08  (mm:ss)"}));
    // Reaching the end in the rig's default mode marks the program tested and clears the running
    // and summary-pending flags.
    EXPECT_EQ(r.sys.Part.ProgramTested, 1);
    EXPECT_EQ(r.sys.Run.ProgramEnded, 1);
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
    EXPECT_EQ(r.sys.Run.RunSummaryPending, 0);
    // The clean-up puts the operator's program back in place of the run copy.
    EXPECT_EQ(r.sys.Program.ProgramPath, r.home.file("PART.CNC"));
    EXPECT_EQ(r.sys.Program.ProgramTitle, "PART.CNC");
    // The run copy Autorun.tmp stays on disk after the path is switched back.
    EXPECT_TRUE(QFile::exists(r.home.file("Autorun.tmp")));
    EXPECT_TRUE(r.window.calls.contains("CleanUp -1"));
    EXPECT_TRUE(r.window.calls.contains("PlotMove"));
}

// The program's own M02 ends decoding at once, so G01 X9 is never read and no closing m02 is
// added; ending this way still counts as a tested run.
TEST(RunProgram, M02InTheMiddleEndsTheRunWithoutDecodingMore) {
    RunnerRig r;
    r.run(lines({"G01 X1", "M02", "G01 X9"}));
    EXPECT_EQ(r.decoder.decoded, QStringList({"G01 X1", "M02"}));
    EXPECT_EQ(r.sys.Part.ProgramTested, 1);
}

TEST(RunProgram, AnOpenContourBlockAtTheLastLineIsFlushedOnce) {
    RunnerRig r;
    // With a contour block left open the end adds its m02 a single time, the same list a plain run
    // gives.
    r.link.ContourBlockOpen = true;
    r.run(lines({"G01 X1", "G01 X2"}));
    EXPECT_EQ(r.decoder.decoded, QStringList({"G01 X1", "G01 X2", "m02"}));
}

// Pauses are counted before each line except the last. With SkipComments at -1 the "/ note" line
// gets none, so X1 and X2 give 2; with it at 0 the note pauses too, giving 3.
TEST(RunProgram, SingleStepPausesBeforeEveryLineButTheLastAndSkipsComments) {
    RunnerRig r;
    r.sys.Run.SingleStepMode = 1;
    r.sys.Run.SkipComments = -1;
    r.run(lines({"G01 X1", "/ note", "G01 X2", "G01 X3"}));
    EXPECT_EQ(r.dialogs.keyPauses, 2);
    r.sys.Run.SkipComments = 0;
    // The rig keeps its count across runs, so it is reset before the second one.
    r.dialogs.keyPauses = 0;
    r.run(lines({"G01 X1", "/ note", "G01 X2", "G01 X3"}));
    EXPECT_EQ(r.dialogs.keyPauses, 3);
}

TEST(RunProgram, AbortRequestStopsWithoutSummaryAndLeavesItPending) {
    RunnerRig r;
    // The abort is requested while G01 X2 is decoded, so that line's move is still made and G01 X3
    // is not.
    r.decoder.hooks["G01 X2"] = [&] { r.sys.Run.AbortRequest = 4; };
    r.run(lines({"G01 X1", "G01 X2", "G01 X3"}));
    EXPECT_EQ(r.moves.moves, QStringList({"X1 Z0", "X2 Z0"}));
    EXPECT_TRUE(r.boxTexts().isEmpty());
    // The request is consumed, the summary stays pending, the program stays untested, outputs are
    // switched off and the progress bar is hidden.
    EXPECT_EQ(r.sys.Run.AbortRequest, 0);
    EXPECT_EQ(r.sys.Run.RunSummaryPending, 1);
    EXPECT_EQ(r.sys.Part.ProgramTested, 0);
    EXPECT_TRUE(r.machine.calls.contains("AllOutputsOff"));
    EXPECT_FALSE(r.window.progressVisible);
}

TEST(RunProgram, AStoppedRunDoesNotMarkTheProgramTested) {
    RunnerRig r;
    // StopProgram inside G01 X2 leaves G01 X3 undecoded.
    r.decoder.hooks["G01 X2"] = [&] { r.stopper.StopProgram(); };
    r.run(lines({"G01 X1", "G01 X2", "G01 X3"}));
    EXPECT_EQ(r.decoder.decoded, QStringList({"G01 X1", "G01 X2"}));
    EXPECT_EQ(r.sys.Part.ProgramTested, 0);
    // The pause window's Stop: the stopping line is selected in the editor.
    RunnerRig p;
    p.decoder.hooks["G01 X2"] = [&] {
        p.sys.Run.ProgramRunning = 0;
        p.sys.Run.TerminatedAbnormally = true;
    };
    p.run(lines({"G01 X1", "G01 X2", "G01 X3"}));
    EXPECT_EQ(p.sys.Part.ProgramTested, 0);
    // "select 8 6" selects the stopping line G01 X2: it starts after the six characters of G01 X1
    // and its CR LF, at 8, and is six characters long; the abnormal-termination flag is cleared
    // afterwards.
    EXPECT_TRUE(p.window.calls.contains("select 8 6"));
    EXPECT_FALSE(p.sys.Run.TerminatedAbnormally);
}

TEST(RunProgram, NoProgramIsRefusedWithTheOperatorsPrompt) {
    RunnerRig r;
    // An empty program text is refused with the prompt text the run passes in, before anything is
    // decoded.
    r.run(QString());
    EXPECT_EQ(r.boxTexts(), QStringList({"to Run!   No Program in Memory "}));
    EXPECT_TRUE(r.decoder.decoded.isEmpty());
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
}

// Refused at once, with the reason and the way back to the controller.
TEST(RunProgram, RX720WithoutItsLinkIsRefusedInMachineModeWithTheReason) {
    RunnerRig r;
    // The card name is given in lower case and is still recognised, and the link is not set in use
    // as shieldOpen sets it; nothing is decoded and no command reaches the controller.
    r.sys.Settings.CardType = "rx720";
    r.sys.Machine.MachineMode = 1;
    r.run(lines({"G01 X1"}));
    EXPECT_TRUE(r.decoder.decoded.isEmpty());
    EXPECT_TRUE(r.controller.sent.isEmpty());
    EXPECT_EQ(r.boxTexts(), QStringList{ProgramRunner::ControllerOfflineText()});
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
}

TEST(RunProgram, ContinueGoesOnAfterTheCurrentLineWithoutTheChecks) {
    RunnerRig r;
    r.host.editor = lines({"G01 X1", "G01 X2", "G01 X3"});
    // CurrentLine 1 means the first line has been run, so decoding resumes at G01 X2.
    r.sys.Run.CurrentLine = 1;
    r.sys.Interpreter.ModalGCode = 1;
    r.startAndRun(1);
    EXPECT_EQ(r.decoder.decoded, QStringList({"G01 X2", "G01 X3", "m02"}));
    EXPECT_EQ(r.sys.Interpreter.ModalGCode, 1); // a fresh run would have set 0
}

TEST(RunProgram, CheckSyntaxLooksAtEveryLineButM25) {
    RunnerRig r;
    r.window.checkSyntax = true;
    // Three answers are queued but only one Syntax Error window is shown: G01 X1.2.3 fails, the
    // same fault after M25 is not checked, and G01 X1 is valid.
    r.ir.window.answers = {6, 6, 6};
    r.run(lines({"G01 X1.2.3", "M25 X1.2.3", "G01 X1"}));
    EXPECT_EQ(r.ir.window.shown.size(), 1u);
}

// Stop in the Syntax Error window: the faulty line is not decoded, and the run ends there.
TEST(RunProgram, StopInTheSyntaxErrorWindowDecodesNothingOfTheLine) {
    RunnerRig r;
    r.window.checkSyntax = true;
    // The one queued answer ends the run at the window shown for M03 7, so only G01 X1 is decoded.
    r.ir.window.answers = {7};
    r.run(lines({"G01 X1", "M03 7", "G01 X2"}));
    EXPECT_EQ(r.ir.window.shown.size(), 1u);
    EXPECT_EQ(r.decoder.decoded, QStringList{"G01 X1"});
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
}

TEST(RunProgram, MachineRunLogsAndBooksEveryLineByTool) {
    RunnerRig r;
    // Machine mode without graphics on a tested program, tool 3. The hooks advance the fake clock
    // 30 s, 20 s and 50 s, and the last line also books 10 s of operator wait.
    r.sys.Machine.MachineMode = 1;
    r.sys.Machine.GraphicsMode = 0;
    r.sys.Machine.CurrentTool = 3;
    r.sys.Part.ProgramTested = 1;
    r.sys.Settings.HomeSpeedPotSteps = 40;
    r.ir.clock.wallStart =
        QDateTime(QDate(2026, 2, 3), QTime(23, 41, 20)); // the clock reads 1000 s
    r.decoder.hooks["G01 X1"] = [&] { r.ir.clock.advance(30); };
    r.decoder.hooks["M00"] = [&] { r.ir.clock.advance(20); };
    r.decoder.hooks["G01 X2"] = [&] {
        r.ir.clock.advance(50);
        r.sys.Run.UserWaitSeconds += 10; // a prompt inside the line
    };
    r.run(lines({"G01 X1", "M00", "G01 X2"}));

    const RunTimes& t = r.sys.Run.RunTimes;
    ASSERT_EQ(t.size(), 3);
    EXPECT_FLOAT_EQ(t.entry(1).Seconds, 30); // the M00 line and the wait inside the last line
    // Tool 3's entry is 30 s of G01 X1 plus 50 s of G01 X2 less its 10 s wait, 70 s.
    EXPECT_EQ(t.entry(3).Category, 3);
    EXPECT_FLOAT_EQ(t.entry(3).Seconds, 70);
    // The spindle speed is zeroed with HomeSpeedPotSteps, the drive power is set to 15, and the
    // first command sent is the shield check.
    EXPECT_TRUE(r.machine.calls.contains("ZeroSpindleSpeed 40"));
    EXPECT_TRUE(r.controller.calls.contains("SetDrivePower 15"));
    EXPECT_EQ(r.controller.sent.first(), "s"); // the shield check
    // 101 s elapsed, 10 of them waiting for the operator.
    EXPECT_EQ(r.sys.Run.RunEndTime - r.sys.Run.RunStartTime, 101);
    // Elapsed is the hooks' 100 s plus the one-second shield pause, 101 s or 01:41; machining is
    // 101 less the 10 s wait, 91 s or 01:31.
    EXPECT_EQ(r.boxTexts().last(), "End of Program.\r\n\r\nElapsed Time:  01:41  (mm:ss)\r\n\r\n"
                                   "Machining Time:  01:31  (mm:ss)\r\n"
                                   "Time Waiting for User:  00:10  (mm:ss)");

    // The log holds the program path, the 01:41 run time, the 30 s of entry 1 as user-input wait,
    // no tool-change wait, and tool 03's 70 s as 01:10, closed by a line of 77 dashes; it is read
    // back as CP-1252.
    const auto log = readCp1252File(r.home.file("PART.TIM"));
    ASSERT_TRUE(log.has_value());
    const QString expected =
        QStringLiteral("Program Name:  ") + r.home.file("PART.CNC") +
        QStringLiteral("\r\n \r\nTime of Program Start:  02/03/2026 23:58:01\r\n"
                       "Time of Completion:  02/03/2026 23:59:41\r\n \r\n"
                       "Run Time:\t\t01:41  (mm:ss)\r\n \r\n"
                       "Time Waiting for User Input:\t\t00:30  (mm:ss)\r\n"
                       "Time Waiting for Tool Changes:\t\t00:00  (mm:ss)\r\n \r\n \r\n \r\n"
                       "        RUNNING TIMES\r\n \r\nTool #    \tRunning Time\r\n"
                       "------    \t------------\r\n  03\t\t01:10  (mm:ss)\r\n \r\n") +
        QString(77, QLatin1Char('-')) + QStringLiteral("\r\n \r\n \r\n");
    EXPECT_EQ(*log, expected);
}

// A lost log record is told in the summary, once the machine has stopped; the run itself goes on.
TEST(RunProgram, ARunLogThatCannotBeWrittenIsToldInTheSummary) {
    RunnerRig r;
    r.sys.Machine.MachineMode = 1;
    r.sys.Machine.GraphicsMode = 0;
    r.sys.Part.ProgramTested = 1;
    ASSERT_TRUE(QDir(r.home.path()).mkdir("PART.TIM")); // nothing can be appended to a folder
    // The run still decodes every line and its m02; only the summary gets the notice, after a pair
    // of bare CRs.
    r.run(lines({"G01 X1", "G01 X2"}));
    EXPECT_EQ(r.decoder.decoded, QStringList({"G01 X1", "G01 X2", "m02"}));
    ASSERT_FALSE(r.boxTexts().isEmpty());
    EXPECT_TRUE(r.boxTexts().last().startsWith("End of Program."));
    EXPECT_TRUE(
        r.boxTexts().last().endsWith("\r\rThe run log " + r.home.file("PART.TIM") +
                                     " could not be written. This run's times are not in it."));

    // The next run with a log that works says nothing of it.
    ASSERT_TRUE(QDir(r.home.path()).rmdir("PART.TIM"));
    // The same rig is reused, so the notice must not carry over from the failed run.
    r.run(lines({"G01 X1"}));
    EXPECT_FALSE(r.boxTexts().last().contains("run log"));
}

// Starting 30 s before midnight, the 60 s line ends after it; the elapsed time still comes out 60,
// so the day change is counted.
TEST(RunProgram, ARunPastMidnightCountsTheDayAndBooksNothingForTheLineAcrossIt) {
    RunnerRig r;
    r.ir.clock.wallStart = QDateTime(QDate(2026, 2, 3), QTime(23, 42, 50)); // 23:59:30
    r.decoder.hooks["G01 X1"] = [&] { r.ir.clock.advance(60); };
    r.run(lines({"G01 X1"}));
    EXPECT_EQ(r.sys.Run.RunEndTime - r.sys.Run.RunStartTime, 60);

    RunnerRig m;
    m.sys.Machine.MachineMode = 1;
    m.sys.Part.ProgramTested = 1;
    m.ir.clock.wallStart = r.ir.clock.wallStart;
    m.decoder.hooks["G01 X1"] = [&] { m.ir.clock.advance(60); };
    m.run(lines({"G01 X1"}));
    // In Machine mode the line across midnight books 0 s to tool 3, though the elapsed time counts
    // it.
    EXPECT_FLOAT_EQ(m.sys.Run.RunTimes.entry(3).Seconds, 0);
    EXPECT_EQ(m.sys.Run.RunEndTime - m.sys.Run.RunStartTime, 61); // with the shield pause
}

namespace {
// A tested program run on the machine whose shield reads open `opens` times, then closed.
void shieldOpen(RunnerRig& r, int opens) {
    // Sets up an RX720 in use, Machine mode and a tested program so the run reaches the shield
    // wait.
    r.sys.Settings.CardType = "RX720";
    r.link.RX720InUse = 1;
    r.sys.Machine.MachineMode = 1;
    r.sys.Part.ProgramTested = 1;
    ScriptedController::Reply open;
    open.status[3] = 1;
    // The first reply answers the run's first command, then one reply with status byte 3 set for
    // each open reading, then a closed one; with opens 2 the controller sees Q, s, s, s.
    r.controller.replies = {{}};
    for (int i = 0; i < opens; ++i)
        r.controller.replies.push_back(open);
    r.controller.replies.push_back({});
}
} // namespace

TEST(RunProgram, ShieldOpenStopsTheSpindleAndWaitsUntilItCloses) {
    RunnerRig r;
    shieldOpen(r, 2);
    r.run(lines({"G01 X1"}));
    // Each open reading shows the box once and stops the spindle; the closing reading restarts it.
    EXPECT_EQ(r.boxTexts().count(" Shield is open! Close shield to start machining... "), 2);
    EXPECT_EQ(r.machine.calls.mid(1, 3),
              QStringList({"SpindleCommand 0", "SpindleCommand 0", "SpindleCommand 1"}));
    EXPECT_EQ(r.controller.sent.mid(0, 4), QStringList({"Q", "s", "s", "s"}));
}

// Stop pressed in the spindle's second after the shield closed: the wait ends there, and the run
// goes on to nothing: no drive power, no line.
TEST(RunProgram, AStopInTheShieldsSettleEndsItAndNothingFollows) {
    RunnerRig r;
    shieldOpen(r, 1);
    bool pressed = false;
    double pressedAt = 0;
    r.ir.pump.onYield = [&] {
        // Presses Stop at the first yield after the spindle is restarted, that is, inside the
        // settle wait.
        if (!pressed && r.machine.calls.contains(QStringLiteral("SpindleCommand 1"))) {
            pressed = true;
            pressedAt = r.ir.clock.seconds();
            r.sys.Run.stop();
        }
    };
    r.run(lines({"G01 X1"}));
    ASSERT_TRUE(pressed);
    // The wait must end within half a second of fake time after the press, and no drive power or
    // decoding may follow.
    EXPECT_LT(r.ir.clock.seconds() - pressedAt, 0.5);
    EXPECT_FALSE(r.controller.calls.contains(QStringLiteral("SetDrivePower 15")))
        << r.controller.calls.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(r.decoder.decoded.isEmpty());
}

TEST(RunProgram, UntestedMachineRunAsksAndNoStops) {
    RunnerRig r;
    r.sys.Machine.MachineMode = 1;
    // Answering No to the untested-program prompt ends the run before any line, with outputs off.
    r.ir.prompts.answer(AnswerNo);
    r.run(lines({"G01 X1"}));
    EXPECT_EQ(r.boxTexts(),
              QStringList({"Untested part program should be tested before machining!\rMachine "
                           "anyway?"}));
    EXPECT_TRUE(r.decoder.decoded.isEmpty());
    EXPECT_TRUE(r.machine.calls.contains("AllOutputsOff"));
}

TEST(RunProgram, ToolAwayFromStartIsReturnedOrTheRunCancelled) {
    RunnerRig r;
    // Start at X1 Z2 while the tool plot is at X0.5: the prompt appears, and Yes returns the tool
    // before the program's own first line.
    r.sys.Settings.PromptReturnToStart = true;
    r.sys.Settings.XStepsInRev = 200;
    r.sys.Settings.XScrewPitch = 10;
    r.sys.Settings.ZStepsInRev = 200;
    r.sys.Settings.ZScrewPitch = 10;
    r.sys.Settings.Units = "i";
    r.sys.Part.XStartPos = 1;
    r.sys.Part.ZStartPos = 2;
    r.sys.Machine.PlotX = 0.5f;
    r.sys.Machine.PlotZ = 2;
    r.ir.prompts.answer(AnswerYes);
    r.run(lines({"G01 X3"}));
    EXPECT_EQ(r.boxTexts().first(), "Tool not at start. Auto return to start?");
    EXPECT_EQ(r.moves.moves.first(), "X1 Z2"); // M25 from the start position
    EXPECT_EQ(r.decoder.decoded.first(), "G01 X3");

    // At the start point within a step nothing is asked.
    RunnerRig at;
    at.sys.Settings = r.sys.Settings;
    at.sys.Part = r.sys.Part;
    at.sys.Part.ProgramTested = 0;
    // X is 0.00004 from the start, so no prompt is shown and none needs answering.
    at.sys.Machine.PlotX = 1.00004f;
    at.sys.Machine.PlotZ = 2;
    at.run(lines({"G01 X3"}));
    EXPECT_FALSE(at.boxTexts().contains("Tool not at start. Auto return to start?"));

    RunnerRig c;
    c.sys.Settings = r.sys.Settings;
    c.sys.Part = r.sys.Part;
    c.sys.Machine.PlotX = 0.5f;
    // Cancel decodes nothing and clears the editor tag.
    c.ir.prompts.answer(AnswerCancel);
    c.run(lines({"G01 X3"}));
    EXPECT_TRUE(c.decoder.decoded.isEmpty());
    EXPECT_TRUE(c.window.calls.contains("clearTag"));
}

TEST(RunProgram, WorkFileIsDeletedAtTheEnd) {
    RunnerRig r;
    // A leftover work file is removed by the run's end.
    r.writeFile("work.tmp", "old\r\n");
    r.run(lines({"G01 X1"}));
    EXPECT_FALSE(QFile::exists(r.home.file("work.tmp")));
}

TEST(RunnerChecks, MachineSummaryShowsWaitingOnlyWhenPartOfTheElapsedTime) {
    // Waiting is left out when it is 0 or equals the whole elapsed time. For 75 s with 14.5 s
    // waiting, machining is 60.5 s and both are shown truncated: 01:00 and 00:14.
    EXPECT_EQ(ProgramRunner::MachineSummary(75, 0),
              "End of Program.\r\n\r\nElapsed Time:  01:15  (mm:ss)");
    EXPECT_EQ(ProgramRunner::MachineSummary(75, 75),
              "End of Program.\r\n\r\nElapsed Time:  01:15  (mm:ss)");
    EXPECT_EQ(ProgramRunner::MachineSummary(75, 14.5f),
              "End of Program.\r\n\r\nElapsed Time:  01:15  (mm:ss)\r\n\r\nMachining Time:  01:00  "
              "(mm:ss)\r\nTime Waiting for User:  00:14  (mm:ss)");
}

TEST(RunnerChecks, EditorLineRange) {
    const QString text = QStringLiteral("G01 X1\r\nM02\r\nlast");
    const struct {
        int32_t line;
        std::optional<std::pair<int32_t, int32_t>> range;
    } cases[] = {{1, std::pair{0, 6}}, {2, std::pair{8, 3}}, {3, std::nullopt}, {9, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ProgramRunner::EditorLineRange(text, c.line), c.range) << c.line;
    // Positions beyond 16 bits are no limit.
    const QString big = QString(40000, QLatin1Char('x')) + QStringLiteral("\r\nG01\r\n");
    // 40000 characters plus CR LF put the second line at 40002.
    EXPECT_EQ(ProgramRunner::EditorLineRange(big, 2), (std::pair<int32_t, int32_t>{40002, 3}));
}

TEST(RunnerChecks, AskMachineUntested) {
    RunnerRig r;
    int16_t answer = -1;
    // answer starts at -1 and each call overwrites it: 2 when no program runs, 0 in Graphic mode,
    // 1 when the operator agrees to machine an untested program, and 0 once it is tested; only the
    // untested case shows a box.
    r.runner.AskMachineUntested(answer);
    EXPECT_EQ(answer, 2); // not running
    r.sys.Run.ProgramRunning = -1;
    r.runner.AskMachineUntested(answer);
    EXPECT_EQ(answer, 0); // Graphic mode
    r.sys.Machine.MachineMode = 1;
    r.ir.prompts.answer(AnswerYes);
    r.runner.AskMachineUntested(answer);
    EXPECT_EQ(answer, 1);
    r.sys.Part.ProgramTested = 1;
    r.runner.AskMachineUntested(answer);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(r.ir.prompts.boxes.size(), 1u);
}

TEST(RunnerChecks, ProgramInMemoryFromTheEditorText) {
    RunnerRig r;
    r.host.editor = lines({"G01 X1"});
    QString prompt = "to Step!";
    // A non-empty editor passes, returning false: its text is counted as one line, saved to
    // Autorun.tmp, and the path is set to PART.CNC.
    EXPECT_FALSE(r.runner.CheckProgramInMemory(prompt));
    EXPECT_EQ(r.sys.Program.ProgramLineCount, 1);
    EXPECT_TRUE(QFile::exists(r.home.file("Autorun.tmp")));
    EXPECT_EQ(r.sys.Program.ProgramPath, r.home.file("PART.CNC"));
    r.host.editor.clear();
    prompt = "to Continue!";
    // An empty editor is refused with a true result for the "to Continue!" prompt, but not for
    // "Pause".
    EXPECT_TRUE(r.runner.CheckProgramInMemory(prompt));
    prompt = "Pause";
    EXPECT_FALSE(r.runner.CheckProgramInMemory(prompt));
}

// A typed command whose program cannot be saved leaves the editor and the program as they were:
// reading back the file, which still holds what it held, would drop the operator's edit.
TEST(RunnerChecks, AnInteractiveCommandThatCannotBeSavedChangesNothing) {
    // The edited text carries a 200-character comment, so it is far larger than the 15-character
    // program on disk.
    const QString edited = QStringLiteral("G90\r\n(") + QString(200, QLatin1Char('E')) +
                           QStringLiteral(")\r\nG00 X0.3\r\n");
    {
        SCOPED_TRACE("a named program past the file-size limit");
        RunnerRig r;
        const QString onDisk = QStringLiteral("G90\r\nG00 X0.1\r\n");
        r.writeFile("PART.CNC", onDisk);
        r.sys.Program.ProgramPath = r.home.file("PART.CNC");
        r.window.fileLabel = "PART.CNC";
        r.host.editor = edited;
        // The limit is 31 bytes, room for the file as it is but not for the edit, so saving fails
        // inside the call.
        EXPECT_TRUE(underFileSizeLimit(onDisk.size() + 16, [&] {
            const int loads = r.host.loads;
            EXPECT_FALSE(r.runner.RunInteractiveCommand("G01 X2"));
            EXPECT_EQ(r.host.editor, edited);
            EXPECT_EQ(r.sys.Program.ProgramPath, r.home.file("PART.CNC"));
            EXPECT_EQ(r.host.loads, loads);
        }));
        // After the limit is lifted the file still holds only its old text.
        EXPECT_EQ(readCp1252File(r.home.file("PART.CNC")).value_or(""), onDisk);
    }
    {
        SCOPED_TRACE("an untitled program, a folder where its copy goes");
        RunnerRig r;
        r.window.fileLabel = "<UNTITLED>";
        r.host.editor = edited;
        const QString path = r.sys.Program.ProgramPath;
        // A folder named untitled.tmp keeps the untitled copy from being written, with the same
        // result.
        ASSERT_TRUE(QDir(r.home.path()).mkdir("untitled.tmp"));
        EXPECT_FALSE(r.runner.RunInteractiveCommand("G01 X2"));
        EXPECT_EQ(r.host.editor, edited);
        EXPECT_EQ(r.sys.Program.ProgramPath, path);
        EXPECT_EQ(r.host.loads, 0);
    }
}

TEST(RunnerChecks, InteractiveCommandAppendsAndReloads) {
    RunnerRig r;
    r.window.fileLabel = "<UNTITLED>";
    r.host.editor = "G01 X1";
    r.runner.RunInteractiveCommand("G01 X2");
    EXPECT_EQ(r.sys.Program.ProgramPath, r.home.file("untitled.tmp"));
    // An untitled editor gets the command appended straight after its text with no separator, then
    // saved to untitled.tmp and loaded back.
    EXPECT_EQ(r.host.editor, "G01 X1G01 X2\r\n");
    EXPECT_EQ(readCp1252File(r.home.file("untitled.tmp")).value_or(""), "G01 X1G01 X2\r\n");

    RunnerRig n;
    n.host.editor = "G01 X1";
    n.runner.RunInteractiveCommand("m03");
    // A program without the untitled label gets CR LF before the command, and two lines are
    // counted.
    EXPECT_EQ(n.host.editor, "G01 X1\r\nm03\r\n");
    EXPECT_EQ(n.sys.Program.ProgramLineCount, 2);
}
