// Two things the board is trusted with after a line was cut short, from the real main window with
// the simulator behind COM1:
// - Retract Last Move after a typed line cancelled part-way takes the board back to the point
//   the line started from, follows that move until the board ends it (a board slow to start
//   the move stands at first), and the next typed line goes on from there; a G92 in force
//   during the line, or typed after it, names the point anew but does not move it.
// - A board lost in a run with outputs on, then connected again (Options > Machine Parameters,
//   Accept, "RX720 Reconnected" Yes), is given every output as the window shows it (off after the
//   stop) before any other command but the stop itself.
//
// - Retract Last Move after a board lost inside a canned cycle (continuous contouring on) and
//   connected again sends its moves each alone, never into a contour block nothing closes, and
//   the board carries them out.
//
// Each scenario prints one line, "RETRACT|..." or "RECONNECT|...", for the closing note.
//
// The window's clock runs as fast as the served board (ten times the wall clock).
#include "ParametersMenu.h"
#include "TypedLineWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <QPushButton>

namespace {

void printLine(const char* property, const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty(property, line.toStdString());
}

// ---- Retract Last Move

struct RetractCase {
    const char* name;
    QStringList before; // typed first, each to its end
    QString line;       // the line cancelled part-way
    QStringList after;  // typed after the cancel, before the retract
    QStringList next;   // typed after the retract: puts X at 0.6 in on the machine
};

void PrintTo(const RetractCase& c, std::ostream* os) {
    *os << c.name;
}

class frmMainRetractLastMove : public ::testing::TestWithParam<RetractCase> {};

// Every case starts its line at X 0.5, Z 0.25 on the machine (4000, 1600 steps) and cancels it
// once the board has travelled 300 steps. The retract's move stands for a moment before the
// board starts it, as on a drive slow to start: counters that do not change are no end.
TEST_P(frmMainRetractLastMove, TakesTheBoardBackToTheLineStartAndTheNextLineGoesOnFromThere) {
    const RetractCase& c = GetParam();
    TypedLineWindow r;
    r.typeLines(c.before);
    ASSERT_EQ(r.counters()[0], xSteps(0.5));
    ASSERT_EQ(r.counters()[1], zSteps(0.25));
    const auto start = r.counters();

    bool cancelled = false;
    r.typeLines({c.line}, [&](frmInteractiveCmd* dialog) {
        const auto now = r.counters();
        if (cancelled || std::abs(now[0] - start[0]) + std::abs(now[1] - start[1]) < 300)
            return;
        cancelled = true;
        dialog->cmdCancel->click();
    });
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(cancelled) << "the line ended before its cancel";
    ASSERT_FALSE(r.moving());
    const auto stopped = r.counters();
    ASSERT_NE(stopped, start);
    r.typeLines(c.after);

    r.onBoard([](BoardSimulator& sim) {
        sim.setStartDelay(0, 0.5);
        sim.setStartDelay(1, 0.5);
        return 0;
    });
    r.prompts.boxes.clear();
    r.clearLog();
    r.action("mnuRunRetractLastMove")->trigger();
    const bool movingAfter = r.moving();
    const QStringList retract = r.commandLog();
    r.onBoard([](BoardSimulator& sim) {
        sim.setStartDelay(0, 0);
        sim.setStartDelay(1, 0);
        return 0;
    });
    EXPECT_FALSE(movingAfter) << "the retract was taken as over while the board still had it: "
                              << squeezed(retract).toStdString();
    ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    EXPECT_EQ(r.counters()[0], start[0]) << squeezed(retract).toStdString();
    EXPECT_EQ(r.counters()[1], start[1]) << squeezed(retract).toStdString();
    // The program stands where the board does.
    EXPECT_FLOAT_EQ(r.state.Machine.mxpos, 0.5f);
    EXPECT_FLOAT_EQ(r.state.Machine.mzpos, 0.25f);
    const QStringList boxes = r.boxTexts();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QStringLiteral(" / ")).toStdString();

    r.clearLog();
    r.typeLines(c.next);
    const QStringList next = r.commandLog();
    EXPECT_FALSE(r.moving());
    EXPECT_EQ(r.counters()[0], xSteps(0.6)) << squeezed(next).toStdString();
    EXPECT_EQ(r.counters()[1], start[1]) << "Z moved: " << squeezed(next).toStdString();

