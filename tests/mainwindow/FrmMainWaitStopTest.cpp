// Stops that come while the window waits on the machine, from the real main window with the
// board simulator behind COM1 (and the Sorvex drive behind COM2): the electric turret's wait for
// its in-position input, the tool chest's Advance of a stepper turret, and the spindle's
// spin-up with the drive answering, late or silent. Every way the operator or the system stops
// is tried where it can reach the wait: the toolbar's Stop, Esc and the pause box's Stop, the
// Cancel (or Esc, or close box) of the operation's own window, the main window's close box and
// an end request (SIGTERM). The board hears the stop within half a second of its own time, and
// nothing after it but the stop's own commands: no further pulse, no move back into the lock, no
// spindle relay, no timeout question. Each scenario prints one line, "WAIT|scenario|board
// seconds from the press to the stop|commands after the press", and records the same as a test
// property.
#include "display/forms/frmInteractiveCmd.h"
#include "display/forms/frmKeyPause.h"
#include "OnModal.h"
#include "ParametersMenu.h"
#include "ServedSorvex.h"
#include "SorvexSimulator.h"
#include "StopWindow.h"
#include "ToolChestMenu.h"
#include "wizards/forms/frmToolChest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

enum class Way {
    Toolbar,      // the toolbar's Stop
    EscPauseStop, // Esc on the main window, then the pause box's Stop
    WindowCancel, // the operation's own window: its Cancel
    WindowEscape, // the operation's own window: Esc
    WindowClose,  // the operation's own window: its close box
    CloseBox,     // the main window's close box
    EndRequest,   // SIGTERM
};

bool endsTheProgram(Way way) {
    return way == Way::CloseBox || way == Way::EndRequest;
}

const QString kToolQuestion = QStringLiteral("Tool not at start. Auto return to start?");

// What may reach the board once the operator stopped: the stop's own commands, the pause box's
// hold and the exit's end of a jog.
bool mayFollowTheStop(const QString& command) {
    return stopsOwnCommand(command) || command == QLatin1String("{") ||
           command.compare(QLatin1String("J0"), Qt::CaseInsensitive) == 0;
}

// The window took the press while it waited (its events went on: a wait that held them would
// hold the press until it ended), and the stop reached the board within half a second of the
// board's time after it. The board's time runs on while a loaded machine keeps the window from
// the processor, so the press itself is given more room.
// With Esc the stop is the pause box's Stop (boxStopAt), pressed once the box is up.
void expectTakenAtOnce(double plannedAt, double pressedAt, double stopAt, double boxStopAt) {
    EXPECT_LE(pressedAt - plannedAt, 1.5)
        << "the press was taken " << pressedAt - plannedAt << " s late";
    EXPECT_LE(stopAt - (boxStopAt >= 0 ? boxStopAt : pressedAt), 0.5);
}

void report(const QString& scenario, double took, const QStringList& after) {
    const QString line = QStringLiteral("WAIT|%1|%2|%3")
                             .arg(scenario)
                             .arg(took, 0, 'f', 2)
                             .arg(after.isEmpty() ? QStringLiteral("none") : squeezed(after));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("wait", line.toStdString());
}

