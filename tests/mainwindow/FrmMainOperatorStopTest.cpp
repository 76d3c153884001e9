// The operator stops or pauses the machine from the real main window, with the simulator behind
// COM1: Cancel in the Interactive Command window while a typed move runs, a pause the board holds
// and then ends by itself, Abort or Stop in the pause box during homing, a Move To Point move and
// a run, Stop in the pause box of a single-step run and in the Syntax Error window of a typed
// line. Each scenario prints one line, "STOP|scenario|commands after the operator's action", and
// records the same as a test property.
#include "display/forms/frmInteractiveCmd.h"
#include "display/forms/frmKeyPause.h"
#include "display/forms/frmSyntaxError.h"
#include "engine/RunEngine.h"
#include "motion/forms/frmMove2Point.h"
#include "OnModal.h"
#include "ServedBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// Steps an inch of the shipped set-up.
constexpr double kXStepsPerInch = 8000;
constexpr double kZStepsPerInch = 6400;

// Questions to the board, which change nothing on it.
bool isQuery(const QString& command) {
    static const QRegularExpression query(QStringLiteral("^(E1?|\\$|/|S|>\\d+)$"));
    return query.match(command).hasMatch();
}

void report(const char* scenario, const QStringList& after) {
    const QString line =
        QStringLiteral("STOP|") + QLatin1String(scenario) + QLatin1Char('|') + squeezed(after);
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("stop", line.toStdString());
}

struct StopWindow : ServedBoardWindow {
    StopWindow() { connectInMachineMode(); }
    void load(const char* text) {
        const QString path = write(QStringLiteral("PROGRAM.CNC"), QByteArray(text));
        state.Program.ProgramPath = path;
        ASSERT_EQ(w.load2(0), 0);
        w.ShowProgramName();
    }
    // The counters on screen stand where the board's counters do, within a step.
    void expectDisplayAtTheCounters() {
        const auto c = counters();
        EXPECT_LE(std::fabs(label("lblCounterX").toDouble() * kXStepsPerInch - c[0]), 1.5)
            << label("lblCounterX").toStdString() << " for " << c[0];
        EXPECT_LE(std::fabs(label("lblCounterZ").toDouble() * kZStepsPerInch - c[1]), 1.5)
            << label("lblCounterZ").toStdString() << " for " << c[1];
    }
    void pressKey(QWidget* target, Qt::Key key) {
        QCoreApplication::postEvent(
            target,
            new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier,
                          key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("p")));
    }
};

// ---- Cancel in the Interactive Command window

enum class CancelBy { Button, Escape, CloseBox };

struct CancelCase {
    const char* name;
    CancelBy by;
};

class frmMainInteractiveCancel : public ::testing::TestWithParam<CancelCase> {};

