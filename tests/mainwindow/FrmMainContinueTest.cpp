// Run > Continue after the pause box's Stop, from the real main window with the simulator behind
// COM1 (the shipped set-up: continuous contouring on, arcs cut in chords). A run is paused part-way
// through a line (a key, or the board's pause input in a threading pass), stopped with "Stop
// Program", and continued: the spindle output comes on, and the board is given a second to bring
// it up to speed, before anything moves; the stopped line is completed along its own path from
// where the board stands (a feed along its line, an arc along its arc) and the run goes on, or,
// for a threading pass, Continue is refused with a box that says what to do and nothing moves.
// After a Move To Point cancelled on its way, nothing is driven to the point it did not reach.
//
// Each scenario prints one line, "CONTINUE|scenario|stopped at|boxes|commands after Continue",
// and records the same as a test property.
#include "display/forms/frmDialogYesNo.h"
#include "display/forms/frmKeyPause.h"
#include "engine/RunEngine.h"
#include "mainwindow/forms/MainScreen.h"
#include "motion/forms/frmMove2Point.h"
#include "OnModal.h"
#include "ServedBoard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <vector>

namespace {

// Steps an inch of the shipped set-up.
constexpr double kXStepsPerInch = 8000;
constexpr double kZStepsPerInch = 6400;
constexpr double kPi = 3.14159265358979323846;

bool motionCommand(const QString& c) {
    static const QString letters = QStringLiteral("VMTA()");
    return !c.isEmpty() && letters.contains(c.at(0));
}

struct ContinueWindow : ServedBoardWindow {
    ContinueWindow() {
        connectInMachineMode();
        MachineSettings& s = state.Settings;
        s.FeedholdMode = 0; // a hold of the board opens the pause box
        s.SpindleSpeedPause = 0;
        s.PromptReturnToStart = false;
    }
    void pressKey(QWidget* target, Qt::Key key) {
        QCoreApplication::postEvent(
            target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier,
                                  key == Qt::Key_Escape ? QStringLiteral("\x1b")
                                                        : QStringLiteral("p")));
    }
    std::vector<BoardSimulator::TimedCommand> timedLog() {
        return onBoard([](BoardSimulator& sim) { return sim.timedLog(); });
    }
    QStringList boxTexts(size_t from) {
        QStringList out;
        for (size_t i = from; i < prompts.boxes.size(); ++i)
            out << prompts.boxes[i].text.section(QLatin1Char('\r'), 0, 0);
        return out;
    }
};

enum class Pause { Key, BoardInput };

// Auto Run of the program, paused once `underWay` holds (by a key on the main window, or the
// board's pause input) and stopped with the pause box's "Stop Program". The counters where the
// board stood.
std::array<int32_t, 4> runAndStop(ContinueWindow& r, const QString& program, Pause pause,
                                  const std::function<bool(const std::array<int32_t, 4>&)>& underWay) {
    r.load(program);
    r.state.Part.ProgramTested = 1;
    bool paused = false, boxShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<frmKeyPause*>(QApplication::activeModalWidget())) {
            boxShown = true;
            EXPECT_EQ(box->cmdStop->text(), QStringLiteral("Stop &Program"));
            box->cmdStop->click();
            return;
        }
        // A threading pass the board held may end as an aborted thread: its box ends the run.
        if (auto* box = qobject_cast<frmKeyAbort*>(QApplication::activeModalWidget())) {
            boxShown = true;
            box->cmdStop->click();
            return;
        }
        if (paused || !underWay(r.counters()))
            return;
        if (pause == Pause::Key) {
            paused = true;
            r.pressKey(&r.w, Qt::Key_Escape);
            return;
        }
        paused = r.onBoard([](BoardSimulator& sim) {
            if (!sim.moving())
                return false;
            sim.holdFeed(true);
            return true;
        });
    });
    watch.start(2);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();
    r.onBoard([](BoardSimulator& sim) {
        sim.holdFeed(false);
        return 0;
    });
    EXPECT_TRUE(boxShown) << "the pause box never came: " << r.boxTexts(0).join('|').toStdString();
    EXPECT_FALSE(r.moving());
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    return r.counters();
}

