// The serial spindle drive watched through every cut: while the spindle should turn and the
// board feeds (plain feeds, canned cycles, a thread pass past its speed reading), move
// supervision reads the drive's output at a bounded interval by the program's clock. A drive
// that stopped its spindle stops the run at the next reading: "Q" first, nothing moved after
// it, the outputs off. The board's time is the test clock, so the interval is measured exactly.
#include "display/InteractiveCommand.h"
#include "MachineRig.h"
#include "motion/MoveBoardServices.h"
#include "motion/MoveSupervision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// The drive's output as the cut reads it: turning until the test clock reaches stopsAt, then
// standing (the drive tripped without a word). Every reading is kept with its time and how far
// the board's command log had got.
struct WatchedDrive final : ThreadingSpindle {
    WatchedDrive(Clock& clock, BoardSimulator& board, const RunState& run)
        : clock(clock), board(board), run(run) {}
    int32_t svPollSpindleSpeed(bool confirm) override { return read(confirm); }
    int16_t SlowSpindleForThreading(float, float, int16_t, bool) override { return 0; }
    int32_t Teco7300_AtSpeed(bool confirm) override { return read(confirm); }
    int16_t Teco7300_CheckEnd(float, float, int16_t, float, bool) override { return 0; }
    int16_t Teco7300_ShowRPM(bool confirm) override { return int16_t(read(confirm)); }

    int32_t read(bool confirm) {
        const double now = clock.seconds();
        // A thread trips a moment after its pass has read the spindle at speed.
        if (tripInPass && run.ThreadingMove != 0 && stopsAt == kNever)
            stopsAt = now + tripDelay;
        readings.push_back({now, board.commandLog().size(), confirm});
        return confirm && now >= stopsAt ? kDriveRefused : 1;
    }

    static constexpr double kNever = std::numeric_limits<double>::infinity();
    struct Reading {
        double at;
        qsizetype logSize;
        bool confirm;
    };
    Clock& clock;
    BoardSimulator& board;
    const RunState& run;
    bool tripInPass = false;
    double tripDelay = 0;
    double stopsAt = kNever;
    std::vector<Reading> readings;
};

// The drives' start arms the trip: it comes tripDelay seconds after the spindle started.
struct StartingDrives final : NoSpindleDrive {
    explicit StartingDrives(WatchedDrive& watched) : watched(watched) {}
    int16_t svRunSpindle(int16_t direction, int16_t wait) override {
        arm(direction);
        return wait != 0 ? int16_t(1) : int16_t(0);
    }
    int16_t Teco7300_StartSpindle(int16_t direction, bool) override {
        arm(direction);
        return 1;
    }
    void arm(int16_t direction) {
        if (direction > 0 && !watched.tripInPass && watched.stopsAt == WatchedDrive::kNever)
            watched.stopsAt = watched.clock.seconds() + watched.tripDelay;
    }
    WatchedDrive& watched;
};

struct DriveWatchRig : SimulatedBoardParts {
    WatchedDrive watched{clock, sim, sys.Run};
    StartingDrives drives{watched};
    RunEngine engine{sys, withDrives(ports(clock, &controllerPorts), &drives, &watched)};
    explicit DriveWatchRig(bool teco) {
        connectShippedBoard(*this, [this, teco](MachineSettings& s) {
            s.SpindleSpeedPause = 0;
            s.ThreadingStartRpm = 300;
            if (teco) {
                s.Teco7300CVSpindle = true;
                spindle.Teco7300CVPresent = true;
            } else {
                s.SerialSpindleControl = 1;
                spindle.SorvexOnline = true;
            }
        });
        sim.clearLog();
    }
    void autoRun(const QString& program) { autoRunProgram(engine, host, program); }
    // The Interactive Command window's rules over this engine, its Cancel stopping the board
    // as the main window's does ("Q" twice).
    InteractiveCommand typed{{sys.Run,
                              sys.Machine,
                              sys.Interpreter,
                              sys.Program,
                              host,
                              engine.screen(),
                              engine.status(),
                              errors,
                              {[this](const QString& text) {
                                   return engine.runner().RunInteractiveCommand(text);
                               },
                               [this] { engine.decoder().DecodeNC(); },
                               [this] {
                                   for (int i = 0; i < 2; ++i) {
                                       engine.commands().DriverSend(QStringLiteral("Q"), true);
                                       engine.commands().DriverGet(QString(), QStringLiteral("Q"),
                                                                   true, true);
                                   }
                               },
                               [this] { engine.stopper().WindUpStoppedLine(); },
                               {},
                               {},
                               {}}}};
    // The lines typed one by one, until one of them is stopped.
    void type(const QStringList& lines) {
        typed.Load();
        for (const QString& line : lines) {
            typed.Accept(line);
            if (sys.Run.Stops != sys.Run.TypedLineStops)
                return;
        }
    }
};

