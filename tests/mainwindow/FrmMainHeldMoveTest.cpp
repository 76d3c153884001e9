// A board that keeps a move pending ("$1") while its counters stand and it reports no hold of its
// own never keeps the program waiting unseen: the real main window against the simulator behind
// COM1, each way of moving the tool pressed as the operator does. The wait ends after the bound
// of the board's time with the board stopped ("Q") before the box that says so; a move the board
// holds by its own hold input is waited for as long as the hold lasts.
#include "links/HeldMoveBound.h"
#include "motion/forms/frmMove2Point.h"
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "ServedBoard.h"
#include "TypeOneLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

enum class Way { RunLine, TypedLine, MoveToPoint, JogWindow, TurretChange };
enum class Board { StandsStill, HeldByItsInput };

struct HeldCase {
    const char* name;
    Way way;
    Board board;
};

// The shipped set-up in Machine mode, with a stepper turret (4 tools, 400 steps a station) for
// the tool change; a feed hold waits without a box.
struct HeldMoveWindow : BoardClockHolder, ServedBoardWindow {
    HeldMoveWindow() : ServedBoardWindow(&boardClock) {
        connectInMachineMode();
        MachineSettings& s = state.Settings;
        s.FeedholdMode = 1;
        s.SpindleSpeedPause = 0;
        s.ToolChangePause = 0;
        s.Axis3Type = 1;
        s.ToolsPerTurret = 4;
        s.StepsPerToolStation = 400;
        s.StepsReverseLock = 40; // the longer wait of a lock-back turret, 60 s
        s.Axis3TurretSpeed = 2000;
        s.Axis3TurretUnrampedSpeed = 300;
        s.Axis3TurretAccel = 10000;
        state.Machine.CurrentTool = 1;
    }
    std::vector<BoardSimulator::TimedCommand> timed() {
        return onBoard([](BoardSimulator& sim) { return sim.timedLog(); });
    }
    double boardNow() {
        return onBoard([](BoardSimulator& sim) { return sim.now(); });
    }
};

void carryOut(HeldMoveWindow& r, Way way) {
    switch (way) {
    case Way::RunLine:
        r.load(QStringLiteral("M03 S500\r\nG01 X0.6 F20\r\nM02\r\n"));
        r.action("mnuRunAutoRun")->trigger();
        break;
    case Way::TurretChange:
        r.load(QStringLiteral("M06 T2\r\nG00 X0.6\r\nM02\r\n"));
        r.action("mnuRunAutoRun")->trigger();
        break;
    case Way::TypedLine: {
        ASSERT_TRUE(typeOneLine(r, QStringLiteral("G01 X0.6 F20")));
        break;
    }
    case Way::MoveToPoint: {
        bool shown = false;
        onModal<frmMove2Point>([&](frmMove2Point* w) {
            shown = true;
            w->optRelative->click();
            w->txtXdist->setText(QStringLiteral("0.5"));
            w->cmdAccept->click();
            w->cmdCancel->click();
        });
        r.action("cmdMoveTool")->trigger();
        ASSERT_TRUE(shown);
        break;
    }
    case Way::JogWindow: {
        bool shown = false;
        onModal<rx720Jog>([&](rx720Jog* jog) {
            shown = true;
            // A measured jog of X+ by distance 6, to its end; then Exit.
            jog->optMM[6]->setChecked(true);
            QTest::mousePress(jog->Xplus, Qt::LeftButton);
            QTest::mouseRelease(jog->Xplus, Qt::LeftButton);
            QTest::mouseClick(jog->cmdExit, Qt::LeftButton);
        });
        r.action("mnuCtrlJog")->trigger();
        ASSERT_TRUE(shown);
        break;
    }
    }
}

bool isMove(const QString& command) {
    return command.size() > 1 && command.at(0) == QLatin1Char('M') &&
           (command.at(1).isDigit() || command.at(1) == QLatin1Char('-'));
}

class frmMainHeldMove : public ::testing::TestWithParam<HeldCase> {};