// What Run > Continue (or another Run menu entry) sends: the commands, and the moves' commanded
// ends in steps.
struct Continued {
    QStringList log;
    std::vector<std::array<int32_t, 2>> ends;
    double spindleOnAt = -1, firstMotionAt = -1;
    qsizetype spindleOn = -1, firstMotion = -1;
    QStringList boxes;
};

Continued pressContinue(ContinueWindow& r, const char* entry = "mnuRunCont") {
    Continued c;
    const auto start = r.counters();
    const size_t before = r.timedLog().size();
    const size_t boxes = r.prompts.boxes.size();
    r.action(entry)->trigger();
    const auto timed = r.timedLog();
    std::array<int32_t, 2> at{start[0], start[1]};
    for (size_t i = before; i < timed.size(); ++i) {
        const auto& t = timed[i];
        const QString& command = t.command;
        c.log << command;
        if (command == QLatin1String("C1,0") && c.spindleOn < 0) {
            c.spindleOn = c.log.size() - 1;
            c.spindleOnAt = t.at;
        }
        if (motionCommand(command) && c.firstMotion < 0) {
            c.firstMotion = c.log.size() - 1;
            c.firstMotionAt = t.at;
        }
        if (command.startsWith(QLatin1Char('M'))) {
            const QStringList n = command.mid(1).split(QLatin1Char(','));
            if (n.size() >= 2 && (n[0].toInt() != 0 || n[1].toInt() != 0)) {
                at[0] += n[0].toInt();
                at[1] += n[1].toInt();
                c.ends.push_back(at);
            }
        }
    }
    c.boxes = r.boxTexts(boxes);
    return c;
}

void report(const char* scenario, const std::array<int32_t, 4>& at, const Continued& c) {
    QStringList moves;
    for (const QString& command : c.log)
        if (motionCommand(command) || command.startsWith(QLatin1Char('C')))
            moves << command;
    const QString line = QStringLiteral("CONTINUE|") + QLatin1String(scenario) +
                         QStringLiteral("|stopped at %1,%2|").arg(at[0]).arg(at[1]) +
                         (c.boxes.isEmpty() ? QStringLiteral("-") : c.boxes.join(" / ")) +
                         QLatin1Char('|') + moves.join(QLatin1Char(' '));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("continue", line.toStdString());
}

// The spindle output came on, and a second of the board's time passed, before anything moved.
void expectSpindleUpBeforeAnyMotion(const Continued& c) {
    ASSERT_GE(c.spindleOn, 0) << "the spindle never came on: " << squeezed(c.log).toStdString();
    ASSERT_GE(c.firstMotion, 0);
    EXPECT_LT(c.spindleOn, c.firstMotion) << squeezed(c.log).toStdString();
    EXPECT_GE(c.firstMotionAt - c.spindleOnAt, 0.99) << "the feed did not wait for the spindle";
}

// The board's seconds from the spindle output on to the first motion, less the spindle's own
// wait (its output's delay after on and the second the board is given): the time the lines
// before the first motion took, the run's shield check (a second once the shield is closed)
// among them when Continue runs lines.
constexpr double kShieldSeconds = 1.0;
double secondsBeforeTheFirstMotion(const ContinueWindow& r, const Continued& c) {
    return c.firstMotionAt - c.spindleOnAt - r.state.Settings.DelayAfterOn[1] - 1.0;
}

const char* const kFeedProgram = "G70\r\nG90\r\nM03\r\nG00 X0.5 Z0.05\r\n"
                                 "G01 Z-1 F20\r\nG00 X0.6\r\nM02\r\n";

