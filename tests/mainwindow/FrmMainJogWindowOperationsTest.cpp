// One operation at a time inside the RX720 jog window: its jogs by key and mouse, its turret
// buttons, its axis zeroing and the return to start its button runs each take the one claim, so
// that none starts inside another while the window's event pump lets the operator's keys and
// clicks through; and Exit during a held jog stops the board before the window takes the
// position from the board's counters. The real main window with the simulator behind COM1, its
// clock the board's.
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "ServedBoard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

struct BoardClockHolder {
    BoardTimeClock boardClock;
};

// The shipped set-up in Machine mode (X+ keypad 2, X- keypad 8, Z- keypad 4; 8000 steps an inch
// on X) with a stepper turret, so that the window shows its turret buttons: 1000 steps a
// station, locked back 200.
struct JogOperationsWindow : BoardClockHolder, ServedBoardWindow {
    JogOperationsWindow() : ServedBoardWindow(&boardClock) {
        MachineSettings& s = state.Settings;
        s.Axis3Type = 1;
        s.StepsPerToolStation = 1000;
        s.StepsReverseLock = 200;
        s.Axis3TurretSpeed = 800;
        s.Axis3TurretUnrampedSpeed = 300;
        s.Axis3TurretAccel = 10000;
        connectInMachineMode();
    }
    bool moving() {
        return onBoard([](BoardSimulator& sim) { return sim.moving(); });
    }
    qsizetype logSize() {
        return onBoard([](BoardSimulator& sim) { return sim.commandLog().size(); });
    }
};

// The window made the active one, and the control in it that takes the keys.
QWidget* focused(QWidget* window) {
    QApplication::setActiveWindow(window);
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : window;
}

// What reached the board besides the polls of the operation under way.
QStringList startedOnTheBoard(const QStringList& commands) {
    static const QRegularExpression poll(QStringLiteral("^(E|\\$|/|%|\\?|>\\d+)$"));
    QStringList out;
    for (const QString& c : commands)
        if (!poll.match(c).hasMatch())
            out << c;
    return out;
}

enum class Op { ReturnToStart, KeyJog, MouseJog, Advance };
enum class Use { JogKey, ZeroX, Advance, RevLock, ReturnToStart };

struct Case {
    const char* name;
    Op op;   // under way, started by the operator in the window
    Use use; // used once while it runs
};

// A measured jog of distance 6 (0.5 in as stored) by an arrow, to its end.
void measuredJog(QToolButton* arrow, rx720Jog* jog) {
    jog->optMM[6]->setChecked(true);
    QTest::mousePress(arrow, Qt::LeftButton);
    QTest::mouseRelease(arrow, Qt::LeftButton);
    jog->optFreeForm->setChecked(true);
}

// Starts the operation; it returns once the operation has ended (a held key or button is let
// go by release()).
void start(Op op, rx720Jog* jog) {
    switch (op) {
    case Op::ReturnToStart:
        jog->cmdReturnToStart->click();
        break;
    case Op::KeyJog: // X+, free form
        QTest::keyPress(focused(jog), Qt::Key_2, Qt::KeypadModifier);
        break;
    case Op::MouseJog: // Z-, free form
        QTest::mousePress(jog->Zminus, Qt::LeftButton);
        break;
    case Op::Advance:
        jog->cmdAdvanceTool->click();
        break;
    }
}

void release(Op op, rx720Jog* jog) {
    if (op == Op::KeyJog)
        QTest::keyRelease(focused(jog), Qt::Key_2, Qt::KeypadModifier);
    else if (op == Op::MouseJog)
        QTest::mouseRelease(jog->Zminus, Qt::LeftButton);
}

void use(Use u, rx720Jog* jog) {
    switch (u) {
    case Use::JogKey: // X-, free form: let go as soon as the events run again
        QTimer::singleShot(
            0, jog, [jog] { QTest::keyRelease(focused(jog), Qt::Key_8, Qt::KeypadModifier); });
        QTest::keyPress(focused(jog), Qt::Key_8, Qt::KeypadModifier);
        break;
    case Use::ZeroX:
        QTest::keyClick(focused(jog), Qt::Key_X);
        break;
    case Use::Advance:
        jog->cmdAdvanceTool->click();
        break;
    case Use::RevLock:
        jog->cmdRevLock->click();
        break;
    case Use::ReturnToStart:
        jog->cmdReturnToStart->click();
        break;
    }
}

class frmMainJogWindowOneOperation : public ::testing::TestWithParam<Case> {};

