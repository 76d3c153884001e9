// The ways back after a stop, from the real main window with the simulator behind COM1 (the
// shipped inch set-up, continuous contouring on), a run stopped with the pause box's "Stop
// Program" part-way through a feed:
// - Run > Retract Last Move goes back along the move the board was making to where the board
//   began it, never on towards the stopped line's end, and along an arc's chords, never across
//   the arc;
// - Run > Continue with no stopped run (after a run that reached its end, the caret moved) says
//   there is nothing to continue and sends nothing;
// - the way back a refusal names, followed as the box names it (Run > Auto Run, the line entered
//   in "Run From Line #"), offers that line, and runs it with the spindle and the coolant as the
//   lines before it left them, from the point it starts from;
// - File > Save As under another name, the text unchanged, keeps the stopped run.
//
// The retract and the way back print one line each, "RETRACT|..." or "WAY-BACK|...", with what
// the board was sent, for the closing note.
#include "StoppedRunRig.h"
#include "TypedLineWindow.h"
#include "TypeOneLine.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kXPerInch = 8000, kZPerInch = 6400;

struct Steps {
    double x = 0, z = 0;
};
double apart(Steps a, Steps b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The ends of the moves in the board's log from `from` on, starting at `at`.
std::vector<Steps> endsOf(const QStringList& log, qsizetype from, Steps at) {
    std::vector<Steps> ends;
    for (const auto& e :
         endsOfMoves(log.mid(from), {int32_t(std::lround(at.x)), int32_t(std::lround(at.z))}))
        ends.push_back({double(e[0]), double(e[1])});
    return ends;
}

Steps countersOf(TypedLineWindow& r) {
    const auto c = r.counters();
    return {double(c[0]), double(c[1])};
}

// Retract Last Move after a stop part-way through a feed, a straight one and an arc (G03 from
// X 0.5 Z 0 about X 0.5 Z -0.2): every move of the retract takes the board farther from the
// stopped line's end, and along the path the line cut: a straight feed back to its start, an
// arc back along chords whose ends lie on it, to a point behind where it stopped.
TEST(frmMainStoppedRunWayBack, RetractLastMoveGoesBackAlongTheStoppedMoveNeverOnToItsEnd) {
    struct Case {
        const char* name;
        const char* program;
        std::function<bool(const std::array<int32_t, 4>&)> underWay;
        Steps lineEnd;
        bool arc;
    } const cases[] = {
        {"StraightFeed",
         "G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM03 S800\r\nG01 X0.3 Z-0.5 F30\r\nG00 X0.6\r\n"
         "G00 Z0.3\r\nM05\r\nM02\r\n",
         [](const std::array<int32_t, 4>& c) { return c[1] < -0.05 * kZPerInch; },
         {0.3 * kXPerInch, -0.5 * kZPerInch},
         false},
        {"Arc",
         "G70\r\nG90\r\nG75\r\nG00 X0.5 Z0.05\r\nM03 S800\r\nG01 Z0 F30\r\n"
         "G03 X0.5 Z-0.4 I0 K-0.2 F10\r\nG00 X0.8\r\nM05\r\nM02\r\n",
         [](const std::array<int32_t, 4>& c) { return c[1] < -0.15 * kZPerInch; },
         {0.5 * kXPerInch, -0.4 * kZPerInch},
         true},
    };
    const Steps centre{0.5 * kXPerInch, -0.2 * kZPerInch};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypedLineWindow r;
        r.load(QString::fromLatin1(c.program));
        runAndStop(r, c.underWay);
        if (HasFatalFailure())
            return;
        const Steps stopped = countersOf(r);
        const qsizetype before = r.commandLog().size();
        const size_t boxes = r.prompts.boxes.size();
        r.action("mnuRunRetractLastMove")->trigger();
        ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        const QStringList log = r.commandLog();
        const QString sent = squeezed(log.mid(before));
        EXPECT_EQ(r.prompts.boxes.size(), boxes) << r.boxTexts().join('|').toStdString();
        const std::vector<Steps> ends = endsOf(log, before, stopped);
        ASSERT_FALSE(ends.empty()) << "nothing moved: " << sent.toStdString();
        Steps at = stopped;
        for (const Steps& e : ends) {
            EXPECT_GT(apart(e, c.lineEnd), apart(at, c.lineEnd) - 2)
                << "towards the line's end, to " << e.x << "," << e.z << ": " << sent.toStdString();
            if (c.arc) {
                // The arc's radius in steps along each axis: 0.2 in.
                const double r =
                    std::hypot((e.x - centre.x) / kXPerInch, (e.z - centre.z) / kZPerInch);
                EXPECT_NEAR(r, 0.2, 0.001)
                    << "off the arc at " << e.x << "," << e.z << ": " << sent.toStdString();
            }
            at = e;
        }
        std::printf("RETRACT|%s|stopped at %.0f,%.0f|%s\n", c.name, stopped.x, stopped.z,
                    sent.toLocal8Bit().constData());
        std::fflush(stdout);
        const Steps back = countersOf(r);
        if (!c.arc) {
            EXPECT_EQ(back.x, 0.5 * kXPerInch) << sent.toStdString();
            EXPECT_EQ(back.z, 0.25 * kZPerInch) << sent.toStdString();
        }
        EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    }
}