// A G01 stopped at about Z -0.3: Continue feeds on to its end, Z -1 with X where it is, and then
// the rapid of the next line; the run reaches its end.
TEST(frmMainContinue, AStoppedFeedIsCompletedAlongItsLine) {
    ContinueWindow r;
    const auto at = runAndStop(r, QString::fromLatin1(kFeedProgram), Pause::Key,
                               [](const auto& c) { return c[1] < -0.3 * kZStepsPerInch; });
    ASSERT_GT(at[1], -6400) << "the line ran to its end";
    const Continued c = pressContinue(r);
    report("G01", at, c);
    expectSpindleUpBeforeAnyMotion(c);
    EXPECT_EQ(c.ends, (std::vector<std::array<int32_t, 2>>{{4000, -6400}, {4800, -6400}}))
        << squeezed(c.log).toStdString();
    EXPECT_EQ(r.counters()[0], 4800);
    EXPECT_EQ(r.counters()[1], -6400);
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
    EXPECT_TRUE(c.boxes.isEmpty() ||
                c.boxes.front().startsWith(QStringLiteral("End of Program.")))
        << c.boxes.join('|').toStdString();
}

// A quarter of a circle of radius 0.2 about X 0.3, Z 0, stopped early: every point Continue
// commands lies on the circle, every move keeps within a chord's height of it (the rest of the
// arc is not cut across by one chord), and the arc ends at its own end point.
TEST(frmMainContinue, AStoppedArcIsCompletedAlongItsArc) {
    ContinueWindow r;
    const QString program = QStringLiteral("G70\r\nG90\r\nG75\r\nM03\r\nG00 X0.5 Z0.05\r\n"
                                           "G01 Z0 F20\r\nG02 X0.3 Z-0.2 I-0.2 K0 F10\r\n"
                                           "G00 X0.6\r\nM02\r\n");
    const auto at = runAndStop(r, program, Pause::Key,
                               [](const auto& c) { return c[0] < 0.47 * kXStepsPerInch; });
    const Continued c = pressContinue(r);
    report("G02", at, c);
    expectSpindleUpBeforeAnyMotion(c);
    ASSERT_GE(c.ends.size(), 3u) << squeezed(c.log).toStdString();
    const double cx = 0.3, cz = 0.0, radius = 0.2;
    const double step = 1 / kZStepsPerInch;
    const double chordHeight = radius * (1 - std::cos(kPi / 72));
    const auto off = [&](double x, double z) { return std::hypot(x - cx, z - cz) - radius; };
    double x = at[0] / kXStepsPerInch, z = at[1] / kZStepsPerInch;
    for (size_t i = 0; i + 1 < c.ends.size(); ++i) {
        const double ex = c.ends[i][0] / kXStepsPerInch, ez = c.ends[i][1] / kZStepsPerInch;
        EXPECT_LE(std::fabs(off(ex, ez)), 2 * step) << "point " << i << " off the arc";
        EXPECT_LE(std::fabs(off((x + ex) / 2, (z + ez) / 2)), chordHeight + 2 * step)
            << "move " << i << " cuts across the arc";
        x = ex, z = ez;
    }
    EXPECT_EQ(c.ends[c.ends.size() - 2], (std::array<int32_t, 2>{2400, -1280}));
    EXPECT_EQ(c.ends.back(), (std::array<int32_t, 2>{4800, -1280}));
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
}

// A threading pass cannot be taken up part-way: Continue says so and what to do, and neither
// the spindle nor any axis moves.
TEST(frmMainContinue, AStoppedThreadingPassIsRefusedWithItsBox) {
    ContinueWindow r;
    const QString program = QStringLiteral("G70\r\nG90\r\nS300\r\nM03\r\nG00 X0.2375 Z0.1\r\n"
                                           "G33 X-0.0407 Z-0.5 K0.05 Q5\r\nG80\r\n"
                                           "G00 X0.3 Z0.1\r\nM02\r\n");
    bool threading = false;
    const auto at = runAndStop(r, program, Pause::BoardInput, [&](const auto& c) {
        threading = threading || r.state.Run.ThreadingMove != 0;
        return threading && c[1] < 0;
    });
    const Continued c = pressContinue(r);
    report("G33", at, c);
    ASSERT_EQ(c.boxes.size(), 1u) << c.boxes.join('|').toStdString();
    EXPECT_TRUE(c.boxes[0].startsWith(QStringLiteral("Line 6 was stopped part-way through a "
                                                     "threading pass")))
        << c.boxes[0].toStdString();
    EXPECT_EQ(r.prompts.boxes.back().title, QStringLiteral("System Message"));
    for (const QString& command : c.log)
        EXPECT_FALSE(motionCommand(command) || command == QLatin1String("C1,0"))
            << squeezed(c.log).toStdString();
    EXPECT_EQ(r.counters(), at);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
}