QString squeezedLog(const QStringList& commands) {
    QStringList out;
    for (qsizetype i = 0; i < commands.size();) {
        qsizetype n = 1;
        while (i + n < commands.size() && commands[i + n] == commands[i])
            ++n;
        out << (n > 1 ? commands[i] + QStringLiteral(" x") + QString::number(n) : commands[i]);
        i += n;
    }
    return out.join(QLatin1Char(' '));
}

bool motionCommand(const QString& c) {
    static const QString letters = QStringLiteral("MTA()");
    return !c.isEmpty() && letters.contains(c.at(0));
}

struct WatchCase {
    const char* name;
    bool teco;
    const char* program;
    bool tripInPass; // else the trip's delay counts from the spindle's start
    double tripDelay;
};

class DriveWatch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(DriveWatch, TheNextReadingWithinHalfASecondStopsTheCut) {
    const WatchCase c = GetParam();
    DriveWatchRig r(c.teco);
    r.watched.tripInPass = c.tripInPass;
    r.watched.tripDelay = c.tripDelay;
    r.autoRun(QString::fromLatin1(c.program));

    const double stopsAt = r.watched.stopsAt;
    ASSERT_NE(stopsAt, WatchedDrive::kNever) << "the spindle never started";
    const QStringList log = r.sim.commandLog();
    const auto& readings = r.watched.readings;
    const auto found = std::find_if(readings.begin(), readings.end(), [&](const auto& reading) {
        return reading.confirm && reading.at >= stopsAt;
    });
    ASSERT_NE(found, readings.end())
        << "the standing spindle was never read: " << squeezedLog(log).toStdString();
    // (The trip must fall in the cut: the first reading of the cut came before it.)
    ASSERT_LT(readings.front().at, stopsAt) << "the cut began after the trip";
    EXPECT_LE(found->at - stopsAt, 0.5) << "read " << found->at - stopsAt << " s after the trip";
    // The cut was still under way when the drive tripped: it is cancelled at that reading, and
    // nothing moves after it.
    const QStringList after = log.mid(found->logSize);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.first(), QStringLiteral("Q")) << squeezedLog(after).toStdString();
    for (const QString& command : after)
        EXPECT_FALSE(motionCommand(command)) << squeezedLog(after).toStdString();
    EXPECT_EQ(std::count_if(readings.begin(), readings.end(),
                            [&](const auto& reading) { return reading.at >= stopsAt; }),
              1);
    ASSERT_FALSE(r.boxTexts().isEmpty());
    EXPECT_TRUE(r.boxTexts().back().startsWith(QStringLiteral("Program Stopped.")))
        << r.boxTexts().join('|').toStdString();
    EXPECT_NE(r.sim.outputs()[1], 0) << "the spindle output was left on";
    EXPECT_NE(r.sim.outputs()[5], 0) << "output 5 was left on";
    // While the board fed before the trip, no two readings were further apart than the watch
    // allows (a counter poll on top).
    for (size_t i = 1; i < readings.size() && readings[i].at < stopsAt; ++i) {
        if (readings[i - 1].confirm && readings[i].confirm) {
            EXPECT_LE(readings[i].at - readings[i - 1].at, 0.5 + 0.1) << "reading " << i;
        }
    }
}

