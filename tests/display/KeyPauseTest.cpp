/*
 * Tests the pause dialog frmKeyPause and the threading-abort dialog frmKeyAbort, both driven
 * through a PauseControl. The first fixture wires PauseControl to tracing doubles. Every board
 * command, power level, spindle order, output switch, flag query and cleanup is appended to one
 * shared Trace, so whole sequences can be compared in order. Building a box performs the hold, and
 * a button click or a close performs the release or the stop. Timer-driven cases wait on the box's
 * own "Timer1" ticks rather than on wall time. The second fixture runs the same control against
 * the board simulator, wired as the main window does.
 */
#include "BoardFixture.h"
#include "display/forms/frmKeyPause.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "QuietServices.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "TestDoubles.h"
#include <gtest/gtest.h>

#include <map>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Only a test that would otherwise hang ends here: what it bounds is waited for as an event.
constexpr int kLastResortMs = 120000;

// Waits until the box's own watch (its timer) has looked `ticks` times: what the box has not
// done by then it did not do on those looks, however late a loaded machine ran them.
void watchLooks(QWidget& box, int ticks) {
    // The timer is found by object name. In a void helper, ASSERT_NE only returns from this
    // helper, so the calling test keeps running its later expectations.
    auto* timer = box.findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    int seen = 0;
    // Counts each timeout of the box's own timer. qWaitFor processes events while it waits, which
    // lets the timer fire.
    const QMetaObject::Connection counting =
        QObject::connect(timer, &QTimer::timeout, [&seen] { ++seen; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen >= ticks; }, kLastResortMs));
    // The lambda holds a reference to the local `seen`. Leaving it connected would write to a dead
    // stack slot on the next tick.
    QObject::disconnect(counting);
}

// Everything the pause box does to the board, the spindle, the outputs and the main window, in
// the order it does it.
struct Trace {
    // Shared by every tracing double, so calls from different services stay interleaved in the
    // order they happened.
    QStringList lines;
    void add(const QString& s) { lines << s; }
};

// Records DriverSend as "send <cmd>" and DriverGet as "get <expected>". A false logFlag adds "
// unlogged", which is how the panel-stop case tells its stop apart from the buttons' stop.
class TracingCommands final : public CommandLayer {
public:
    explicit TracingCommands(Trace& t) : t_(t) {}
    void DriverSend(const QString& cmd, bool) override { t_.add(QStringLiteral("send ") + cmd); }
    void DriverGet(const QString&, const QString& expected, bool logFlag, bool) override {
        t_.add(QStringLiteral("get ") + expected +
               (logFlag ? QString() : QStringLiteral(" unlogged")));
    }

private:
    Trace& t_;
};

// Records drive power levels and both counter calls, so a trace shows when power drops to 10 and
// rises to 15.
class TracingController final : public QuietControllerServices {
public:
    explicit TracingController(Trace& t) : t_(t) {}
    void SetDrivePower(int16_t level) override { t_.add(QStringLiteral("power %1").arg(level)); }
    void chkRX_Count(const QString&) override { t_.add(QStringLiteral("counters")); }
    void ReadCounters() override { t_.add(QStringLiteral("read counters")); }

private:
    Trace& t_;
};

// Records spindle orders with their value, the all-outputs-off call, and MachineMove as "move
// again".
class TracingMachine final : public QuietMachineServices {
public:
    explicit TracingMachine(Trace& t) : t_(t) {}
    void SpindleCommand(int16_t d) override { t_.add(QStringLiteral("spindle %1").arg(d)); }
    void AllOutputsOff() override { t_.add(QStringLiteral("outputs off")); }
    void MachineMove(bool) override { t_.add(QStringLiteral("move again")); }

private:
    Trace& t_;
};

