// The main window's close box as a window manager presses it (WM_DELETE_WINDOW on a real X
// server) and the system's request to end (SIGTERM), with the simulator behind COM1:
// - while an operation's own modal window is up (the Interactive Command window idle or
//   running a typed feed, Move To Point, a held jog): the request reaches the program, the
//   board is stopped first ("Q"), the operation's windows close, and only then does the exit
//   ask its questions and the window go;
// - while the exit itself returns the tool to the start: a second close box or end request
//   stops that return, and the exit goes on to its end.
// Each scenario prints one line, "CLOSEBOX|scenario|commands after the request".
#include "display/forms/frmInteractiveCmd.h"
#include "motion/forms/frmMove2Point.h"
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "OperatorAct.h"
#include "OwnXServer.h"
#include "ParametersMenu.h"
#include "StopWindow.h"
#include "tools/forms/DiagnosticsWindowLauncher.h"
#include "tools/forms/frmDiags.h"
#include "ToolChestMenu.h"
#include "wizards/forms/frmToolChest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Before the application object: it is to open its windows on this server.
[[maybe_unused]] const bool kServerStarted = !ownXServer().display().empty();

const QString kToolQuestion = QStringLiteral("Tool not at start. Auto return to start?");

struct CloseBoxWindow : StopWindow {
    CloseBoxWindow() {
        state.Settings.XLimitDir = 1;
        state.Settings.ZLimitDir = 1;
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    void request(Request r) {
        if (r == Request::CloseBox)
            EXPECT_TRUE(pressCloseBox(w)) << "the close could not be sent";
        else
            std::raise(SIGTERM);
    }
};

// The commands from the request on, and the board time of the first "Q" among them (-1: none).
std::pair<QStringList, double> afterRequest(const std::vector<BoardSimulator::TimedCommand>& log,
                                            size_t from) {
    QStringList after;
    double stopAt = -1;
    for (size_t i = from; i < log.size(); ++i) {
        after << log[i].command;
        if (stopAt < 0 && log[i].command == QLatin1String("Q"))
            stopAt = log[i].at;
    }
    return {after, stopAt};
}

// Only ends a test whose request was lost: a minute after it is started, the modal window up is
// closed by hand (a held jog key released first, then the jog window's Exit), and again each
// second while one is up, so that the test fails rather than hangs.
struct ClosedByHand {
    ClosedByHand() {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* top = QApplication::activeModalWidget();
            if (auto* jog = qobject_cast<rx720Jog*>(top)) {
                QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : jog,
                                  Qt::Key_2, Qt::KeypadModifier);
                jog->cmdExit->click();
            } else if (auto* dialog = qobject_cast<QDialog*>(top)) {
                dialog->reject();
            } else {
                return;
            }
            closed = true;
            timer.start(1000);
        });
    }
    void start() { timer.start(60000); }
    void stop() { timer.stop(); }
    QTimer timer;
    bool closed = false;
};