// A key in a threading pass aborts the pass: the tool goes back to the start point and the
// threading-abort box's OK ends the run. The line is still one that only a run from it can cut
// again: Continue is refused with its box, as after a pass the pause input stopped, and
// nothing turns or moves.
TEST(frmMainContinue, AThreadingPassAbortedByAKeyIsRefusedWithItsBox) {
    ContinueWindow r;
    const QString program = QStringLiteral("G70\r\nG90\r\nS300\r\nM03\r\nG00 X0.2375 Z0.1\r\n"
                                           "G33 X-0.0407 Z-0.5 K0.05 Q5\r\nG80\r\n"
                                           "G00 X0.3 Z0.1\r\nM02\r\n");
    const auto start = r.counters();
    bool inPass = false;
    const auto at = runAndStop(r, program, Pause::Key, [&](const auto& c) {
        inPass = inPass || r.state.Run.ThreadingMove != 0;
        return inPass && c[1] < -0.1 * kZStepsPerInch;
    });
    ASSERT_TRUE(inPass);
    // Back at the start point, where the run began.
    EXPECT_EQ(at[0], start[0]);
    EXPECT_EQ(at[1], start[1]);
    const Continued c = pressContinue(r);
    report("G33 key", at, c);
    ASSERT_EQ(c.boxes.size(), 1u) << c.boxes.join('|').toStdString();
    EXPECT_TRUE(c.boxes[0].startsWith(QStringLiteral("Line 6 was stopped part-way through a "
                                                     "threading pass")))
        << c.boxes[0].toStdString();
    for (const QString& command : c.log)
        EXPECT_FALSE(motionCommand(command) || command == QLatin1String("C1,0"))
            << squeezed(c.log).toStdString();
    EXPECT_EQ(r.counters(), at);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
}

// Move To Point, relative X 0.5 at 10 a minute, cancelled on its way with the window's Cancel.
void cancelledMoveToPoint(ContinueWindow& r) {
    const auto start = r.counters();
    bool cancelled = false;
    frmMove2Point* window = nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (cancelled || !window || r.counters()[0] - start[0] < 800)
            return;
        cancelled = true;
        window->cmdCancel->click();
    });
    onModal<frmMove2Point>([&](frmMove2Point* w) {
        w->txtXdist->setText(QStringLiteral("0.5"));
        w->optM2P_Feed->setChecked(true);
        w->txtM2P_feedrate->setText(QStringLiteral("10"));
        window = w;
        w->cmdAccept->click();
        window = nullptr;
        if (w->isVisible())
            w->cmdCancel->click();
    });
    watch.start(2);
    r.action("cmdMoveTool")->trigger();
    watch.stop();
    ASSERT_TRUE(cancelled) << "the move never got under way";
    EXPECT_FALSE(r.moving());
    ASSERT_LT(r.counters()[0], start[0] + 4000) << "the move was not cancelled on its way";
}

// After a stopped run, the tool moved by a cancelled Move To Point is off the stopped line:
// Continue refuses with its box and drives nowhere, least of all to the point the cancelled move
// did not reach.
TEST(frmMainContinue, AfterACancelledMoveToPointNothingIsDrivenToItsPoint) {
    ContinueWindow r;
    const auto at = runAndStop(r, QString::fromLatin1(kFeedProgram), Pause::Key,
                               [](const auto& c) { return c[1] < -0.3 * kZStepsPerInch; });
    cancelledMoveToPoint(r);
    if (HasFatalFailure())
        return;
    const auto moved = r.counters();
    const Continued c = pressContinue(r);
    report("MoveToPointAfterAStop", at, c);
    ASSERT_EQ(c.boxes.size(), 1u) << c.boxes.join('|').toStdString();
    EXPECT_TRUE(c.boxes[0].startsWith(
        QStringLiteral("The tool has been moved since the program stopped in line 5")))
        << c.boxes[0].toStdString();
    for (const QString& command : c.log)
        EXPECT_FALSE(motionCommand(command) || command == QLatin1String("C1,0"))
            << squeezed(c.log).toStdString();
    EXPECT_EQ(r.counters(), moved);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
}

