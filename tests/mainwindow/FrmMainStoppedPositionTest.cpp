// After any stop the program stands where the board stands: the real main window with the
// simulator behind COM1 (and the Sorvex drive on COM2 where a drive trips). A line is stopped
// part-way, typed in the Interactive Command window or in a run, by the pause box's Stop, the
// window's Cancel, a limit sensor, a drive that trips, or a board that falls silent and is taken
// back with Yes; then a typed line that names one axis moves that axis only: the other stays where
// the board stopped, whatever target the stopped line had for it.
//
// Each scenario prints one line, "STOPPEDAT|scenario|placement|boxes|commands after the stop|the
// next line's moves", and records the same as a test property.
//
// The window's clock runs as fast as the served board (ten times the wall clock).
#include "display/forms/frmKeyPause.h"
#include "engine/RunEngine.h"
#include "mainwindow/DialogLaunchers.h"
#include "motion/forms/frmMove2Point.h"
#include "OnModal.h"
#include "parameters/forms/machParam.h"
#include "parameters/forms/ParameterDialogLauncher.h"
#include "parameters/ParameterPassword.h"
#include "ParametersMenu.h"
#include "ServedBoard.h"
#include "ServedSorvex.h"
#include "settings/DefaultSetup.h"
#include "settings/SetupFile.h"
#include "TypedLineWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <random>

