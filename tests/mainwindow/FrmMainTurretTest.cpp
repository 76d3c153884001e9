// The stepper turret of a run's tool change, from the real main window with the simulator behind
// COM1: Stop on the toolbar while the turret turns, turrets slow to turn or slow to start, the
// board's pause input held during the turn (released, or the operator stopping in the hold) and a
// turn standing without a hold, typed and in a run; and the jog window's and the tool chest's
// Advance held by the pause input.
// A tool change counts as made only on the board's word that the turret stands at its station.
// Each scenario prints one line, "TURRET|scenario|outcome|boxes|commands after the stop or the
// turn", and records the same as a test property.
#include "display/forms/frmInteractiveCmd.h"
#include "links/CommandLayer.h"
#include "links/HeldMoveBound.h"
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "ParametersMenu.h"
#include "ServedBoard.h"
#include "StopWindow.h"
#include "ToolChestMenu.h"
#include "wizards/forms/frmToolChest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

void report(const QString& scenario, const QString& outcome, const QStringList& boxes,
            const QStringList& after) {
    const QString line = QStringLiteral("TURRET|") + scenario + QLatin1Char('|') + outcome +
                         QLatin1Char('|') + boxes.join(QStringLiteral(" / ")) + QLatin1Char('|') +
                         (after.isEmpty() ? QStringLiteral("none") : squeezed(after));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("turret", line.toStdString());
}

// The shipped inch set-up with a stepper turret on axis 3 and no tool-change pause; the window's
// clock runs with the board's, so the turret waits' bounds are the board's seconds.
struct TurretWindow : BoardClockHolder, ServedBoardWindow {
    TurretWindow(int16_t tools, int32_t perStation, int32_t lock, int32_t speed)
        : ServedBoardWindow(&boardClock) {
        connectInMachineMode();
        MachineSettings& s = state.Settings;
        s.ToolChangePause = 0;
        setStepperTurret(s, tools, perStation, lock, speed);
        s.SpindleSpeedPause = 0;
        state.Machine.CurrentTool = 1;
    }
    void run(const char* text) {
        const QString path = write(QStringLiteral("TURRET.CNC"), QByteArray(text));
        state.Program.ProgramPath = path;
        ASSERT_EQ(w.load2(0), 0);
        w.ShowProgramName();
        clearLog();
        action("mnuRunAutoRun")->trigger();
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& b : prompts.boxes)
            texts << b.text.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
        return texts;
    }
    // What the board said of axis 3 in its last counter reply before the command at index i.
    struct Said {
        int32_t axis3 = 0;
        bool moving = true;
        bool any = false;
    };
    Said lastSaidBefore(qsizetype i) {
        return onBoard([i](BoardSimulator& sim) {
            const QStringList& log = sim.commandLog();
            for (qsizetype j = i - 1; j >= 0; --j) {
                if (log[j] != QLatin1String("E"))
                    continue;
                const QStringList f =
                    sim.answers().at(size_t(j)).reply.mid(1).split(QLatin1Char(','));
                if (f.size() >= 5)
                    return Said{f[2].toInt(), f[4].toInt() != 0, true};
            }
            return Said{};
        });
    }
};

const QString kBetweenStations =
    QStringLiteral("The tool change did not finish: the Tool Turret may stand between stations.");

