// Run From Line and the stops around it, from the real main window with the board simulator
// behind COM1 (the shipped inch set-up, continuous contouring on) and, where the spindle has
// one, the Sorvex drive simulator behind COM2:
// - the toolbar's Stop during the way to the start line (the spindle's start, the coolant's
//   delay, the first rapid leg) ends the run as a stop in its lines does: the board, the drive
//   and every output stopped, and the "Program Stopped." summary;
// - the refusal's way back after a typed G00 runs a line without a G code under the program's
//   own modal code;
// - a G92 right after a feed takes its frame from where the feed ends;
// - a stop inside a subprogram (a file's or a label's): Continue's refusal names the main
//   program's line that calls it, and says so, and the way back from that line cuts the rest;
// - a tool change on the way loads the counters with the new tool's offsets: Retract Last Move
//   after it has no move to go back along, says so and moves nothing.
//
// Each scenario prints one line, "FROMLINE|scenario|boxes|board commands", for the closing note.
#include "display/forms/frmDialogYesNo.h"
#include "ServedSorvex.h"
#include "SorvexSimulator.h"
#include "StoppedRunRig.h"
#include "TypedLineWindow.h"
#include "TypeOneLine.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>

namespace {

void report(const char* scenario, const QStringList& boxes, const QStringList& log) {
    QStringList shown;
    for (const QString& b : boxes)
        shown << b.section(QLatin1Char('\r'), 0, 0).simplified();
    std::printf("FROMLINE|%s|%s|%s\n", scenario,
                shown.join(QStringLiteral(" / ")).toLocal8Bit().constData(),
                squeezed(log).toLocal8Bit().constData());
    std::fflush(stdout);
}

// The main window with the Sorvex drive turning the spindle, the run starting from wherever the
// typed lines put the tool.
struct SorvexWindow : BoardClockHolder, SorvexHolder, TypedLineWindow {
    SorvexWindow() : SorvexHolder(boardClock), TypedLineWindow(&boardClock) {
        driveTheSpindleBySorvex(*this);
    }
    bool driveTurns() {
        return sorvex.onDrive([](SorvexSimulator& sim) { return sim.running(); });
    }
    std::array<int32_t, 9> outputs() {
        return onBoard([](BoardSimulator& sim) { return sim.outputs(); });
    }
};

// ---- a stop on the way to the start line

// M03 S800 and M08 before line 8, the tool typed out to X 1 Z 1: the way to line 8 starts the
// drive, switches the coolant on (its relay's delay 2 s) and brings the tool along Z first.
const char* const kCutAfterSpindleAndCoolant =
    "G70\r\nG90\r\nG00 X0.6 Z0.2\r\nM03 S800\r\nM08\r\nG00 X0.5 Z0.1\r\nG01 Z0 F20\r\n"
    "G01 Z-0.5 F20\r\nG00 X0.7\r\nM09\r\nM05\r\nM02\r\n";

struct WayStop {
    const char* name;
    // When the toolbar's Stop is pressed: the board's log since the run began, and the window.
    std::function<bool(const QStringList&, SorvexWindow&)> now;
};

bool sent(const QStringList& log, const char* command) {
    return log.contains(QLatin1String(command));
}
bool anyMove(const QStringList& log) {
    for (const QString& c : log)
        if (c.startsWith(QLatin1Char('M')) && c != QLatin1String("M0,0,0,0"))
            return true;
    return false;
}

class frmMainRunFromLineWayStop : public ::testing::TestWithParam<WayStop> {};

// Run From Line 8, the toolbar's Stop pressed at one step of the way: afterwards the drive stands,
// the spindle's and the coolant's outputs are off on the board, nothing more moves, and the run
// has ended with the "Program Stopped." summary, the window ready for the next run.
TEST_P(frmMainRunFromLineWayStop, AStopOnTheWayEndsTheRunAsAStopInItsLinesDoes) {
    const WayStop c = GetParam();
    SorvexWindow r;
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    r.state.Settings.DelayAfterOn[2] = 2.0f;
    ASSERT_TRUE(typeOneLine(r, QStringLiteral("G00 X1 Z1")));
    r.load(QString::fromLatin1(kCutAfterSpindleAndCoolant));
    r.state.Part.ProgramTested = 1;
    if (r.action("mnuRunFromFirstLine")->isChecked())
        r.action("mnuRunFromFirstLine")->trigger();
    onModal<frmRunLine>([](frmRunLine* w) {
        w->txtLineNum->setText(QStringLiteral("8"));
        w->cmdOK->click();
    });
    const qsizetype before = r.commandLog().size();
    const size_t boxes = r.prompts.boxes.size();
    bool pressed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressed || r.w.toolbarButton(15)->toolTip() != QLatin1String("Stop Execution"))
            return;
        if (!c.now(r.commandLog().mid(before), r))
            return;
        pressed = true;
        r.w.toolbarButton(15)->trigger();
    });
    watch.start(2);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();
    const QStringList log = r.commandLog().mid(before);
    const QStringList shown = r.prompts.textsFrom(boxes);
    report(c.name, shown, log);
    ASSERT_TRUE(pressed) << "the way never got there: " << squeezed(log).toStdString();
    EXPECT_FALSE(r.state.Run.RunReachedEnd);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    EXPECT_FALSE(r.driveTurns()) << "the drive still turns";
    const std::array<int32_t, 9> out = r.outputs();
    EXPECT_EQ(out[1], 1) << "the spindle's output is on: " << squeezed(log).toStdString();
    EXPECT_EQ(out[2], 1) << "the coolant's output is on: " << squeezed(log).toStdString();
    QStringList summaries;
    for (const QString& b : shown)
        if (b.startsWith(QStringLiteral("Program Stopped.")) ||
            b.startsWith(QStringLiteral("End of Program.")))
            summaries << b;
    ASSERT_EQ(summaries.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(summaries[0].startsWith(QStringLiteral("Program Stopped.")));
    // Nothing of line 8 reached the board: the feed to Z -0.5.
    EXPECT_GT(r.counters()[1], zSteps(-0.05)) << squeezed(log).toStdString();
    EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
    EXPECT_EQ(r.w.toolbarButton(15)->toolTip(), QStringLiteral("Start Execution"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, frmMainRunFromLineWayStop,
    ::testing::Values(
        // The drive started and not yet up to speed, nothing else switched yet.
        WayStop{"SpinUp", [](const QStringList& log,
                             SorvexWindow& r) { return r.driveTurns() && !sent(log, "C2,0"); }},
        // The coolant's relay switched on, its delay under way.
        WayStop{"CoolantDelay", [](const QStringList& log,
                                   SorvexWindow&) { return sent(log, "C2,0") && !anyMove(log); }},
        // The first leg, along Z at X 1, under way.
        WayStop{"FirstRapidLeg",
                [](const QStringList& log, SorvexWindow& r) {
                    const auto c = r.counters();
                    return anyMove(log) && r.moving() && c[1] < zSteps(0.9);
                }}),
    [](const ::testing::TestParamInfo<WayStop>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The speed command sent last before the first `move` in `log`; empty when the move is not there.
QString speedBefore(const QStringList& log, const QString& move) {
    QString speed;
    for (const QString& command : log) {
        if (command == move)
            return speed;
        if (command.startsWith(QLatin1Char('V')))
            speed = command;
    }
    return QString();
}

// ---- the modal code the way back runs the line under

// Line 7 has no G code: it feeds under line 5's G01, in a contour block of its own (the M08 of
// line 6 ran the block before it). Stopped part-way through it, the tool taken out with a typed
// G00 X0.6, Continue refuses and names line 7. Followed, line 7 goes out at the feed's speed the
// unstopped run gave it, never at the rapid's the typed line left as the modal code.
TEST(frmMainRunFromLineModalCode, TheWayBackFeedsALineWithoutAGCodeAsTheProgramDoes) {
    TypedLineWindow r;
    r.load(QStringLiteral("G70\r\nG90\r\nG00 X0.45 Z0.1\r\nM03 S800\r\nG01 Z0 F30\r\nM08\r\n"
                          "X0.3 Z-0.5\r\nG00 X0.6\r\nG00 Z0.1\r\nM09\r\nM05\r\nM02\r\n"));
    const qsizetype runFrom = r.commandLog().size();
    runAndStop(
        r, [&](const std::array<int32_t, 4>& at) { return r.moving() && at[1] < zSteps(-0.1); });
    if (HasFatalFailure())
        return;
    // Line 7 from X 0.45 Z 0: 0.15 in across, 0.5 in along.
    const QString line7 = QStringLiteral("M%1,%2,0,0").arg(-xSteps(0.15)).arg(-zSteps(0.5));
    const QString fed = speedBefore(r.commandLog().mid(runFrom), line7);
    ASSERT_FALSE(fed.isEmpty()) << squeezed(r.commandLog().mid(runFrom)).toStdString();
    ASSERT_TRUE(typeOneLine(r, QStringLiteral("G00 X0.6")));
    const Continued refused = pressContinue(r);
    ASSERT_EQ(refused.boxes.size(), 1u) << refused.boxes.join('|').toStdString();
    ASSERT_EQ(lineToRunAgain(refused.boxes.front()), std::optional<int>(7))
        << refused.boxes.front().toStdString();

    const qsizetype before = r.commandLog().size();
    const std::optional<QString> offered = runFromLineAsNamed(r, 7);
    const QStringList log = r.commandLog().mid(before);
    report("ModalG01AfterTypedG00", r.boxTexts(), log);
    ASSERT_TRUE(offered) << "the Run From Line window never opened";
    const QString wayBack = speedBefore(log, line7);
    ASSERT_FALSE(wayBack.isEmpty()) << "line 7 never went out: " << squeezed(log).toStdString();
    EXPECT_EQ(wayBack, fed) << squeezed(log).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
}

// ---- G92 after a feed

// With continuous contouring on, G92 X0.5 Z0 on the line after a feed to Z -0.6 takes its
// offsets from where that feed ends, not from where it began: the program's next moves, G00
// X0.6 and G00 Z0.3, end at X 0.6 Z -0.3 on the machine.
TEST(frmMainG92, AG92AfterAFeedTakesItsFrameFromWhereTheFeedEnds) {
    TypedLineWindow r;
    ASSERT_TRUE(r.state.Settings.RX720ContinuousContouring);
    r.load(QStringLiteral("G70\r\nG90\r\nG00 X0.5 Z0.1\r\nM03\r\nG01 Z-0.6 F30\r\n"
                          "G92 X0.5 Z0\r\nG00 X0.6\r\nG00 Z0.3\r\nM05\r\nM02\r\n"));
    r.state.Part.ProgramTested = 1;
    const auto from = r.counters();
    const qsizetype before = r.commandLog().size();
    r.action("mnuRunAutoRun")->trigger();
    const QStringList log = r.commandLog().mid(before);
    report("G92AfterAFeed", r.boxTexts(), log);
    ASSERT_TRUE(r.state.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
    const Ends ends = endsOfMoves(log, {from[0], from[1]});
    ASSERT_GE(ends.size(), 3u) << squeezed(log).toStdString();
    const Ends expected{
        {xSteps(0.5), zSteps(-0.6)}, {xSteps(0.6), zSteps(-0.6)}, {xSteps(0.6), zSteps(-0.3)}};
    EXPECT_EQ(Ends(ends.end() - 3, ends.end()), expected) << squeezed(log).toStdString();
}

} // namespace

namespace {

// ---- a stop inside a subprogram

// The main program calls the subprogram from line 5; its feed along Z at X 0.5 to Z -1 is line
// 8 of the subprogram file SUBG.CNC, or line 11 of the main program's own text under the label
// #SUBL, after M02. Line 8 of the main program is its M05, line 11 no line of the main flow.
const char* const kCallsTheFile = "G70\r\nG90\r\nM03\r\nG00 X0.5 Z0.05\r\nG25 #SUBG\r\n"
                                  "G00 X0.6\r\nG00 Z0.1\r\nM05\r\nM02\r\n";
const char* const kSubgFile = "#SUBG\r\nG90\r\nG90\r\nG90\r\nG90\r\nG90\r\nG90\r\n"
                              "G01 Z-1 F20\r\nG00 X0.55\r\nM17\r\n";
const char* const kCallsTheLabel = "G70\r\nG90\r\nM03\r\nG00 X0.5 Z0.05\r\nG25 #SUBL\r\n"
                                   "G00 X0.6\r\nG00 Z0.1\r\nM05\r\nM02\r\n#SUBL\r\n"
                                   "G01 Z-1 F20\r\nG00 X0.55\r\nM17\r\n";

// What is done between the stop and Continue.
enum class Meanwhile {
    FileRewritten, // the subprogram file written over on disk, its feed now to Z -0.8
    LineTyped,     // G00 X0.7 typed in Interactive Command
    MovedToPoint,  // Move To Point, 0.1 in out along X
};

struct SubStop {
    const char* name;
    const char* program;
    Meanwhile meanwhile;
    const char* firstWords; // of the refusal
    double cutTo;           // the Z the way back's run feeds the subprogram's cut to
};

void doMeanwhile(TypedLineWindow& r, Meanwhile what) {
    switch (what) {
    case Meanwhile::FileRewritten:
        r.write(QStringLiteral("SUBG.CNC"),
                QByteArray(kSubgFile).replace("G01 Z-1 F20", "G01 Z-0.8 F20"));
        return;
    case Meanwhile::LineTyped:
        ASSERT_TRUE(typeOneLine(r, QStringLiteral("G00 X0.7")));
        return;
    case Meanwhile::MovedToPoint:
        moveToPointByHand(r);
        return;
    }
}

class frmMainRunFromLineSubprogramStop : public ::testing::TestWithParam<SubStop> {};

// Stopped part-way through the subprogram's feed, then Continue refused: its one box names line
// 5, the main program's line that calls the subprogram, as the line to run the program again
// from, and says that it is the calling line. Followed as the box says, the Run From Line window
// offers line 5, and the run calls the subprogram again: its feed is cut, and the run goes on
// after the call to the program's end.
TEST_P(frmMainRunFromLineSubprogramStop, TheRefusalNamesTheCallingLineAndItsWayBackCuts) {
    const SubStop c = GetParam();
    TypedLineWindow r;
    r.write(QStringLiteral("SUBG.CNC"), QByteArray(kSubgFile));
    r.load(QString::fromLatin1(c.program));
    runAndStop(
        r, [&](const std::array<int32_t, 4>& at) { return r.moving() && at[1] < zSteps(-0.2); });
    if (HasFatalFailure())
        return;
    doMeanwhile(r, c.meanwhile);
    if (HasFatalFailure())
        return;
    const Continued refused = pressContinue(r);
    report(c.name, refused.boxes, refused.log);
    ASSERT_EQ(refused.boxes.size(), 1u) << refused.boxes.join('|').toStdString();
    const QString& box = refused.boxes.front();
    EXPECT_TRUE(box.startsWith(QLatin1String(c.firstWords))) << box.toStdString();
    EXPECT_EQ(lineToRunAgain(box), std::optional<int>(5)) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("from line 5, the line of the main program that calls "
                                            "the subprogram the program stopped in: ")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("enter 5 in \"Run From Line #\"")))
        << box.toStdString();
    for (const QString& command : refused.log)
        EXPECT_FALSE(motionCommand(command)) << squeezed(refused.log).toStdString();

    const auto from = r.counters();
    const qsizetype before = r.commandLog().size();
    const size_t boxesBefore = r.prompts.boxes.size();
    const std::optional<QString> offered = runFromLineAsNamed(r, lineToRunAgain(box).value_or(0));
    const QStringList log = r.commandLog().mid(before);
    report((std::string(c.name) + "WayBack").c_str(), r.prompts.textsFrom(boxesBefore), log);
    ASSERT_TRUE(offered) << "the Run From Line window never opened";
    EXPECT_EQ(*offered, QStringLiteral("5"));
    const Ends ends = endsOfMoves(log, {from[0], from[1]});
    const std::array<int32_t, 2> cut{xSteps(0.5), zSteps(c.cutTo)};
    EXPECT_NE(std::find(ends.begin(), ends.end(), cut), ends.end())
        << "the subprogram's feed was not cut: " << squeezed(log).toStdString();
    ASSERT_FALSE(ends.empty()) << squeezed(log).toStdString();
    EXPECT_EQ(ends.back(), (std::array<int32_t, 2>{xSteps(0.6), zSteps(0.1)}))
        << squeezed(log).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Subprograms, frmMainRunFromLineSubprogramStop,
    ::testing::Values(
        SubStop{"FileChangedOnDisk", kCallsTheFile, Meanwhile::FileRewritten,
                "The subprogram file SUBG.CNC has been changed since the program stopped", -0.8},
        SubStop{"FileLineTyped", kCallsTheFile, Meanwhile::LineTyped,
                "A line has been typed in Interactive Command since the program stopped", -1.0},
        SubStop{"FileMovedToPoint", kCallsTheFile, Meanwhile::MovedToPoint,
                "The tool has been moved since the program stopped in line 8 of a subprogram,",
                -1.0},
        SubStop{"LabelLineTyped", kCallsTheLabel, Meanwhile::LineTyped,
                "A line has been typed in Interactive Command since the program stopped", -1.0},
        SubStop{"LabelMovedToPoint", kCallsTheLabel, Meanwhile::MovedToPoint,
                "The tool has been moved since the program stopped in line 11 of a subprogram,",
                -1.0}),
    [](const ::testing::TestParamInfo<SubStop>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// ---- a tool change's counter load on the way to the start line

// The tool typed along Z at X 0.6 from Z 1 to Z 0.35 under tool 1; tool 2 sits 0.125 in farther
// out along Z. Run From Line 5 (M05): the way to it changes to tool 2 by hand, as M06 T2 does,
// the board's counters loaded with tool 2's offsets (Z 0.475, a point of the typed move's path as
// the old counters put it), and then it has nowhere to move: line 3 left the tool where it
// stands. Retract Last Move afterwards has no move to go back along: the counters count from
// another frame since the typed move. It says so and sends nothing.
TEST(frmMainRunFromLineToolChange, RetractAfterTheWaysCounterLoadRefusesAndMovesNothing) {
    TypedLineWindow r;
    r.state.Settings.ToolChangePause = 1;
    r.state.Machine.CurrentTool = 1;
    r.state.Tools.XToolOffset[1] = 0;
    r.state.Tools.ZToolOffset[1] = 0;
    r.state.Tools.XToolOffset[2] = 0;
    r.state.Tools.ZToolOffset[2] = -0.125f;
    ASSERT_TRUE(typeOneLine(r, QStringLiteral("G00 X0.6 Z1")));
    ASSERT_TRUE(typeOneLine(r, QStringLiteral("G00 X0.6 Z0.35")));
    r.load(QStringLiteral("G70\r\nG90\r\nG00 X0.6 Z0.35\r\nM06 T2\r\nM05\r\nM02\r\n"));
    r.state.Part.ProgramTested = 1;
    bool changed = false;
    onModal<frmDialogYesNo>([&changed](frmDialogYesNo* box) {
        changed = true;
        box->cmdYes->click();
    });
    const qsizetype before = r.commandLog().size();
    const std::optional<QString> offered = runFromLineAsNamed(r, 5);
    const QStringList run = r.commandLog().mid(before);
    report("ToolChangeOnTheWay", r.prompts.textsFrom(0), run);
    ASSERT_TRUE(offered) << "the Run From Line window never opened";
    ASSERT_TRUE(changed) << "the tool change was never asked for: " << squeezed(run).toStdString();
    ASSERT_TRUE(r.state.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
    ASSERT_EQ(r.state.Machine.CurrentTool, 2);
    ASSERT_TRUE(run.contains(QStringLiteral("L%1,%2,0,0").arg(xSteps(0.6)).arg(zSteps(0.475))))
        << squeezed(run).toStdString();
    ASSERT_FALSE(anyMove(run)) << squeezed(run).toStdString();

    const qsizetype retractFrom = r.commandLog().size();
    const size_t boxes = r.prompts.boxes.size();
    r.action("mnuRunRetractLastMove")->trigger();
    EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    const QStringList log = r.commandLog().mid(retractFrom);
    const QStringList shown = r.prompts.textsFrom(boxes);
    report("RetractAfterToolChangeLoad", shown, log);
    for (const QString& command : log)
        EXPECT_FALSE(motionCommand(command)) << squeezed(log).toStdString();
    EXPECT_EQ(r.counters()[1], zSteps(0.475));
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.front().startsWith(
        QStringLiteral("Unable to retract last move: the last move the controller made is not "
                       "known.")))
        << shown.front().toStdString();
}

} // namespace
