// Run > Continue with the spindle turned by the Sorvex drive, from the real main window with the
// board simulator behind COM1 and the drive simulator behind COM2. Nothing feeds after Continue
// unless the drive the set-up names turns at the program's speed: a drive given up over a fault
// (its box answered No) makes Continue refuse with a box that says what to do, before anything
// is sent, and a run started afresh stops at its spindle start with the same word; a healthy
// drive is running at the program's speed when the first feed goes to the board.
//
// Each scenario prints one line, "CONTDRIVE|scenario|boxes|board commands after Continue".
#include "display/forms/frmKeyPause.h"
#include "parameters/forms/machParam.h"
#include "ParametersMenu.h"
#include "ServedBoard.h"
#include "ServedSorvex.h"
#include "SorvexSimulator.h"
#include "StoppedRunRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

using Fault = SorvexSimulator::Fault;

// What moves the machine: a move, a threading pass, an arc or a contour block.
bool motionCommand(const QString& c) {
    static const QString letters = QStringLiteral("MTA()");
    return !c.isEmpty() && letters.contains(c.at(0));
}

const QString kProgram = QStringLiteral("G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\n"
                                        "G01 X0.45 Z-0.5 F10\r\nG00 X0.55\r\nM05\r\nM02\r\n");
const QString kCssProgram = QStringLiteral("G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\nG96 S300\r\n"
                                           "G01 X0.45 Z-0.5 F10\r\nG00 X0.55\r\nM05\r\nM02\r\n");

struct ContinueDriveWindow : BoardClockHolder, SorvexHolder, ServedBoardWindow {
    ContinueDriveWindow() : SorvexHolder(boardClock), ServedBoardWindow(&boardClock) {
        connectInMachineMode();
        driveTheSpindleBySorvex(*this);
        MachineSettings& s = state.Settings;
        s.FeedholdMode = 0;
        s.SpindleSpeedPause = 0;
        s.PromptReturnToStart = false;
        // The drive's question is answered No; every other box as by default (OK, Yes).
        prompts.onBox = [this](const ScriptedPrompts::Box& box) {
            if (spindleBox(box.text))
                prompts.answers.push_front(AnswerNo);
        };
    }
    void loadTested(const QString& text) {
        load(text);
        state.Part.ProgramTested = 1;
    }
    void report(const char* scenario, const QStringList& boxes, const QStringList& after) {
        QStringList shown;
        for (const QString& b : boxes)
            shown << b.section(QLatin1Char('\n'), 0, 0).simplified();
        std::printf("CONTDRIVE|%s|%s|%s\n", scenario,
                    shown.join(QStringLiteral(" / ")).toLocal8Bit().constData(),
                    squeezed(after).toLocal8Bit().constData());
        std::fflush(stdout);
    }
};

// The word on a drive off line: what it means, what happened, and what to do.
bool driveOffLineBox(const QString& text, bool continuing) {
    return text.startsWith(QStringLiteral("The spindle drive is off line, so the spindle cannot "
                                          "be started and confirmed turning at the program's "
                                          "speed.")) &&
           text.contains(continuing ? QStringLiteral("The run does not go on; nothing was sent.")
                                    : QStringLiteral("The program is stopped.")) &&
           text.contains(QStringLiteral("Options > Machine Parameters")) &&
           text.contains(continuing ? QStringLiteral("Run > Continue")
                                    : QStringLiteral("run the program again"));
}

// ---- a drive given up over a fault

struct GivenUpCase {
    const char* name;
    const QString* program;
    const char* command;   // the frames the fault hits
    const char* afterSeen; // the fault sets in once the drive has seen so many of these frames
    int seen;
};

class frmMainContinueGivenUpDrive : public ::testing::TestWithParam<GivenUpCase> {};