void report(const char* scenario, const QStringList& after) {
    std::printf("CLOSEBOX|%s|%s\n", scenario, squeezed(after).toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("closebox", squeezed(after).toStdString());
}

// ---- the close box and the end request while an operation's modal window is up

enum class Operation { IdleInteractive, TypedLine, MoveToPoint, Jog };

struct ModalCase {
    const char* name;
    Operation operation;
    Request request;
};

class frmMainCloseUnderAModalWindow : public ::testing::TestWithParam<ModalCase> {};

TEST_P(frmMainCloseUnderAModalWindow, TheBoardStopsTheWindowsCloseThenTheExitAsks) {
    const ModalCase c = GetParam();
    ASSERT_TRUE(kServerStarted) << "Xvfb did not start";
    CloseBoxWindow r;
    r.clearLog();
    const auto start = r.counters();
    QStringList asked;
    bool handlerReturned = false, askedBeforeTheEnd = false;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        asked << box.text;
        if (!handlerReturned)
            askedBeforeTheEnd = true;
        r.prompts.answers.push_front(AnswerNo);
    };
    bool windowUp = false;
    auto underWay = [&] {
        const auto now = r.counters();
        switch (c.operation) {
        case Operation::IdleInteractive:
            return windowUp;
        case Operation::TypedLine:
            return start[1] - now[1] > 320;
        default:
            return now[0] - start[0] > 800;
        }
    };
    size_t requestedAt = 0;
    double requestedTime = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (requestedTime >= 0 || !underWay())
            return;
        watch.stop();
        requestedAt = r.timedLog().size();
        requestedTime = r.boardNow();
        operatorActs(r, [&] { r.request(c.request); });
    });
    ClosedByHand lost;
    watch.start(2);
    switch (c.operation) {
    case Operation::IdleInteractive:
        onModal<frmInteractiveCmd>([&](frmInteractiveCmd*) {
            windowUp = true;
            lost.start();
        });
        r.action("mnuRunInterCmd")->trigger();
        break;
    case Operation::TypedLine:
        onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
            dialog->txtInteractiveCmd->setText(QStringLiteral("G01 Z-2 F2"));
            dialog->cmdAccept->click();
            lost.start();
        });
        r.action("mnuRunInterCmd")->trigger();
        break;
    case Operation::MoveToPoint:
        onModal<frmMove2Point>([&](frmMove2Point* window) {
            acceptTwoInchesAtTen(window);
            lost.start();
        });
        r.action("cmdMoveTool")->trigger();
        break;
    case Operation::Jog:
        onModal<rx720Jog>([&](rx720Jog* jog) {
            jog->optFreeForm->setChecked(true);
            QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : jog;
            // Held until the window goes: the exit's stop ends the jog.
            lost.start();
            QTest::keyPress(keys, Qt::Key_2, Qt::KeypadModifier);
        });
        r.action("mnuCtrlJog")->trigger();
        break;
    }
    handlerReturned = true;
    watch.stop();
    ASSERT_GE(requestedTime, 0) << "the operation never got under way";
    EXPECT_FALSE(lost.closed) << "the request never closed the operation's window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !r.w.isVisible(); }, 60000))
        << "the window stayed open: " << asked.join('|').toStdString();
    lost.stop();

    const auto [after, stopAt] = afterRequest(r.timedLog(), requestedAt);
    report(c.name, after);
    ASSERT_GE(stopAt, 0) << "no stop reached the board: " << squeezed(after).toStdString();
    EXPECT_LE(stopAt - requestedTime, 0.5) << squeezed(after).toStdString();
    const qsizetype stop = after.indexOf(QStringLiteral("Q"));
    for (const QString& command : after.mid(0, stop))
        EXPECT_TRUE(isBoardQuery(command)) << squeezed(after).toStdString();
    for (const QString& command : after.mid(stop))
        EXPECT_TRUE(mayFollowTheExitsStop(command)) << squeezed(after).toStdString();
    EXPECT_TRUE(after.mid(stop).contains(QStringLiteral("C1,1")))
        << "the outputs stayed on: " << squeezed(after).toStdString();
    EXPECT_FALSE(askedBeforeTheEnd) << asked.join('|').toStdString();
    EXPECT_FALSE(r.moving());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, frmMainCloseUnderAModalWindow,
    ::testing::Values(
        ModalCase{"IdleInteractiveCloseBox", Operation::IdleInteractive, Request::CloseBox},
        ModalCase{"IdleInteractiveEndRequest", Operation::IdleInteractive, Request::EndRequest},
        ModalCase{"TypedLineCloseBox", Operation::TypedLine, Request::CloseBox},
        ModalCase{"MoveToPointCloseBox", Operation::MoveToPoint, Request::CloseBox},
        ModalCase{"JogCloseBox", Operation::Jog, Request::CloseBox}),
    [](const ::testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.name); });

// ---- the same while a stepper turret turns for the tool chest's Advance

enum class Turn { ToolChestAdvance };

struct TurnCase {
    const char* name;
    Turn turn;
    Request request;
};

class frmMainCloseDuringATurretTurn : public ::testing::TestWithParam<TurnCase> {};