// Stop on the toolbar while the turret turns from tool 1 to tool 3 (8000 steps): the change is
// no change. The tool stays 1, the position and the board's counters stay where the rapid left
// them (no load with tool 3's offsets), the operator is told the turret may stand between
// stations, and the board hears nothing but the stop's own commands.
TEST(frmMainTurret, StopDuringTheTurretMoveTakesNoTool) {
    TurretWindow r(8, 4000, 0, 1000);
    qsizetype stoppedAfter = -1;
    int32_t turnedAtStop = 0;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        const auto [turned, size] = r.onBoard([](BoardSimulator& sim) {
            return std::make_pair(sim.counters()[2], sim.commandLog().size());
        });
        if (turned < 400 || r.w.toolbarButton(15)->toolTip() != QLatin1String("Stop Execution"))
            return;
        stopper.stop();
        stoppedAfter = size;
        turnedAtStop = turned;
        r.w.toolbarButton(15)->trigger();
    });
    stopper.start(2);
    r.run("G00 X0.1\r\nM06 T3\r\nG00 Z-0.5\r\nM02\r\n");
    stopper.stop();
    if (HasFatalFailure())
        return;
    ASSERT_GE(stoppedAfter, 0) << "the turret never got under way: "
                               << squeezed(r.commandLog()).toStdString();
    const QStringList log = r.commandLog();
    const QStringList after = log.mid(stoppedAfter);
    ASSERT_TRUE(log.mid(0, stoppedAfter).contains(QStringLiteral("M0,0,8000,0")))
        << squeezed(log).toStdString();
    EXPECT_TRUE(after.filter(QRegularExpression(QStringLiteral("^L"))).isEmpty())
        << squeezed(after).toStdString();
    expectOnlyTheStopsOwnCommands(after);
    EXPECT_EQ(r.state.Machine.CurrentTool, 1);
    EXPECT_FLOAT_EQ(r.state.Machine.mxpos, 0.1f);
    EXPECT_FLOAT_EQ(r.state.Machine.mzpos, 0.25f);
    const auto counters = r.counters();
    EXPECT_EQ(counters[0], 800);
    EXPECT_EQ(counters[1], 1600);
    EXPECT_LT(counters[2], 8000) << "the turret went on after the stop";
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    const QStringList boxes = r.boxTexts();
    EXPECT_EQ(boxes.filter(kBetweenStations).size(), 1) << boxes.join('|').toStdString();
    const auto told =
        std::find_if(r.prompts.boxes.begin(), r.prompts.boxes.end(),
                     [](const auto& b) { return b.text.startsWith(kBetweenStations); });
    ASSERT_NE(told, r.prompts.boxes.end());
    EXPECT_TRUE(told->text.contains(QStringLiteral("The current tool is still Tool # 1")))
        << told->text.toStdString();
    report(QStringLiteral("Stop on the toolbar at %1 of 8000 turret steps").arg(turnedAtStop),
           QStringLiteral("tool 1 kept, no load, X 0.1 Z 0.25"), boxes, after);
}

struct SlowCase {
    const char* name;
    int32_t speed;    // axis 3 turret speed, steps a second
    double slowStart; // seconds each turret move stands once started
};

class frmMainSlowTurret : public ::testing::TestWithParam<SlowCase> {};

// The shop's turret: 4 tools, 400 steps a station, 40 back into the lock. M06 T2 then M03: the
// move back into the lock goes only once the board has said the turret stands at 440 with no
// move in progress, and the counter load and the spindle only once it stands locked at 390,
// however long the turret takes to get going or to get there.
TEST_P(frmMainSlowTurret, TheToolIsTakenOnlyOnceTheBoardReportsTheTurretAtItsStation) {
    const SlowCase c = GetParam();
    TurretWindow r(4, 400, 40, c.speed);
    if (c.slowStart > 0)
        r.onBoard([&c](BoardSimulator& sim) {
            sim.setStartDelay(2, c.slowStart);
            return 0;
        });
    r.run("M06 T2\r\nM03\r\nG00 X0.1\r\nM02\r\n");
    if (HasFatalFailure())
        return;
    const QStringList log = r.commandLog();
    const qsizetype turn = log.indexOf(QStringLiteral("M0,0,440,0"));
    const qsizetype lock = log.indexOf(QStringLiteral("M0,0,-50,0"));
    const qsizetype load = log.indexOf(QRegularExpression(QStringLiteral("L.*")), turn);
    const qsizetype spindle = log.indexOf(QStringLiteral("C1,0"), turn);
    ASSERT_GE(turn, 0) << squeezed(log).toStdString();
    ASSERT_GT(lock, turn) << squeezed(log).toStdString();
    ASSERT_GT(load, lock) << squeezed(log).toStdString();
    ASSERT_GT(spindle, load) << squeezed(log).toStdString();
    // Between the turn and the lock move nothing but the board's counters, its motion status
    // and its pause input asked for.
    for (const QString& command : log.mid(turn + 1, lock - turn - 1))
        EXPECT_TRUE(command == QLatin1String("E") || command == QLatin1String("$") ||
                    command == QLatin1String(">50"))
            << squeezed(log.mid(turn, lock - turn)).toStdString();
    const TurretWindow::Said beforeLock = r.lastSaidBefore(lock);
    ASSERT_TRUE(beforeLock.any);
    EXPECT_FALSE(beforeLock.moving);
    EXPECT_EQ(beforeLock.axis3, 440);
    const TurretWindow::Said beforeLoad = r.lastSaidBefore(load);
    ASSERT_TRUE(beforeLoad.any);
    EXPECT_FALSE(beforeLoad.moving);
    EXPECT_EQ(beforeLoad.axis3, 390);
    EXPECT_EQ(r.state.Machine.CurrentTool, 2);
    const QStringList boxes = r.boxTexts();
    EXPECT_TRUE(boxes.filter(kBetweenStations).isEmpty()) << boxes.join('|').toStdString();
    EXPECT_EQ(boxes.filter(QRegularExpression(QStringLiteral("^End of Program\\."))).size(), 1)
        << boxes.join('|').toStdString();
    report(QString::fromLatin1(c.name), QStringLiteral("tool 2 taken at the board's word"), boxes,
           log.mid(lock, spindle - lock + 1));
}

