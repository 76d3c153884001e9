// A serial spindle drive asked during a cut never holds the board unwatched, nor the operator's
// Stop: while the drive's answer is awaited the counters are polled and the window's events let
// through, and a drive that stays silent stops the cut within about a second, as a trip does
// (the board first, then the box). The real drive links over their simulators (the Sorvex drive
// answering on the board's clock, the TECO drive on a thread of its own) and the board simulator;
// every time below is the board's, which is the test clock.
#include "BoardAndSorvexClock.h"
#include "DriveRig.h"
#include "links/ModbusLine.h"
#include "links/SerialSpindleDrives.h"
#include "MachineRig.h"
#include "motion/DriveThreadingSpindle.h"
#include "SorvexSimulator.h"
#include "TecoSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// The engine in Machine mode over the board, its spindle on a real drive link: the Sorvex drive
// on COM3, or the TECO drive (its line waits on the drive's own time).
struct DriveWaitRig : SimulatedBoardParts {
    SorvexSimulator sorvexSim;
    SorvexLine sorvexLine{sorvexSim};
    TecoSimulator tecoSim;
    LibModbusLine tecoLine{100, &tecoSim.time()};
    BoardAndSorvexClock driveClock{clock, sorvexSim};
    RecordingDriveWindow window;
    NoCommLog driveLog;
    SerialSpindleDrives drives{{spindle, sys.Settings, sys.Machine, sys.Run, link},
                               {sorvexLine, tecoLine, driveClock, pump, prompts, window, driveLog,
                                paths, [this](int) { return tecoSim.devicePath(); }}};
    DriveThreadingSpindle threading{drives.sorvex(), drives.teco(), [](const QString&) {}};
    RunEngine engine{sys, withDrives(ports(clock, &controllerPorts), &drives, &threading)};

    explicit DriveWaitRig(bool teco) {
        connectShippedBoard(*this, [](MachineSettings& s) {
            s.SpindleSpeedPause = 0;
            s.ThreadingStartRpm = 300;
            s.GearSelectionRpm = 600; // 300 rpm is a whole 30 Hz
            s.SpindleControlComPort = 3;
        });
        MachineSettings& s = sys.Settings;
        QString baud = QStringLiteral("9600");
        if (teco) {
            tecoSim.setRegister(24, 12000); // 120.00 Hz limit
            tecoSim.setRegister(5, 600);    // 60.0 Hz base
            s.Teco7300CVSpindle = true;
            QString line = QStringLiteral("N");
            spindle.Teco7300CVPresent = drives.teco().InitComm(3, baud, line);
        } else {
            s.SerialSpindleControl = 1;
            QString parity = QStringLiteral("E");
            spindle.SorvexOnline = drives.sorvex().InitComm(3, baud, parity) == 1;
        }
        sim.clearLog();
    }
    bool driveOnLine() const { return spindle.SorvexOnline || spindle.Teco7300CVPresent; }
    void autoRun(const QString& program) { autoRunProgram(engine, host, program); }
    // The operator's Stop as the main window's button gives it: the run stopped, then "Q" twice.
    void pressStop() {
        sys.Run.stop();
        for (int i = 0; i < 2; ++i) {
            engine.commands().DriverSend(QStringLiteral("Q"), true);
            engine.commands().DriverGet(QString(), QStringLiteral("Q"), true, true);
        }
    }
};

bool motionCommand(const QString& c) {
    static const QString letters = QStringLiteral("MTA()");
    return !c.isEmpty() && letters.contains(c.at(0));
}

// Plain feeds at a set speed (the cut reads the drive's output), the same at constant surface
// speed (it sets the speed and reads the output on every poll), and a thread (the pass reads
// the speed and slows the drive near its end).
const char* const kFeed = "G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\nG01 X0.5 Z0 F10\r\n"
                          "G01 Z-1 F2\r\nG00 X0.6\r\nM05\r\nM02\r\n";
const char* const kSurfaceSpeed = "G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\nG96 S200\r\n"
                                  "G01 X0.5 Z0 F10\r\nG01 Z-1 F2\r\nG00 X0.6\r\nM05\r\nM02\r\n";
const char* const kThread = "G70\r\nG90\r\nM03 S300\r\nG00 X0.2375 Z0.1\r\n"
                            "G33 X-0.0407 Z-1.5 K0.05 Q2\r\nG80\r\nG00 X0.3 Z0.1\r\nM05\r\nM02\r\n";