// The drive trips (error 22) and its box is answered No, which gives it up and stops the run;
// the drive is then reset (it answers again). Run > Continue: a box that names the drive off
// line and what to do, nothing sent to the board or the drive, the spindle output off. A run
// started afresh stops at its M03 with the same word: no feed reaches the board.
TEST_P(frmMainContinueGivenUpDrive, ContinueIsRefusedAndAFreshRunStopsAtItsSpindleStart) {
    const GivenUpCase c = GetParam();
    ContinueDriveWindow r;
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    r.loadTested(*c.program);
    r.sorvex.onDrive([](SorvexSimulator& sim) {
        sim.clearFrames();
        return 0;
    });
    r.sorvex.afterService([c, done = false](SorvexSimulator& sim) mutable {
        if (done)
            return;
        int seen = 0;
        for (const QString& f : sim.frames())
            seen += f.startsWith(QLatin1String(c.afterSeen)) ? 1 : 0;
        if (seen >= c.seen) {
            done = true;
            sim.injectFault(Fault::Error, 22, 1, QByteArray(c.command));
        }
    });
    r.clearLog();
    r.action("mnuRunAutoRun")->trigger();
    r.sorvex.afterService(nullptr);
    bool asked = false;
    for (const QString& b : r.prompts.textsFrom(0))
        asked = asked || spindleBox(b);
    ASSERT_TRUE(asked) << "the drive's box never came: " << r.prompts.textsFrom(0).join('|').toStdString();
    ASSERT_EQ(r.state.Run.ProgramRunning, 0);
    ASSERT_FALSE(r.state.SpindleLink.SorvexOnline);

    // Continue.
    r.clearLog();
    r.sorvex.onDrive([](SorvexSimulator& sim) {
        sim.clearFrames();
        return 0;
    });
    size_t boxesBefore = r.prompts.boxes.size();
    r.action("mnuRunCont")->trigger();
    QStringList boxes = r.prompts.textsFrom(boxesBefore);
    QStringList after = r.commandLog();
    r.report(c.name, boxes, after);
    ASSERT_FALSE(boxes.isEmpty()) << "Continue went on: " << squeezed(after).toStdString();
    EXPECT_TRUE(driveOffLineBox(boxes.front(), true)) << boxes.join('|').toStdString();
    EXPECT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(after.isEmpty()) << squeezed(after).toStdString();
    EXPECT_TRUE(r.sorvex.frames().isEmpty()) << r.sorvex.frames().join(' ').toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.onBoard([](BoardSimulator& sim) { return sim.outputs()[1] != 0; }))
        << "the spindle output is on";

    // A run started afresh: its rapid goes, its M03 stops it with the same word.
    r.clearLog();
    boxesBefore = r.prompts.boxes.size();
    r.action("mnuRunAutoRun")->trigger();
    boxes = r.prompts.textsFrom(boxesBefore);
    after = r.commandLog();
    r.report((std::string(c.name) + "ThenAutoRun").c_str(), boxes, after);
    bool told = false;
    for (const QString& b : boxes)
        told = told || driveOffLineBox(b, false);
    EXPECT_TRUE(told) << boxes.join('|').toStdString();
    qsizetype motions = 0;
    for (const QString& command : after)
        motions += motionCommand(command) ? 1 : 0;
    EXPECT_LE(motions, 1) << "more than the first rapid moved: " << squeezed(after).toStdString();
    EXPECT_TRUE(r.onBoard([](BoardSimulator& sim) { return sim.outputs()[1] != 0; }))
        << "the spindle output is on";
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, frmMainContinueGivenUpDrive,
    ::testing::Values(
        // The drive takes the M03's speed and refuses the start.
        GivenUpCase{"TrippedAtM03", &kProgram, "CLC", "::01?1FVW025", 1},
        // Constant surface speed: the drive trips on a speed set during the cut.
        GivenUpCase{"TrippedDuringTheCut", &kCssProgram, "FVW", "::01?1FVW025", 3}),
    [](const ::testing::TestParamInfo<GivenUpCase>& info) { return std::string(info.param.name); });