INSTANTIATE_TEST_SUITE_P(Turrets, frmMainSlowTurret,
                         ::testing::Values(SlowCase{"SlowTurret", 40, 0},
                                           SlowCase{"SlowToStart", 2000, 0.5}),
                         [](const ::testing::TestParamInfo<SlowCase>& info) {
                             return std::string(info.param.name);
                         });

enum class Placement { Run, Typed };

enum class Board {
    Held,           // the pause input pressed during the turn, released after `held` seconds
    StoppedInAHold, // the pause input held on; the operator stops `held` seconds into the hold
    StandsStill,    // the turn stands for ever once started, the board reporting no hold
};

struct HeldCase {
    const char* name;
    Board board;
    double held; // board seconds, as above
};

class frmMainHeldTurret : public ::testing::TestWithParam<std::tuple<HeldCase, Placement>> {};

// M06 T2 (440 steps at 40 steps a second, 40 back into the lock), typed and in a run.
// Held: the board's pause input pressed at 160 of the 440 steps holds the turn (its speed reads
// 0, but the board still has the move). The hold is the operator's: however long it lasts, and
// far longer than the wait's 60 s, the turret goes on to its station once it is released and the
// tool is taken at the board's word, with no stop and no box.
// StoppedInAHold: the operator stops (the toolbar's Stop, the typed line's Cancel) 70 s into the
// hold: the change ends at once, the board stopped ("Q") before the operator is told that the
// turret may stand between stations; the board has nothing left to finish when the input is
// released, and the tool stays 1.
// StandsStill: a turn the board keeps without moving it and without a hold of its own is given
// up at the bound, the board stopped before the box that says so.
TEST_P(frmMainHeldTurret, TheBoardsTurretAndTheProgramsToolAgree) {
    const auto [c, placement] = GetParam();
    const bool typed = placement == Placement::Typed;
    TurretWindow r(4, 400, 40, 40);
    r.onBoard([&c = c](BoardSimulator& sim) {
        if (c.board == Board::StandsStill)
            sim.standStill();
        else
            sim.pressPauseAt(2, 160, c.board == Board::Held ? c.held : -1);
        return 0;
    });
    // The operator's stop, pressed from inside the change's wait once the hold has lasted.
    std::function<void()> stop;
    qsizetype stoppedAfter = -1;
    QTimer stopper;
    if (c.board == Board::StoppedInAHold) {
        QObject::connect(&stopper, &QTimer::timeout, [&, held = c.held] {
            const auto [pressed, now, size] = r.onBoard([](BoardSimulator& sim) {
                return std::make_tuple(sim.pausePressedAt(), sim.now(), sim.commandLog().size());
            });
            if (!stop || pressed < 0 || now - pressed < held)
                return;
            stopper.stop();
            stoppedAfter = size;
            stop();
        });
        stopper.start(2);
    }
    // The board's time and its log when the turret's box came up.
    double boxAt = -1;
    qsizetype commandsAtBox = -1;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (!box.text.startsWith(QStringLiteral("The tool change did not finish")) || boxAt >= 0)
            return;
        std::tie(boxAt, commandsAtBox) = r.onBoard([](BoardSimulator& sim) {
            return std::make_pair(sim.now(), sim.commandLog().size());
        });
    };
    if (typed) {
        r.clearLog();
        bool shown = false;
        onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
            shown = true;
            stop = [dialog] { dialog->cmdCancel->click(); };
            dialog->txtInteractiveCmd->setText(QStringLiteral("M06 T2"));
            dialog->cmdAccept->click();
            stop = nullptr;
            if (dialog->isVisible())
                dialog->reject();
        });
        r.action("mnuRunInterCmd")->trigger();
        ASSERT_TRUE(shown);
    } else {
        stop = [&r] { r.w.toolbarButton(15)->trigger(); };
        r.run("M06 T2\r\nM02\r\n");
        stop = nullptr;
        if (HasFatalFailure())
            return;
    }
    stopper.stop();
    const auto [log, pressedAt, releasedAt] = r.onBoard([](BoardSimulator& sim) {
        return std::make_tuple(sim.commandLog(), sim.pausePressedAt(), sim.pauseReleasedAt());
    });
    const qsizetype turn = log.indexOf(QStringLiteral("M0,0,440,0"));
    ASSERT_GE(turn, 0) << squeezed(log).toStdString();
    const qsizetype lock = log.indexOf(QStringLiteral("M0,0,-50,0"), turn);
    const qsizetype stopSent = log.indexOf(QStringLiteral("Q"), turn);
    const qsizetype load = log.indexOf(QRegularExpression(QStringLiteral("L.*")), turn);
    const QStringList boxes = r.boxTexts();
    const QStringList told = boxes.filter(QStringLiteral("The tool change did not finish"));
    QString outcome;
    if (c.board == Board::Held) {
        ASSERT_GE(pressedAt, 0) << "the pause input was never pressed: "
                                << squeezed(log).toStdString();
        EXPECT_GE(releasedAt - pressedAt, c.held - 0.01);
        EXPECT_EQ(r.state.Machine.CurrentTool, 2);
        ASSERT_GT(load, turn) << squeezed(log.mid(turn)).toStdString();
        EXPECT_GT(lock, turn) << squeezed(log.mid(turn)).toStdString();
        EXPECT_TRUE(stopSent < 0 || stopSent > load) << squeezed(log.mid(turn)).toStdString();
        // The turret stood at its station before the lock move, and locked before the load.
        const TurretWindow::Said beforeLock = r.lastSaidBefore(lock);
        ASSERT_TRUE(beforeLock.any);
        EXPECT_FALSE(beforeLock.moving);
        EXPECT_EQ(beforeLock.axis3, 440);
        const TurretWindow::Said beforeLoad = r.lastSaidBefore(load);
        ASSERT_TRUE(beforeLoad.any);
        EXPECT_FALSE(beforeLoad.moving);
        EXPECT_EQ(beforeLoad.axis3, 390);
        EXPECT_TRUE(told.isEmpty()) << boxes.join('|').toStdString();
        outcome = QStringLiteral("tool 2 taken once the turret stood at its station after a "
                                 "%1 s hold")
                      .arg(c.held);
    } else {
        EXPECT_EQ(r.state.Machine.CurrentTool, 1);
        EXPECT_LT(lock, 0) << "the lock move queued behind the stopped turn";
        EXPECT_LT(load, 0) << squeezed(log.mid(turn)).toStdString();
        ASSERT_EQ(told.size(), 1) << boxes.join('|').toStdString();
        const auto full = std::find_if(r.prompts.boxes.begin(), r.prompts.boxes.end(),
                                       [](const auto& b) {
                                           return b.text.startsWith(
                                               QStringLiteral("The tool change did not finish"));
                                       });
        ASSERT_NE(full, r.prompts.boxes.end());
        EXPECT_TRUE(full->text.contains(QStringLiteral("The current tool is still Tool # 1")))
            << full->text.toStdString();
        // The board was stopped before the box came up.
        ASSERT_GT(stopSent, turn) << squeezed(log.mid(turn)).toStdString();
        EXPECT_LT(stopSent, commandsAtBox) << squeezed(log.mid(turn)).toStdString();
        if (c.board == Board::StoppedInAHold) {
            ASSERT_GE(stoppedAfter, 0) << "the change was over before the operator stopped: "
                                       << boxes.join('|').toStdString() << " "
                                       << squeezed(log.mid(turn)).toStdString();
            EXPECT_EQ(releasedAt, -1);
            // The stop's "Q" is the first; the change ended at once after it.
            EXPECT_GE(stopSent, stoppedAfter) << squeezed(log.mid(turn)).toStdString();
            EXPECT_EQ(told[0], kBetweenStations);
            // At once: each of the change's turret waits read the board once more and found the
            // turn dropped, the stop read the counters, and nothing more was asked of the hold.
            const QStringList untilBox = log.mid(stopSent, commandsAtBox - stopSent);
            EXPECT_LE(untilBox.count(QStringLiteral("E")), 3) << squeezed(untilBox).toStdString();
            EXPECT_EQ(untilBox.count(QStringLiteral(">50")), 0) << squeezed(untilBox).toStdString();
        } else {
            EXPECT_TRUE(told[0].contains(QStringLiteral("has not moved it for 20 seconds")))
                << told[0].toStdString();
            const double turnAt = r.onBoard([](BoardSimulator& sim) {
                const auto& timed = sim.timedLog();
                for (auto it = timed.rbegin(); it != timed.rend(); ++it)
                    if (it->command == QLatin1String("M0,0,440,0"))
                        return it->at;
                return -1.0;
            });
            ASSERT_GE(turnAt, 0);
            EXPECT_GE(boxAt - turnAt, HeldMoveBound::kSeconds);
            EXPECT_LE(boxAt - turnAt, HeldMoveBound::kSeconds + 8);
        }
        // Released now, the board has nothing left to finish.
        const auto [stood, releasedOn] = r.onBoard([](BoardSimulator& sim) {
            sim.holdFeed(false);
            return std::make_pair(sim.counters()[2], sim.now());
        });
        ASSERT_TRUE(r.waitOnBoard([releasedOn = releasedOn](BoardSimulator& sim) {
            return sim.now() > releasedOn + 15;
        }));
        const auto [after, moving] = r.onBoard(
            [](BoardSimulator& sim) { return std::make_pair(sim.counters()[2], sim.moving()); });
        EXPECT_FALSE(moving);
        EXPECT_EQ(after, stood) << "the board finished the dropped turn on its own";
        outcome = QStringLiteral("tool 1 kept, the turn dropped at %1 of 440 steps").arg(stood);
    }
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    report(QStringLiteral("%1, %2").arg(QLatin1String(c.name),
                                        typed ? QStringLiteral("typed M06 T2")
                                              : QStringLiteral("M06 T2 in a run")),
           outcome, boxes,
           log.mid(turn).filter(QRegularExpression(QStringLiteral("^(?!E$|\\$$|>50$)"))));
}