// Only CleanUp does anything here. The other overrides return zero or empty, or do nothing.
class TracingWindow final : public RunControls {
public:
    TracingWindow(Trace& t, RunState& run) : t_(t), run_(run) {}
    void HighLightLine() override {}
    void CleanUp(int16_t reload) override {
        t_.add(QStringLiteral("cleanup %1").arg(reload));
        // Zeroing ProgramRunning here is what lets stop cases check that the run ended through
        // cleanup.
        run_.ProgramRunning = 0;
    }
    int32_t progressValue() const override { return 0; }
    int32_t progressMaximum() const override { return 0; }
    void setProgressValue(int32_t) override {}
    void setProgressVisible(bool) override {}
    bool checkSyntaxTicked() const override { return false; }
    QString programFileLabel() const override { return {}; }
    void clearTag() override {}
    void selectEditorText(int32_t, int32_t) override {}
    void SyncCanvell() override {}

private:
    Trace& t_;
    RunState& run_;
};

// A Machine-mode run on the RX720 board, paused.
struct PauseFixture : ::testing::Test {
    // The fixture is Machine mode on the RX720 with a running program (-1), so opening a box sends
    // the hold.
    PauseFixture() {
        machine.MachineMode = 1;
        link.RX720InUse = 1;
        run.ProgramRunning = -1;
    }
    Trace trace;
    RunState run;
    MachineState machine;
    ControllerLink link;
    MachineSettings settings;
    // Members are built in declaration order. The trace and records come before the doubles that
    // reference them, and `control` comes last.
    TracingCommands commands{trace};
    TracingController controller{trace};
    TracingMachine machineServices{trace};
    TracingWindow window{trace, run};
    CountingEventPump pump;
    FakeClock clock;
    // operator[] inserts 0 for any flag not listed, so an unlisted flag reads as clear.
    std::map<int16_t, int16_t> flags{{2, 1}, {3, 0}}; // pause input held, no panel stop
    PauseControl control{
        PauseControl::Records{run, machine, link, settings},
        PauseControl::Services{commands,
                               [this](int16_t which) {
                                   trace.add(QStringLiteral("flag %1").arg(which));
                                   return flags[which];
                               },
                               controller, machineServices,
                               [this](float timeout, bool) {
                                   trace.add(QStringLiteral("wait motors %1").arg(timeout));
                                   return true;
                               },
                               window, [this] { trace.add(QStringLiteral("buttons")); }, pump,
                               clock}};
};

// The plain pause's opening: power drops to 10, the hold "{" is sent and answered, then the motors
// get up to 5 to stop.
const QStringList kHeld{"power 10", "send {", "get {", "wait motors 5"};

TEST_F(PauseFixture, KeyPauseHoldsTheBoardAndEachButtonSendsItsPart) {
    struct Case {
        const char* button;
        QStringList after;
        int16_t singleStep;
        int16_t running;
        bool terminated;
    };
    const Case cases[] = {
        {"cmdCont", {"power 15", "send }", "get }"}, 0, -1, false},
        {"cmdStep", {"power 15", "send }", "get }"}, 1, -1, false},
        {"cmdStop",
         {"send Q", "get Q", "send }", "get }", "outputs off", "buttons", "counters", "cleanup -1"},
         0,
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        trace.lines.clear();
        // `control` holds a reference to `run`, so the record is reassigned rather than replaced.
        // This clears the previous case's stop.
        run = RunState{};
        run.ProgramRunning = -1;
        // Starts SingleStepMode at the opposite of the expected value, so only the button's own
        // write can make the check pass. Step expects 1 and starts at 0; the other buttons expect
        // 0 and start at 1.
        run.SingleStepMode = c.singleStep == 1 ? 0 : 1;
        // Each case builds its own box inside the loop, and each expects the same opening trace.
        frmKeyPause box(control, QPoint(40, 30));
        EXPECT_EQ(trace.lines, kHeld);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("System Message"));
        EXPECT_EQ(box.Label1->text(), QStringLiteral(" <PROGRAM PAUSE>"));
        EXPECT_FALSE(box.cmdStep->isHidden());
        trace.lines.clear();
        box.findChild<QPushButton*>(QLatin1String(c.button))->click();
        EXPECT_EQ(trace.lines, c.after);
        EXPECT_EQ(run.ProgramRunning, c.running);
        EXPECT_EQ(run.TerminatedAbnormally, c.terminated);
        // After Stop the run has ended, so its single-step setting is not checked.
        if (c.running != 0) {
            EXPECT_EQ(run.SingleStepMode, c.singleStep);
        }
        EXPECT_EQ(box.result(), QDialog::Accepted);
    }
}