enum class Drive { Answers, Late, Silent };

struct WaitCase {
    const char* name;
    bool teco;
    const char* program;
    Drive drive;
    bool stop; // the operator presses Stop half a second after the drive began to answer so
};

// The drive's behaviour begins once the board cuts: 0.3 s into the second feed, or in the first
// thread pass once the board moves.
constexpr double kIntoTheCut = 0.3;
constexpr double kStopAfter = 0.5;
// The board is asked for its counters at least this often while the drive's answer is awaited:
// the supervision's own wait for a motion status (0.15 s, when the counters stood) and a poll.
constexpr double kLongestUnpolled = 0.2;
// Stop acts (its "Q" reaches the board) this soon after it is pressed, whatever is awaited.
constexpr double kStopActs = 0.5;
// A drive silent in a cut stops it this soon: a reading is due 0.4 s after the last one ended,
// is taken at the next poll of the board (at most kLongestUnpolled later), and its answer is
// awaited half a second. Where the silence falls against that schedule depends on when the last
// reading before the cut was taken (the spin-up's settle reads the drive too).
constexpr double kSilentStops = 0.4 + kLongestUnpolled + 0.5;

class DriveWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(DriveWait, TheBoardIsPolledAndStopActsWhileTheDriveIsAwaited) {
    const WaitCase c = GetParam();
    DriveWaitRig r(c.teco);
    ASSERT_TRUE(r.driveOnLine()) << "the drive was not connected";
    const bool threading = c.program == kThread;
    const QByteArray lateCommand = c.program == kSurfaceSpeed ? "FVW" : "SMR";

    constexpr double kNever = std::numeric_limits<double>::infinity();
    double cuttingSince = kNever, appliedAt = kNever, stopDue = kNever, pressedAt = kNever;
    r.pump.onYield = [&] {
        const double now = r.clock.seconds();
        if (appliedAt == kNever) {
            const QStringList log = r.sim.commandLog();
            const auto motions = std::count_if(log.begin(), log.end(), motionCommand);
            const bool cutting =
                r.sim.moving() && (threading ? r.sys.Run.ThreadingMove != 0 : motions >= 3);
            if (cutting && cuttingSince == kNever)
                cuttingSince = now;
            if (cuttingSince == kNever || now < cuttingSince + (threading ? 0 : kIntoTheCut))
                return;
            appliedAt = now;
            stopDue = c.stop ? now + kStopAfter : kNever;
            if (c.teco) {
                if (c.drive == Drive::Silent)
                    r.tecoSim.injectFault(TecoSimulator::Fault::Silent);
                else if (c.drive == Drive::Late)
                    r.tecoSim.delayNextReply(0.3);
            } else {
                if (c.drive == Drive::Silent)
                    r.sorvexSim.injectFault(SorvexSimulator::Fault::Silent);
                else if (c.drive == Drive::Late)
                    r.sorvexSim.delayNextReply(lateCommand, 0.3);
            }
            return;
        }
        if (pressedAt == kNever && now >= stopDue && r.sys.Run.running()) {
            pressedAt = now;
            r.pressStop();
        }
    };
    qsizetype logAtBox = -1;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (logAtBox < 0 && appliedAt != kNever)
            logAtBox = qsizetype(r.sim.timedLog().size());
        // A silent drive is given up when it asks.
        if (box.text.startsWith(QLatin1String("Spindle Communication Error")))
            r.prompts.answers.push_front(AnswerNo);
    };
    r.autoRun(QLatin1String(c.program));
    r.pump.onYield = nullptr;
    // The times above on the board's own time, which its log keeps.
    const double offset = r.clock.seconds() - r.sim.now();
    appliedAt -= offset;
    stopDue -= offset;
    pressedAt -= offset;
    ASSERT_NE(appliedAt, kNever) << "the cut was never reached";

    const auto& timed = r.sim.timedLog();
    qsizetype qIndex = -1;
    for (qsizetype i = 0; i < qsizetype(timed.size()) && qIndex < 0; ++i)
        if (timed[size_t(i)].at >= appliedAt && timed[size_t(i)].command == QLatin1String("Q"))
            qIndex = i;
    ASSERT_GE(qIndex, 0) << "the cut was never stopped";
    const double qAt = timed[size_t(qIndex)].at;

    // Until the cut was stopped, the board was asked for its counters all along.
    double longest = 0, last = appliedAt;
    for (qsizetype i = 0; i < qIndex; ++i) {
        const auto& t = timed[size_t(i)];
        if (t.at < appliedAt || !t.command.startsWith(QLatin1Char('E')))
            continue;
        longest = std::max(longest, t.at - last);
        last = t.at;
    }
    longest = std::max(longest, qAt - last);
    EXPECT_LE(longest, kLongestUnpolled) << "the board went unpolled for " << longest << " s";

    const QStringList boxes = r.boxTexts();
    if (c.stop && c.drive != Drive::Silent) {
        // The operator's Stop: it acts at once, and the drive, which did no wrong, has no word.
        EXPECT_LE(qAt - stopDue, kStopActs) << "Stop acted " << qAt - stopDue << " s late";
        EXPECT_FALSE(std::any_of(boxes.begin(), boxes.end(), [](const QString& b) {
            return b.contains(QLatin1String("spindle drive")) ||
                   b.startsWith(QLatin1String("Spindle Communication Error"));
        })) << boxes.join('|').toStdString();
    } else if (c.stop) {
        // Stop or the silence, whichever comes first.
        EXPECT_LE(qAt - std::min(stopDue, appliedAt + kSilentStops), kStopActs)
            << "stopped " << qAt - appliedAt << " s into the silence";
    } else {
        EXPECT_LE(qAt - appliedAt, kSilentStops)
            << "stopped " << qAt - appliedAt << " s into the silence";
        // The board first, then the box that says why.
        EXPECT_GT(logAtBox, qIndex) << boxes.join('|').toStdString();
    }
    for (qsizetype i = qIndex; i < qsizetype(timed.size()); ++i)
        EXPECT_FALSE(motionCommand(timed[size_t(i)].command))
            << "sent after the stop: " << timed[size_t(i)].command.toStdString();
    EXPECT_FALSE(r.sys.Run.running());
    std::printf("DRIVEWAIT|%s|longest unpolled %.3f s|Q %.3f s after the drive's change|%s\n",
                c.name, longest, qAt - appliedAt,
                boxes.join(QStringLiteral(" / ")).toLocal8Bit().constData());
}