// With no run stopped before it, Continue after the cancelled Move To Point has nothing to take
// up: it says so and sends nothing. Auto Run then runs the program from its first line, which
// names Z alone: X stays where the cancelled move left it.
TEST(frmMainContinue, AfterACancelledMoveToPointTheRunStartsFromTheBoard) {
    ContinueWindow r;
    r.load(QStringLiteral("G70\r\nG90\r\nM03\r\nG00 Z0.05\r\nG01 Z-0.3 F20\r\nM02\r\n"));
    r.state.Part.ProgramTested = 1;
    cancelledMoveToPoint(r);
    if (HasFatalFailure())
        return;
    const auto moved = r.counters();
    const Continued c = pressContinue(r);
    report("MoveToPointThenContinue", moved, c);
    ASSERT_EQ(c.boxes,
              QStringList{QStringLiteral("No program has been stopped: nothing to Continue.")});
    EXPECT_TRUE(c.log.isEmpty()) << squeezed(c.log).toStdString();
    const Continued run = pressContinue(r, "mnuRunAutoRun");
    ASSERT_FALSE(run.ends.empty()) << squeezed(run.log).toStdString();
    for (const auto& end : run.ends)
        EXPECT_EQ(end[0], moved[0]) << squeezed(run.log).toStdString();
    EXPECT_EQ(r.counters()[0], moved[0]);
    EXPECT_EQ(r.counters()[1], int32_t(std::lround(-0.3 * kZStepsPerInch)));
}

// --- Lines that are not moves ---

// A hand tool change (the shipped set-up's), its prompt answered No, which stops the run:
// Continue asks for the change again before anything cuts, with the spindle still; the spindle
// comes on, up to speed, once the tool is in, and the cut is made with the new tool.
TEST(frmMainContinue, AToolChangeStoppedAtItsPromptIsCarriedOutAgainBeforeTheCut) {
    ContinueWindow r;
    r.state.Settings.ToolChangePause = 1;
    r.state.Machine.CurrentTool = 1;
    r.load(QStringLiteral("G70\r\nG90\r\nM03\r\nG00 X0.5 Z0.05\r\nM06 T2\r\n"
                          "G01 Z-0.5 F20\r\nM02\r\n"));
    r.state.Part.ProgramTested = 1;
    std::vector<size_t> promptedAt; // the board's log size as each prompt opened
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<frmDialogYesNo*>(QApplication::activeModalWidget());
        if (!box)
            return;
        promptedAt.push_back(r.timedLog().size());
        (promptedAt.size() == 1 ? box->cmdNo : box->cmdYes)->click();
    });
    watch.start(2);
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_EQ(promptedAt.size(), 1u);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Machine.CurrentTool, 1);
    const size_t continuedAt = r.timedLog().size();
    const Continued c = pressContinue(r);
    watch.stop();
    report("M06ByHand", r.counters(), c);
    ASSERT_EQ(promptedAt.size(), 2u) << "the tool change was not asked for again: "
                                     << squeezed(c.log).toStdString();
    const auto timed = r.timedLog();
    for (size_t i = continuedAt; i < promptedAt[1]; ++i)
        EXPECT_FALSE(motionCommand(timed[i].command) || timed[i].command == QLatin1String("C1,0"))
            << "before the tool change: " << squeezed(c.log).toStdString();
    expectSpindleUpBeforeAnyMotion(c);
    EXPECT_EQ(r.state.Machine.CurrentTool, 2);
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
}