// ---- a healthy drive

// The run is paused by a key in the feed and stopped with the pause box's Stop Program, which
// stops the drive. Run > Continue: when the first feed reaches the board the drive runs forward
// at the frequency the program's S800 had it at in the feed, and the run reaches its end.
TEST(frmMainContinueDrive, TheDriveTurnsAtTheProgramsSpeedBeforeTheFirstFeed) {
    ContinueDriveWindow r;
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    r.loadTested(kProgram);
    // The feed is under way once the spindle is on and Z has left the rapid's Z 0.05 (320
    // steps at 6400 an inch).
    const auto feeding = [&r] {
        return r.onBoard([](BoardSimulator& sim) {
            return sim.outputs()[1] == 0 && sim.counters()[1] < 320 - 20;
        });
    };
    bool paused = false, stopped = false;
    double programHz = 0; // the drive's output in the feed before the pause: the program's S
    const auto tick = [&] {
        if (paused || !feeding())
            return;
        paused = true;
        programHz = r.sorvex.onDrive([](SorvexSimulator& sim) { return sim.outputHz(); });
        QCoreApplication::postEvent(&r.w, new QKeyEvent(QEvent::KeyPress, Qt::Key_P,
                                                        Qt::NoModifier, QStringLiteral("p")));
    };
    stopAtThePauseBox(stopped, tick, [&] { r.action("mnuRunAutoRun")->trigger(); });
    ASSERT_TRUE(stopped) << "the pause box never came";
    ASSERT_GT(programHz, 0) << "the drive did not turn in the feed";
    ASSERT_EQ(r.state.Run.ProgramRunning, 0);
    const bool stillAfterStop = r.sorvex.onDrive([](SorvexSimulator& sim) { return !sim.running(); });
    EXPECT_TRUE(stillAfterStop) << "the stop left the drive running";

    // The drive as it stands when the board first hears a motion command after Continue.
    struct AtFeed {
        bool seen = false, running = false;
        int direction = 0;
        double hz = 0;
    };
    auto atFeed = std::make_shared<AtFeed>();
    r.clearLog();
    r.sorvex.afterService([&r, atFeed](SorvexSimulator& sim) {
        if (atFeed->seen)
            return;
        const bool moved = r.onBoard([](BoardSimulator& board) {
            for (const QString& command : board.commandLog())
                if (motionCommand(command))
                    return true;
            return false;
        });
        if (!moved)
            return;
        *atFeed = AtFeed{true, sim.running(), sim.direction(), sim.outputHz()};
    });
    const size_t boxesBefore = r.prompts.boxes.size();
    r.action("mnuRunCont")->trigger();
    r.sorvex.afterService(nullptr);
    const QStringList boxes = r.prompts.textsFrom(boxesBefore);
    const QStringList after = r.commandLog();
    r.report("HealthyDrive", boxes, after);
    ASSERT_TRUE(atFeed->seen) << "nothing moved: " << squeezed(after).toStdString();
    EXPECT_TRUE(atFeed->running) << "the drive stood at the first feed";
    EXPECT_EQ(atFeed->direction, 1);
    EXPECT_NEAR(atFeed->hz, programHz, 0.01);
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << boxes.join('|').toStdString();
    for (const QString& b : boxes)
        EXPECT_FALSE(driveOffLineBox(b, true)) << b.toStdString();
}

} // namespace