// A typed feed move along Z, long enough to be under way for seconds: the counters on screen
// follow it, and the window's Cancel (its button, Esc or its close box) stops the board at
// once ("Q"), the display then showing where the tool stopped. A spindle start typed before it
// waits its output's delay, which the status counts; once the window is gone the status says
// that nothing runs.
TEST_P(frmMainInteractiveCancel, StopsTheTypedMoveWhereItIs) {
    const CancelCase c = GetParam();
    StopWindow r;
    r.state.Settings.DelayAfterOn.fill(0.2f);
    r.clearLog();
    const int32_t z0 = r.counters()[1];
    const QString shownAtStart = r.label("lblCounterZ");
    bool shown = false, followed = false, closedAtOnce = false;
    qsizetype cancelledAfter = -1;
    QString statusAfterSpindle;
    onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
        shown = true;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, dialog, [&] {
            if (cancelledAfter >= 0)
                return;
            const int32_t moved = z0 - r.counters()[1];
            if (r.label("lblCounterZ") != shownAtStart && moved > 0)
                followed = true;
            // Cancelled once the display has followed, or half an inch on without it.
            if (moved < 320 || (!followed && moved < 3200))
                return;
            cancelledAfter = r.commandLog().size();
            switch (c.by) {
            case CancelBy::Button:
                dialog->cmdCancel->click();
                break;
            case CancelBy::Escape:
                QTest::keyClick(dialog, Qt::Key_Escape);
                break;
            case CancelBy::CloseBox:
                dialog->close();
                break;
            }
        });
        dialog->txtInteractiveCmd->setText(QStringLiteral("M03 S500"));
        dialog->cmdAccept->click();
        statusAfterSpindle = r.w.panelText(2);
        watch.start(2);
        dialog->txtInteractiveCmd->setText(QStringLiteral("G01 Z-2 F2"));
        dialog->cmdAccept->click();
        watch.stop();
        closedAtOnce = !dialog->isVisible();
        if (dialog->isVisible())
            dialog->reject();
    });
    r.action("mnuRunInterCmd")->trigger();
    ASSERT_TRUE(shown);
    // The spindle line's delay is over with the line: the status no longer shows its count.
    EXPECT_EQ(statusAfterSpindle, QStringLiteral("STATUS: Idle"))
        << statusAfterSpindle.toStdString();
    ASSERT_GE(cancelledAfter, 0) << "the typed move never got under way";
    EXPECT_TRUE(followed) << "the counters on screen stood still during the typed move";
    EXPECT_TRUE(closedAtOnce);

    const QStringList after = r.commandLog().mid(cancelledAfter);
    const qsizetype stop = after.indexOf(QStringLiteral("Q"));
    ASSERT_GE(stop, 0) << squeezed(after).toStdString();
    // Only the polls of the move that were under way come before it.
    for (const QString& command : after.mid(0, stop))
        EXPECT_TRUE(isQuery(command)) << squeezed(after).toStdString();
    EXPECT_FALSE(r.moving()) << "the board goes on with the cancelled move";
    const auto stoppedAt = r.counters();
    EXPECT_GT(stoppedAt[1], -2 * kZStepsPerInch);
    r.expectDisplayAtTheCounters();
    EXPECT_EQ(r.state.Run.InteractiveRunning, 0);
    EXPECT_EQ(r.w.panelText(2), QStringLiteral("STATUS: Idle"));
    // Nothing moves afterwards.
    EXPECT_FALSE(r.moving());
    EXPECT_EQ(r.counters(), stoppedAt);
    report(c.name, after);
}

INSTANTIATE_TEST_SUITE_P(Ways, frmMainInteractiveCancel,
                         ::testing::Values(CancelCase{"InteractiveCancelButton", CancelBy::Button},
                                           CancelCase{"InteractiveEscape", CancelBy::Escape},
                                           CancelCase{"InteractiveCloseBox", CancelBy::CloseBox}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) {
                             return std::string(info.param.name);
                         });