// StandsStill: every move stands for ever once started, the board answering "$1" and no hold.
// The operation ends about the bound after its move went out: "Q" goes to the board before the
// box, the box names what happened, the run or operation is over (outputs as before it, nothing
// left queued on the board, no operation under way) and the counters on screen are the board's.
// HeldByItsInput: the board's pause input holds the move for half again the bound; the move is
// waited for and ends at its target with no box but the run's own.
TEST_P(frmMainHeldMove, AWaitOnTheBoardEndsOrIsServedAsTheBoardSays) {
    const HeldCase c = GetParam();
    HeldMoveWindow r;
    ASSERT_EQ(r.state.Link.RX720InUse, 1);
    const auto outputsBefore = r.onBoard([](BoardSimulator& sim) { return sim.outputs(); });
    const auto start = r.counters();
    const double heldFor = HeldMoveBound::kSeconds * 1.5;
    r.onBoard([&](BoardSimulator& sim) {
        if (c.board == Board::StandsStill)
            sim.standStill();
        else if (c.way == Way::TurretChange)
            sim.pressPauseAt(2, 100, heldFor);
        else
            sim.pressPauseAt(0, start[0] + 400, heldFor);
        return 0;
    });
    const size_t from = r.timed().size();
    double boxAt = -1;
    size_t commandsAtBox = 0;
    QString heldBox;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (!box.text.contains(QStringLiteral("has not moved")) || boxAt >= 0)
            return;
        heldBox = box.text;
        boxAt = r.boardNow();
        commandsAtBox = r.timed().size();
    };
    carryOut(r, c.way);
    if (HasFatalFailure())
        return;

    const std::vector<BoardSimulator::TimedCommand> timed = r.timed();
    QStringList sent;
    double moveAt = -1;
    for (size_t i = from; i < timed.size(); ++i) {
        sent << timed[i].command;
        if (moveAt < 0 && isMove(timed[i].command))
            moveAt = timed[i].at;
    }
    ASSERT_GE(moveAt, 0) << squeezed(sent).toStdString();
    QStringList boxes;
    for (const auto& b : r.prompts.boxes)
        boxes << b.text.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_FALSE(r.moving());

    if (c.board == Board::StandsStill) {
        ASSERT_GE(boxAt, 0) << "never told: " << boxes.join('|').toStdString();
        const QString expected =
            c.way == Way::TurretChange
                ? QStringLiteral("the controller holds the turret's move but has not moved it "
                                 "for 20 seconds")
                : heldMoveText(c.way == Way::RunLine || c.way == Way::TypedLine);
        EXPECT_TRUE(heldBox.contains(expected)) << heldBox.toStdString();
        EXPECT_GE(boxAt - moveAt, HeldMoveBound::kSeconds);
        EXPECT_LE(boxAt - moveAt, HeldMoveBound::kSeconds + 8);
        // The board was stopped after the move went out and before the box came up.
        bool stoppedFirst = false;
        for (size_t i = from; i < commandsAtBox; ++i)
            if (timed[i].at >= moveAt && timed[i].command == QLatin1String("Q"))
                stoppedFirst = true;
        EXPECT_TRUE(stoppedFirst) << squeezed(sent).toStdString();
        const auto end = r.counters();
        EXPECT_EQ(end[0], start[0]);
        EXPECT_EQ(end[1], start[1]);
        EXPECT_EQ(r.state.Machine.CurrentTool, 1);
        EXPECT_EQ(r.onBoard([](BoardSimulator& sim) { return sim.outputs(); }), outputsBefore);
    } else {
        EXPECT_TRUE(heldBox.isEmpty()) << heldBox.toStdString();
        const double pressed = r.onBoard([](BoardSimulator& sim) { return sim.pausePressedAt(); });
        const double released =
            r.onBoard([](BoardSimulator& sim) { return sim.pauseReleasedAt(); });
        ASSERT_GE(pressed, 0) << squeezed(sent).toStdString();
        EXPECT_GE(released - pressed, heldFor - 0.01);
        const auto end = r.counters();
        if (c.way == Way::TurretChange) {
            EXPECT_EQ(end[2], start[2] + 400);
            EXPECT_EQ(r.state.Machine.CurrentTool, 2);
        } else {
            EXPECT_EQ(end[0], c.way == Way::MoveToPoint ? start[0] + 4000 : 4800);
        }
        for (const QString& b : boxes)
            EXPECT_TRUE(b.startsWith(QStringLiteral("End of Program.")) ||
                        b.startsWith(QStringLiteral("Untested part program")))
                << b.toStdString();
    }
    std::printf("HELDMOVE|%s|%s|%s\n", c.name, boxes.join(QStringLiteral(" / ")).toLocal8Bit().constData(),
                squeezed(sent.mid(sent.size() > 12 ? sent.size() - 12 : 0)).toLocal8Bit().constData());
    std::fflush(stdout);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, frmMainHeldMove,
    ::testing::Values(HeldCase{"RunLineStandsStill", Way::RunLine, Board::StandsStill},
                      HeldCase{"TypedLineStandsStill", Way::TypedLine, Board::StandsStill},
                      HeldCase{"MoveToPointStandsStill", Way::MoveToPoint, Board::StandsStill},
                      HeldCase{"JogWindowStandsStill", Way::JogWindow, Board::StandsStill},
                      HeldCase{"TurretChangeStandsStill", Way::TurretChange, Board::StandsStill},
                      HeldCase{"RunLineHeldByItsInput", Way::RunLine, Board::HeldByItsInput},
                      HeldCase{"MoveToPointHeldByItsInput", Way::MoveToPoint,
                               Board::HeldByItsInput}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

} // namespace
