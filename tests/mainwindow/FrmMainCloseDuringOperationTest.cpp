// The window is closed (its close box) or the system asks the program to end (SIGTERM) while a
// machine operation is under way, with the simulator behind COM1: homing, a typed line, a Move
// To Point move and a held jog. The operation is stopped as the operator's Stop stops it (the
// board first, then the counters, then the outputs), it winds up, and only then does the exit
// ask its questions and close the window. Each scenario prints one line, "CLOSE|scenario|commands
// after the request", and records the same as a test property.
#include "display/forms/frmInteractiveCmd.h"
#include "motion/forms/frmMove2Point.h"
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "StopWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

constexpr double kXStepsPerInch = 8000;
constexpr double kZStepsPerInch = 6400;
const QString kToolQuestion = QStringLiteral("Tool not at start. Auto return to start?");

enum class Operation { Homing, TypedLine, MoveToPoint, Jog };

struct CloseCase {
    const char* name;
    Operation operation;
    Request request;
    bool returnToStart = false; // the exit's tool question answered Yes
};

class frmMainCloseDuringOperation : public ::testing::TestWithParam<CloseCase> {};

struct CloseWindow : StopWindow {
    CloseWindow() {
        state.Settings.XLimitDir = 1;
        state.Settings.ZLimitDir = 1;
    }
};