const char* const kFeeds = "G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\n"
                           "G01 X0.5 Z0 F10\r\nG01 Z-1 F2\r\nG01 X0.55 Z-1.1 F4\r\n"
                           "G00 X0.6\r\nM05\r\nM02\r\n";
const char* const kRoughing = "G70\r\nG90\r\nG00 X0.5 Z0.05\r\nM03 S800\r\n"
                              "G81 X-0.1 Z-1 I0.025 F5\r\nG80\r\nM05\r\nM02\r\n";
const char* const kGrooving = "G70\r\nG90\r\nG00 X1 Z0\r\nM03 S800\r\nG01 F2\r\n"
                              "G82 X-0.1 Z-0.5 K0.125\r\nG80\r\nM05\r\nM02\r\n";
const char* const kThread = "G70\r\nG90\r\nM03 S300\r\nG00 X0.2375 Z0.1\r\n"
                            "G33 X-0.0407 Z-0.5 K0.05 Q5\r\nG80\r\nG00 X0.3 Z0.1\r\nM05\r\n"
                            "M02\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cuts, DriveWatch,
    ::testing::Values(WatchCase{"SorvexFeed", false, kFeeds, false, 6.0},
                      WatchCase{"TecoFeed", true, kFeeds, false, 6.0},
                      WatchCase{"SorvexRoughingCycle", false, kRoughing, false, 6.0},
                      WatchCase{"TecoRoughingCycle", true, kRoughing, false, 6.0},
                      WatchCase{"SorvexGroovingCycle", false, kGrooving, false, 6.0},
                      WatchCase{"TecoGroovingCycle", true, kGrooving, false, 6.0},
                      WatchCase{"SorvexThreadPastItsSpeed", false, kThread, true, 0.3},
                      WatchCase{"TecoThreadPastItsSpeed", true, kThread, true, 0.3}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

// The rapids of a cycle are not fed into the work, so the drive is not read during them; the
// feed after them goes out only on a reading younger than the watch's bound. Typed cycles
// (roughing G81, grooving G82) with the drive tripping at every moment of the cycle in turn:
// every feed is sent within the bound of a reading, the trip is read within it, and nothing
// moves after that reading; the cut is cancelled and the outputs go off.
struct TypedTripCase {
    const char* name;
    bool teco;
    const char* cycle;
};

class TypedCycleTrip : public ::testing::TestWithParam<TypedTripCase> {};

TEST_P(TypedCycleTrip, NoFeedGoesOutOnAStaleReading) {
    const TypedTripCase c = GetParam();
    int tripsInTheCycle = 0;
    for (double delay = 0.1; delay <= 6.0; delay += 0.2) {
        DriveWatchRig r(c.teco);
        // The trip comes `delay` seconds into the cycle.
        r.watched.stopsAt = 1e9;
        r.pump.onYield = [&] {
            if (r.watched.stopsAt == 1e9 && r.sys.Interpreter.a2 == QLatin1String(c.cycle))
                r.watched.stopsAt = r.clock.seconds() + delay;
        };
        r.type({QStringLiteral("G70"), QStringLiteral("G90"), QStringLiteral("G00 X0.5 Z0.05"),
                QStringLiteral("M03 S800"), QStringLiteral("G01 F10"), QLatin1String(c.cycle)});
        r.pump.onYield = nullptr;
        ASSERT_NE(r.watched.stopsAt, 1e9) << "the cycle never began";
        const double stopsAt = r.watched.stopsAt;
        const auto& readings = r.watched.readings;
        const auto found = std::find_if(readings.begin(), readings.end(), [&](const auto& reading) {
            return reading.confirm && reading.at >= stopsAt;
        });
        if (found == readings.end())
            continue; // the cycle ended before the trip
        ++tripsInTheCycle;
        EXPECT_LE(found->at - stopsAt, 0.5) << "trip " << delay << " s into the cycle: read "
                                            << found->at - stopsAt << " s after it";
        // Every feed of the cycle (a move at another speed than the first rapid's) goes out
        // within the watch's bound of a reading that found the spindle turning.
        const double offset = r.clock.seconds() - r.sim.now();
        // The timed log keeps what the cleared command log no longer holds: both end alike.
        const auto& timed = r.sim.timedLog();
        const QStringList log = r.sim.commandLog();
        const qsizetype cleared = qsizetype(timed.size()) - log.size();
        QString rapidSpeed, speed;
        for (qsizetype i = 0; i < log.size(); ++i) {
            const QString& command = log[i];
            if (command.startsWith(QLatin1Char('V')))
                speed = command;
            if (!command.startsWith(QLatin1Char('M')))
                continue;
            if (rapidSpeed.isEmpty())
                rapidSpeed = speed;
            if (speed == rapidSpeed)
                continue;
            const double at = timed[size_t(i + cleared)].at + offset;
            const auto before = std::find_if(readings.rbegin(), readings.rend(),
                                             [&](const auto& reading) {
                                                 return reading.confirm && reading.logSize <= i;
                                             });
            ASSERT_NE(before, readings.rend()) << "a feed went out with no reading before it";
            EXPECT_LT(before->at, stopsAt) << "trip " << delay << ": " << command.toStdString()
                                           << " went out after the reading that found the trip";
            EXPECT_LE(at - before->at, MoveSupervision::kDriveWatchSeconds + 0.05)
                << "trip " << delay << ": " << command.toStdString() << " went out on a reading "
                << at - before->at << " s old";
        }
        EXPECT_FALSE(r.sys.Run.running());
        EXPECT_NE(r.sim.outputs()[1], 0) << "trip " << delay << ": the spindle output was left on";
    }
    EXPECT_GT(tripsInTheCycle, 4) << "the trips missed the cycle";
}

INSTANTIATE_TEST_SUITE_P(
    Cycles, TypedCycleTrip,
    ::testing::Values(TypedTripCase{"SorvexRoughing", false, "G81 X0.4 Z-0.3 I0.025 F20"},
                      TypedTripCase{"TecoRoughing", true, "G81 X0.4 Z-0.3 I0.025 F20"},
                      TypedTripCase{"SorvexGrooving", false, "G82 X0.3 Z-0.2 K0.1"},
                      TypedTripCase{"TecoGrooving", true, "G82 X0.3 Z-0.2 K0.1"}),
    [](const ::testing::TestParamInfo<TypedTripCase>& info) {
        return std::string(info.param.name);
    });

// A dwell with the spindle turning watches the drive as a feed does: a trip during it is found
// within the watch's bound, the line is stopped (the board first, the outputs off, then the box)
// and nothing more of the program or the typed lines reaches the board.
struct DwellTripCase {
    const char* name;
    bool teco;
    bool typed;
};

class DwellTrip : public ::testing::TestWithParam<DwellTripCase> {};

TEST_P(DwellTrip, TheTripIsFoundDuringTheDwellAndNothingMoreIsSent) {
    const DwellTripCase c = GetParam();
    DriveWatchRig r(c.teco);
    r.watched.stopsAt = 1e9; // armed once the dwell begins
    const QStringList lines{QStringLiteral("G70"),           QStringLiteral("G90"),
                            QStringLiteral("G00 X0.55 Z0.05"), QStringLiteral("M03 S300"),
                            QStringLiteral("G01 X0.5 Z0 F10"), QStringLiteral("G04 D6"),
                            QStringLiteral("G01 Z-0.5 F5"),    QStringLiteral("G00 X0.6")};
    // The trip comes half a second into the dwell (a run's contour block before it is run and
    // watched first).
    bool dwelling = false;
    r.pump.onYield = [&] {
        if (!dwelling &&
            r.statusBar.panelText(1) == QLatin1String("Waiting for dwell expiration!")) {
            dwelling = true;
            r.watched.stopsAt = r.clock.seconds() + 0.5;
        }
    };
    qsizetype boxAt = -1;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (boxAt < 0 && box.text.startsWith(QLatin1String("Program Stopped.")))
            boxAt = r.sim.commandLog().size();
    };
    if (c.typed)
        r.type(lines);
    else
        r.autoRun(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nM05\r\nM02\r\n"));
    r.pump.onYield = nullptr;
    ASSERT_TRUE(dwelling) << "the dwell was never reached";
    const double stopsAt = r.watched.stopsAt;
    const auto& readings = r.watched.readings;
    const auto found = std::find_if(readings.begin(), readings.end(), [&](const auto& reading) {
        return reading.confirm && reading.at >= stopsAt;
    });
    ASSERT_NE(found, readings.end()) << "the trip was never read";
    EXPECT_LE(found->at - stopsAt, 0.5) << "read " << found->at - stopsAt << " s after the trip";
    const QStringList after = r.sim.commandLog().mid(found->logSize);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.first(), QStringLiteral("Q")) << squeezedLog(after).toStdString();
    for (const QString& command : after)
        EXPECT_FALSE(motionCommand(command)) << squeezedLog(after).toStdString();
    EXPECT_NE(r.sim.outputs()[1], 0) << "the spindle output was left on";
    if (!c.typed) {
        EXPECT_GT(boxAt, found->logSize) << "the box came before the board was stopped";
    }
    EXPECT_FALSE(r.sys.Run.running());
}