// The main window over the served board (its clock the board's), with the system's end request
// wired as the program wires it. The exit's tool question is answered No: the exit moves
// nothing.
template <class... Holders> struct StopRig : BoardClockHolder, Holders..., StopWindow {
    StopRig() : Holders(boardClock)..., StopWindow(&boardClock) {
        state.Settings.SpindleSpeedPause = 0;
        state.Settings.FeedholdMode = 0; // the pause box holds the board itself
        prompts.onBox = [this](const ScriptedPrompts::Box& box) {
            if (box.text == kToolQuestion)
                prompts.answers.push_front(AnswerNo);
            if (onBox)
                onBox(box);
        };
    }
    // The board's time of the first command `command` logged from index `from` on; -1 none.
    double timeOf(const QString& command, size_t from = 0) {
        return onBoard([&](BoardSimulator& sim) {
            const auto& timed = sim.timedLog();
            for (size_t i = from; i < timed.size(); ++i)
                if (timed[i].command == command)
                    return timed[i].at;
            return -1.0;
        });
    }
    size_t timedSize() {
        return onBoard([](BoardSimulator& sim) { return sim.timedLog().size(); });
    }
    QStringList commandsFrom(size_t from) {
        return onBoard([from](BoardSimulator& sim) {
            QStringList out;
            const auto& timed = sim.timedLog();
            for (size_t i = from; i < timed.size(); ++i)
                out << timed[i].command;
            return out;
        });
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& b : prompts.boxes)
            texts << b.text.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
        return texts;
    }
    // The main window's ways to stop; the pause box's Stop is pressed once the box is up.
    void stopFromTheMainWindow(Way way) {
        switch (way) {
        case Way::Toolbar:
            pressToolbarStop();
            break;
        case Way::EscPauseStop:
            // The stop is the box's Stop: its time is the press.
            onModal<frmKeyPause>([this](frmKeyPause* box) {
                boxStopAt = boardNow();
                box->cmdStop->click();
            });
            QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                          Qt::NoModifier, QStringLiteral("\x1b")));
            break;
        case Way::CloseBox:
            EXPECT_FALSE(w.close()) << "the window closed under the operation";
            break;
        case Way::EndRequest:
            std::raise(SIGTERM);
            break;
        default:
            ADD_FAILURE() << "not a way of the main window";
        }
    }
    // After a close or an end request the program ends, within a bound.
    void expectTheProgramEnded() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 120000))
            << "the window stayed open: " << boxTexts().join('|').toStdString();
    }

    // The board's time the pause box's Stop was pressed (-1: none).
    double boxStopAt = -1;
    std::function<void(const ScriptedPrompts::Box&)> onBox;
};

// ---- the electric turret's wait for its in-position input

struct TurretStopCase {
    const char* name;
    bool typed; // "M06 T2" typed in the Interactive Command window, else in a run
    Way way;
};

class frmMainElectricTurretStop : public ::testing::TestWithParam<TurretStopCase> {};

