// Run From Line and the stops around it, from the real main window with the board simulator
// behind COM1 (the shipped inch set-up, continuous contouring on) and, where the spindle has
// one, the Sorvex drive simulator behind COM2:
// - the toolbar's Stop during the way to the start line (the spindle's start, the coolant's
//   delay, the first rapid leg) ends the run as a stop in its lines does: the board, the drive
//   and every output stopped, and the "Program Stopped." summary;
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