namespace {

// The Z limit sensor as the board numbers its stops: Z M2-.
constexpr int kZMinusSensor = 3;

enum class Stop {
    PauseBox,  // the board's pause input, then Stop Program in the pause box
    Cancel,    // Cancel in the Interactive Command window (typed lines only)
    Sensor,    // a limit sensor on the line's way
    DriveTrip, // the Sorvex drive trips during a cut at constant surface speed; No to its box
    LostBoard, // the board falls silent half way through the line's first move, then is
               // connected again (Options > Machine Parameters, Accept) and its counters taken
};

const char* stopName(Stop s) {
    switch (s) {
    case Stop::PauseBox:
        return "pause box";
    case Stop::Cancel:
        return "Cancel";
    case Stop::Sensor:
        return "sensor";
    case Stop::DriveTrip:
        return "drive trip";
    case Stop::LostBoard:
        return "lost board, reconnect Yes";
    }
    return "";
}

// A line stopped part-way, and what comes before it.
struct StoppedLine {
    Stop stop = Stop::PauseBox;
    bool typed = true;          // else the line is a run's, the run being the line and M02
    bool writtenEnd = true;     // a run's M02 written after the line; else the run ends past it
    QStringList setUp;          // typed first, each to its end
    QString line;               // the line the stop comes in
    int32_t stopAfterSteps = 0; // pause box, Cancel: the board's travel on the line first
    int sensor = 0;             // Stop::Sensor: the sensor, its axis (0 X, 1 Z) and place
    int sensorAxis = 1;
    int32_t sensorAt = 0;
    int tripAfterSpeeds = 3; // Stop::DriveTrip: speeds the drive takes during the line first
};

struct PositionWindow : BoardClockHolder, SorvexHolder, TypedLineWindow {
    explicit PositionWindow(bool sorvexSpindle)
        : SorvexHolder(boardClock), TypedLineWindow(&boardClock) {
        if (sorvexSpindle)
            driveTheSpindleBySorvex(*this);
    }
};

// What the stop left.
struct Stopped {
    bool acted = false;          // the stop came while the line was under way
    std::array<int32_t, 4> at{}; // the board's counters once it stood still
    QStringList afterTrip;       // commands after the board stopped at the sensor
    QStringList boxes;
};

// Carries the line out and stops it as the case says.
Stopped stopTheLine(PositionWindow& r, const StoppedLine& c) {
    Stopped out;
    // A run begins its own spindle and surface speed: the drive's set-up is the run's own.
    const bool setUpInTheRun = !c.typed && c.stop == Stop::DriveTrip;
    if (!c.setUp.isEmpty() && !setUpInTheRun)
        r.typeLines(c.setUp);
    if (c.stop == Stop::DriveTrip) {
        r.sorvex.onDrive([](SorvexSimulator& sim) {
            sim.clearFrames();
            return 0;
        });
        r.sorvex.afterService([done = false, n = c.tripAfterSpeeds](SorvexSimulator& sim) mutable {
            if (done)
                return;
            int speeds = 0;
            for (const QString& f : sim.frames())
                speeds += f.startsWith(QLatin1String("::01?1FVW")) ? 1 : 0;
            if (speeds >= n) {
                sim.injectFault(SorvexSimulator::Fault::Error, 22, -1, QByteArray("FVW"));
                done = true;
            }
        });
    }
    const bool thread = c.line.startsWith(QLatin1String("G33"));
    r.onBoard([&c, thread](BoardSimulator& sim) {
        if (c.stop == Stop::Sensor)
            sim.setLimit(c.sensor, c.sensorAxis, c.sensorAt);
        if (c.stop == Stop::LostBoard)
            sim.silenceHalfWayThrough(thread ? QStringLiteral("T") : QStringLiteral("M"));
        return 0;
    });
    r.prompts.boxes.clear();
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (spindleBox(box.text)) {
            out.acted = true;
            r.prompts.answers.push_front(AnswerNo);
        }
        if (box.text.startsWith(QLatin1String("Error: the controller has not answered")))
            out.acted = true;
        if (box.text.startsWith(r.state.Messages.LimitClosureOnMessage))
            out.acted = true;
    };
    r.clearLog();
    const std::array<int32_t, 4> start = r.counters();
    bool held = false;
    auto tick = [&](frmInteractiveCmd* dialog) {
        if (auto* box = qobject_cast<frmKeyPause*>(QApplication::activeModalWidget())) {
            out.acted = true;
            box->cmdStop->click();
            return;
        }
        if (auto* box = qobject_cast<frmKeyAbort*>(QApplication::activeModalWidget())) {
            box->cmdStop->click();
            return;
        }
        if (c.stop != Stop::PauseBox && c.stop != Stop::Cancel)
            return;
        const auto now = r.counters();
        const int32_t moved = std::abs(now[0] - start[0]) + std::abs(now[1] - start[1]);
        if (moved < c.stopAfterSteps)
            return;
        if (c.stop == Stop::PauseBox && !held) {
            held = r.onBoard([](BoardSimulator& sim) {
                if (!sim.moving())
                    return false;
                sim.holdFeed(true);
                return true;
            });
        } else if (c.stop == Stop::Cancel && dialog && dialog->isVisible() && !out.acted) {
            out.acted = true;
            dialog->cmdCancel->click();
        }
    };
    if (c.typed) {
        r.typeLines({c.line}, tick);
    } else {
        const QStringList lines =
            (setUpInTheRun ? c.setUp : QStringList()) + QStringList{c.line} +
            (c.writtenEnd ? QStringList{QStringLiteral("M02")} : QStringList());
        r.load(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&tick] { tick(nullptr); });
        watch.start(2);
        r.action("mnuRunAutoRun")->trigger();
        watch.stop();
    }
    r.sorvex.afterService(nullptr);
    r.prompts.onBox = nullptr;
    out.boxes = r.boxTexts();
    r.onBoard([&out, &c](BoardSimulator& sim) {
        if (c.stop == Stop::PauseBox)
            sim.holdFeed(false);
        if (c.stop == Stop::Sensor && !sim.limitTrips().empty()) {
            out.acted = true;
            out.afterTrip = sim.commandLog().mid(sim.limitTrips().front().commands);
        }
        return 0;
    });
    if (c.stop == Stop::LostBoard) {
        EXPECT_EQ(r.state.Link.RX720InUse, 0) << "the board was never taken as lost";
        // The board ran on with the move it had taken, answering nothing; it is connected again
        // once it stands, and the operator takes its counters.
        EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        r.onBoard([](BoardSimulator& sim) {
            sim.silenceFrom(0);
            return 0;
        });
        ParametersMenu menu(r, r.boardClock);
        r.prompts.onBox = [&r](const ScriptedPrompts::Box& box) {
            if (box.title == QLatin1String("RX720 Reconnected") && box.buttons == MsgButtons::YesNo)
                r.prompts.answers.push_front(AnswerYes);
        };
        menu.accept();
        r.prompts.onBox = nullptr;
        EXPECT_EQ(r.state.Link.RX720InUse, 1);
        EXPECT_FALSE(r.state.Machine.PositionUnknown);
    }
    EXPECT_FALSE(r.moving()) << "the board still moves after the stop";
    out.at = r.counters();
    return out;
}