// A stepper turret on axis 3 (8 stations, 4000 steps apart), its turn from tool 1 to tool 3
// stopped with the toolbar's Stop. The board counts the turret's steps, not its stations: where
// a stopped turn left it (between stations, out of its lock) is not known, so Continue neither
// turns it on from there nor cuts with whatever tool stands there. It refuses with a box naming
// the line and what to do, and nothing moves.
TEST(frmMainContinue, AToolChangeStoppedWhileTheTurretTurnsIsRefusedWithItsBox) {
    ContinueWindow r;
    MachineSettings& s = r.state.Settings;
    s.ToolChangePause = 0;
    s.Axis3Type = 1;
    s.ToolsPerTurret = 8;
    s.StepsPerToolStation = 4000;
    s.StepsReverseLock = 0;
    s.Axis3TurretSpeed = 1000;
    s.Axis3TurretUnrampedSpeed = 300;
    s.Axis3TurretAccel = 10000;
    r.state.Machine.CurrentTool = 1;
    r.load(QStringLiteral("G70\r\nG90\r\nM03\r\nG00 X0.1\r\nM06 T3\r\nG01 Z-0.5 F20\r\n"
                          "M02\r\n"));
    r.state.Part.ProgramTested = 1;
    bool stopped = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (stopped || r.counters()[2] < 400 ||
            r.w.toolbarButton(15)->toolTip() != QLatin1String("Stop Execution"))
            return;
        stopped = true;
        r.w.toolbarButton(15)->trigger();
    });
    stopper.start(2);
    r.action("mnuRunAutoRun")->trigger();
    stopper.stop();
    ASSERT_TRUE(stopped) << "the turret never got under way";
    ASSERT_FALSE(r.moving());
    const auto at = r.counters();
    const Continued c = pressContinue(r);
    report("M06Turret", at, c);
    ASSERT_EQ(c.boxes.size(), 1u) << c.boxes.join('|').toStdString();
    EXPECT_TRUE(c.boxes[0].startsWith(
        QStringLiteral("Line 5 was stopped part-way through a tool change")))
        << c.boxes[0].toStdString();
    EXPECT_TRUE(r.prompts.boxes.back().text.contains(QStringLiteral("run the program again from "
                                                                    "line 5")))
        << r.prompts.boxes.back().text.toStdString();
    for (const QString& command : c.log)
        EXPECT_FALSE(motionCommand(command) || command == QLatin1String("C1,0"))
            << squeezed(c.log).toStdString();
    EXPECT_EQ(r.counters(), at);
    EXPECT_EQ(r.state.Machine.CurrentTool, 1);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
}

// A dwell of two seconds at the end of a plunge, stopped part-way: Continue dwells again, in
// full, after the spindle is up to speed and before the next feed.
TEST(frmMainContinue, AStoppedDwellIsDwelledAgain) {
    ContinueWindow r;
    r.state.Settings.RX720ContinuousContouring = false;
    bool dwelling = false;
    const auto at = runAndStop(
        r, QStringLiteral("G70\r\nG90\r\nM03\r\nG00 X0.5 Z0.05\r\nG04 D2\r\n"
                          "G01 Z-0.5 F20\r\nM02\r\n"),
        Pause::Key, [&](const auto&) {
            dwelling = dwelling || r.state.Run.CurrentLine == 5;
            return dwelling;
        });
    ASSERT_EQ(r.state.Run.CurrentLine, 5);
    const Continued c = pressContinue(r);
    report("G04", at, c);
    expectSpindleUpBeforeAnyMotion(c);
    const double dwelled = secondsBeforeTheFirstMotion(r, c);
    EXPECT_GE(dwelled, kShieldSeconds + 2 - 0.01) << "the dwell was not made again";
    EXPECT_EQ(r.counters()[1], int32_t(std::lround(-0.5 * kZStepsPerInch)));
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
}

// --- Subprograms and repeats ---

// A feed inside a subprogram, stopped part-way: Continue completes it and goes on in the
// subprogram, returns to the line after the call and reaches the program's end. The subprogram a
// label of the same program, or a file of its own (which the stop put away for the program).
class frmMainContinueInASubprogram : public ::testing::TestWithParam<bool> {};