namespace {

// The run of kProgram paused by a key in its feed and stopped with the pause box's Stop
// Program; whether the stop came with the drive turning in the feed.
bool stopInTheFeed(ContinueDriveWindow& r) {
    const auto feeding = [&r] {
        return r.onBoard([](BoardSimulator& sim) {
            return sim.outputs()[1] == 0 && sim.counters()[1] < 320 - 20;
        });
    };
    bool paused = false, stopped = false, turning = false;
    const auto tick = [&] {
        if (paused || !feeding())
            return;
        paused = true;
        turning = r.sorvex.onDrive([](SorvexSimulator& sim) { return sim.outputHz() > 0; });
        QCoreApplication::postEvent(
            &r.w, new QKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p")));
    };
    stopAtThePauseBox(stopped, tick, [&] { r.action("mnuRunAutoRun")->trigger(); });
    return stopped && turning && r.state.Run.ProgramRunning == 0;
}

// The drive trips on the start Continue gives it, and its box is answered No, which gives it
// up: the run does not go on, and the operator is told the drive is off line and what brings it
// back, as a Continue pressed with the drive already off line tells it. Nothing moves and the
// spindle output stays off; Continue pressed again says the same before anything is sent.
TEST(frmMainContinueDrive, TheDriveTrippingOnContinuesStartIsNamedAndNothingFeeds) {
    ContinueDriveWindow r;
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    r.loadTested(kProgram);
    ASSERT_TRUE(stopInTheFeed(r)) << r.prompts.textsFrom(0).join('|').toStdString();
    r.sorvex.onDrive([](SorvexSimulator& sim) {
        sim.injectFault(Fault::Error, 22, 1, QByteArray("CLC"));
        return 0;
    });
    r.clearLog();
    size_t boxesBefore = r.prompts.boxes.size();
    r.action("mnuRunCont")->trigger();
    QStringList boxes = r.prompts.textsFrom(boxesBefore);
    QStringList after = r.commandLog();
    r.report("TrippedOnContinuesStart", boxes, after);
    ASSERT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
    EXPECT_TRUE(spindleBox(boxes[0])) << boxes[0].toStdString();
    EXPECT_TRUE(driveOffLineBox(boxes[1], true)) << boxes[1].toStdString();
    for (const QString& command : after)
        EXPECT_FALSE(motionCommand(command) || command == QLatin1String("C1,0"))
            << squeezed(after).toStdString();
    EXPECT_FALSE(r.state.SpindleLink.SorvexOnline);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.onBoard([](BoardSimulator& sim) { return sim.outputs()[1] != 0; }))
        << "the spindle output is on";

    // Pressed again, Continue is refused by the same word before anything is sent.
    r.clearLog();
    boxesBefore = r.prompts.boxes.size();
    r.action("mnuRunCont")->trigger();
    boxes = r.prompts.textsFrom(boxesBefore);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(driveOffLineBox(boxes[0], true)) << boxes[0].toStdString();
    EXPECT_TRUE(r.commandLog().isEmpty()) << squeezed(r.commandLog()).toStdString();
}

} // namespace