// The run record stores checked as -1 and unchecked as 0. The boxes are read on open and written
// back on Continue.
TEST_F(PauseFixture, CheckBoxesComeFromAndGoBackToTheRunRecord) {
    run.CannedCycleSingleStep = -1;
    run.SkipComments = 0;
    frmKeyPause box(control, QPoint());
    EXPECT_TRUE(box.chkCannedCycleSingleStep->isChecked());
    EXPECT_FALSE(box.chkSkipComments->isChecked());
    box.chkCannedCycleSingleStep->setChecked(false);
    box.chkSkipComments->setChecked(true);
    box.cmdCont->click();
    EXPECT_EQ(run.CannedCycleSingleStep, 0);
    EXPECT_EQ(run.SkipComments, -1);
}

TEST_F(PauseFixture, AnOpenContourBlockIsNeitherHeldNorReleasedButStopStillStops) {
    // With a contour block open, neither the hold nor its release is sent. Stop still sends Q and
    // then "}".
    machine.ContourActive = -1;
    link.ContourBlockOpen = true;
    {
        frmKeyPause box(control, QPoint());
        box.cmdCont->click();
    }
    EXPECT_FALSE(trace.lines.contains(QStringLiteral("send {")));
    EXPECT_FALSE(trace.lines.contains(QStringLiteral("send }")));
    trace.lines.clear();
    frmKeyPause box(control, QPoint());
    box.cmdStop->click();
    EXPECT_EQ(trace.lines.mid(0, 4), (QStringList{"send Q", "get Q", "send }", "get }"}));
}

// With MachineMode 0 nothing goes to the board. Stop only refreshes the buttons, checks counters
// and cleans up.
TEST_F(PauseFixture, GraphicModeSendsNothing) {
    machine.MachineMode = 0;
    frmKeyPause box(control, QPoint());
    box.cmdStop->click();
    EXPECT_EQ(trace.lines, (QStringList{"buttons", "counters", "cleanup -1"}));
}

TEST_F(PauseFixture, ManualMoveAbortEndsTheMoveWithoutMarkingTheRun) {
    // SpecialOperation 1 with MoveMode 1 gives the manual-move pause: a different label, no Step,
    // Stop relabelled Abort and Continue as default. Abort ends the run without marking it
    // abnormal and clears MoveMode.
    run.SpecialOperation = 1;
    run.MoveMode = 1;
    frmKeyPause box(control, QPoint());
    EXPECT_EQ(box.Label1->text(), QStringLiteral("    <Motion Paused>"));
    EXPECT_TRUE(box.cmdStep->isHidden());
    EXPECT_EQ(box.cmdStop->text(), QStringLiteral("&Abort"));
    EXPECT_TRUE(box.cmdCont->isDefault());
    box.cmdStop->click();
    EXPECT_EQ(run.ProgramRunning, 0);
    EXPECT_FALSE(run.TerminatedAbnormally);
    EXPECT_EQ(run.MoveMode, 0);
}

// Closing the window is handled as Stop: Q is sent and the run is marked as ended abnormally.
TEST_F(PauseFixture, TheCloseBoxStopsTheProgram) {
    frmKeyPause box(control, QPoint());
    box.show();
    box.close();
    EXPECT_EQ(run.ProgramRunning, 0);
    EXPECT_TRUE(run.TerminatedAbnormally);
    EXPECT_TRUE(trace.lines.contains(QStringLiteral("send Q")));
}

// The box's position is kept in the run record in twips. For example, 200 pixels are stored as 200
// × kTwipsPerPixel. The next box opens at the stored place rather than at the point passed in.
TEST_F(PauseFixture, TheNextBoxOpensWhereTheLastOneStood) {
    {
        frmKeyPause box(control, QPoint(40, 30));
        EXPECT_EQ(box.pos(), QPoint(40, 30));
        box.move(200, 120);
        box.cmdCont->click();
    }
    EXPECT_EQ(run.PauseBoxLeft, 200 * frmKeyPause::kTwipsPerPixel);
    EXPECT_EQ(run.PauseBoxTop, 120 * frmKeyPause::kTwipsPerPixel);
    frmKeyPause box(control, QPoint(40, 30));
    EXPECT_EQ(box.pos(), QPoint(200, 120));
}