INSTANTIATE_TEST_SUITE_P(
    Dwells, DwellTrip,
    ::testing::Values(DwellTripCase{"SorvexRun", false, false},
                      DwellTripCase{"TecoRun", true, false},
                      DwellTripCase{"SorvexTyped", false, true},
                      DwellTripCase{"TecoTyped", true, true}),
    [](const ::testing::TestParamInfo<DwellTripCase>& info) {
        return std::string(info.param.name);
    });

// Cancel while a typed line runs ends it as every stop ends a line: the board stopped, then every
// output off, whatever the line (a move, a cycle, a dwell).
TEST(TypedLineCancel, EveryOutputGoesOffWhateverTheLine) {
    const char* const lines[] = {"G01 Z-0.5 F2", "G81 X0.4 Z-0.6 I0.025 F5",
                                 "G82 X0.3 Z-0.5 K0.125 F2", "G04 D6"};
    for (const char* line : lines) {
        DriveWatchRig r(false);
        r.watched.stopsAt = 1e9; // the drive does not trip
        r.type({QStringLiteral("G70"), QStringLiteral("G90"), QStringLiteral("G00 X0.5 Z0.05"),
                QStringLiteral("M03 S800"), QStringLiteral("M08")});
        ASSERT_EQ(r.sim.outputs()[1], 0) << "the spindle did not start";
        // Cancel a second into the line.
        double cancelAt = -1;
        r.pump.onYield = [&] {
            if (cancelAt < 0 && r.sys.Run.typedLineRunning() &&
                r.sys.Interpreter.a2 == QLatin1String(line))
                cancelAt = r.clock.seconds() + 1;
            if (cancelAt >= 0 && r.clock.seconds() >= cancelAt && r.sys.Run.typedLineRunning())
                r.typed.Cancel();
        };
        r.typed.Accept(QLatin1String(line));
        r.pump.onYield = nullptr;
        ASSERT_GE(cancelAt, 0) << line;
        const QStringList log = r.sim.commandLog();
        EXPECT_TRUE(log.contains(QStringLiteral("Q"))) << line;
        for (int output = 1; output <= 8; ++output)
            EXPECT_NE(r.sim.outputs()[size_t(output)], 0)
                << line << ": output " << output << " was left on: " << squeezedLog(log).toStdString();
        EXPECT_EQ(r.sys.Machine.SpindleState, 0) << line;
    }
}

} // namespace