// An electric pulse turret of 4 tools (lock on output 7, in-position input 3, one way) that never
// reports in position (its input stays on). 1.5 s of the board's time into the wait, the stop:
// it reaches the board at once, no further pulse goes out, the change takes no tool, no timeout
// question comes, and nothing of the program after the change moves. A close or an end request
// then ends the program.
TEST_P(frmMainElectricTurretStop, TheStopEndsTheInPositionWaitAtOnce) {
    const TurretStopCase c = GetParam();
    StopRig<> r;
    MachineSettings& s = r.state.Settings;
    s.ToolChangePause = 0;
    setElectricTurret(s);
    r.state.Machine.CurrentTool = 1;
    r.onBoard([](BoardSimulator& sim) {
        sim.setTurret(7, 3, 4, -1, 1);
        return 0;
    });
    if (!c.typed)
        r.load(QStringLiteral(
            "G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM06 T2\r\nG00 X0.6\r\nG00 Z0.3\r\nM05\r\nM02\r\n"));
    r.clearLog();
    std::function<void()> windowStop;
    double plannedAt = -1, pressedAt = -1;
    size_t pressedFrom = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const double pulsedAt = r.timeOf(QStringLiteral("C7,0"));
        if (pressedAt >= 0 || pulsedAt < 0 || r.boardNow() < pulsedAt + 1.5)
            return;
        if (c.typed && !windowStop)
            return;
        watch.stop();
        plannedAt = pulsedAt + 1.5;
        pressedFrom = r.timedSize();
        pressedAt = r.boardNow();
        if (c.typed)
            windowStop();
        else
            r.stopFromTheMainWindow(c.way);
    });
    watch.start(2);
    if (c.typed) {
        bool shown = false;
        onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
            shown = true;
            windowStop = [dialog, way = c.way] {
                if (way == Way::WindowCancel)
                    dialog->cmdCancel->click();
                else
                    QTest::keyClick(dialog, Qt::Key_Escape);
            };
            dialog->txtInteractiveCmd->setText(QStringLiteral("M06 T2"));
            dialog->cmdAccept->click();
            windowStop = nullptr;
            if (dialog->isVisible())
                dialog->reject();
        });
        r.action("mnuRunInterCmd")->trigger();
        ASSERT_TRUE(shown);
    } else {
        r.action("mnuRunAutoRun")->trigger();
    }
    watch.stop();
    ASSERT_GE(pressedAt, 0) << "the turret was never pulsed: "
                            << squeezed(r.commandLog()).toStdString();
    if (endsTheProgram(c.way))
        r.expectTheProgramEnded();
    const double stopAt = r.timeOf(QStringLiteral("Q"), pressedFrom);
    ASSERT_GE(stopAt, 0) << "the stop never reached the board";
    expectTakenAtOnce(plannedAt, pressedAt, stopAt, r.boxStopAt);
    const QStringList after = r.commandsFrom(pressedFrom);
    for (const QString& command : after)
        EXPECT_TRUE(mayFollowTheStop(command)) << squeezed(after).toStdString();
    EXPECT_EQ(r.onBoard([](BoardSimulator& sim) { return sim.turretPulses(); }), 1);
    const QStringList boxes = r.boxTexts();
    EXPECT_TRUE(boxes.filter(QStringLiteral("Timeout waiting for Tool Turret")).isEmpty())
        << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.filter(QStringLiteral("End of Program")).isEmpty())
        << boxes.join('|').toStdString();
    EXPECT_EQ(r.state.Machine.CurrentTool, 1);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    report(QString::fromLatin1(c.name), stopAt - (r.boxStopAt >= 0 ? r.boxStopAt : pressedAt),
           after);
}