TEST_F(PauseFixture, TheTimeSpentPausedCountsAsOperatorWait) {
    // The fake clock moves 12 seconds while the box is open. Continue adds that time to
    // UserWaitSeconds, within 0.5 s, and clears PauseSource.
    run.PauseSource = 1;
    {
        frmKeyPause box(control, QPoint());
        clock.advance(12);
        box.cmdCont->click();
    }
    EXPECT_NEAR(run.UserWaitSeconds, 12.f, 0.5f);
    EXPECT_EQ(run.PauseSource, 0);
}

// A shield pause: the controller stopped the move itself (PauseSource 2).
struct ShieldPause : PauseFixture {
    // PauseSource 2 with the spindle running at state 2 and speed 800, so the effect of a shield
    // pause on the spindle is visible.
    ShieldPause() {
        run.PauseSource = 2;
        machine.SpindleState = 2;
        machine.SpindleSpeed = 800;
    }
};

TEST_F(ShieldPause, StopsTheSpindleBeforeWaitingForTheAxes) {
    frmKeyPause box(control, QPoint());
    // No "{" is sent, because the controller already holds the move. The spindle is stopped after
    // power drops and before the motor wait, and the spindle fields are zeroed.
    EXPECT_EQ(trace.lines, (QStringList{"power 10", "spindle 0", "buttons", "wait motors 5"}));
    EXPECT_EQ(machine.SpindleState, 0);
    EXPECT_EQ(machine.SpindleSpeed, 0);
    EXPECT_EQ(box.Label1->text(), QStringLiteral("      <Shield Pause>"));
    EXPECT_FALSE(box.Label2->isHidden());
    EXPECT_TRUE(box.cmdStep->isHidden());
}

TEST_F(ShieldPause, ContinueRestartsTheSpindleAndStepLeavesItStopped) {
    {
        frmKeyPause box(control, QPoint());
        box.cmdCont->click();
    }
    EXPECT_EQ(machine.SpindleState, 2);
    EXPECT_TRUE(trace.lines.contains(QStringLiteral("spindle 2")));
    trace.lines.clear();
    // The Continue above cleared PauseSource, so it is set again for the second box.
    run.PauseSource = 2;
    frmKeyPause box(control, QPoint());
    // A shield pause hides Step, so the button is shown again before it is clicked.
    box.cmdStep->setVisible(true);
    box.cmdStep->click();
    EXPECT_EQ(machine.SpindleState, 0);
    EXPECT_FALSE(trace.lines.contains(QStringLiteral("spindle 2")));
}

TEST_F(ShieldPause, ReleasedAtThePanelItGoesOnWithTheSpindleRunningAgain) {
    settings.TrackExternalControls = true;
    // With panel tracking on, the box's timer reads flag 2 on each tick.
    frmKeyPause box(control, QPoint());
    box.show();
    // After three ticks with flag 2 still held, the box must still be up.
    watchLooks(box, 3);
    EXPECT_TRUE(box.isVisible()); // the pause input is still held
    trace.lines.clear();
    // The fixture's flag lambda reads this map, so the next tick sees the release.
    flags[2] = 0;
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), kLastResortMs);
    // On release the tick restarts the spindle, raises power to 15 and then reads the panel stop
    // flag 3. The box closes with the run going on, and sends no "}" because it never sent a hold.
    EXPECT_EQ(trace.lines, (QStringList{"flag 2", "spindle 2", "power 15", "flag 3"}));
    EXPECT_EQ(machine.SpindleState, 2);
    EXPECT_EQ(run.ProgramRunning, -1);
    EXPECT_EQ(run.SingleStepMode, 0);
    EXPECT_EQ(run.PauseSource, 0);
    EXPECT_FALSE(trace.lines.contains(QStringLiteral("send }")));
}