// A stepper turret of four tools, 400 steps a station, 40 back into its lock, turning at 40
// steps a second: a turn takes eleven seconds of the board's time. The request comes once the
// turret has turned 80 steps: the board is stopped at once, the window the turn came from
// closes, and the program ends. (What the turret does after the stop is the turn's own wait's.)
TEST_P(frmMainCloseDuringATurretTurn, TheBoardStopsAndTheProgramEnds) {
    const TurnCase c = GetParam();
    ASSERT_TRUE(kServerStarted) << "Xvfb did not start";
    CloseBoxWindow r;
    MachineSettings& s = r.state.Settings;
    s.ToolChangePause = 0;
    setStepperTurret(s, 4, 400, 40, 40);
    s.SpindleSpeedPause = 0;
    r.state.Machine.CurrentTool = 1;
    ParametersMenu parameters(r, r.servedBoardClock);
    ToolChestMenu chest(r, parameters, r.servedBoardClock, &r.state.Run.Operation);
    r.prompts.onBox = [&](const ScriptedPrompts::Box&) {
        r.prompts.answers.push_front(AnswerNo);
    };
    const int32_t from = r.counters()[2];
    size_t requestedAt = 0;
    double requestedTime = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (requestedTime >= 0 || r.counters()[2] - from <= 80)
            return;
        watch.stop();
        requestedAt = r.timedLog().size();
        requestedTime = r.boardNow();
        operatorActs(r, [&] { r.request(c.request); });
    });
    ClosedByHand lost;
    watch.start(2);
    onModal<frmToolChest>([&](frmToolChest* window) {
        lost.start();
        window->cmdAdvanceToolTurret->click();
    });
    r.action("mnuToolsToolGeom")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !r.w.isVisible(); }, 60000))
        << "the window stayed open";
    watch.stop();
    lost.stop();
    ASSERT_GE(requestedTime, 0) << "the turret never turned";
    EXPECT_FALSE(lost.closed) << "the request never closed the window the turn came from";
    const auto [after, stopAt] = afterRequest(r.timedLog(), requestedAt);
    report(c.name, after);
    ASSERT_GE(stopAt, 0) << "no stop reached the board: " << squeezed(after).toStdString();
    EXPECT_LE(stopAt - requestedTime, 0.5) << squeezed(after).toStdString();
    const qsizetype stop = after.indexOf(QStringLiteral("Q"));
    for (const QString& command : after.mid(0, stop))
        EXPECT_TRUE(isBoardQuery(command)) << squeezed(after).toStdString();
    EXPECT_FALSE(r.moving());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, frmMainCloseDuringATurretTurn,
    ::testing::Values(
        TurnCase{"ToolChestAdvanceCloseBox", Turn::ToolChestAdvance, Request::CloseBox},
        TurnCase{"ToolChestAdvanceEndRequest", Turn::ToolChestAdvance, Request::EndRequest}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// ---- a second request while the exit returns the tool to the start

class frmMainSecondCloseDuringTheExit : public ::testing::TestWithParam<Request> {};

// The tool stands an inch out on X and an inch in on Z; the close box asks the exit's tool
// question, Yes starts the return. The second request, once the return is well under way along
// Z, stops it at once: the tool stays short of the start, nothing moves afterwards and nothing
// reaches the board but the exit's own outputs off, and the exit goes on to its end.
TEST_P(frmMainSecondCloseDuringTheExit, StopsTheReturnAndTheExitEnds) {
    const Request second = GetParam();
    ASSERT_TRUE(kServerStarted) << "Xvfb did not start";
    CloseBoxWindow r;
    const auto start = r.counters();
    r.onBoard([](BoardSimulator& sim) {
        sim.panelMove({8000, -6400, 0, 0});
        return 0;
    });
    ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    // The program knows where the panel took the tool.
    r.state.Machine.mxpos += 1.0f;
    r.state.Machine.mzpos -= 1.0f;
    const auto away = r.counters();
    QStringList asked;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        asked << box.text;
        r.prompts.answers.push_front(box.text == kToolQuestion ? AnswerYes : AnswerNo);
    };
    size_t requestedAt = 0;
    double requestedTime = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (requestedTime >= 0 || r.counters()[1] - away[1] <= 800)
            return;
        watch.stop();
        requestedAt = r.timedLog().size();
        requestedTime = r.boardNow();
        operatorActs(r, [&] { r.request(second); });
    });
    watch.start(2);
    ASSERT_TRUE(pressCloseBox(r.w));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !r.w.isVisible(); }, 120000))
        << "the window stayed open: " << asked.join('|').toStdString();
    watch.stop();
    ASSERT_TRUE(asked.contains(kToolQuestion)) << asked.join('|').toStdString();
    ASSERT_GE(requestedTime, 0) << "the return to start never got under way";

    const auto [after, stopAt] = afterRequest(r.timedLog(), requestedAt);
    report(second == Request::CloseBox ? "SecondCloseBoxInTheExitsReturn"
                                       : "EndRequestInTheExitsReturn",
           after);
    ASSERT_GE(stopAt, 0) << "no stop reached the board: " << squeezed(after).toStdString();
    EXPECT_LE(stopAt - requestedTime, 0.5) << squeezed(after).toStdString();
    const qsizetype stop = after.indexOf(QStringLiteral("Q"));
    for (const QString& command : after.mid(stop))
        EXPECT_TRUE(mayFollowTheExitsStop(command)) << squeezed(after).toStdString();
    EXPECT_FALSE(r.moving());
    // The leg under way ended short of the start, and no other began.
    const auto end = r.counters();
    EXPECT_NE(end[1], start[1]) << "the return went on to the start";
    EXPECT_TRUE(after.filter(QRegularExpression(QStringLiteral("^M"))).isEmpty())
        << squeezed(after).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Requests, frmMainSecondCloseDuringTheExit,
                         ::testing::Values(Request::CloseBox, Request::EndRequest),
                         [](const ::testing::TestParamInfo<Request>& info) {
                             return std::string(info.param == Request::CloseBox ? "CloseBox"
                                                                                : "EndRequest");
                         });