// The program under G92 X1 Z1 run to its end; the caret taken to the top and down a line;
// Continue: one box that says there is nothing to continue, and nothing reaches the board.
TEST(frmMainStoppedRunWayBack, ContinueAfterARunThatEndedSaysThereIsNothingToContinue) {
    TypedLineWindow r;
    r.typeLines({QStringLiteral("G00 X0.5 Z0.25"), QStringLiteral("G92 X1 Z1")});
    r.load(QStringLiteral("G70\r\nG90\r\nM03 S800\r\nG01 X0.8 Z0.4 F30\r\nG00 X1.1\r\n"
                          "G00 Z1.1\r\nM05\r\nM02\r\n"));
    r.state.Part.ProgramTested = 1;
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_TRUE(r.state.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
    r.editor()->setFocus();
    QTest::keyClick(r.editor(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(r.editor(), Qt::Key_Down);
    const Continued c = pressContinue(r);
    ASSERT_EQ(c.boxes.size(), 1u) << c.boxes.join('|').toStdString();
    EXPECT_EQ(c.boxes.front(), QStringLiteral("No program has been stopped: nothing to Continue."));
    EXPECT_EQ(r.prompts.boxes.back().title, QStringLiteral("System Message"));
    EXPECT_TRUE(c.log.isEmpty()) << squeezed(c.log).toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
}

// Stopped in line 7 (a feed at X 0.45 after M03 S800 in line 4 and M08 in line 5), the tool
// taken out by a typed G00 X0.6: Continue refuses and names the line to run again from (line 7,
// or line 6 that opened its contour block). Followed as the box names it, the Run From Line
// window offers that line, and before it feeds the spindle (output 1) and the coolant (output 2)
// are on and the tool stands where the line starts, brought there along Z first from farther
// out; the run ends as the program does.
TEST(frmMainStoppedRunWayBack, TheRefusalsWayBackRunsTheLineAsTheLinesBeforeItLeftTheMachine) {
    TypedLineWindow r;
    r.load(QStringLiteral("G70\r\nG90\r\nG00 X0.45 Z0.1\r\nM03 S800\r\nM08\r\nG01 Z0 F30\r\n"
                          "G01 Z-0.6 F30\r\nG00 X0.6\r\nG00 Z0.1\r\nM09\r\nM05\r\nM02\r\n"));
    runAndStop(r, [](const std::array<int32_t, 4>& c) { return c[1] < -0.1 * kZPerInch; });
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(typeOneLine(r, QStringLiteral("G00 X0.6")));
    const Continued refused = pressContinue(r);
    ASSERT_EQ(refused.boxes.size(), 1u) << refused.boxes.join('|').toStdString();
    // The line the box names: the stopped line, or the line of the contour block it ran in.
    const std::optional<int> named = lineToRunAgain(refused.boxes.front());
    ASSERT_TRUE(named) << refused.boxes.front().toStdString();
    const int line = *named;
    ASSERT_TRUE(line == 6 || line == 7) << refused.boxes.front().toStdString();

    // As the box says.
    const Steps from = countersOf(r);
    const qsizetype before = r.commandLog().size();
    const std::optional<QString> offered = runFromLineAsNamed(r, line);
    ASSERT_TRUE(offered) << "the Run From Line window never opened";
    EXPECT_EQ(*offered, QString::number(line));

    const QStringList log = r.commandLog();
    const QString sent = squeezed(log.mid(before));
    std::printf("WAY-BACK|line %d|offered %s|%s\n", line, offered->toLocal8Bit().constData(),
                sent.toLocal8Bit().constData());
    std::fflush(stdout);
    // The outputs as the board had them at each move (0 = on).
    std::array<int, 9> outputs{1, 1, 1, 1, 1, 1, 1, 1, 1};
    Steps at = from;
    std::vector<Steps> ends;
    std::vector<std::array<int, 9>> outputsAt;
    for (qsizetype i = before; i < log.size(); ++i) {
        const QString& cmd = log[i];
        if (cmd.startsWith(QLatin1Char('C'))) {
            const QStringList n = cmd.mid(1).split(QLatin1Char(','));
            if (n.size() == 2 && n[0].toInt() >= 1 && n[0].toInt() <= 8)
                outputs[size_t(n[0].toInt())] = n[1].toInt();
            continue;
        }
        const std::vector<Steps> e = endsOf(log.mid(i, 1), 0, at);
        if (e.empty())
            continue;
        at = e.front();
        ends.push_back(at);
        outputsAt.push_back(outputs);
    }
    // Along Z at X 0.6 to where the line starts, across to X 0.45, then the program's moves.
    const std::vector<std::array<double, 2>> expected =
        line == 7 ? std::vector<std::array<double, 2>>{{0.6, 0.0},
                                                       {0.45, 0.0},
                                                       {0.45, -0.6},
                                                       {0.6, -0.6},
                                                       {0.6, 0.1}}
                  : std::vector<std::array<double, 2>>{
                        {0.6, 0.1}, {0.45, 0.1}, {0.45, 0.0}, {0.45, -0.6}, {0.6, -0.6}};
    ASSERT_GE(ends.size(), expected.size()) << sent.toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ends[i].x, std::round(expected[i][0] * kXPerInch))
            << i << ": " << sent.toStdString();
        EXPECT_EQ(ends[i].z, std::round(expected[i][1] * kZPerInch))
            << i << ": " << sent.toStdString();
        EXPECT_EQ(outputsAt[i][1], 0)
            << "the spindle stood at move " << i << ": " << sent.toStdString();
        EXPECT_EQ(outputsAt[i][2], 0)
            << "the coolant was off at move " << i << ": " << sent.toStdString();
    }
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
}

// Saved under another name with File > Save As, the text as it ran: Continue completes the
// stopped line and goes on with the rest of the program.
TEST(frmMainStoppedRunWayBack, SaveAsUnderAnotherNameKeepsTheStoppedRun) {
    TypedLineWindow r;
    r.load(QStringLiteral("G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM03 S800\r\nG01 X0.3 Z-0.5 F30\r\n"
                          "G00 X0.6\r\nG00 Z0.3\r\nM05\r\nM02\r\n"));
    runAndStop(r, [](const std::array<int32_t, 4>& c) { return c[1] < -0.05 * kZPerInch; });
    if (HasFatalFailure())
        return;
    const QString renamed = r.home.file(QStringLiteral("RENAMED.CNC"));
    r.dialog.answer(renamed);
    r.action("mnuFileSaveAs")->trigger();
    ASSERT_EQ(r.state.Program.ProgramPath, renamed);
    const Continued c = pressContinue(r);
    EXPECT_TRUE(c.boxes.isEmpty()) << c.boxes.join('|').toStdString();
    const Ends rest{{2400, -3200}, {4800, -3200}, {4800, 1920}};
    EXPECT_EQ(c.ends, rest) << squeezed(c.log).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
}

} // namespace