// The board goes on by itself once its hold is released, panel tracked or not: the box does not
// stay up saying "paused" while the machine moves. Only a tracked panel's stop is read.
TEST_F(ShieldPause, WithoutPanelTrackingTheBoardsReleaseIsFollowedToo) {
    frmKeyPause box(control, QPoint());
    box.show();
    watchLooks(box, 3);
    EXPECT_TRUE(box.isVisible()); // the board still holds
    trace.lines.clear();
    flags[2] = 0;
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), kLastResortMs);
    // Without tracking, the board's release is still followed, but flag 3 is never read.
    EXPECT_EQ(trace.lines, (QStringList{"flag 2", "spindle 2", "power 15"}));
    EXPECT_EQ(run.ProgramRunning, -1);
    EXPECT_EQ(run.PauseSource, 0);
}

// A pause the operator asked for is the program's own hold: only the operator ends it.
TEST_F(PauseFixture, TheOperatorsPauseIsNotWatched) {
    // flags[2] is 0 here, which reads as released. The box still stays open and never queries flag
    // 2.
    settings.TrackExternalControls = true;
    flags[2] = 0;
    frmKeyPause box(control, QPoint());
    box.show();
    watchLooks(box, 3);
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(trace.lines.contains(QStringLiteral("flag 2")));
}

TEST_F(PauseFixture, APanelStopEndsTheRunWithAnUnloggedStop) {
    settings.TrackExternalControls = true;
    // With PauseSource 1 and tracking on, the tick reads flag 2 and then flag 3.
    run.PauseSource = 1;
    frmKeyPause box(control, QPoint());
    box.show();
    // Clearing the trace after the box is built leaves only what the ticks did.
    trace.lines.clear();
    flags[3] = 1;
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), kLastResortMs);
    // A panel stop sends Q with an unlogged answer, then runs the usual stop. Unlike the Stop
    // button or the close box, it does not mark the run as abnormal.
    EXPECT_EQ(trace.lines, (QStringList{"flag 2", "flag 3", "send Q", "get Q unlogged",
                                        "outputs off", "buttons", "counters", "cleanup -1"}));
    EXPECT_EQ(run.ProgramRunning, 0);
    EXPECT_FALSE(run.TerminatedAbnormally);
}

TEST_F(PauseFixture, ThreadingAbortBoxEndsTheRun) {
    run.MoveMode = 1;
    // The threading-abort box has only an OK button. Its click sends Q and then "}", switches
    // outputs off, cleans up and clears MoveMode, without marking the run abnormal.
    frmKeyAbort box(control);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("System Message"));
    EXPECT_EQ(box.Label1->text(), QStringLiteral(" <THREADING ABORTED>"));
    EXPECT_EQ(box.cmdStop->text(), QStringLiteral("&OK"));
    box.cmdStop->click();
    EXPECT_EQ(trace.lines, (QStringList{"send Q", "get Q", "send }", "get }", "outputs off",
                                        "buttons", "counters", "cleanup -1"}));
    EXPECT_EQ(run.ProgramRunning, 0);
    EXPECT_EQ(run.MoveMode, 0);
    EXPECT_FALSE(run.TerminatedAbnormally);
}

TEST_F(PauseFixture, ThreadingAbortBoxClosedByItsCloseBoxEndsTheRunToo) {
    frmKeyAbort box(control);
    box.show();
    // Closing this box ends the run and sends Q, just as OK does.
    box.close();
    EXPECT_EQ(run.ProgramRunning, 0);
    EXPECT_TRUE(trace.lines.contains(QStringLiteral("send Q")));
}

} // namespace