// ---- the end of an exit that cannot wait for the operator or the board

class frmMainCloseDuringDiagnostics : public ::testing::TestWithParam<Request> {};

// The request comes while Diagnostics runs its axis test, whose window refuses to close while
// the test moves the machine: the board is stopped at once, the window closes as soon as its
// test has wound up, and the program ends without anyone closing Diagnostics by hand.
TEST_P(frmMainCloseDuringDiagnostics, TheWindowClosesOnceItsTestHasStoppedAndTheProgramEnds) {
    const Request request = GetParam();
    ASSERT_TRUE(kServerStarted) << "Xvfb did not start";
    CloseBoxWindow r;
    FakePrinterInfo printers;
    DiagnosticsWindowLauncherQt diagnostics(r.state, r.w.engine(),
                                            {r.servedBoardClock, r.w.eventPump(), r.errors,
                                             r.prompts, r.paths, printers, r.w.runDialogs(),
                                             r.w.interfaceLock()},
                                            &r.w);
    r.w.setDiagnosticsWindow(diagnostics);
    MachineSettings& s = r.state.Settings;
    s.XLimitDir = 1;
    s.ZLimitDir = -1;
    s.XWillTest = 1;
    s.ZWillTest = 1;
    const auto start = r.counters();
    r.onBoard([&start](BoardSimulator& sim) {
        sim.setLimit(1, 0, start[0] + 4000);
        sim.setLimit(2, 1, start[1] - 1600);
        return 0;
    });
    r.prompts.onBox = [&](const ScriptedPrompts::Box&) {
        r.prompts.answers.push_front(AnswerNo);
    };
    size_t requestedAt = 0;
    double requestedTime = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (requestedTime >= 0 || std::abs(r.counters()[0] - start[0]) <= 400)
            return;
        watch.stop();
        requestedAt = r.timedLog().size();
        requestedTime = r.boardNow();
        operatorActs(r, [&] { r.request(request); });
    });
    bool begun = false;
    ClosedByHand lost;
    onModal<frmDiags>([&](frmDiags* window) {
        begun = true;
        watch.start(2);
        lost.start();
        window->findChild<QPushButton*>(QStringLiteral("cmdBegin"))->click();
    });
    r.action("mnuCtrlDiag")->trigger();
    ASSERT_TRUE(begun) << "Diagnostics did not open";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !r.w.isVisible(); }, 60000))
        << "the window stayed open";
    watch.stop();
    lost.stop();
    ASSERT_GE(requestedTime, 0) << "the axis test never got under way";
    EXPECT_FALSE(lost.closed) << "Diagnostics had to be closed by hand";
    const auto [after, stopAt] = afterRequest(r.timedLog(), requestedAt);
    report(request == Request::CloseBox ? "CloseBoxInDiagnostics" : "EndRequestInDiagnostics",
           after);
    ASSERT_GE(stopAt, 0) << "no stop reached the board: " << squeezed(after).toStdString();
    EXPECT_LE(stopAt - requestedTime, 0.5) << squeezed(after).toStdString();
    EXPECT_FALSE(r.moving());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
}

INSTANTIATE_TEST_SUITE_P(Requests, frmMainCloseDuringDiagnostics,
                         ::testing::Values(Request::CloseBox, Request::EndRequest),
                         [](const ::testing::TestParamInfo<Request>& info) {
                             return std::string(info.param == Request::CloseBox ? "CloseBox"
                                                                                : "EndRequest");
                         });

// ---- an operation that does not end after the exit's stop