// Cancel ends a typed line as every stop ends a line, whatever the line: the board stopped
// first, then every output off. (A cycle's own path does not reach the stop sequence a move
// line's does.)
TEST(frmMainInteractiveCancel, EveryOutputGoesOffWhateverTheTypedLine) {
    const char* const lines[] = {"G01 Z-2 F2", "G81 X0.4 Z-1 I0.025 F5"};
    for (const char* line : lines) {
        StopWindow r;
        bool shown = false;
        qsizetype cancelledAfter = -1;
        std::array<int, 9> outputsOn{};
        onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
            shown = true;
            dialog->txtInteractiveCmd->setText(QStringLiteral("G00 X0.5 Z0"));
            dialog->cmdAccept->click();
            dialog->txtInteractiveCmd->setText(QStringLiteral("M03 S500"));
            dialog->cmdAccept->click();
            dialog->txtInteractiveCmd->setText(QStringLiteral("M08"));
            dialog->cmdAccept->click();
            outputsOn = r.onBoard([](BoardSimulator& sim) { return sim.outputs(); });
            r.clearLog();
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, dialog, [&] {
                // Cancelled once the line's feed is under way.
                if (cancelledAfter >= 0 || !r.moving())
                    return;
                const QStringList log = r.commandLog();
                if (std::count_if(log.begin(), log.end(), [](const QString& c) {
                        return c.startsWith(QLatin1Char('M'));
                    }) < 1)
                    return;
                cancelledAfter = log.size();
                dialog->cmdCancel->click();
            });
            watch.start(2);
            dialog->txtInteractiveCmd->setText(QLatin1String(line));
            dialog->cmdAccept->click();
            watch.stop();
            if (dialog->isVisible())
                dialog->reject();
        });
        r.action("mnuRunInterCmd")->trigger();
        ASSERT_TRUE(shown);
        EXPECT_EQ(outputsOn[1], 0) << line << ": the spindle never started";
        EXPECT_EQ(outputsOn[2], 0) << line << ": the coolant never started";
        ASSERT_GE(cancelledAfter, 0) << line << ": the typed line never got under way";
        const QStringList after = r.commandLog().mid(cancelledAfter);
        const qsizetype stop = after.indexOf(QStringLiteral("Q"));
        ASSERT_GE(stop, 0) << line << ": " << squeezed(after).toStdString();
        const auto outputs = r.onBoard([](BoardSimulator& sim) { return sim.outputs(); });
        for (int output = 1; output <= 8; ++output)
            EXPECT_NE(outputs[size_t(output)], 0) << line << ": output " << output
                                                  << " was left on: " << squeezed(after).toStdString();
        EXPECT_EQ(r.state.Machine.SpindleState, 0) << line;
        EXPECT_FALSE(r.moving()) << line;
        report((std::string("InteractiveCancel ") + line).c_str(), after);
    }
}

// ---- a pause the board holds and ends by itself

struct HeldCase {
    const char* name;
    bool pauseInput; // the board reports its pause input (">52") beside the held motion
    const char* title;
};

class frmMainBoardHeldPause : public ::testing::TestWithParam<HeldCase> {};

// A feed move, then a rapid: where the clean run ends.
const char* const kHeldProgram = "G01 Z-0.5 F10\r\nG00 X0.6\r\nM02\r\n";
const std::array<int32_t, 2> kHeldProgramEnd{4800, -3200};