INSTANTIATE_TEST_SUITE_P(Ways, frmMainElectricTurretStop,
                         ::testing::Values(TurretStopCase{"RunToolbar", false, Way::Toolbar},
                                           TurretStopCase{"RunEscPauseStop", false,
                                                          Way::EscPauseStop},
                                           TurretStopCase{"RunCloseBox", false, Way::CloseBox},
                                           TurretStopCase{"RunEndRequest", false, Way::EndRequest},
                                           TurretStopCase{"TypedCancel", true, Way::WindowCancel},
                                           TurretStopCase{"TypedEscape", true, Way::WindowEscape}),
                         [](const ::testing::TestParamInfo<TurretStopCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- the tool chest's Advance of a stepper turret

class frmMainChestAdvanceStop : public ::testing::TestWithParam<Way> {};

// A stepper turret of 4 tools, 400 steps a station and 40 back into the lock, at 40 steps a
// second: Advance turns 440 steps (11 s), then 44 back. A second of the board's time into the
// turn the chest is cancelled (its Cancel, Esc, its close box) or the program asked to end: the
// turn is dropped at once ("Q"), and no move back into the lock follows it.
TEST_P(frmMainChestAdvanceStop, TheTurnIsStoppedAndNotLockedAfter) {
    const Way way = GetParam();
    StopRig<> r;
    MachineSettings& s = r.state.Settings;
    s.ToolChangePause = 0;
    setStepperTurret(s, 4, 400, 40, 40);
    r.state.Machine.CurrentTool = 1;
    ParametersMenu parameters(r, r.boardClock);
    ToolChestMenu chest(r, parameters, r.boardClock, &r.state.Run.Operation);
    const int32_t from = r.counters()[2];
    r.clearLog();
    frmToolChest* window = nullptr;
    double pressedAt = -1;
    size_t pressedFrom = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const double turnAt = r.timeOf(QStringLiteral("M0,0,440,0"));
        if (pressedAt >= 0 || !window || turnAt < 0 || r.boardNow() < turnAt + 1.0)
            return;
        watch.stop();
        pressedFrom = r.timedSize();
        pressedAt = r.boardNow();
        switch (way) {
        case Way::WindowCancel:
            window->cmdCancel->click();
            break;
        case Way::WindowEscape:
            QTest::keyClick(window, Qt::Key_Escape);
            break;
        case Way::WindowClose:
            window->close();
            break;
        default:
            r.stopFromTheMainWindow(way);
        }
    });
    watch.start(2);
    bool shown = false;
    onModal<frmToolChest>([&](frmToolChest* chestWindow) {
        shown = true;
        window = chestWindow;
        chestWindow->cmdAdvanceToolTurret->click();
        window = nullptr;
        if (chestWindow->isVisible())
            chestWindow->cmdCancel->click();
    });
    r.action("mnuToolsToolGeom")->trigger();
    watch.stop();
    ASSERT_TRUE(shown);
    ASSERT_GE(pressedAt, 0) << "the turret never turned: "
                            << squeezed(r.commandLog()).toStdString();
    if (endsTheProgram(way))
        r.expectTheProgramEnded();
    const double stopAt = r.timeOf(QStringLiteral("Q"), pressedFrom);
    ASSERT_GE(stopAt, 0) << "the turn was never stopped: "
                         << squeezed(r.commandsFrom(pressedFrom)).toStdString();
    // (The turn's wait always let the chest's keys through: what matters is what follows them.)
    EXPECT_LE(stopAt - pressedAt, 0.5);
    const QStringList after = r.commandsFrom(pressedFrom);
    for (const QString& command : after)
        EXPECT_TRUE(mayFollowTheStop(command)) << squeezed(after).toStdString();
    EXPECT_FALSE(r.commandLog().contains(QStringLiteral("M0,0,-44,0")))
        << squeezed(r.commandLog()).toStdString();
    // The board has nothing left of the turn.
    const double endedAt = r.boardNow();
    ASSERT_TRUE(r.waitOnBoard([endedAt](BoardSimulator& sim) { return sim.now() > endedAt + 2; }));
    EXPECT_FALSE(r.moving());
    EXPECT_LT(r.counters()[2], from + 440);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
    report(QStringLiteral("ChestAdvance") +
               QString::fromLatin1(way == Way::WindowCancel   ? "Cancel"
                                   : way == Way::WindowEscape ? "Escape"
                                   : way == Way::WindowClose  ? "CloseBox"
                                                              : "EndRequest"),
           stopAt - pressedAt, after);
}

INSTANTIATE_TEST_SUITE_P(Ways, frmMainChestAdvanceStop,
                         ::testing::Values(Way::WindowCancel, Way::WindowEscape, Way::WindowClose,
                                           Way::EndRequest),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             switch (info.param) {
                             case Way::WindowCancel:
                                 return std::string("Cancel");
                             case Way::WindowEscape:
                                 return std::string("Escape");
                             case Way::WindowClose:
                                 return std::string("CloseBox");
                             default:
                                 return std::string("EndRequest");
                             }
                         });

// ---- the spindle's spin-up through the Sorvex drive

enum class Drive { Answering, Late, Silent };

struct SpinUpCase {
    const char* name;
    Drive drive;
    Way way;
};

class frmMainSpinUpStop : public ::testing::TestWithParam<SpinUpCase> {};