// The closing note's line for a scenario.
void report(const QString& scenario, const StoppedLine& c, const Stopped& s,
            const QStringList& next) {
    QStringList moves;
    for (const QString& command : next)
        if (motionCommand(command))
            moves << command;
    const QString line = QStringLiteral("STOPPEDAT|") + scenario + QLatin1Char('|') +
                         (c.typed ? QStringLiteral("typed") : QStringLiteral("program")) +
                         QStringLiteral("|stopped at %1,%2|").arg(s.at[0]).arg(s.at[1]) +
                         s.boxes.join(QStringLiteral(" / ")) + QLatin1Char('|') +
                         (s.afterTrip.isEmpty() ? QStringLiteral("-") : squeezed(s.afterTrip)) +
                         QLatin1Char('|') + moves.join(QLatin1Char(' '));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("stoppedat", line.toStdString());
}

// ---- the typed rapid after a stopped line

struct RapidCase {
    const char* name;
    StoppedLine stopped;
    std::optional<int32_t> lineEndZ = {}; // the stopped line's Z target, in steps
};

class frmMainRapidAfterAStop : public ::testing::TestWithParam<RapidCase> {};

// The stopped line had a Z target it never reached; the typed `G00 X0.6` names X alone, so the
// board moves X to 0.6 in and nothing else: Z stays where the stop left it.
TEST_P(frmMainRapidAfterAStop, MovesOnlyTheAxisItNames) {
    const RapidCase& c = GetParam();
    PositionWindow r(c.stopped.stop == Stop::DriveTrip);
    const Stopped s = stopTheLine(r, c.stopped);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(s.acted) << "the stop never came";
    if (c.lineEndZ) {
        EXPECT_NE(s.at[1], *c.lineEndZ) << "the line ran to its end";
    }
    if (c.stopped.stop == Stop::Sensor) {
        // A sensor ends the line: nothing moves after the board stopped at it.
        for (const QString& command : s.afterTrip)
            EXPECT_FALSE(motionCommand(command))
                << command.toStdString()
                << " after the trip: " << squeezed(s.afterTrip).toStdString();
        EXPECT_EQ(s.at[1], c.stopped.sensorAt);
    }
    r.clearLog();
    r.typeLines({QStringLiteral("G00 X0.6")});
    const QStringList next = r.commandLog();
    EXPECT_FALSE(r.moving());
    EXPECT_EQ(r.counters()[0], xSteps(0.6)) << squeezed(next).toStdString();
    EXPECT_EQ(r.counters()[1], s.at[1]) << "Z moved: " << squeezed(next).toStdString();
    report(QLatin1String(c.name), c.stopped, s, next);
}

StoppedLine typedG01(Stop stop) {
    StoppedLine l;
    l.stop = stop;
    l.setUp = {QStringLiteral("G00 X0.5 Z0.25")};
    l.line = QStringLiteral("G01 X0.5 Z-0.6 F2");
    l.stopAfterSteps = 100;
    return l;
}

StoppedLine typedG02() {
    StoppedLine l;
    l.setUp = {QStringLiteral("G00 X0 Z0")};
    l.line = QStringLiteral("G02 X0.5 Z-0.5 R0.5 F5");
    l.stopAfterSteps = 600;
    return l;
}

StoppedLine typedG33(Stop stop) {
    StoppedLine l;
    l.stop = stop;
    l.setUp = {QStringLiteral("M03 S300"), QStringLiteral("G00 X0.2375 Z0.1")};
    l.line = QStringLiteral("G33 X-0.0407 Z-0.5 K0.05 Q5");
    l.stopAfterSteps = 1200;
    l.sensor = kZMinusSensor;
    l.sensorAxis = 1;
    l.sensorAt = -1600;
    return l;
}