TEST_P(frmMainContinueInASubprogram, TheRunGoesOnInTheSubprogramAndReturns) {
    const bool ownFile = GetParam();
    ContinueWindow r;
    // A subprogram file's first line is its name, not carried out.
    const QString sub = QStringLiteral("#SUBCUT\r\nG01 Z-1 F20\r\nG00 X0.55\r\nM17\r\n");
    QString program = QStringLiteral("G70\r\nG90\r\nM03\r\nG00 X0.5 Z0.05\r\nG25 #SUBCUT\r\n"
                                     "G00 X0.6\r\nM02\r\n");
    if (ownFile)
        r.write(QStringLiteral("SUBCUT.CNC"), sub.toLatin1());
    else
        program += sub;
    r.load(program);
    const QString shown = r.w.editorText();
    const auto at = runAndStop(r, program, Pause::Key,
                               [](const auto& c) { return c[1] < -0.3 * kZStepsPerInch; });
    ASSERT_GT(at[1], -6400) << "the line ran to its end";
    const Continued c = pressContinue(r);
    report(ownFile ? "SubprogramFile" : "SubprogramLabel", at, c);
    EXPECT_EQ(c.ends, (std::vector<std::array<int32_t, 2>>{{4000, -6400}, {4400, -6400},
                                                            {4800, -6400}}))
        << squeezed(c.log).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
    EXPECT_FALSE(r.state.Program.SubFileLoaded);
    EXPECT_EQ(r.state.Interpreter.SubStackIndex, 0);
    EXPECT_EQ(r.w.editorText(), shown) << "the editor does not show the program again";
}

INSTANTIATE_TEST_SUITE_P(LabelOrFile, frmMainContinueInASubprogram, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OwnFile" : "Label"; });

// An incremental feed repeated three times (L3), stopped in its second pass: Continue completes
// that pass and makes the third, no more and no fewer.
TEST(frmMainContinue, AStoppedRepeatIsCompletedWithTheRestOfItsPasses) {
    ContinueWindow r;
    const auto at = runAndStop(
        r, QStringLiteral("G70\r\nG90\r\nM03\r\nG00 X0.5 Z0.05\r\nG91\r\nG01 Z-0.3 F20 L3\r\n"
                          "G90\r\nG00 X0.6\r\nM02\r\n"),
        Pause::Key, [](const auto& c) { return c[1] < -0.4 * kZStepsPerInch; });
    ASSERT_GT(at[1], -3520) << "the second pass ran to its end";
    const Continued c = pressContinue(r);
    report("L3", at, c);
    EXPECT_EQ(c.ends, (std::vector<std::array<int32_t, 2>>{{4000, -3520}, {4000, -5440},
                                                            {4800, -5440}}))
        << squeezed(c.log).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
}

// A one-second dwell repeated three times, stopped in its second pass: Continue dwells that pass
// again and the third, two seconds in all, before the next feed; the passes it makes are the
// second and the third (the repeat count the run shows while it dwells: 2, then 1).
TEST(frmMainContinue, AStoppedRepeatedDwellOwesItsStoppedPass) {
    ContinueWindow r;
    r.state.Settings.RX720ContinuousContouring = false;
    const auto at = runAndStop(
        r, QStringLiteral("G70\r\nG90\r\nM03\r\nG00 X0.5 Z0.05\r\nG04 D1 L3\r\n"
                          "G01 Z-0.5 F20\r\nM02\r\n"),
        Pause::Key,
        [&](const auto&) { return r.state.Run.CurrentLine == 5 && r.state.Run.LoopCount == 2; });
    std::vector<int32_t> passes; // the repeat count of each pass Continue dwells
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const RunState& run = r.state.Run;
        if (run.ProgramRunning == 0 || run.CurrentLine != 5 ||
            r.w.statusPanelText(1) != QLatin1String("Waiting for dwell expiration!"))
            return;
        if (passes.empty() || passes.back() != run.LoopCount)
            passes.push_back(run.LoopCount);
    });
    watch.start(2);
    const Continued c = pressContinue(r);
    watch.stop();
    report("G04L3", at, c);
    expectSpindleUpBeforeAnyMotion(c);
    EXPECT_EQ(passes, (std::vector<int32_t>{2, 1})) << "the passes were not the second and third";
    EXPECT_GE(secondsBeforeTheFirstMotion(r, c), kShieldSeconds + 2 - 0.01)
        << "a pass of the dwell was lost";
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
}