// The board holds the motion (its feed-hold input) during a run and later goes on by itself;
// "Track External Control Panel" is off, as shipped. The board's time stands still until the
// hold is set as the first move arrives, and again from the release until the pause box has
// closed, so that the box is seen to close before the board moves: no box says "paused" while
// the counters change, and the run ends where the clean run ends.
TEST_P(frmMainBoardHeldPause, TheBoxClosesWhenTheBoardGoesOn) {
    const HeldCase c = GetParam();
    StopWindow r;
    ASSERT_FALSE(r.state.Settings.TrackExternalControls);
    r.load(kHeldProgram);
    r.clearLog();
    bool held = false, boxShown = false, movedWhilePaused = false, answeredByTest = false;
    qsizetype releasedAfter = -1;
    QString title;
    frmKeyPause* box = nullptr;
    std::array<int32_t, 4> atBox{};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!held)
            held = r.onBoard([&c](BoardSimulator& sim) {
                if (!sim.moving())
                    return false;
                sim.holdFeed(true);
                if (c.pauseInput)
                    sim.setFlag(52, 1);
                return true;
            });
        if (held && !boxShown)
            r.holdTime(false);
        if (!box || !box->isVisible())
            return;
        if (r.counters() != atBox)
            movedWhilePaused = true;
        // A box that never follows the board: once the window has asked the board many times
        // since the release, the board goes on anyway, and once it has moved under the box the
        // operator continues, so that the run can end. Counted in the window's questions, not
        // in time, however slowly a loaded machine lets the window ask.
        if (releasedAfter >= 0 && r.onBoard([](BoardSimulator& sim) {
                return sim.commandLog().size();
            }) > releasedAfter + 200)
            r.holdTime(false);
        if (movedWhilePaused && !answeredByTest) {
            answeredByTest = true;
            box->cmdCont->click();
        }
    });
    onModal<frmKeyPause>([&](frmKeyPause* shownBox) {
        box = shownBox;
        boxShown = true;
        title = shownBox->Label1->text();
        atBox = r.counters();
        EXPECT_TRUE(r.onBoard([](BoardSimulator& sim) { return sim.moving(); }));
        QObject::connect(shownBox, &QDialog::finished, [&] {
            r.holdTime(false);
            box = nullptr;
        });
        // The board's input is released: from here the board would go on by itself.
        r.holdTime(true);
        releasedAfter = r.onBoard([](BoardSimulator& sim) {
            sim.holdFeed(false);
            sim.setFlag(52, 0);
            return sim.commandLog().size();
        });
    });
    watch.start(2);
    r.holdTime(true);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();
    r.holdTime(false);

    ASSERT_TRUE(held);
    ASSERT_TRUE(boxShown) << "the board's hold opened no pause box";
    EXPECT_EQ(title, QLatin1String(c.title));
    EXPECT_FALSE(movedWhilePaused) << "the pause box stayed up while the board moved";
    EXPECT_FALSE(answeredByTest);
    const auto end = r.counters();
    EXPECT_EQ(end[0], kHeldProgramEnd[0]);
    EXPECT_EQ(end[1], kHeldProgramEnd[1]);
    r.expectDisplayAtTheCounters();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    const QStringList log = r.commandLog();
    EXPECT_FALSE(log.contains(QStringLiteral("}"))) << "the board went on by itself";
    report(c.name, log.mid(releasedAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Holds, frmMainBoardHeldPause,
    ::testing::Values(HeldCase{"FeedHoldInput", true, " <PROGRAM PAUSE>"},
                      HeldCase{"HeldWithoutPauseInput", false, "      <Shield Pause>"}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// ---- Abort and Stop in the pause box

enum class Operation { Homing, MoveToPoint, Run };
enum class Answer { Button, CloseBox };

struct PauseStopCase {
    const char* name;
    Operation operation;
    Answer answer;
    const char* button;         // the stop button's caption
    const char* line = nullptr; // a run's line between its feed and its rapid
};

class frmMainPauseStop : public ::testing::TestWithParam<PauseStopCase> {};

// A key pauses homing, a Move To Point move or a run; the pause box holds the board ("{") and the
// operator answers Abort or Stop Program (or closes the box). The board stops before its hold is
// released: "Q" comes before "}", and the counters stay where the pause left them.
TEST_P(frmMainPauseStop, TheBoardStopsBeforeItsHoldIsReleased) {
    const PauseStopCase c = GetParam();
    StopWindow r;
    r.state.Settings.XLimitDir = 1;
    r.state.Settings.ZLimitDir = 1;
    if (c.operation == Operation::Run)
        r.load((QByteArray("G01 Z-1.5 F5\r\n") + (c.line ? QByteArray(c.line) + "\r\n" : "") +
                "G00 X0.6\r\nM02\r\n")
                   .constData());
    r.clearLog();
    const auto start = r.counters();
    // How far the operation has gone before the key: steps on its axis.
    auto underWay = [&] {
        const auto now = r.counters();
        return c.operation == Operation::Run ? start[1] - now[1] > 320 : now[0] - start[0] > 800;
    };
    bool keyed = false, boxShown = false;
    QString caption;
    std::array<int32_t, 4> atBox{};
    qsizetype answeredAfter = -1;
    QTimer watch;
    QWidget* keyTarget = &r.w;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (keyed || !underWay())
            return;
        keyed = true;
        r.pressKey(keyTarget, c.operation == Operation::Run ? Qt::Key_Escape : Qt::Key_P);
    });
    onModal<frmKeyPause>([&](frmKeyPause* box) {
        boxShown = true;
        caption = box->cmdStop->text();
        atBox = r.counters();
        answeredAfter = r.commandLog().size();
        if (c.answer == Answer::Button)
            box->cmdStop->click();
        else
            box->close();
    });
    watch.start(2);
    switch (c.operation) {
    case Operation::Homing:
        r.action("mnuCtrlHomeLmts")->trigger();
        break;
    case Operation::MoveToPoint:
        onModal<frmMove2Point>([&](frmMove2Point* w) {
            // 2 inches at 10 a minute: 12 s on the board.
            w->txtXdist->setText(QStringLiteral("2"));
            w->optM2P_Feed->setChecked(true);
            w->txtM2P_feedrate->setText(QStringLiteral("10"));
            keyTarget = w->KeyCatch;
            w->cmdAccept->click();
            w->cmdCancel->click();
        });
        r.action("cmdMoveTool")->trigger();
        break;
    case Operation::Run:
        r.action("mnuRunAutoRun")->trigger();
        break;
    }
    watch.stop();

    ASSERT_TRUE(keyed) << "the operation never got under way";
    ASSERT_TRUE(boxShown);
    EXPECT_EQ(caption, QLatin1String(c.button));
    const QStringList log = r.commandLog();
    const QStringList after = log.mid(answeredAfter);
    EXPECT_TRUE(log.mid(0, answeredAfter).contains(QStringLiteral("{"))) << "the pause held";
    const qsizetype stop = after.indexOf(QStringLiteral("Q"));
    const qsizetype release = after.indexOf(QStringLiteral("}"));
    ASSERT_GE(stop, 0) << squeezed(after).toStdString();
    EXPECT_TRUE(release < 0 || stop < release) << squeezed(after).toStdString();
    EXPECT_FALSE(r.moving());
    EXPECT_EQ(r.counters(), atBox) << "the board moved after the operator stopped it";
    // Nothing of the line after the stopped move, not even its speed, reaches the board.
    expectOnlyTheStopsOwnCommands(after);
    EXPECT_EQ(r.onBoard([](BoardSimulator& sim) { return sim.outputs(); })[2], 1)
        << "the coolant is on";
    EXPECT_EQ(r.state.Machine.CoolantOn, 0);
    r.expectDisplayAtTheCounters();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    report(c.name, after);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, frmMainPauseStop,
    ::testing::Values(
        PauseStopCase{"HomingAbort", Operation::Homing, Answer::Button, "&Abort"},
        PauseStopCase{"MoveToPointAbort", Operation::MoveToPoint, Answer::Button, "&Abort"},
        PauseStopCase{"RunStopProgram", Operation::Run, Answer::Button, "Stop &Program"},
        PauseStopCase{"RunPauseBoxClosed", Operation::Run, Answer::CloseBox, "Stop &Program"},
        // The feed runs in a contour block that the coolant line waits for: stopped meanwhile,
        // the coolant never comes on.
        PauseStopCase{"RunStopBeforeCoolant", Operation::Run, Answer::Button, "Stop &Program",
                      "M08"}),
    [](const ::testing::TestParamInfo<PauseStopCase>& info) {
        return std::string(info.param.name);
    });

// ---- Stop in the pause box of a single-step run

struct StepStopCase {
    const char* name;
    const char* line; // the line the box opens before
};

class frmMainStepStop : public ::testing::TestWithParam<StepStopCase> {};

// Step runs a line at a time, the pause box opening before each. Stop Program in the box that
// opens before a spindle, coolant or move line ends the run there: the board gets the stop's
// own commands and nothing of that line.
TEST_P(frmMainStepStop, TheLineAfterTheBoxIsNotRun) {
    const StepStopCase c = GetParam();
    StopWindow r;
    r.state.Settings.SpindleSpeedPause = 0;
    r.load((QByteArray("G00 X0.4\r\n") + c.line + "\r\nG00 Z-0.2\r\nM02\r\n").constData());
    r.clearLog();
    int boxes = 0;
    qsizetype stoppedAfter = -1;
    std::array<int32_t, 4> atStop{};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<frmKeyPause*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Step over the first line; stop before the second.
        if (++boxes == 1) {
            box->cmdStep->click();
            return;
        }
        atStop = r.counters();
        stoppedAfter = r.commandLog().size();
        box->cmdStop->click();
    });
    watch.start(5);
    r.action("mnuRunStep")->trigger();
    watch.stop();

    ASSERT_EQ(boxes, 2);
    ASSERT_GE(stoppedAfter, 0);
    const QStringList after = r.commandLog().mid(stoppedAfter);
    expectOnlyTheStopsOwnCommands(after);
    const auto outputs = r.onBoard([](BoardSimulator& sim) { return sim.outputs(); });
    EXPECT_EQ(outputs[1], 1) << "the spindle is on";
    EXPECT_EQ(outputs[2], 1) << "the coolant is on";
    EXPECT_EQ(r.state.Machine.SpindleState, 0);
    EXPECT_EQ(r.state.Machine.CoolantOn, 0);
    EXPECT_EQ(r.counters(), atStop);
    EXPECT_EQ(r.counters()[0], 3200) << "the first line ran";
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
    report(c.name, after);
}