// The second entry is used once the first operation has the board moving, from inside that
// operation's wait as the event pump lets it through. It starts nothing: no command of its own
// reaches the board, and the operation under way ends as it would alone.
TEST_P(frmMainJogWindowOneOperation, NothingStartsInsideTheOperationUnderWay) {
    const Case c = GetParam();
    JogOperationsWindow r;
    const auto startPoint = r.counters();
    bool shown = false, armed = false, used = false;
    qsizetype atEntry = -1, afterEntry = -1;
    std::array<int32_t, 4> before{};
    rx720Jog* window = nullptr;
    BoardTimeClock boardTime;
    double armedAt = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!armed || used)
            return;
        if (!r.moving()) {
            // A held jog the watch never saw moving is let go, so that the test ends.
            if (boardTime.seconds() > armedAt + 60)
                release(c.op, window);
            return;
        }
        used = true;
        atEntry = r.logSize();
        use(c.use, window);
        afterEntry = r.logSize();
        release(c.op, window);
    });
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        window = jog;
        if (c.op == Op::ReturnToStart) {
            // Away from the start point, so that the return has its way to go.
            measuredJog(jog->Xplus, jog);
            measuredJog(jog->Zminus, jog);
        }
        EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        before = r.counters();
        armed = true;
        armedAt = boardTime.seconds();
        watch.start(2);
        start(c.op, jog);
        watch.stop();
        armed = false;
        EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(used) << "the operation was never seen under way";

    const QStringList log = r.commandLog();
    const QStringList byEntry = startedOnTheBoard(log.mid(atEntry, afterEntry - atEntry));
    EXPECT_TRUE(byEntry.isEmpty()) << squeezed(byEntry).toStdString();
    const auto end = r.counters();
    switch (c.op) {
    case Op::ReturnToStart:
        EXPECT_EQ(end[0], startPoint[0]) << "the return did not end at the start point";
        EXPECT_EQ(end[1], startPoint[1]) << "the return did not end at the start point";
        EXPECT_EQ(end[2], before[2]) << "the turret turned";
        break;
    case Op::KeyJog:
        EXPECT_GT(end[0], before[0]);
        EXPECT_EQ(end[1], before[1]);
        EXPECT_EQ(end[2], before[2]) << "the turret turned";
        break;
    case Op::MouseJog:
        EXPECT_EQ(end[0], before[0]);
        EXPECT_LT(end[1], before[1]);
        EXPECT_EQ(end[2], before[2]) << "the turret turned";
        break;
    case Op::Advance:
        // One station with its overshoot, then locked back: 1200 - 220.
        EXPECT_EQ(end[0], before[0]);
        EXPECT_EQ(end[1], before[1]);
        EXPECT_EQ(end[2], before[2] + 980);
        break;
    }
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, frmMainJogWindowOneOperation,
    ::testing::Values(Case{"HeldJogKeyDuringReturnToStart", Op::ReturnToStart, Use::JogKey},
                      Case{"AxisZeroingDuringReturnToStart", Op::ReturnToStart, Use::ZeroX},
                      Case{"TurretAdvanceDuringReturnToStart", Op::ReturnToStart, Use::Advance},
                      Case{"TurretAdvanceDuringAKeyJog", Op::KeyJog, Use::Advance},
                      Case{"ReturnToStartDuringAKeyJog", Op::KeyJog, Use::ReturnToStart},
                      Case{"JogKeyDuringAMouseJog", Op::MouseJog, Use::JogKey},
                      Case{"TurretRevLockDuringAMouseJog", Op::MouseJog, Use::RevLock},
                      Case{"JogKeyDuringATurretAdvance", Op::Advance, Use::JogKey},
                      Case{"SecondAdvanceDuringATurretAdvance", Op::Advance, Use::Advance}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Exit clicked while a jog key is held: the board is stopped before anything else, nothing
// moves after, and the window closes with the position the board's counters hold, not where the
// jog was headed.
TEST(frmMainJogWindowExit, DuringAHeldJogStopsTheBoardFirstAndTakesItsCounters) {
    JogOperationsWindow r;
    const int32_t x0 = r.counters()[0];
    bool shown = false, clicked = false;
    qsizetype atExit = -1;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        jog->optFreeForm->setChecked(true);
        QTimer watch;
        BoardTimeClock boardTime;
        const double heldFrom = boardTime.seconds();
        QObject::connect(&watch, &QTimer::timeout, jog, [&] {
            if (clicked)
                return;
            if (r.counters()[0] < x0 + 400 && boardTime.seconds() < heldFrom + 60)
                return;
            clicked = true;
            atExit = r.logSize();
            QTest::mouseClick(jog->cmdExit, Qt::LeftButton);
        });
        watch.start(2);
        QTest::keyPress(focused(jog), Qt::Key_2, Qt::KeypadModifier);
        watch.stop();
        if (jog->isVisible()) {
            ADD_FAILURE() << "Exit did not close the window";
            QTest::keyRelease(focused(jog), Qt::Key_2, Qt::KeypadModifier);
            jog->reject();
        }
    });
    r.action("mnuCtrlJog")->trigger();
    // The key let go at last, over the main window.
    QTest::keyRelease(&r.w, Qt::Key_2, Qt::KeypadModifier);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    // Once the board has said it has nothing left to run, nothing polls it any more: two
    // seconds of the board's time later the window has asked it nothing.
    {
        BoardTimeClock boardTime;
        const qsizetype closed = r.logSize();
        const double from = boardTime.seconds();
        while (boardTime.seconds() < from + 2.0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(r.logSize(), closed) << squeezed(r.commandLog().mid(closed)).toStdString();
    }

    const QStringList after = r.commandLog().mid(atExit);
    const QString line = QStringLiteral("JOGEXIT|held X+ free form|") + squeezed(after);
    std::printf("%s\n", line.toLocal8Bit().constData());
    ::testing::Test::RecordProperty("jogexit", line.toStdString());
    const QStringList started = startedOnTheBoard(after);
    ASSERT_FALSE(started.isEmpty());
    EXPECT_EQ(started.front(), QStringLiteral("Q")) << squeezed(after).toStdString();
    // After the stop only the window's closing: the jog ended on the board and the null move
    // its closing reads the counters behind.
    for (const QString& command : started)
        EXPECT_TRUE(command == QLatin1String("Q") || command == QLatin1String("J0") ||
                    command == QLatin1String("M0,0,0,0"))
            << command.toStdString() << " in " << squeezed(after).toStdString();
    const auto end = r.counters();
    EXPECT_GT(end[0], x0);
    const MachineState& m = r.state.Machine;
    EXPECT_FLOAT_EQ(m.mxpos, end[0] / 8000.0f);
    EXPECT_FLOAT_EQ(m.ProgramX, end[0] / 8000.0f);
    EXPECT_NEAR(r.label("lblCounterX").toDouble(), end[0] / 8000.0, 0.00005 + 1e-9);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_EQ(r.w.panelText(2), QStringLiteral("STATUS: Idle"));
}

