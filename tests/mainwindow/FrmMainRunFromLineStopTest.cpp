// Run From Line and the stops around it, from the real main window with the board simulator
// behind COM1 (the shipped inch set-up, continuous contouring on) and, where the spindle has
// one, the Sorvex drive simulator behind COM2:
// - the toolbar's Stop during the way to the start line (the spindle's start, the coolant's
//   delay, the first rapid leg) ends the run as a stop in its lines does: the board, the drive
//   and every output stopped, and the "Program Stopped." summary;
// - the refusal's way back after a typed G00 runs a line without a G code under the program's
//   own modal code;
// - a G92 right after a feed takes its frame from where the feed ends.
//
// Each scenario prints one line, "FROMLINE|scenario|boxes|board commands", for the closing note.
#include "ServedSorvex.h"
#include "SorvexSimulator.h"
#include "StoppedRunRig.h"
#include "TypedLineWindow.h"
#include "TypeOneLine.h"

#include <gtest/gtest.h>
#include <QAction>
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