// "M03 S800" on a Sorvex drive that ramps slowly (its output reaches the speed only after 100
// readings), then a feed. 0.8 s of the board's time after the run command the drive goes on
// answering, answers 2 s late, or falls silent; 0.3 s later the operator stops (or closes, or
// the program is asked to end). The stop reaches the board within half a second whatever the
// drive does, the spindle relay never goes on, and nothing moves.
TEST_P(frmMainSpinUpStop, TheStopIsTakenAtOnceAndNoRelayGoesOn) {
    const SpinUpCase c = GetParam();
    StopRig<SorvexHolder> r;
    driveTheSpindleBySorvex(r);
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    r.sorvex.onDrive([](SorvexSimulator& sim) {
        sim.setRamp(100);
        return 0;
    });
    // A drive that does not answer its stop is given up at its question.
    r.onBox = [&r](const ScriptedPrompts::Box& box) {
        if (spindleBox(box.text))
            r.prompts.answers.push_front(AnswerNo);
    };
    r.load(QStringLiteral("G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\nG01 X0.45 F10\r\n"
                          "G00 X0.55\r\nM05\r\nM02\r\n"));
    r.clearLog();
    double runAt = -1, faultAt = -1, plannedAt = -1, pressedAt = -1;
    size_t pressedFrom = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const double now = r.boardNow();
        if (runAt < 0) {
            const bool running =
                r.sorvex.onDrive([](SorvexSimulator& sim) { return sim.running(); });
            if (running)
                runAt = now;
            return;
        }
        if (faultAt < 0 && now >= runAt + 0.8) {
            faultAt = now;
            r.sorvex.onDrive([&c](SorvexSimulator& sim) {
                if (c.drive == Drive::Silent)
                    sim.injectFault(SorvexSimulator::Fault::Silent);
                else if (c.drive == Drive::Late)
                    sim.setAnswerTime(2.0);
                return 0;
            });
            return;
        }
        if (faultAt >= 0 && now >= faultAt + 0.3) {
            watch.stop();
            plannedAt = faultAt + 0.3;
            pressedFrom = r.timedSize();
            pressedAt = now;
            r.stopFromTheMainWindow(c.way);
        }
    });
    watch.start(1);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();
    ASSERT_GE(pressedAt, 0) << "the spin-up was never reached: "
                            << squeezed(r.commandLog()).toStdString();
    if (endsTheProgram(c.way))
        r.expectTheProgramEnded();
    const double stopAt = r.timeOf(QStringLiteral("Q"), pressedFrom);
    ASSERT_GE(stopAt, 0) << "the stop never reached the board";
    expectTakenAtOnce(plannedAt, pressedAt, stopAt, r.boxStopAt);
    const QStringList after = r.commandsFrom(pressedFrom);
    for (const QString& command : after)
        EXPECT_TRUE(mayFollowTheStop(command)) << squeezed(after).toStdString();
    // The relay never went on: not before the stop (the drive never reached the speed), and not
    // after it.
    EXPECT_FALSE(r.commandLog().contains(QStringLiteral("C1,0")))
        << squeezed(r.commandLog()).toStdString();
    EXPECT_EQ(r.onBoard([](BoardSimulator& sim) { return sim.outputs()[1]; }), 1)
        << "the spindle relay is on";
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    report(QString::fromLatin1(c.name), stopAt - (r.boxStopAt >= 0 ? r.boxStopAt : pressedAt),
           after);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, frmMainSpinUpStop,
    ::testing::Values(SpinUpCase{"AnsweringToolbar", Drive::Answering, Way::Toolbar},
                      SpinUpCase{"AnsweringEscPauseStop", Drive::Answering, Way::EscPauseStop},
                      SpinUpCase{"AnsweringCloseBox", Drive::Answering, Way::CloseBox},
                      SpinUpCase{"LateToolbar", Drive::Late, Way::Toolbar},
                      SpinUpCase{"LateCloseBox", Drive::Late, Way::CloseBox},
                      SpinUpCase{"SilentToolbar", Drive::Silent, Way::Toolbar},
                      SpinUpCase{"SilentEscPauseStop", Drive::Silent, Way::EscPauseStop},
                      SpinUpCase{"SilentCloseBox", Drive::Silent, Way::CloseBox},
                      SpinUpCase{"SilentEndRequest", Drive::Silent, Way::EndRequest}),
    [](const ::testing::TestParamInfo<SpinUpCase>& info) { return std::string(info.param.name); });

} // namespace