// Exit clicked while the window's own return to start moves the tool, or its turret turns:
// Exit is a stop. The board is stopped before anything else, the step sends no move after it,
// and the position is the board's counters.
class frmMainJogWindowExitDuring : public ::testing::TestWithParam<Op> {};

TEST_P(frmMainJogWindowExitDuring, AStepOfTheWindowStopsTheBoardFirstAndSendsNoMoreMoves) {
    const Op op = GetParam();
    JogOperationsWindow r;
    bool shown = false, clicked = false;
    qsizetype atExit = -1;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        if (op == Op::ReturnToStart) {
            measuredJog(jog->Xplus, jog);
            measuredJog(jog->Zminus, jog);
        }
        EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, jog, [&] {
            if (clicked || !r.moving())
                return;
            clicked = true;
            atExit = r.logSize();
            QTest::mouseClick(jog->cmdExit, Qt::LeftButton);
        });
        watch.start(2);
        start(op, jog);
        watch.stop();
        if (jog->isVisible()) {
            ADD_FAILURE() << "Exit did not close the window";
            jog->reject();
        }
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(clicked) << "the step was never seen moving";
    ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));

    const QStringList after = r.commandLog().mid(atExit);
    const QString line = QStringLiteral("JOGEXIT|") +
                         (op == Op::ReturnToStart ? QStringLiteral("return to start")
                                                  : QStringLiteral("turret advance")) +
                         QLatin1Char('|') + squeezed(after);
    std::printf("%s\n", line.toLocal8Bit().constData());
    ::testing::Test::RecordProperty("jogexit", line.toStdString());
    const QStringList started = startedOnTheBoard(after);
    ASSERT_FALSE(started.isEmpty());
    EXPECT_EQ(started.front(), QStringLiteral("Q")) << squeezed(after).toStdString();
    // After the stop only the stop's own commands, the window's closing and the counters loaded
    // with what they hold (the return's check that the board and the program agree).
    const auto end = r.counters();
    const QString sameCounters = QStringLiteral("L%1,%2,0,0").arg(end[0]).arg(end[1]);
    for (const QString& command : started)
        EXPECT_TRUE(stopsOwnCommand(command) || command == QLatin1String("J0") ||
                    command == QLatin1String("M0,0,0,0") || command == sameCounters)
            << command.toStdString() << " in " << squeezed(after).toStdString();
    const MachineState& m = r.state.Machine;
    EXPECT_FLOAT_EQ(m.mxpos, end[0] / 8000.0f);
    EXPECT_FLOAT_EQ(m.ProgramX, m.mxpos);
    EXPECT_FLOAT_EQ(m.ProgramZ, m.mzpos);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, frmMainJogWindowExitDuring,
                         ::testing::Values(Op::ReturnToStart, Op::Advance),
                         [](const ::testing::TestParamInfo<Op>& info) {
                             return std::string(info.param == Op::ReturnToStart ? "ReturnToStart"
                                                                                : "TurretAdvance");
                         });

} // namespace