TEST_P(frmMainCloseDuringOperation, TheBoardStopsFirstAndTheExitWaitsForTheOperation) {
    const CloseCase c = GetParam();
    CloseWindow r;
    r.clearLog();
    const auto start = r.counters();
    QStringList asked;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        asked << box.text;
        const bool yes = box.text == kToolQuestion && c.returnToStart;
        r.prompts.answers.push_front(yes ? AnswerYes : AnswerNo);
    };
    // Under way: the moving axis has gone far enough that the stop is seen mid-move.
    auto underWay = [&] {
        const auto now = r.counters();
        switch (c.operation) {
        case Operation::TypedLine:
            return start[1] - now[1] > 320;
        default:
            return now[0] - start[0] > 800;
        }
    };
    qsizetype requestedAfter = -1;
    bool askedBeforeTheEnd = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (requestedAfter >= 0 || !underWay())
            return;
        watch.stop();
        requestedAfter = r.commandLog().size();
        if (c.request == Request::CloseBox) {
            EXPECT_FALSE(r.w.close()) << "the window closed under the operation";
        } else {
            std::raise(SIGTERM);
        }
    });
    // Whatever the exit asks comes once the operation's own handler has returned.
    bool handlerReturned = false;
    r.prompts.onBox = [&, onBox = r.prompts.onBox](const ScriptedPrompts::Box& box) {
        if (!handlerReturned)
            askedBeforeTheEnd = true;
        onBox(box);
    };
    watch.start(2);
    switch (c.operation) {
    case Operation::Homing:
        r.action("mnuCtrlHomeLmts")->trigger();
        break;
    case Operation::TypedLine:
        onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
            dialog->txtInteractiveCmd->setText(QStringLiteral("G01 Z-2 F2"));
            dialog->cmdAccept->click();
            if (dialog->isVisible())
                dialog->reject();
        });
        r.action("mnuRunInterCmd")->trigger();
        break;
    case Operation::MoveToPoint:
        onModal<frmMove2Point>([&](frmMove2Point* window) {
            acceptTwoInchesAtTen(window);
            if (window->isVisible())
                window->cmdCancel->click();
        });
        r.action("cmdMoveTool")->trigger();
        break;
    case Operation::Jog:
        onModal<rx720Jog>([&](rx720Jog* jog) {
            jog->optFreeForm->setChecked(true);
            QApplication::setActiveWindow(jog);
            QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : jog;
            // Held until the window goes: the exit's stop ends the jog.
            QTest::keyPress(keys, Qt::Key_2, Qt::KeypadModifier);
            if (jog->isVisible()) {
                QTest::keyRelease(keys, Qt::Key_2, Qt::KeypadModifier);
                jog->cmdExit->click();
            }
        });
        r.action("mnuCtrlJog")->trigger();
        break;
    }
    handlerReturned = true;
    watch.stop();
    ASSERT_GE(requestedAfter, 0) << "the operation never got under way";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.w.isVisible(); }, 120000))
        << "the window stayed open: " << asked.join('|').toStdString();

    const QStringList log = r.commandLog();
    const QStringList after = log.mid(requestedAfter);
    std::printf("CLOSE|%s|%s\n", c.name, squeezed(after).toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("close", squeezed(after).toStdString());
    const qsizetype stop = after.indexOf(QStringLiteral("Q"));
    ASSERT_GE(stop, 0) << "no stop reached the board: " << squeezed(after).toStdString();
    // Only the polls of the operation under way come before the stop: no output is switched
    // while the board still moves.
    for (const QString& command : after.mid(0, stop))
        EXPECT_TRUE(isBoardQuery(command)) << squeezed(after).toStdString();
    EXPECT_TRUE(after.mid(stop).contains(QStringLiteral("C1,1")))
        << "the outputs stayed on: " << squeezed(after).toStdString();
    EXPECT_FALSE(askedBeforeTheEnd) << asked.join('|').toStdString();
    EXPECT_FALSE(r.moving()) << "the board goes on after the program ended";
    const auto end = r.counters();
    if (c.returnToStart) {
        // The return to start runs once the operation is over, from where it stopped, to its
        // end: the start point, where the tool stood before the operation.
        ASSERT_TRUE(asked.contains(kToolQuestion));
        // Its first command is its speed.
        const qsizetype returnBegins =
            after.indexOf(QRegularExpression(QStringLiteral("V\\d+")), stop);
        ASSERT_GT(returnBegins, stop) << squeezed(after).toStdString();
        for (const QString& command : after.mid(stop, returnBegins - stop))
            EXPECT_TRUE(mayFollowTheExitsStop(command)) << squeezed(after).toStdString();
        EXPECT_EQ(end[0], start[0]);
        EXPECT_EQ(end[1], start[1]);
    } else {
        // Nothing of the operation, nor anything new, started after the stop.
        for (const QString& command : after.mid(stop))
            EXPECT_TRUE(mayFollowTheExitsStop(command)) << squeezed(after).toStdString();
        // The position shown, and kept for the next start, is where the counters stopped.
        EXPECT_LE(std::fabs(r.state.Machine.mxpos * kXStepsPerInch - end[0]), 1.5)
            << r.state.Machine.mxpos << " for " << end[0];
        EXPECT_LE(std::fabs(r.state.Machine.mzpos * kZStepsPerInch - end[1]), 1.5)
            << r.state.Machine.mzpos << " for " << end[1];
        EXPECT_TRUE(end[0] != start[0] || end[1] != start[1]) << "nothing moved";
    }
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, frmMainCloseDuringOperation,
    ::testing::Values(
        CloseCase{"HomingCloseBox", Operation::Homing, Request::CloseBox},
        CloseCase{"HomingEndRequest", Operation::Homing, Request::EndRequest},
        CloseCase{"HomingCloseBoxThenReturnToStart", Operation::Homing, Request::CloseBox, true},
        CloseCase{"TypedLineCloseBox", Operation::TypedLine, Request::CloseBox},
        CloseCase{"TypedLineEndRequest", Operation::TypedLine, Request::EndRequest},
        CloseCase{"MoveToPointCloseBox", Operation::MoveToPoint, Request::CloseBox},
        CloseCase{"MoveToPointEndRequest", Operation::MoveToPoint, Request::EndRequest},
        CloseCase{"JogCloseBox", Operation::Jog, Request::CloseBox},
        CloseCase{"JogEndRequest", Operation::Jog, Request::EndRequest}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