StoppedLine programG01() {
    StoppedLine l;
    l.typed = false;
    l.setUp = {QStringLiteral("G00 X0.5 Z0.25")};
    l.line = QStringLiteral("G01 Z-0.6 F2");
    l.stopAfterSteps = 100;
    return l;
}

INSTANTIATE_TEST_SUITE_P(
    Stops, frmMainRapidAfterAStop,
    ::testing::Values(RapidCase{"TypedG01PauseBox", typedG01(Stop::PauseBox), zSteps(-0.6)},
                      RapidCase{"TypedG01Cancel", typedG01(Stop::Cancel), zSteps(-0.6)},
                      RapidCase{"TypedG02PauseBox", typedG02(), zSteps(-0.5)},
                      RapidCase{"TypedG33PauseBox", typedG33(Stop::PauseBox)},
                      RapidCase{"TypedG33Sensor", typedG33(Stop::Sensor)},
                      RapidCase{"ProgramG01PauseBox", programG01(), zSteps(-0.6)}),
    [](const ::testing::TestParamInfo<RapidCase>& info) { return std::string(info.param.name); });

// ---- the summary of a run stopped while M02 runs its last contour block

struct SummaryCase {
    const char* name;
    bool writtenEnd;
};

class frmMainStoppedRunSummary : public ::testing::TestWithParam<SummaryCase> {};

// The run's last feed is in a contour block that its end runs (the M02 written after it, or the
// one after the last line); the pause box's Stop Program during that block ends the run before
// its end, and the summary says so.
TEST_P(frmMainStoppedRunSummary, SaysProgramStoppedWhenStoppedInTheLastBlock) {
    PositionWindow r(false);
    StoppedLine l = programG01();
    l.writtenEnd = GetParam().writtenEnd;
    const Stopped s = stopTheLine(r, l);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(s.acted) << "the stop never came";
    EXPECT_NE(s.at[1], zSteps(-0.6)) << "the block ran to its end";
    EXPECT_TRUE(s.boxes.contains(QStringLiteral("Program Stopped.")))
        << s.boxes.join(QStringLiteral(" / ")).toStdString();
    EXPECT_FALSE(s.boxes.contains(QStringLiteral("End of Program.")))
        << s.boxes.join(QStringLiteral(" / ")).toStdString();
    // The run is over where the board stands.
    EXPECT_EQ(r.state.Machine.mzpos, float(s.at[1] / kZStepsPerInch));
    EXPECT_EQ(r.state.Machine.ProgramZ, r.state.Machine.mzpos);
    report(QStringLiteral("Summary") + QLatin1String(GetParam().name), l, s, {});
}