// --- Graphic mode ---

// The main window with the shipped set-up and no board: Graphic mode, the path drawn only.
struct GraphicWindow : MainWindowRig {
    GraphicWindow() : MainWindowRig(false) {
        loadShippedSetup();
        startWindow();
    }
    void load(const QString& text) {
        state.Program.ProgramPath = write(QStringLiteral("PROGRAM.CNC"), text.toLatin1());
        ASSERT_EQ(w.load2(0), 0);
        w.ShowProgramName();
    }
    QImage picture() { return w.mainScreen().canvas().picture().copy(); }
};

// Pixels of one picture that the other has nowhere within two pixels: the drawn paths differ
// there by more than the pixels a line's ends fall on.
int pixelsNotNear(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb colour = a.pixel(x, y);
            if (b.pixel(x, y) == colour)
                continue;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx)
                    near = b.valid(x + dx, y + dy) && b.pixel(x + dx, y + dy) == colour;
            count += near ? 0 : 1;
        }
    return count;
}

// In Graphic mode the run is stepped with the pause box up to the arc and stopped there with its
// "Stop Program" (Graphic mode draws a line in far less time than the window lets events
// through, so a stop comes between lines). Continue draws the rest: the drawn path is the
// unstopped run's, and the run ends where the unstopped run did.
TEST(frmMainContinue, InGraphicModeTheDrawnPathIsTheUnstoppedRuns) {
    const QString program = QStringLiteral("G70\r\nG90\r\nG00 X0.5 Z0.05\r\nG01 Z0 F20\r\n"
                                           "G02 X0.3 Z-0.2 I-0.2 K0 F10\r\nG01 Z-0.6\r\n"
                                           "G00 X0.6\r\nM02\r\n");
    GraphicWindow whole;
    ASSERT_EQ(whole.state.Machine.MachineMode, 0);
    ASSERT_EQ(whole.state.Machine.GraphicsMode, 1);
    whole.load(program);
    const QImage blank = whole.picture();
    whole.action("mnuRunAutoRun")->trigger();
    ASSERT_TRUE(whole.state.Run.RunReachedEnd);
    const QImage unstopped = whole.picture();
    ASSERT_GT(pixelsNotNear(unstopped, blank), 100) << "nothing was drawn";

    GraphicWindow r;
    r.load(program);
    bool stopped = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<frmKeyPause*>(QApplication::activeModalWidget());
        if (!box)
            return;
        stopped = r.state.Run.CurrentLine == 5;
        (stopped ? box->cmdStop : box->cmdStep)->click();
    });
    watch.start(2);
    r.action("mnuRunStep")->trigger();
    watch.stop();
    ASSERT_TRUE(stopped) << "the run was not stopped at the arc";
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_GT(pixelsNotNear(unstopped, r.picture()), 20) << "the stop drew the whole path";
    const size_t boxes = r.prompts.boxes.size();
    r.action("mnuRunCont")->trigger();
    QStringList shown;
    for (size_t i = boxes; i < r.prompts.boxes.size(); ++i)
        shown << r.prompts.boxes[i].text.section(QLatin1Char('\r'), 0, 0);
    std::printf("CONTINUE|Graphic|stopped before line 5|%s|-\n",
                shown.join(QStringLiteral(" / ")).toLocal8Bit().constData());
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << shown.join('|').toStdString();
    EXPECT_FLOAT_EQ(r.state.Machine.PlotX, whole.state.Machine.PlotX);
    EXPECT_FLOAT_EQ(r.state.Machine.PlotZ, whole.state.Machine.PlotZ);
    const QImage continued = r.picture();
    EXPECT_EQ(pixelsNotNear(continued, unstopped), 0) << "drawn where the unstopped run did not";
    EXPECT_EQ(pixelsNotNear(unstopped, continued), 0) << "not drawn where the unstopped run did";
}

} // namespace