INSTANTIATE_TEST_SUITE_P(
    PauseInput, frmMainHeldTurret,
    ::testing::Combine(::testing::Values(HeldCase{"HeldAndReleased", Board::Held, 4},
                                         HeldCase{"HeldLongerThanTheWait", Board::Held, 90},
                                         HeldCase{"StoppedDuringTheHold", Board::StoppedInAHold,
                                                  70},
                                         HeldCase{"StandsWithoutAHold", Board::StandsStill, 0}),
                       ::testing::Values(Placement::Run, Placement::Typed)),
    [](const ::testing::TestParamInfo<std::tuple<HeldCase, Placement>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Placement::Typed ? "Typed" : "InARun");
    });

// ---- the turret buttons of the jog window and the tool chest

enum class Button { JogWindow, ToolChest };

class frmMainHeldTurretButton : public ::testing::TestWithParam<Button> {};

// Advance (400 steps a station, 40 back into the lock: 440 on, then 44 back) with the board's
// pause input pressed at 160 steps and held 90 s, far longer than the button's 20 s wait. The
// hold is the operator's: the lock move goes only once the board has said the turret stands at
// 440 with no move pending, the axes' own speed limits only once it stands locked at 396, and
// the board is not stopped meanwhile.
TEST_P(frmMainHeldTurretButton, AdvanceWaitsOutTheHoldOfThePauseInput) {
    const Button button = GetParam();
    TurretWindow r(4, 400, 40, 40);
    ParametersMenu parameters(r, r.boardClock);
    ToolChestMenu chest(r, parameters, r.boardClock, &r.state.Run.Operation);
    const int32_t from = r.counters()[2];
    r.onBoard([from](BoardSimulator& sim) {
        sim.pressPauseAt(2, from + 160, 90);
        return 0;
    });
    r.clearLog();
    bool shown = false;
    if (button == Button::JogWindow) {
        onModal<rx720Jog>([&](rx720Jog* jog) {
            shown = true;
            jog->cmdAdvanceTool->click();
            jog->cmdExit->click();
        });
        r.action("mnuCtrlJog")->trigger();
    } else {
        onModal<frmToolChest>([&](frmToolChest* window) {
            shown = true;
            window->cmdAdvanceToolTurret->click();
            window->cmdCancel->click();
        });
        r.action("mnuToolsToolGeom")->trigger();
    }
    ASSERT_TRUE(shown);
    const auto [log, pressedAt, releasedAt] = r.onBoard([](BoardSimulator& sim) {
        return std::make_tuple(sim.commandLog(), sim.pausePressedAt(), sim.pauseReleasedAt());
    });
    ASSERT_GE(pressedAt, 0) << "the pause input was never pressed: " << squeezed(log).toStdString();
    EXPECT_GE(releasedAt - pressedAt, 90 - 0.01);
    const qsizetype turn = log.indexOf(QStringLiteral("M0,0,440,0"));
    ASSERT_GE(turn, 0) << squeezed(log).toStdString();
    const qsizetype lock = log.indexOf(QStringLiteral("M0,0,-44,0"), turn);
    ASSERT_GT(lock, turn) << squeezed(log.mid(turn)).toStdString();
    const qsizetype limits = log.indexOf(QRegularExpression(QStringLiteral("^F[\\d,]+$")), lock);
    ASSERT_GT(limits, lock) << squeezed(log.mid(turn)).toStdString();
    // (The jog window's Exit stops the board, once the turret is done.)
    const qsizetype stopSent = log.indexOf(QStringLiteral("Q"), turn);
    EXPECT_TRUE(stopSent < 0 || stopSent > limits) << squeezed(log.mid(turn)).toStdString();
    const TurretWindow::Said beforeLock = r.lastSaidBefore(lock);
    ASSERT_TRUE(beforeLock.any);
    EXPECT_FALSE(beforeLock.moving);
    EXPECT_EQ(beforeLock.axis3, from + 440);
    const TurretWindow::Said beforeLimits = r.lastSaidBefore(limits);
    ASSERT_TRUE(beforeLimits.any);
    EXPECT_FALSE(beforeLimits.moving);
    EXPECT_EQ(beforeLimits.axis3, from + 396);
    EXPECT_EQ(r.counters()[2], from + 396);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
    report(QStringLiteral("Advance in the %1, held 90 s by the pause input")
               .arg(button == Button::JogWindow ? QStringLiteral("jog window")
                                                : QStringLiteral("tool chest")),
           QStringLiteral("the turret locked at its next station"), r.boxTexts(),
           log.mid(turn).filter(QRegularExpression(QStringLiteral("^(?!E$|\\$$|>50$)"))));
}

INSTANTIATE_TEST_SUITE_P(Buttons, frmMainHeldTurretButton,
                         ::testing::Values(Button::JogWindow, Button::ToolChest),
                         [](const ::testing::TestParamInfo<Button>& info) {
                             return std::string(info.param == Button::JogWindow ? "JogWindow"
                                                                                : "ToolChest");
                         });

} // namespace
