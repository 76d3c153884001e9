// The toolbar's Stop while an operation of the Control menu runs, with the simulator behind COM1:
// each leg of Home To Limits, Reposition from Limits and Return Tool To Start, and the Run menu's
// Retract Last Move. The button reads
// Stop from the operation's start, a press on it reaches the board at once ("Q") and nothing of
// the operation follows; once the operation has wound up the button reads Start again. Each
// scenario prints one line, "TOOLBARSTOP|scenario|commands after the press".
#include "ServedBoard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

const QString kStopCaption = QStringLiteral("Stop Execution");
const QString kStartCaption = QStringLiteral("Start Execution");

enum class Leg { HomeX, HomeZ, Reposition, ReturnToStart, Retract };

struct ToolbarStopCase {
    const char* name;
    const char* menu; // the Control menu's command
    Leg leg;          // where the operation is when the button is pressed
};

class frmMainToolbarStop : public ::testing::TestWithParam<ToolbarStopCase> {};

struct ToolbarStopWindow : ServedBoardWindow {
    ToolbarStopWindow() {
        connectInMachineMode();
        state.Settings.XLimitDir = 1;
        state.Settings.ZLimitDir = 1;
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    // The toolbar's button pressed as the operator presses it.
    void clickToolbar(int index) {
        auto* bar = w.findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        QWidget* button = bar->widgetForAction(w.toolbarButton(index));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << "the button is disabled";
        QTest::mouseClick(button, Qt::LeftButton);
    }
    double boardNow() {
        return onBoard([](BoardSimulator& sim) { return sim.now(); });
    }
    std::vector<BoardSimulator::TimedCommand> timedLog() {
        return onBoard([](BoardSimulator& sim) { return sim.timedLog(); });
    }
};

TEST_P(frmMainToolbarStop, TheButtonReadsStopAndStopsTheBoardAtOnce) {
    const ToolbarStopCase c = GetParam();
    ToolbarStopWindow r;
    if (c.leg == Leg::ReturnToStart) {
        // The board's own panel took the tool two inches out along X: the return has that far.
        r.onBoard([](BoardSimulator& sim) {
            sim.panelMove({16000, 0, 0, 0});
            return 0;
        });
        ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    }
    if (c.leg == Leg::Retract) {
        // The board's last move began two inches further out along X: the retract goes back
        // there.
        MachineState& m = r.state.Machine;
        m.BoardMoves.record({m.mxpos + 2.0f, m.mzpos, m.mxpos, m.mzpos}, false, 0.001f);
    }
    const auto start = r.counters();
    if (c.leg == Leg::HomeZ) {
        r.onBoard([&start](BoardSimulator& sim) {
            sim.setLimit(2, 0, start[0] + 800); // X M1+: the X leg ends there
            return 0;
        });
    }
    auto underWay = [&] {
        const auto now = r.counters();
        switch (c.leg) {
        case Leg::HomeZ:
            return !r.onBoard([](BoardSimulator& sim) { return sim.limitTrips().empty(); }) &&
                   now[1] - start[1] > 320;
        case Leg::ReturnToStart:
            return start[0] - now[0] > 800;
        default:
            return now[0] - start[0] > 800;
        }
    };
    QString caption;
    double pressedAt = -1;
    size_t pressedAtCommand = 0;
    // Where the board was as the window took the click, and the board's time then.
    std::array<int32_t, 4> atClick{};
    double clickAt = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressedAt >= 0 || !underWay())
            return;
        watch.stop();
        caption = r.w.toolbarButton(15)->text();
        pressedAtCommand = r.timedLog().size();
        pressedAt = r.boardNow();
        // Put in the window's queue as the operator's click is: taken at its next turn.
        QMetaObject::invokeMethod(
            &r.w,
            [&r, &atClick, &clickAt] {
                atClick = r.counters();
                clickAt = r.boardNow();
                r.clickToolbar(15);
            },
            Qt::QueuedConnection);
    });
    watch.start(2);
    r.action(c.menu)->trigger();
    watch.stop();

    ASSERT_GE(pressedAt, 0) << "the operation never got under way";
    EXPECT_EQ(caption, kStopCaption);
    const auto timed = r.timedLog();
    QStringList after;
    double stopAt = -1;
    for (size_t i = pressedAtCommand; i < timed.size(); ++i) {
        after << timed[i].command;
        if (stopAt < 0 && timed[i].command == QLatin1String("Q"))
            stopAt = timed[i].at;
    }
    std::printf("TOOLBARSTOP|%s|%s\n", c.name, squeezed(after).toLocal8Bit().constData());
    std::fflush(stdout);
    ASSERT_GE(stopAt, 0) << "no stop reached the board: " << squeezed(after).toStdString();
    EXPECT_LE(stopAt - pressedAt, 0.5) << squeezed(after).toStdString();
    EXPECT_FALSE(r.moving());
    // Stopped where it was as the "Q" reached it: from the click on it moved no further than its
    // top speed takes it in the time to the stop (which the bound above judges), and a round of
    // the board's serving thread.
    const auto end = r.counters();
    // Besides the stop's own commands only the counters loaded with what they read (a stopped
    // return to start takes up the board's position so).
    const QString reload = QStringLiteral("L%1,%2,0,0").arg(end[0]).arg(end[1]);
    QStringList others;
    for (const QString& command : after)
        if (command != reload)
            others << command;
    expectOnlyTheStopsOwnCommands(others);
    const double toTheStop = stopAt - clickAt;
    EXPECT_LE(std::abs(end[0] - atClick[0]) + std::abs(end[1] - atClick[1]),
              r.state.Settings.MaximumSpeed * (toTheStop + ServedBoard::kLongestStep))
        << end[0] << "," << end[1] << " from " << atClick[0] << "," << atClick[1] << ", "
        << toTheStop << " s from the click to the stop";
    EXPECT_EQ(r.w.toolbarButton(15)->text(), kStartCaption);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, frmMainToolbarStop,
    ::testing::Values(ToolbarStopCase{"HomeToLimitsXLeg", "mnuCtrlHomeLmts", Leg::HomeX},
                      ToolbarStopCase{"HomeToLimitsZLeg", "mnuCtrlHomeLmts", Leg::HomeZ},
                      ToolbarStopCase{"RepositionFromLimits", "mnuCtrlRepoFrmLmts",
                                      Leg::Reposition},
                      ToolbarStopCase{"ReturnToolToStart", "mnuCtrlRetToStrt", Leg::ReturnToStart},
                      ToolbarStopCase{"RetractLastMove", "mnuRunRetractLastMove", Leg::Retract}),
    [](const ::testing::TestParamInfo<ToolbarStopCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
