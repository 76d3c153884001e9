// The ways back after a stop, from the real main window with the simulator behind COM1 (the
// shipped inch set-up, continuous contouring on), a run stopped with the pause box's "Stop
// Program" part-way through a feed:
// - Run > Retract Last Move goes back along the move the board was making to where the board
//   began it, never on towards the stopped line's end, and along an arc's chords, never across
//   the arc, to the arc's start; inside a contour block, along the move the board had begun,
//   not a later one of the block that runs back over it; a whole circle the board ran itself,
//   back the way it was cut; and it refuses, moving nothing, when the board was moved since by
//   something no move it was sent explains (a raw move of the program, a new position);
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
        // Back to where the board began the move: the feed's start, the arc's start.
        const Steps back = countersOf(r);
        const Steps begun =
            c.arc ? Steps{0.5 * kXPerInch, 0} : Steps{0.5 * kXPerInch, 0.25 * kZPerInch};
        EXPECT_NEAR(back.x, begun.x, 1) << sent.toStdString();
        EXPECT_NEAR(back.z, begun.z, 1) << sent.toStdString();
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

// What Retract Last Move sent and showed.
struct Retracted {
    Steps from;
    QStringList log;
    std::vector<Steps> ends;
    QStringList boxes;
};

template <class Window> Retracted pressRetract(Window& r) {
    Retracted t;
    t.from = countersOf(r);
    const qsizetype before = r.commandLog().size();
    const size_t boxes = r.prompts.boxes.size();
    r.action("mnuRunRetractLastMove")->trigger();
    EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    t.log = r.commandLog().mid(before);
    t.ends = endsOf(t.log, 0, t.from);
    for (size_t i = boxes; i < r.prompts.boxes.size(); ++i)
        t.boxes << r.prompts.boxes[i].text;
    std::printf("RETRACT|stopped at %.0f,%.0f|%s|%s\n", t.from.x, t.from.z,
                t.boxes.isEmpty() ? "no box" : t.boxes.join('/').toLocal8Bit().constData(),
                squeezed(t.log).toLocal8Bit().constData());
    std::fflush(stdout);
    return t;
}

// Continuous contouring: a plunge at F2 and the move back out at F20 go to the board in one
// block. Stopped in the plunge, the board stands on both; it has begun only the plunge, so the
// retract takes it back up to where the plunge began, never down to its bottom.
TEST(frmMainStoppedRunWayBack, RetractInAContourBlockGoesBackAlongTheMoveTheBoardHadBegun) {
    TypedLineWindow r;
    ASSERT_TRUE(r.state.Settings.RX720ContinuousContouring);
    r.load(QStringLiteral("G70\r\nG90\r\nG00 X0.5 Z-0.2\r\nM03 S800\r\nG01 X0.3 F2\r\n"
                          "G01 X0.5 F20\r\nG00 X0.6\r\nM05\r\nM02\r\n"));
    runAndStop(r, [](const std::array<int32_t, 4>& c) { return c[0] <= 0.449 * kXPerInch; });
    if (HasFatalFailure())
        return;
    const Retracted t = pressRetract(r);
    EXPECT_TRUE(t.boxes.isEmpty()) << t.boxes.join('|').toStdString();
    ASSERT_FALSE(t.ends.empty()) << squeezed(t.log).toStdString();
    for (const Steps& e : t.ends)
        EXPECT_GE(e.x, t.from.x) << "down into the work: " << squeezed(t.log).toStdString();
    EXPECT_EQ(countersOf(r).x, 0.5 * kXPerInch) << squeezed(t.log).toStdString();
    EXPECT_EQ(countersOf(r).z, -0.2 * kZPerInch) << squeezed(t.log).toStdString();
}