INSTANTIATE_TEST_SUITE_P(LastBlock, frmMainStoppedRunSummary,
                         ::testing::Values(SummaryCase{"WrittenM02", true},
                                           SummaryCase{"EndPastTheLastLine", false}),
                         [](const ::testing::TestParamInfo<SummaryCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- the program's position under a G92 offset, after operations outside a line

// The tool at (0.5, 0.25) on the machine is named (1, 1) by G92: program coordinates are the
// machine's plus 0.5 in X and 0.75 in Z.
constexpr double kOffsetX = 0.5;
constexpr double kOffsetZ = 0.75;

struct OffsetCase {
    const char* name;
    std::function<void(PositionWindow&)> operate;
    std::array<int32_t, 2> travel; // what the operation itself moves the board by
    const char* next;              // a typed line naming X alone
    double nextMachineX;           // where it puts X on the machine
};

// Sensors for homing: X at 0.6 in and Z at 0.35 in, both in the plus direction.
void homingSensors(PositionWindow& r) {
    r.state.Settings.XLimitDir = 1;
    r.state.Settings.ZLimitDir = 1;
    r.onBoard([](BoardSimulator& sim) {
        sim.setLimit(1, 0, 4800);
        sim.setLimit(3, 1, 2240);
        return 0;
    });
}

void moveToPoint(PositionWindow& r, bool absolute, const char* x, const char* z) {
    bool shown = false;
    onModal<frmMove2Point>([&](frmMove2Point* w) {
        shown = true;
        (absolute ? w->optAbsolute : w->optRelative)->click();
        w->txtXdist->setText(QLatin1String(x));
        w->txtZdist->setText(QLatin1String(z));
        w->cmdAccept->click();
        w->cmdCancel->click();
    });
    r.action("cmdMoveTool")->trigger();
    ASSERT_TRUE(shown);
}

class frmMainOffsetPosition : public ::testing::TestWithParam<OffsetCase> {};

// Each operation moves the tool outside a line while the offset is in force; afterwards the
// program stands where the board does, in program coordinates: the typed line moves X alone
// and Z stays where the operation left it.
TEST_P(frmMainOffsetPosition, TheNextLineStartsWhereTheOperationLeftTheBoard) {
    const OffsetCase& c = GetParam();
    PositionWindow r(false);
    r.typeLines({QStringLiteral("G00 X0.5 Z0.25"), QStringLiteral("G92 X1 Z1")});
    ASSERT_FLOAT_EQ(r.state.Machine.CoordOffsetX, float(kOffsetX));
    ASSERT_FLOAT_EQ(r.state.Machine.CoordOffsetZ, float(kOffsetZ));
    r.prompts.boxes.clear();
    r.clearLog();
    const auto before = r.counters();
    c.operate(r);
    if (HasFatalFailure())
        return;
    const QStringList during = r.commandLog();
    const auto after = r.counters();
    EXPECT_FALSE(r.moving());
    EXPECT_EQ(after[0] - before[0], c.travel[0]) << squeezed(during).toStdString();
    EXPECT_EQ(after[1] - before[1], c.travel[1]) << squeezed(during).toStdString();
    const QStringList boxes = r.boxTexts();

    r.clearLog();
    r.typeLines({QLatin1String(c.next)});
    const QStringList next = r.commandLog();
    EXPECT_FALSE(r.moving());
    EXPECT_EQ(r.counters()[0], xSteps(c.nextMachineX)) << squeezed(next).toStdString();
    EXPECT_EQ(r.counters()[1], after[1]) << "Z moved: " << squeezed(next).toStdString();

    QStringList moves;
    for (const QString& command : next)
        if (motionCommand(command))
            moves << command;
    const QString line = QStringLiteral("OFFSET|%1|moved %2,%3|")
                             .arg(QLatin1String(c.name))
                             .arg(after[0] - before[0])
                             .arg(after[1] - before[1]) +
                         boxes.join(QStringLiteral(" / ")) + QLatin1Char('|') +
                         QLatin1String(c.next) + QLatin1Char('|') + moves.join(QLatin1Char(' '));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("offset", line.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, frmMainOffsetPosition,
    ::testing::Values(
        // The board's own panel moves the tool; the tracking tick follows it.
        OffsetCase{"PanelTracking",
                   [](PositionWindow& r) {
                       r.state.Settings.TrackExternalControls = true;
                       const auto start = r.counters();
                       r.onBoard([](BoardSimulator& sim) {
                           sim.panelMove({800, -640, 0, 0});
                           return 0;
                       });
                       ASSERT_TRUE(r.waitOnBoard([&start](BoardSimulator& sim) {
                           return !sim.moving() && sim.counters()[1] == start[1] - 640;
                       }));
                       r.w.Timer1_Timer();
                       r.state.Settings.TrackExternalControls = false;
                   },
                   {800, -640},
                   "G00 X0.9",
                   0.4},
        // Move To Point's points are the machine's, as its boxes show them.
        OffsetCase{"MoveToPointRelative",
                   [](PositionWindow& r) { moveToPoint(r, false, "0.1", "0"); },
                   {800, 0},
                   "G00 X0.9",
                   0.4},
        OffsetCase{"MoveToPointAbsolute",
                   [](PositionWindow& r) { moveToPoint(r, true, "0.5", "0.15"); },
                   {0, -640},
                   "G00 X0.9",
                   0.4},
        // A raw move of the board in a typed line.
        OffsetCase{"M94RawMove",
                   [](PositionWindow& r) { r.typeLines({QStringLiteral("M94 m800,0,0,0")}); },
                   {800, 0},
                   "G00 X0.9",
                   0.4},
        // Homing by the program's M26 keeps the offset; the menu's drops it.
        OffsetCase{"M26Homing",
                   [](PositionWindow& r) {
                       homingSensors(r);
                       r.typeLines({QStringLiteral("M26")});
                   },
                   {800, 640},
                   "G00 X0.9",
                   0.4},
        OffsetCase{"HomeToLimitsMenu",
                   [](PositionWindow& r) {
                       homingSensors(r);
                       r.action("mnuCtrlHomeLmts")->trigger();
                   },
                   {800, 640},
                   "G00 X0.4",
                   0.4},
        // A run starts from where the board stands: its first line names Z alone.
        OffsetCase{"ProgramRun",
                   [](PositionWindow& r) {
                       r.load(QStringLiteral("G00 Z0.85\r\nM02\r\n"));
                       r.action("mnuRunAutoRun")->trigger();
                   },
                   {0, -960},
                   "G00 X0.9",
                   0.4}),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

// ---- random lines, stops and moments

// Cases run: a few dozen by default; CORVANE_STOP_CASES sets another count (a long local run),
// CORVANE_STOP_SEED another seed.
int caseCount() {
    const char* n = std::getenv("CORVANE_STOP_CASES");
    const int count = n ? std::atoi(n) : 0;
    return count > 0 ? count : 30;
}

uint32_t seed() {
    const char* s = std::getenv("CORVANE_STOP_SEED");
    return s ? uint32_t(std::strtoul(s, nullptr, 10)) : 6422u;
}

// A random line of a random kind from a fixed set-up, a random stop at a random moment, and a
// typed line that names one axis with a target the stop cannot have reached by chance.
struct RandomCase {
    StoppedLine stopped;
    QString next;
    bool nextNamesX = true;
    int32_t nextTarget = 0;
    QString text;
};

RandomCase randomCase(int index) {
    std::mt19937 rng(seed() + uint32_t(index) * 7919u);
    auto uniform = [&rng](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto number = [](double v) { return QString::number(v, 'f', 4); };

    RandomCase rc;
    StoppedLine& l = rc.stopped;
    // Every stop in both placements comes round once in every nine cases (a run has no Cancel);
    // the line, the moment and the next line are drawn.
    const Stop stops[] = {Stop::PauseBox,  Stop::Cancel,    Stop::Sensor,
                          Stop::DriveTrip, Stop::LostBoard, Stop::PauseBox,
                          Stop::Sensor,    Stop::DriveTrip, Stop::LostBoard};
    l.stop = stops[index % 9];
    l.typed = index % 9 < 5;

    // The line starts at (startX, startZ) and ends at (endX, endZ), always on the way to Z-.
    double startX = 0.5, startZ = 0.25;
    // (Under constant surface speed the diameter changes, so the drive is given speeds.)
    double endX = l.stop == Stop::DriveTrip ? uniform(0.3, 0.45) : uniform(0.3, 0.65);
    double endZ = uniform(-0.7, -0.25);
    double firstX = endX, firstZ = endZ; // where the line's first move goes
    if (l.stop == Stop::DriveTrip) {
        startX = 0.55;
        startZ = 0.05;
        l.setUp = {QStringLiteral("G00 X0.55 Z0.05"), QStringLiteral("M03 S800"),
                   QStringLiteral("G96 S300")};
        l.line = QStringLiteral("G01 X") + number(endX) + QStringLiteral(" Z") + number(endZ) +
                 QStringLiteral(" F") + QString::number(2 + pick(3));
        l.tripAfterSpeeds = 3 + pick(6);
        firstX = endX, firstZ = endZ;
    } else {
        switch (pick(3)) {
        case 0: // a straight feed
            l.setUp = {QStringLiteral("G00 X0.5 Z0.25")};
            l.line = QStringLiteral("G01 X") + number(endX) + QStringLiteral(" Z") + number(endZ) +
                     QStringLiteral(" F") + QString::number(2 + pick(3));
            break;
        case 1: { // an arc either way, drawn as chords
            l.setUp = {QStringLiteral("G00 X0.5 Z0.25")};
            const double chord = std::hypot(endX - startX, endZ - startZ);
            l.line = QLatin1String(pick(2) == 0 ? "G02 X" : "G03 X") + number(endX) +
                     QStringLiteral(" Z") + number(endZ) + QStringLiteral(" R") +
                     number(chord * uniform(0.8, 1.5)) + QStringLiteral(" F") +
                     QString::number(3 + pick(3));
            // The first chord is short: the moment is measured along the whole arc.
            firstX = endX, firstZ = endZ;
            break;
        }
        default: // a threading cycle, its passes to Z-
            startX = 0.2375, startZ = 0.1;
            endX = -0.0407;
            l.setUp = {QStringLiteral("M03 S300"), QStringLiteral("G00 X0.2375 Z0.1")};
            l.line = QStringLiteral("G33 X-0.0407 Z") + number(endZ) + QStringLiteral(" K0.05 Q") +
                     QString::number(3 + pick(3));
            firstX = startX, firstZ = endZ;
            break;
        }
    }
    const int32_t travel =
        std::abs(xSteps(firstX) - xSteps(startX)) + std::abs(zSteps(firstZ) - zSteps(startZ));
    l.stopAfterSteps = int32_t(travel * uniform(0.05, 0.5));
    if (l.stop == Stop::Sensor) {
        // A Z- sensor part-way down the line's Z travel.
        l.sensor = kZMinusSensor;
        l.sensorAxis = 1;
        l.sensorAt = zSteps(startZ + (endZ - startZ) * uniform(0.2, 0.6));
    }

    // The next line: one axis, rapid or feed, a target away from the stop's; a Z target stays
    // above a tripped Z- sensor.
    rc.nextNamesX = pick(2) == 0;
    const bool rapid = pick(2) == 0;
    QString next = rapid ? QStringLiteral("G00") : QStringLiteral("G01");
    // Targets on whole steps (X by 0.001 in, Z by 0.005 in): the board reaches them exactly.
    if (rc.nextNamesX) {
        const double x = (700 + pick(201)) / 1000.0;
        next += QStringLiteral(" X") + number(x);
        rc.nextTarget = xSteps(x);
    } else {
        const double z = (60 + pick(41)) / 200.0;
        next += QStringLiteral(" Z") + number(z);
        rc.nextTarget = zSteps(z);
    }
    if (!rapid)
        next += QStringLiteral(" F20");
    rc.next = next;
    rc.text = QStringLiteral("%1 %2 `%3` stopped after %4 steps (sensor %5, trip after %6 speeds), "
                             "then `%7`")
                  .arg(l.typed ? QStringLiteral("typed") : QStringLiteral("program"),
                       QLatin1String(stopName(l.stop)), l.line)
                  .arg(l.stopAfterSteps)
                  .arg(l.sensorAt)
                  .arg(l.tripAfterSpeeds)
                  .arg(next);
    return rc;
}

class frmMainRandomStops : public ::testing::TestWithParam<int> {};

// After each stop, the typed line's named axis reaches its target and the other axis stays
// where the stop left the board.
TEST_P(frmMainRandomStops, TheNextLineStartsWhereTheBoardStands) {
    const RandomCase rc = randomCase(GetParam());
    SCOPED_TRACE(rc.text.toStdString());
    PositionWindow r(rc.stopped.stop == Stop::DriveTrip);
    const Stopped s = stopTheLine(r, rc.stopped);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(s.acted) << "the stop never came";
    for (const QString& command : s.afterTrip)
        EXPECT_FALSE(motionCommand(command)) << command.toStdString() << " after the trip";
    r.clearLog();
    r.typeLines({rc.next});
    const QStringList next = r.commandLog();
    EXPECT_FALSE(r.moving());
    const auto end = r.counters();
    if (rc.nextNamesX) {
        EXPECT_EQ(end[0], rc.nextTarget) << squeezed(next).toStdString();
        EXPECT_EQ(end[1], s.at[1]) << "Z moved: " << squeezed(next).toStdString();
    } else {
        EXPECT_EQ(end[1], rc.nextTarget) << squeezed(next).toStdString();
        EXPECT_EQ(end[0], s.at[0]) << "X moved: " << squeezed(next).toStdString();
    }
    report(QStringLiteral("Random%1: ").arg(GetParam()) + rc.text, rc.stopped, s, next);
}

INSTANTIATE_TEST_SUITE_P(Seeded, frmMainRandomStops, ::testing::Range(0, caseCount()));

} // namespace