namespace {

// The pause box's work over the board as the main window wires it, on line to the simulator.
struct PauseOnBoard : ::testing::Test {
    PauseOnBoard() {
        b.run.ProgramRunning = -1;
        b.connect();
    }
    Board b;
    // These references bind into `b`, which is declared first and so is built before them.
    BoardSimulator& board = b.sim;
    RunState& run = b.run;
    MachineSettings& settings = b.settings;
    Trace trace;
    TracingMachine machineServices{trace};
    TracingWindow window{trace, run};
    FakeClock fakeClock;
    PauseControl control{
        PauseControl::Records{run, b.machine, b.link, settings},
        PauseControl::Services{
            b.board.commands(),
            [this](int16_t which) { return b.board.commands().QueryControllerFlag(which); },
            b.board.controller(), machineServices,
            [this](float, bool) {
                // Each motor wait moves simulated time on by 0.5 s, so the board progresses while
                // the box waits.
                board.advance(0.5);
                return true;
            },
            window, [] {}, b.pump, fakeClock}};
};

TEST_F(PauseOnBoard, TheBoardIsHeldByThePauseAndReleasedByContinueAndStoppedByStop) {
    // Starts a move and reads its "M" answer, so a pause can hold a real motion.
    b.board.commands().DriverSend(QStringLiteral("M20000,0,0,0"), true);
    b.board.commands().DriverGet(QString(), QStringLiteral("M"), true, true);
    {
        frmKeyPause box(control, QPoint());
        EXPECT_TRUE(board.feedHold());
        box.cmdCont->click();
        EXPECT_FALSE(board.feedHold());
    }
    frmKeyPause box(control, QPoint());
    EXPECT_TRUE(board.feedHold());
    EXPECT_TRUE(board.moving());
    box.cmdStop->click();
    EXPECT_FALSE(board.moving());
    EXPECT_EQ(run.ProgramRunning, 0);
    EXPECT_TRUE(board.commandLog().contains(QStringLiteral("Q")));
}

// The run stopped from elsewhere while the box was open (whichever window or fault ended it):
// Continue and Step let nothing of it go on. The held move is stopped before the hold is
// released, as the box's own Stop does, and the board stands where the pause left it.
TEST_F(PauseOnBoard, ARunStoppedWhileTheBoxIsOpenIsNotLetGoOn) {
    // Runs once for Continue and once for Step. Each pass restarts the run and a move before
    // stopping the run from outside the box.
    for (const bool step : {false, true}) {
        SCOPED_TRACE(step ? "Step" : "Continue");
        run.ProgramRunning = -1;
        b.board.commands().DriverSend(QStringLiteral("M20000,0,0,0"), true);
        b.board.commands().DriverGet(QString(), QStringLiteral("M"), true, true);
        frmKeyPause box(control, QPoint());
        ASSERT_TRUE(board.feedHold());
        run.stop();
        // Only the commands logged after this count are compared, which isolates what the click
        // sent.
        const qsizetype answeredAfter = board.commandLog().size();
        const auto held = board.counters();
        (step ? box.cmdStep : box.cmdCont)->click();
        const QStringList after = board.commandLog().mid(answeredAfter);
        EXPECT_EQ(after, (QStringList{QStringLiteral("Q"), QStringLiteral("}")}));
        EXPECT_FALSE(board.moving());
        board.advance(1.0);
        // A further simulated second leaves the counters where the pause held them, so the axes
        // did not move.
        EXPECT_EQ(board.counters(), held);
    }
}

TEST_F(PauseOnBoard, APauseHeldAtThePanelEndsWhenItIsReleased) {
    settings.TrackExternalControls = true;
    board.holdFeed(true);
    run.PauseSource = 1;
    // Drives PauseControl directly, without a dialog. Timer() returns what one tick decided.
    control.Open();
    EXPECT_EQ(control.Timer(), PauseControl::Tick::StayOpen);
    board.holdFeed(false);
    // Releasing the panel hold ends the pause with the run still going.
    EXPECT_EQ(control.Timer(), PauseControl::Tick::Released);
    EXPECT_EQ(run.ProgramRunning, -1);
    board.holdFeed(true);
    // Holding the feed again and setting board flag 190 makes the next tick abort the run and send
    // Q.
    board.setFlag(190, 1);
    EXPECT_EQ(control.Timer(), PauseControl::Tick::Aborted);
    EXPECT_EQ(run.ProgramRunning, 0);
    EXPECT_TRUE(board.commandLog().contains(QStringLiteral("Q")));
}

} // namespace