// A window over the main window that never lets itself be closed, as an operation's window
// stuck in its work would be.
class WindowThatWillNotClose final : public QDialog {
public:
    explicit WindowThatWillNotClose(QWidget* owner) : QDialog(owner) {
        setWindowTitle(QStringLiteral("Stuck Operation"));
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
    void reject() override {}
};

class frmMainCloseOverAWindowThatWillNotClose : public ::testing::TestWithParam<Request> {};

// The request comes while such a window is up: the exit waits a bounded time for it, then a box
// names what did not end and the program ends without it, not never.
TEST_P(frmMainCloseOverAWindowThatWillNotClose, TheExitSaysWhatDidNotEndAndEndsWithinItsBound) {
    const Request request = GetParam();
    ASSERT_TRUE(kServerStarted) << "Xvfb did not start";
    CloseBoxWindow r;
    QStringList asked;
    double toldAt = -1;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        asked << box.text;
        if (box.text.contains(QLatin1String("did not close")) && toldAt < 0)
            toldAt = r.boardNow();
        r.prompts.answers.push_front(AnswerNo);
    };
    WindowThatWillNotClose stuck(&r.w);
    double requestedTime = -1, goneAt = -1;
    bool rescued = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (requestedTime < 0) {
            if (QApplication::activeModalWidget() != &stuck || !stuck.isVisible())
                return;
            requestedTime = r.boardNow();
            r.request(request);
            return;
        }
        if (goneAt < 0 && !r.w.isVisible())
            goneAt = r.boardNow();
        // The program has ended over it: the window goes with the test's end.
        if (goneAt >= 0 && stuck.isVisible())
            stuck.done(QDialog::Rejected);
        // Before the bound a lost exit would wait for ever: the window is taken away by hand
        // after a minute of the board's time, so that the test fails rather than hangs.
        if (stuck.isVisible() && goneAt < 0 && r.boardNow() - requestedTime > 60) {
            rescued = true;
            stuck.done(QDialog::Rejected);
        }
    });
    watch.start(2);
    stuck.exec();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !r.w.isVisible(); }, 60000))
        << "the window stayed open";
    if (goneAt < 0)
        goneAt = r.boardNow();
    watch.stop();
    ASSERT_GE(requestedTime, 0) << "the window never came up";
    EXPECT_FALSE(rescued) << "the exit waited for the window for ever";
    const QString told = QStringLiteral(
        "The window \"Stuck Operation\" did not close within 10 seconds of the stop. The program "
        "ends without waiting for it: check the machine before you switch it off.");
    EXPECT_EQ(asked.count(told), 1) << asked.join('|').toStdString();
    // Told once the bound has passed, and the program gone soon after (the exit's own steps).
    EXPECT_GE(toldAt - requestedTime, 10.0);
    EXPECT_LE(goneAt - requestedTime, 20.0) << "the exit took " << goneAt - requestedTime << " s";
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, frmMainCloseOverAWindowThatWillNotClose,
                         ::testing::Values(Request::CloseBox, Request::EndRequest),
                         [](const ::testing::TestParamInfo<Request>& info) {
                             return std::string(info.param == Request::CloseBox ? "CloseBox"
                                                                                : "EndRequest");
                         });

// The spindle runs (output 1 on) and the board falls silent before the close: the exit ends,
// and its box names the output the board never confirmed off, and no other.
TEST(frmMainCloseOnASilentBoard, TheExitEndsAndSaysWhichOutputWasLeftOn) {
    ASSERT_TRUE(kServerStarted) << "Xvfb did not start";
    CloseBoxWindow r;
    r.state.Settings.SpindleSpeedPause = 0;
    QStringList boxes;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        boxes << box.text;
        r.prompts.answers.push_front(AnswerNo);
    };
    auto* spindle = r.w.findChild<QToolButton*>(QStringLiteral("cmdSpindleCtrl"));
    ASSERT_NE(spindle, nullptr);
    spindle->click();
    ASSERT_EQ(r.onBoard([](BoardSimulator& sim) { return sim.outputs(); })[1], 0)
        << "the spindle's output is not on";
    boxes.clear();
    r.onBoard([](BoardSimulator& sim) {
        sim.silenceFrom(1);
        return 0;
    });
    ASSERT_TRUE(pressCloseBox(r.w));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !r.w.isVisible(); }, 120000))
        << "the window stayed open: " << boxes.join('|').toStdString();
    EXPECT_EQ(r.onBoard([](BoardSimulator& sim) { return sim.outputs(); })[1], 0);
    EXPECT_EQ(boxes.filter(QStringLiteral("may still be on")),
              QStringList{QStringLiteral("Output 1 may still be on: the controller never "
                                         "confirmed that it was switched off.\r\rSwitch the "
                                         "machine off at its main switch.")})
        << boxes.join('|').toStdString();
}

} // namespace