    QStringList moves;
    for (const QString& command : retract + QStringList{QStringLiteral("|")} + next)
        if (motionCommand(command) || command == QLatin1String("|"))
            moves << command;
    printLine("retract", QStringLiteral("RETRACT|%1|cancelled at %2,%3|back at %4,%5|")
                                 .arg(QLatin1String(c.name))
                                 .arg(stopped[0])
                                 .arg(stopped[1])
                                 .arg(start[0])
                                 .arg(start[1]) +
                             (boxes.isEmpty() ? QStringLiteral("none") : boxes.join(" / ")) +
                             QLatin1Char('|') + moves.join(QLatin1Char(' ')));
}

INSTANTIATE_TEST_SUITE_P(
    CancelledTypedG01, frmMainRetractLastMove,
    ::testing::Values(RetractCase{"NoOffset",
                                  {QStringLiteral("G00 X0.5 Z0.25")},
                                  QStringLiteral("G01 X0.3 Z-0.6 F10"),
                                  {},
                                  {QStringLiteral("G00 X0.6")}},
                      // The offsets of G92 X1 Z1 at (0.5, 0.25): 0.5 in X, 0.75 in Z; the line's
                      // target is (0.3, -0.35) on the machine.
                      RetractCase{"OffsetDuringTheLine",
                                  {QStringLiteral("G00 X0.5 Z0.25"), QStringLiteral("G92 X1 Z1")},
                                  QStringLiteral("G01 X0.8 Z0.4 F10"),
                                  {},
                                  {QStringLiteral("G00 X1.1")}},
                      // Where the cancel left the tool is named (1, 1): the offsets depend on that
                      // point, so the next line moves X by 0.1 in from the line's start.
                      RetractCase{"OffsetAfterTheLine",
                                  {QStringLiteral("G00 X0.5 Z0.25")},
                                  QStringLiteral("G01 X0.3 Z-0.6 F10"),
                                  {QStringLiteral("G92 X1 Z1")},
                                  {QStringLiteral("G91"), QStringLiteral("G00 X0.1"),
                                   QStringLiteral("G90")}}),
    [](const ::testing::TestParamInfo<RetractCase>& info) { return std::string(info.param.name); });

// ---- outputs after a lost board is connected again

// The spindle (1), the coolant (2) and AUX 4 (8) on in a run; the board falls silent half way
// through the run's feed, so the stop's outputs-off never reaches it and its relays stay on. The
// connection again gives it every output as the window shows it, all off, first thing after
// the stop.
TEST(frmMainReconnect, GivesTheBoardEveryOutputAsShownBeforeAnyOtherCommand) {
    TypedLineWindow r;
    r.typeLines({QStringLiteral("G00 X0.5 Z0.25")});
    if (HasFatalFailure())
        return;
    r.load(QStringLiteral("M03 S300\r\nM08\r\nM43\r\nG01 Z-0.6 F10\r\nM02\r\n"));
    r.onBoard([](BoardSimulator& sim) {
        sim.silenceHalfWayThrough(QStringLiteral("M"));
        return 0;
    });
    r.prompts.boxes.clear();
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_EQ(r.state.Link.RX720InUse, 0) << "the board was never taken as lost";
    const QStringList lostBoxes = r.boxTexts();
    const auto onAtTheLoss = r.onBoard([](BoardSimulator& sim) { return sim.outputs(); }); // 0 = on
    ASSERT_EQ(onAtTheLoss[1], 0) << "the spindle was not on when the board fell silent";
    ASSERT_EQ(onAtTheLoss[2], 0);
    ASSERT_EQ(onAtTheLoss[8], 0);
    // The window shows them off.
    EXPECT_EQ(r.state.Machine.SpindleState, 0);
    EXPECT_EQ(r.state.Machine.CoolantOn, 0);
    EXPECT_EQ(r.state.Machine.Aux4On, 0);

    ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    r.onBoard([](BoardSimulator& sim) {
        sim.silenceFrom(0);
        sim.clearLog();
        return 0;
    });
    ParametersMenu menu(r, r.servedBoardClock);
    r.prompts.onBox = [&r](const ScriptedPrompts::Box& box) {
        if (box.title == QLatin1String("RX720 Reconnected") && box.buttons == MsgButtons::YesNo)
            r.prompts.answers.push_front(AnswerYes);
    };
    menu.accept();
    r.prompts.onBox = nullptr;
    ASSERT_EQ(r.state.Link.RX720InUse, 1);
    const QStringList log = r.commandLog();

    const auto outputs = r.onBoard([](BoardSimulator& sim) { return sim.outputs(); });
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(outputs[size_t(n)], 1) << "output " << n << " on after the reconnect";
    // The stop the connection begins with, then the eight outputs, then the rest.
    qsizetype first = 0;
    while (first < log.size() && log[first] == QLatin1String("Q"))
        ++first;
    QStringList expected;
    for (int n = 1; n <= 8; ++n)
        expected << QStringLiteral("C%1,1").arg(n);
    EXPECT_EQ(log.mid(first, 8).join(QLatin1Char(' ')).toStdString(),
              expected.join(QLatin1Char(' ')).toStdString())
        << squeezed(log).toStdString();

    printLine("reconnect",
              QStringLiteral("RECONNECT|lost in a run with outputs 1, 2, 8 on|outputs after: %1|")
                      .arg([&outputs] {
                          QStringList on;
                          for (int n = 1; n <= 8; ++n)
                              if (outputs[size_t(n)] == 0)
                                  on << QString::number(n);
                          return on.isEmpty() ? QStringLiteral("all off") : on.join(',');
                      }()) +
                  lostBoxes.join(QStringLiteral(" / ")) + QLatin1Char('|') + squeezed(log));
}