namespace {

// The board's counters after each move Continue sent, from where they stood when it was
// pressed: where the resumed run took the tool.
std::vector<std::array<int32_t, 2>> moveEnds(const std::array<int32_t, 4>& from,
                                             const QStringList& commands) {
    return endsOfMoves(commands, {from[0], from[1]});
}

// Options > Machine Parameters, the Serial Spindle tab clicked, the Sorvex drive selected with a
// click and Accept clicked: what the refusal tells the operator to do. Accept also connects the
// board again; on a machine busy enough that its probes pass unanswered, the operator gives
// Accept again.
void bringTheDriveBack(ContinueDriveWindow& r) {
    for (int i = 0; i < 3 && (i == 0 || r.state.Link.RX720InUse == 0); ++i) {
        bool shown = false, selected = false;
        onModal<machParam>([&](machParam* dialog) {
            shown = true;
            QTabBar* bar = dialog->tabs()->tabBar();
            for (int t = 0; t < bar->count(); ++t)
                if (bar->tabText(t) == QLatin1String("Serial Spindle"))
                    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(t).center());
            auto* sorvex = dialog->findChild<QRadioButton*>(QStringLiteral("optSV150"));
            if (sorvex && sorvex->isVisible())
                QTest::mouseClick(sorvex, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(8, sorvex->height() / 2));
            selected = sorvex && sorvex->isChecked();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdGlobalApply")),
                              Qt::LeftButton);
        });
        r.action("mnuOptMachParam")->trigger();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(selected) << "the Sorvex drive could not be selected on its tab";
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Where the drive was given up, and whether it still fails when the operator first accepts.
struct BroughtBackCase {
    const char* name;
    bool inTheFeed;     // a reading in the feed fails; else the M03's start command
    bool deadAtAccept;  // the drive does not answer at the first Accept, and is then reset
};

class frmMainContinueBroughtBackDrive : public ::testing::TestWithParam<BroughtBackCase> {};

// The drive fails (error 22) and its box is answered No, which gives it up and stops the run;
// the drive is then reset. Continue is refused with the word on a drive off line, and the
// operator does what it says: Options > Machine Parameters, the drive selected on the Serial
// Spindle tab, Accept, then Run > Continue. A drive still silent at Accept stays off line and
// Continue says so again, before anything is sent; accepted once it answers, it is back. The
// stopped run is kept: the drive runs forward at the program's S800 when the first feed reaches
// the board, the feed ends where the program put it and the run reaches its end.
TEST_P(frmMainContinueBroughtBackDrive, TheStoppedRunGoesOnWithTheDriveTurningAtItsSpeed) {
    const BroughtBackCase c = GetParam();
    ContinueDriveWindow r;
    // Options > Machine Parameters on the window's menu.
    ParametersMenu parameters(r, r.boardClock);
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    r.loadTested(kProgram);
    const auto feeding = [&r] {
        return r.onBoard([](BoardSimulator& sim) {
            return sim.outputs()[1] == 0 && sim.counters()[1] < 320 - 20;
        });
    };
    bool faulted = false;
    if (!c.inTheFeed) {
        r.sorvex.onDrive([](SorvexSimulator& sim) {
            sim.clearFrames();
            return 0;
        });
        r.sorvex.afterService([&faulted](SorvexSimulator& sim) {
            if (faulted)
                return;
            for (const QString& f : sim.frames())
                faulted = faulted || f.startsWith(QLatin1String("::01?1FVW025"));
            if (faulted)
                sim.injectFault(Fault::Error, 22, 1, QByteArray("CLC"));
        });
    }
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!c.inTheFeed || faulted || !feeding())
            return;
        faulted = true;
        r.sorvex.onDrive([](SorvexSimulator& sim) {
            sim.injectFault(Fault::Error, 22, 1, QByteArray("SMR"));
            return 0;
        });
    });
    watch.start(2);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();
    r.sorvex.afterService(nullptr);
    bool asked = false;
    for (const QString& b : r.prompts.textsFrom(0))
        asked = asked || spindleBox(b);
    ASSERT_TRUE(asked) << "the drive's box never came: " << r.prompts.textsFrom(0).join('|').toStdString();
    ASSERT_EQ(r.state.Run.ProgramRunning, 0);
    ASSERT_FALSE(r.state.Run.RunReachedEnd) << "the run was not stopped";
    ASSERT_TRUE(r.state.Run.Stopped.held);
    ASSERT_FALSE(r.state.SpindleLink.SorvexOnline);
    // Stopped in the feed, or where the rapid put the tool.
    const int32_t stoppedZ = r.counters()[1];
    if (c.inTheFeed)
        EXPECT_LT(stoppedZ, 320 - 20);
    else
        EXPECT_EQ(stoppedZ, 320);

    // Continue as the drive stands: refused, nothing sent.
    const auto refused = [&r](const char* when) {
        r.clearLog();
        const size_t before = r.prompts.boxes.size();
        r.action("mnuRunCont")->trigger();
        const QStringList boxes = r.prompts.textsFrom(before);
        EXPECT_EQ(boxes.size(), 1) << when << ": " << boxes.join('|').toStdString();
        EXPECT_TRUE(!boxes.isEmpty() && driveOffLineBox(boxes.front(), true))
            << when << ": " << boxes.join('|').toStdString();
        EXPECT_TRUE(r.commandLog().isEmpty()) << when << ": " << squeezed(r.commandLog()).toStdString();
        EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    };
    refused("given up");

    // What the box says; a drive still silent first stays off line.
    if (c.deadAtAccept) {
        r.sorvex.onDrive([](SorvexSimulator& sim) {
            sim.injectFault(Fault::Silent);
            return 0;
        });
        const size_t before = r.prompts.boxes.size();
        bringTheDriveBack(r);
        r.report((std::string(c.name) + "SilentAtAccept").c_str(), r.prompts.textsFrom(before), {});
        ASSERT_FALSE(r.state.SpindleLink.SorvexOnline);
        refused("accepted while silent");
        r.sorvex.onDrive([](SorvexSimulator& sim) {
            sim.injectFault(Fault::None);
            return 0;
        });
    }
    size_t boxesBefore = r.prompts.boxes.size();
    bringTheDriveBack(r);
    const QStringList acceptBoxes = r.prompts.textsFrom(boxesBefore);
    EXPECT_TRUE(acceptBoxes.isEmpty()) << acceptBoxes.join('|').toStdString();
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "Accept left the drive off line";
    ASSERT_EQ(r.state.Settings.SerialSpindleControl, 1);
    ASSERT_TRUE(r.state.Run.Stopped.held) << "Accept dropped the stopped run: "
                                          << r.state.Run.Stopped.dropped.toStdString();

    // Run > Continue again: the drive as it stands when the board first hears a motion command.
    struct AtFeed {
        bool seen = false, running = false;
        int direction = 0;
        double hz = 0;
    };
    auto atFeed = std::make_shared<AtFeed>();
    r.clearLog();
    const auto from = r.counters();
    r.sorvex.afterService([&r, atFeed](SorvexSimulator& sim) {
        if (atFeed->seen)
            return;
        const bool moved = r.onBoard([](BoardSimulator& board) {
            for (const QString& command : board.commandLog())
                if (motionCommand(command))
                    return true;
            return false;
        });
        if (moved)
            *atFeed = AtFeed{true, sim.running(), sim.direction(), sim.outputHz()};
    });
    boxesBefore = r.prompts.boxes.size();
    r.action("mnuRunCont")->trigger();
    r.sorvex.afterService(nullptr);
    const QStringList boxes = r.prompts.textsFrom(boxesBefore);
    const QStringList after = r.commandLog();
    r.report(c.name, boxes, after);
    for (const QString& b : boxes)
        EXPECT_FALSE(driveOffLineBox(b, true) || spindleBox(b)) << b.toStdString();
    ASSERT_TRUE(atFeed->seen) << "nothing moved: " << squeezed(after).toStdString();
    EXPECT_TRUE(atFeed->running) << "the drive stood at the first feed";
    EXPECT_EQ(atFeed->direction, 1);
    // S800 with 780 rpm at the line's 60 Hz, within the drive's top frequency.
    const double topHz = r.sorvex.onDrive([](SorvexSimulator& sim) { return sim.parameter(6); });
    EXPECT_NEAR(atFeed->hz, std::min(800.0 * 60 / 780, topHz), 0.01);
    // The rest of the stopped feed to its end (X 0.45, Z -0.5), then line 6's X 0.55.
    const std::vector<std::array<int32_t, 2>> ends = moveEnds(from, after);
    const std::vector<std::array<int32_t, 2>> expected{{3600, -3200}, {4400, -3200}};
    EXPECT_EQ(ends, expected) << squeezed(after).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << boxes.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, frmMainContinueBroughtBackDrive,
    ::testing::Values(BroughtBackCase{"FailedInTheFeed", true, false},
                      BroughtBackCase{"FailedAtItsStart", false, false},
                      BroughtBackCase{"FailedInTheFeedAndSilentAtAccept", true, true}),
    [](const ::testing::TestParamInfo<BroughtBackCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