// The board moved after the feed by something no move it was sent explains, coming back onto
// the feed's line: a raw move of the program (M94), the counters loaded with a new position
// (Control > Init As Start Position, the start point on the feed's line). Retract Last Move says
// the last move is not known and sends no move.
TEST(frmMainStoppedRunWayBack, RetractRefusesWhenTheBoardsLastMoveIsNotKnown) {
    struct Case {
        const char* name;
        const char* program;
        std::function<void(TypedLineWindow&)> after; // after the run
    } const cases[] = {
        {"RawMoveBackOntoTheFeedsLine",
         "G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM03 S800\r\nG01 Z-0.5 F30\r\nM94 \"M0,1600,0,0\"\r\n"
         "M05\r\nM02\r\n",
         [](TypedLineWindow&) {}},
        {"NewPositionOnTheFeedsLine",
         "G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM03 S800\r\nG01 Z-0.5 F30\r\nM05\r\nM02\r\n",
         [](TypedLineWindow& r) {
             r.state.Part.XStartPos = 0.5f;
             r.state.Part.ZStartPos = -0.25f;
             r.prompts.onBox = [&r](const ScriptedPrompts::Box& box) {
                 if (box.buttons != MsgButtons::OkOnly)
                     r.prompts.answers.push_front(box.buttons == MsgButtons::OkCancel ? AnswerOk
                                                                                      : AnswerYes);
             };
             r.action("mnuCtrlInitStrtPos")->trigger();
             r.prompts.onBox = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypedLineWindow r;
        r.load(QString::fromLatin1(c.program));
        r.state.Part.ProgramTested = 1;
        r.action("mnuRunAutoRun")->trigger();
        ASSERT_TRUE(r.state.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
        ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        c.after(r);
        // On the feed's line, a quarter of the way back from its end.
        ASSERT_EQ(countersOf(r).x, 0.5 * kXPerInch);
        ASSERT_EQ(countersOf(r).z, -0.25 * kZPerInch);
        const Retracted t = pressRetract(r);
        ASSERT_EQ(t.boxes.size(), 1u) << t.boxes.join('|').toStdString();
        EXPECT_TRUE(t.boxes.front().startsWith(
            QStringLiteral("Unable to retract last move: the last move the controller made is "
                           "not known.")))
            << t.boxes.front().toStdString();
        EXPECT_TRUE(t.ends.empty()) << squeezed(t.log).toStdString();
        EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    }
}

// Whole circles the board runs itself (as many steps per inch on X as on Z, no chords, no
// contouring), clockwise and counter-clockwise, stopped a quarter of the way round: the retract
// goes back along the quarter cut, by chords of ten degrees, to where the circle began; never
// on round the three quarters not yet cut.
TEST(frmMainStoppedRunWayBack, RetractAfterAWholeCircleGoesBackTheWayItWasCut) {
    struct Case {
        const char* name;
        const char* circle; // from X 0.6 Z 0
        double centreX, centreZ, radius;
    } const cases[] = {
        {"G02Across", "G02 X0.6 Z0 I-0.1 K0 F10", 0.5, 0, 0.1},
        {"G03Across", "G03 X0.6 Z0 I-0.1 K0 F10", 0.5, 0, 0.1},
        {"G02Along", "G02 X0.6 Z0 I0 K-0.13 F10", 0.6, -0.13, 0.13},
        {"G03Along", "G03 X0.6 Z0 I0 K-0.13 F10", 0.6, -0.13, 0.13},
        {"G02Slant", "G02 X0.6 Z0 I-0.09 K-0.12 F10", 0.51, -0.12, 0.15},
        {"G03Slant", "G03 X0.6 Z0 I-0.09 K-0.12 F10", 0.51, -0.12, 0.15},
    };
    constexpr double kStepsPerInch = kXPerInch;
    constexpr double kPi = 3.14159265358979323846;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypedLineWindow r;
        MachineSettings& s = r.state.Settings;
        s.ZStepsInRev = s.XStepsInRev;
        s.ZScrewPitch = s.XScrewPitch;
        s.UseChords = false;
        s.RX720ContinuousContouring = false;
        s.ChordsPerCircle = 36;
        // The first rapid goes from where the counters, loaded under the old steps, stood: the
        // second to the circle's start as the board counts it.
        r.load(QStringLiteral("G70\r\nG90\r\nG75\r\nG00 X0.7 Z0.1\r\nG00 X0.6 Z0\r\nM03 S800\r\n"
                              "%1\r\nG00 X0.8\r\nM05\r\nM02\r\n")
                   .arg(QLatin1String(c.circle)));
        const double cx = c.centreX * kStepsPerInch, cz = c.centreZ * kStepsPerInch;
        const double startAngle = std::atan2(0.6 * kStepsPerInch - cx, -cz);
        // How far round from the start the counters stand, either way.
        const auto turned = [&](double x, double z) {
            return std::remainder(std::atan2(x - cx, z - cz) - startAngle, 2 * kPi);
        };
        // Once the board has been at the circle's start.
        bool onCircle = false;
        runAndStop(r, [&](const std::array<int32_t, 4>& counters) {
            onCircle = onCircle || (std::abs(counters[0] - 0.6 * kStepsPerInch) <= 2 &&
                                    std::abs(counters[1]) <= 2);
            return onCircle && std::fabs(turned(counters[0], counters[1])) >= kPi / 2;
        });
        if (HasFatalFailure()) {
            std::printf("%s\n", squeezed(r.commandLog()).toLocal8Bit().constData());
            return;
        }
        const Steps stopped = countersOf(r);
        const double cut = turned(stopped.x, stopped.z);
        ASSERT_GE(std::fabs(cut), kPi / 2);
        ASSERT_LT(std::fabs(cut), kPi * 0.6) << "stopped too late to tell";
        const Retracted t = pressRetract(r);
        EXPECT_TRUE(t.boxes.isEmpty()) << t.boxes.join('|').toStdString();
        // The ends of the nine or ten chords behind the board, the start the last: not the 27
        // round the rest of the circle.
        EXPECT_GE(t.ends.size(), 9u) << squeezed(t.log).toStdString();
        EXPECT_LE(t.ends.size(), 12u) << squeezed(t.log).toStdString();
        for (const Steps& e : t.ends) {
            const double a = turned(e.x, e.z);
            EXPECT_TRUE(a * cut >= -1e-3 && std::fabs(a) <= std::fabs(cut) + 1e-3)
                << "off the quarter cut at " << e.x << "," << e.z << ": "
                << squeezed(t.log).toStdString();
            EXPECT_NEAR(std::hypot(e.x - cx, e.z - cz), c.radius * kStepsPerInch, 2);
        }
        EXPECT_NEAR(countersOf(r).x, 0.6 * kStepsPerInch, 1) << squeezed(t.log).toStdString();
        EXPECT_NEAR(countersOf(r).z, 0, 1) << squeezed(t.log).toStdString();
    }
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