INSTANTIATE_TEST_SUITE_P(Lines, frmMainStepStop,
                         ::testing::Values(StepStopCase{"StepStopBeforeM03", "M03"},
                                           StepStopCase{"StepStopBeforeM08", "M08"},
                                           StepStopCase{"StepStopBeforeAMove", "G01 Z-0.1 F20"}),
                         [](const ::testing::TestParamInfo<StepStopCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Stop in the Syntax Error window of a typed line

// A line typed in the Interactive Command window whose expression cannot be worked out: Stop
// Program in the Syntax Error window ends the typed line there, so its spindle start never
// reaches the board, and the window takes the next line as before.
TEST(frmMainInteractiveStop, StopInTheErrorBoxEndsTheTypedLine) {
    StopWindow r;
    r.state.Settings.SpindleSpeedPause = 0;
    r.clearLog();
    int errorBoxes = 0;
    qsizetype stoppedAfter = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<frmSyntaxError*>(QApplication::activeModalWidget())) {
            ++errorBoxes;
            stoppedAfter = r.commandLog().size();
            box->cmdStop->click();
        }
    });
    bool shown = false;
    qsizetype afterSecond = -1;
    onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
        shown = true;
        watch.start(5);
        dialog->txtInteractiveCmd->setText(QStringLiteral("M03 S[FOO(2)]"));
        dialog->cmdAccept->click();
        watch.stop();
        afterSecond = r.commandLog().size();
        dialog->txtInteractiveCmd->setText(QStringLiteral("M08"));
        dialog->cmdAccept->click();
        dialog->reject();
    });
    r.action("mnuRunInterCmd")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_EQ(errorBoxes, 1);
    ASSERT_GE(stoppedAfter, 0);
    const QStringList log = r.commandLog();
    const QStringList after = log.mid(stoppedAfter, afterSecond - stoppedAfter);
    expectOnlyTheStopsOwnCommands(after);
    EXPECT_EQ(r.onBoard([](BoardSimulator& sim) { return sim.outputs(); })[1], 1)
        << "the spindle is on";
    EXPECT_EQ(r.state.Machine.SpindleState, 0);
    // The next typed line runs: the coolant comes on.
    EXPECT_TRUE(log.mid(afterSecond).contains(QStringLiteral("C2,0")))
        << squeezed(log.mid(afterSecond)).toStdString();
    report("InteractiveErrorBoxStop", after);
}

} // namespace