// Continuous contouring on; the board falls silent half way through the first feed of a G81
// cycle; connected again (its counters taken), Retract Last Move: no "(30" goes out, every
// command of the retract is answered as sent alone, and the board moves back.
TEST(frmMainReconnect, RetractAfterALossInsideACannedCycleSendsNoOpenBlock) {
    TypedLineWindow r;
    ASSERT_TRUE(r.state.Settings.RX720ContinuousContouring);
    r.typeLines({QStringLiteral("G00 X0.55 Z0")});
    if (HasFatalFailure())
        return;
    r.load(QStringLiteral("G70\r\nG90\r\nM03 S300\r\nG81 X-0.09 Z-0.5 I0.03 F20\r\nG80\r\n"
                          "G00 X0.8\r\nM05\r\nM02\r\n"));
    r.state.Part.ProgramTested = 1;
    r.onBoard([](BoardSimulator& sim) {
        sim.silenceHalfWayThrough(QStringLiteral("M0,"));
        return 0;
    });
    r.prompts.boxes.clear();
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_EQ(r.state.Link.RX720InUse, 0)
        << "the board was never taken as lost: " << r.boxTexts().join('|').toStdString() << " "
        << squeezed(r.commandLog()).toStdString();
    ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    r.onBoard([](BoardSimulator& sim) {
        sim.silenceFrom(0);
        return 0;
    });
    ParametersMenu menu(r, r.servedBoardClock);
    r.prompts.onBox = [&r](const ScriptedPrompts::Box& box) {
        if (box.title == QLatin1String("RX720 Reconnected") && box.buttons == MsgButtons::YesNo)
            r.prompts.answers.push_front(AnswerYes);
    };
    menu.accept();
    r.prompts.onBox = nullptr;
    ASSERT_EQ(r.state.Link.RX720InUse, 1);
    const auto lostAt = r.counters();

    r.prompts.boxes.clear();
    r.clearLog();
    r.action("mnuRunRetractLastMove")->trigger();
    ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    const QStringList retract = r.commandLog();
    const QStringList boxes = r.boxTexts();
    printLine("retract", QStringLiteral("RETRACT|lost inside G81, connected again|at %1,%2|")
                                 .arg(lostAt[0])
                                 .arg(lostAt[1]) +
                             (boxes.isEmpty() ? QStringLiteral("none") : boxes.join(" / ")) +
                             QLatin1Char('|') + squeezed(retract));
    EXPECT_FALSE(retract.contains(QStringLiteral("(30"))) << squeezed(retract).toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QStringLiteral(" / ")).toStdString();
    EXPECT_NE(r.counters(), lostAt) << "nothing moved: " << squeezed(retract).toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
}

} // namespace