INSTANTIATE_TEST_SUITE_P(
    Exchanges, DriveWait,
    ::testing::Values(
        WaitCase{"SorvexFeedAnswers", false, kFeed, Drive::Answers, true},
        WaitCase{"SorvexFeedLate", false, kFeed, Drive::Late, true},
        WaitCase{"SorvexFeedSilent", false, kFeed, Drive::Silent, true},
        WaitCase{"SorvexFeedSilentUnstopped", false, kFeed, Drive::Silent, false},
        WaitCase{"SorvexSurfaceSpeedAnswers", false, kSurfaceSpeed, Drive::Answers, true},
        WaitCase{"SorvexSurfaceSpeedLate", false, kSurfaceSpeed, Drive::Late, true},
        WaitCase{"SorvexSurfaceSpeedSilent", false, kSurfaceSpeed, Drive::Silent, true},
        WaitCase{"SorvexSurfaceSpeedSilentUnstopped", false, kSurfaceSpeed, Drive::Silent, false},
        WaitCase{"SorvexThreadAnswers", false, kThread, Drive::Answers, true},
        WaitCase{"SorvexThreadSilentUnstopped", false, kThread, Drive::Silent, false},
        WaitCase{"TecoFeedAnswers", true, kFeed, Drive::Answers, true},
        WaitCase{"TecoFeedLate", true, kFeed, Drive::Late, true},
        WaitCase{"TecoFeedSilent", true, kFeed, Drive::Silent, true},
        WaitCase{"TecoSurfaceSpeedAnswers", true, kSurfaceSpeed, Drive::Answers, true},
        WaitCase{"TecoSurfaceSpeedLate", true, kSurfaceSpeed, Drive::Late, true},
        WaitCase{"TecoSurfaceSpeedSilent", true, kSurfaceSpeed, Drive::Silent, true},
        WaitCase{"TecoThreadAnswers", true, kThread, Drive::Answers, true}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

} // namespace
