// A stop comes before any box and nothing is switched on after it, through the real main window
// with the board simulator behind COM1 (and the TECO drive behind COM3 where the spindle is the
// drive's):
// - a TECO drive that answers a speed change late: the run is stopped (the board, the drive,
//   the outputs) before the drive's box says why, and the toolbar's Stop pressed while the
//   answer is awaited reaches the board at once;
// - Stop pressed in the spindle's relay settle of the restore after M01's Continue or a hand
//   tool change's Yes: the coolant the restore was to switch on next stays off;
// - the system's end request or the close box while a program's M66 jog window is up with the
//   spindle on: the exit asks nothing about going on with the program, and ends.
// - a drive that fails a run's command (its start, its re-opened line, the run's first stop, a
//   thread cut's ramps, M05's stop): the run is stopped before any box of the drive's link;
// - the lost board's box and a subprogram's file error: the board, the drive and the outputs
//   are stopped before the box;
// Each scenario prints one line, "STOPFIRST|scenario|commands from the fault or press on", and
// records the same as a test property.
#include "display/forms/frmDialogYesNo.h"
#include "motion/forms/rx720Jog.h"
#include "OperatorAct.h"
#include "ServedSorvex.h"
#include "ServedTeco.h"
#include "StopWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <thread>

namespace {

// What moves the board: a speed, a move, a threading pass, an arc or a contour block.
bool motionCommand(const QString& c) {
    static const QString letters = QStringLiteral("MTA()");
    return !c.isEmpty() && letters.contains(c.at(0));
}

// An output switched on (the RX720's outputs are active low).
bool switchesOn(const QString& c) {
    static const QRegularExpression on(QStringLiteral("^C\\d,0$"));
    return on.match(c).hasMatch();
}

const QString kNoAnswer =
    QStringLiteral("The spindle drive does not answer: check its power and cable.");

// A Sorvex drive, for the tests that have the spindle on one: made before the window that
// talks to it and gone after it.
struct SorvexSlot {
    std::unique_ptr<ServedSorvex> sorvex;
};

// The window over the board, its clock the board's, with a TECO drive at hand (and a Sorvex
// drive on demand).
struct StopFirstWindow : OwnSettingsFolder, BoardClockHolder, TecoHolder, SorvexSlot, StopWindow {
    StopFirstWindow() : StopWindow(&boardClock) {
        MachineSettings& s = state.Settings;
        s.SpindleSpeedPause = 0;
        s.ToolChangePause = 0;
        s.PromptReturnToStart = false;
        state.Machine.CurrentTool = 1;
        state.Part.ProgramTested = 1;
        prompts.onBox = [this](const ScriptedPrompts::Box& box) {
            boxes << box.text;
            if (onBox)
                onBox(box);
        };
    }
    ~StopFirstWindow() { QSettings().remove(QLatin1String(kTecoPortKey)); }
    // The spindle driven by a Sorvex drive of the window's own.
    void driveBySorvex() {
        sorvex = std::make_unique<ServedSorvex>(boardClock);
        driveTheSpindleBySorvex(*this, *sorvex);
    }
    bool allOutputsOff() {
        return onBoard([](BoardSimulator& sim) {
            for (int n = 1; n <= 8; ++n)
                if (sim.outputs()[size_t(n)] == 0)
                    return false;
            return true;
        });
    }
    // The commands from the `from`th of the timed log on, and the first "Q" among them at or
    // after `since` (board time); -1 when none.
    double firstQ(size_t from, double since) {
        const auto timed = timedLog();
        for (size_t i = from; i < timed.size(); ++i)
            if (timed[i].command == QLatin1String("Q") && timed[i].at >= since)
                return timed[i].at;
        return -1;
    }
    QStringList commandsFrom(size_t from) {
        const auto timed = timedLog();
        QStringList out;
        for (size_t i = from; i < timed.size(); ++i)
            out << timed[i].command;
        return out;
    }
    void report(const char* name, const QStringList& after) {
        const QString line =
            QStringLiteral("STOPFIRST|%1|%2").arg(QLatin1String(name), squeezed(after));
        std::printf("%s\n", line.toLocal8Bit().constData());
        std::fflush(stdout);
        ::testing::Test::RecordProperty("stopfirst", line.toStdString());
    }

    QStringList boxes;
    std::function<void(const ScriptedPrompts::Box&)> onBox;
};

// Nothing after `from` switched an output on or moved the board.
void expectNothingOnOrMoving(const QStringList& after) {
    for (const QString& c : after) {
        EXPECT_FALSE(switchesOn(c)) << c.toStdString() << " in " << squeezed(after).toStdString();
        EXPECT_FALSE(motionCommand(c))
            << c.toStdString() << " in " << squeezed(after).toStdString();
    }
}

// ---- a TECO drive late to a speed change

// The spindle turns at 300 rpm; the rapid's S word changes the speed, and the drive answers
// that write 2 s of its time late, past the 1 s it is awaited.
const char* const kLateSpeedProgram = "G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM03 S300\r\nG04 F1\r\n"
                                      "G00 X0.5 S1500\r\nG01 X0.45 F10\r\nG00 X0.6\r\n"
                                      "G00 Z0.3\r\nM05\r\nM02\r\n";

struct LateCase {
    const char* name;
    // The toolbar's Stop pressed this long (board time) after the drive had the write; -1:
    // nobody presses, the wait reaches its bound.
    double pressAfter;
};

class frmMainTecoLateToASpeed : public ::testing::TestWithParam<LateCase> {};

// Nobody pressing: the wait's bound passes, and before the drive's box says so the board has
// had its "Q", the drive its stop command and every output is off. Stop pressed while the
// answer is awaited: its "Q" reaches the board within half a second of the board's time. Either
// way nothing is switched on or moves from then on.
TEST_P(frmMainTecoLateToASpeed, TheRunStopsBeforeTheDriveSaysWhy) {
    const LateCase c = GetParam();
    StopFirstWindow r;
    driveTheSpindleByTeco(r, r.teco);
    ASSERT_TRUE(r.state.SpindleLink.Teco7300CVPresent) << "the drive was not connected";
    r.load(QLatin1String(kLateSpeedProgram));
    r.teco.delayWritesWhileRunning(258, 2.0);
    r.teco.clearRequests();
    r.clearLog();

    double lateAt = -1, pressAt = -1;
    size_t lateIndex = 0, pressIndex = 0;
    struct AtTheBox {
        bool seen = false;
        bool outputsOff = false;
        bool boardStopped = false;
        bool driveStopped = false;
    } atBox;
    r.onBox = [&](const ScriptedPrompts::Box& box) {
        if (box.text != kNoAnswer || atBox.seen)
            return;
        atBox.seen = true;
        atBox.outputsOff = r.allOutputsOff();
        atBox.boardStopped = r.firstQ(lateIndex, lateAt) >= 0;
        // The run command (register 257) written with the stop (8) after the speed (258)
        // written to the running drive.
        const QByteArray runCommand("\x01\x06\x01\x01", 4), speed("\x01\x06\x01\x02", 4);
        bool running = false, late = false;
        for (const QByteArray& q : r.teco.requests()) {
            const int value = q.size() >= 6 ? (uint8_t(q[4]) << 8 | uint8_t(q[5])) : -1;
            if (q.startsWith(runCommand)) {
                running = value == 9 || value == 11;
                atBox.driveStopped = atBox.driveStopped || (late && value == 8);
            }
            late = late || (running && q.startsWith(speed));
        }
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (lateAt < 0 && r.teco.lateWrites() > 0) {
            lateAt = r.boardNow();
            lateIndex = r.timedLog().size();
        }
        if (c.pressAfter >= 0 && lateAt >= 0 && pressAt < 0 &&
            r.boardNow() - lateAt >= c.pressAfter) {
            pressAt = r.boardNow();
            pressIndex = r.timedLog().size();
            r.pressToolbarStop();
        }
    });
    watch.start(1);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();
    r.teco.delayWritesWhileRunning(258, 0);

    ASSERT_GE(lateAt, 0) << "the drive never had the speed change: "
                         << squeezed(r.commandLog()).toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    const QStringList after = r.commandsFrom(lateIndex);
    r.report(c.name, after);
    expectNothingOnOrMoving(after);
    EXPECT_TRUE(r.allOutputsOff()) << squeezed(after).toStdString();
    if (c.pressAfter < 0) {
        ASSERT_TRUE(atBox.seen) << r.boxes.join('|').toStdString();
        EXPECT_EQ(r.boxes.count(kNoAnswer), 1) << r.boxes.join('|').toStdString();
        EXPECT_TRUE(atBox.boardStopped)
            << "the box came before the board's stop: " << squeezed(after).toStdString();
        EXPECT_TRUE(atBox.outputsOff) << "the box came with an output on";
        EXPECT_TRUE(atBox.driveStopped) << "the box came before the drive's stop";
    } else {
        ASSERT_GE(pressAt, 0) << "Stop was never pressed";
        const double qAt = r.firstQ(pressIndex, pressAt);
        ASSERT_GE(qAt, 0) << "no stop reached the board: " << squeezed(after).toStdString();
        EXPECT_LE(qAt - pressAt, 0.5) << squeezed(after).toStdString();
        // The operator stopped: the drive's wait ended by it says nothing of the drive, and
        // any word that does come, comes after the outputs are off.
        if (atBox.seen) {
            EXPECT_TRUE(atBox.outputsOff) << "the box came with an output on";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, frmMainTecoLateToASpeed,
                         ::testing::Values(LateCase{"TecoLateNobodyPresses", -1},
                                           LateCase{"TecoLateStopPressed", 0.3},
                                           LateCase{"TecoLateStopPressedLater", 0.7}),
                         [](const ::testing::TestParamInfo<LateCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- a drive that fails a run's command: every box of its link after the stop

// The coolant goes on first (by the program, or by hand before it), so that an output stands on
// while the drive meets its fault.
const char* const kStartProgram = "G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM08\r\nM03 S300\r\n"
                                  "G00 X0.6\r\nM05\r\nM09\r\nM02\r\n";

enum class Drive { Teco, Sorvex };

// The coolant on first, then a thread cut with the drive's threading ramps.
const char* const kThreadProgram = "G70\r\nG90\r\nG00 X0.1975 Z0.1\r\nM08\r\nM03 S300\r\n"
                                   "G33 X-0.02 Z-1.5 K0.02 Q2\r\nG80\r\nG00 X0.3 Z0.1\r\n"
                                   "M05\r\nM09\r\nM02\r\n";

// The coolant and the spindle on, then M05, with moves after it that a run going on would make.
const char* const kStopProgram = "G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM08\r\nM03 S300\r\n"
                                 "G00 X0.55\r\nM05\r\nG00 X0.6\r\nG00 Z0.3\r\nG00 X0.65\r\n"
                                 "M09\r\nM02\r\n";

struct StartFaultCase {
    const char* name;
    Drive drive;
    // Set up once the drive is connected: what makes the start fail, and how.
    std::function<void(StopFirstWindow&)> fail;
    // The box the drive's link shows for it.
    const char* boxStart;
    const char* program = kStartProgram;
    // The drive's own stop reached it before the box (the fault was the run's M05).
    bool driveStoppedAtTheBox = false;
};

// A device path no port stands behind: the drive's line cannot be opened again.
void lineCannotBeOpenedAgain() {
    QSettings().setValue(QLatin1String(kTecoPortKey), QStringLiteral("/nonexistent/corvane-tty"));
}

// The Sorvex drive's reply to the start's first control frame (its direction, once the drive
// has the speed) gets `fault`.
void sorvexStartFault(StopFirstWindow& r, SorvexSimulator::Fault fault, int code) {
    r.sorvex->clearFrames();
    r.sorvex->afterService([fault, code, done = false](SorvexSimulator& sim) mutable {
        if (done)
            return;
        for (const QString& f : sim.frames())
            done = done || f.startsWith(QLatin1String("::01?1FVW025"));
        if (done)
            sim.injectFault(fault, code, 1, QByteArray("CLC"));
    });
}

// The TECO drive's run command, forward.
constexpr uint16_t kRunCommand = 257;
constexpr uint16_t kRunForward = 9;
// The TECO drive's acceleration time.
constexpr uint16_t kAccelTime = 26;
constexpr uint16_t kRunStop = 8;

// The TECO drive refuses its next stop command (Write Mode Error), once it has run: the M05's,
// not the run's first stop before any line.
void tecoRefusesTheNextStop(StopFirstWindow& r) {
    auto* armed = new QTimer(&r.w);
    QObject::connect(armed, &QTimer::timeout, armed, [&r, armed] {
        if (r.teco.reg(kRunCommand) != kRunForward)
            return;
        r.teco.faultAtWrite(TecoSimulator::Fault::Exception, kRunCommand, kRunStop, 1, 0x55);
        armed->stop();
    });
    armed->start(1);
}

const StartFaultCase kStartFaults[] = {
    // The first start goes unanswered (the run command and the status read after it), and the
    // link's re-opening of its line finds no port.
    {"TecoStartUnansweredPortGone", Drive::Teco,
     [](StopFirstWindow& r) {
         r.teco.faultAtWrite(TecoSimulator::Fault::Silent, kRunCommand, kRunForward, 2);
         lineCannotBeOpenedAgain();
     },
     "Teco7300_InitComm Error #"},
    // The drive falls silent at the start: the re-opened line finds nobody either, and the link
    // asks whether to keep checking for a drive.
    {"TecoStartUnansweredDriveGone", Drive::Teco,
     [](StopFirstWindow& r) {
         r.teco.faultAtWrite(TecoSimulator::Fault::Silent, kRunCommand, kRunForward);
     },
     "Teco7300_InitComm Error:"},
    // The drive does not answer the start's direction frame: the link asks whether to go on
    // talking to it.
    {"SorvexStartUnanswered", Drive::Sorvex,
     [](StopFirstWindow& r) { sorvexStartFault(r, SorvexSimulator::Fault::Silent, 0); },
     "Spindle Communication Error."},
    // The drive trips on the start (error 22): the link asks whether to reset it.
    {"SorvexTripsAtTheStart", Drive::Sorvex,
     [](StopFirstWindow& r) { sorvexStartFault(r, SorvexSimulator::Fault::Error, 22); },
     "Spindle Communication Error."},
    // The coolant switched on by hand before the run; the drive trips on the run's own first
    // stop of the spindle, before any line: the link asks whether to reset it.
    {"SorvexTripsAtTheRunsFirstStop", Drive::Sorvex,
     [](StopFirstWindow& r) {
         qobject_cast<QAbstractButton*>(r.widget("cmdCoolantCtrl"))->click();
         r.sorvex->onDrive([](SorvexSimulator& sim) {
             sim.injectFault(SorvexSimulator::Fault::Error, 22, 1, QByteArray("CLC"));
             return 0;
         });
     },
     "Spindle Communication Error."},
    // The thread cut's set-up: the TECO drive refuses its acceleration ramp (Data Setting
    // Error); the Sorvex drive does not answer its first ramp.
    {"TecoRefusesTheThreadingRamp", Drive::Teco,
     [](StopFirstWindow& r) {
         r.teco.faultAtWrite(TecoSimulator::Fault::Exception, kAccelTime, std::nullopt, 1, 0x54);
     },
     "Function: Write", kThreadProgram},
    {"SorvexSilentToTheThreadingRamp", Drive::Sorvex,
     [](StopFirstWindow& r) {
         // Once the spindle turns, the next parameter write is the first ramp's.
         r.sorvex->afterService([done = false](SorvexSimulator& sim) mutable {
             if (done || !sim.running())
                 return;
             done = true;
             sim.injectFault(SorvexSimulator::Fault::Silent, 0, 1, QByteArray("FVW"));
         });
     },
     "Spindle Communication Error.", kThreadProgram},
    // M05's stop refused: the Sorvex drive answers its stop frame with error 4 once it has
    // started the spindle; the TECO drive refuses the stop command.
    {"SorvexRefusesM05sStop", Drive::Sorvex,
     [](StopFirstWindow& r) {
         r.sorvex->afterService([done = false](SorvexSimulator& sim) mutable {
             if (done || !sim.running())
                 return;
             done = true;
             sim.injectFault(SorvexSimulator::Fault::Error, 4, 1, QByteArray("CLC"));
         });
     },
     "Spindle Communication Error.", kStopProgram, true},
    {"TecoRefusesM05sStop", Drive::Teco, tecoRefusesTheNextStop, "Function: Write", kStopProgram,
     true},
};

class frmMainDriveFailsTheStart : public ::testing::TestWithParam<StartFaultCase> {};

// A run meets a drive that fails its command: the run's first stop of the spindle, the M03's
// start, or the ramps of a thread cut. Whatever the drive's link has to say (the port it cannot
// open again, the drive it cannot reach, its reset question, its refusal), it says it once,
// after the board has had its "Q" (after the last output switched on) and every output is off;
// nothing is switched on or moves after it, and the run has ended. A question asked after the
// stop is answered No: the drive is not reset.
TEST_P(frmMainDriveFailsTheStart, TheRunStopsBeforeTheLinkSaysWhy) {
    const StartFaultCase c = GetParam();
    StopFirstWindow r;
    if (c.drive == Drive::Teco) {
        driveTheSpindleByTeco(r, r.teco);
        ASSERT_TRUE(r.state.SpindleLink.Teco7300CVPresent) << "the drive was not connected";
    } else {
        r.driveBySorvex();
        ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    }
    r.state.Settings.ThreadingStartRpm = 300;
    r.load(QLatin1String(c.program));
    r.clearLog();
    c.fail(r);
    // The last output switched on before the `end`th command: the stop is looked for from there.
    const auto lastOnBefore = [&r](size_t end) -> std::optional<size_t> {
        const auto timed = r.timedLog();
        std::optional<size_t> at;
        for (size_t i = 0; i < std::min(end, timed.size()); ++i)
            if (switchesOn(timed[i].command))
                at = i + 1;
        return at;
    };
    struct AtTheBox {
        int seen = 0;
        bool outputsOff = false;
        bool boardStopped = false;
        bool driveStopped = false;
        size_t logIndex = 0;
        std::optional<size_t> lastOn;
    } atBox;
    const QString boxStart = QLatin1String(c.boxStart);
    r.onBox = [&](const ScriptedPrompts::Box& box) {
        if (!box.text.startsWith(boxStart))
            return;
        if (box.buttons == MsgButtons::YesNo)
            r.prompts.answers.push_front(AnswerNo);
        if (atBox.seen++ > 0)
            return;
        atBox.outputsOff = r.allOutputsOff();
        atBox.logIndex = r.timedLog().size();
        atBox.lastOn = lastOnBefore(atBox.logIndex);
        atBox.boardStopped = atBox.lastOn && r.firstQ(*atBox.lastOn, 0) >= 0;
        atBox.driveStopped =
            c.drive == Drive::Teco
                ? r.teco.reg(kRunCommand) == kRunStop && (r.teco.reg(288) & 1) == 0
                : r.sorvex->onDrive([](SorvexSimulator& sim) { return !sim.running(); });
    };
    r.action("mnuRunAutoRun")->trigger();
    QSettings().remove(QLatin1String(kTecoPortKey));

    ASSERT_EQ(atBox.seen, 1) << r.boxes.join('|').toStdString();
    ASSERT_TRUE(atBox.lastOn) << "nothing was on as the box came: "
                              << squeezed(r.commandLog()).toStdString();
    const QStringList after = r.commandsFrom(*atBox.lastOn);
    r.report(c.name, after);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(atBox.boardStopped)
        << "the box came before the board's stop: " << squeezed(after).toStdString();
    EXPECT_TRUE(atBox.outputsOff) << "the box came with an output on: "
                                  << squeezed(after).toStdString();
    expectNothingOnOrMoving(r.commandsFrom(atBox.logIndex));
    EXPECT_TRUE(r.allOutputsOff()) << squeezed(after).toStdString();
    if (c.driveStoppedAtTheBox) {
        EXPECT_TRUE(atBox.driveStopped) << "the box came with the drive turning";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, frmMainDriveFailsTheStart, ::testing::ValuesIn(kStartFaults),
                         [](const ::testing::TestParamInfo<StartFaultCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- a box over the machine: the lost board, a subprogram's file error

// The spindle on the Sorvex drive and the coolant on, then a long feed; its line, or the
// subprogram it calls, is where the box comes.
const char* const kLostBoardProgram = "G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM08\r\nM03 S300\r\n"
                                      "G01 Z-1.5 F5\r\nG00 X0.6\r\nM05\r\nM09\r\nM02\r\n";
const char* const kNestedSubProgram = "G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM08\r\nM03 S300\r\n"
                                      "G25 #SUBA\r\nG00 X0.6\r\nM05\r\nM09\r\nM02\r\n";

struct BoxCase {
    const char* name;
    const char* program;
    // Set up once the drive is connected.
    std::function<void(StopFirstWindow&)> prepare;
    const char* boxStart;
};

const BoxCase kBoxCases[] = {
    // The board's answers are lost from halfway through the feed on (it still hears and carries
    // out what it is sent): two reads of 5 s each fail, and the board is given up.
    {"LostBoardInAFeed", kLostBoardProgram,
     [](StopFirstWindow& r) {
         // The feed is the first move once the spindle's output is on.
         auto* armed = new QTimer(&r.w);
         QObject::connect(armed, &QTimer::timeout, armed, [&r, armed] {
             if (!r.commandLog().contains(QStringLiteral("C1,0")))
                 return;
             r.onBoard([](BoardSimulator& sim) {
                 sim.silenceHalfWayThrough(QStringLiteral("M"), -1, true);
                 return 0;
             });
             armed->stop();
         });
         armed->start(1);
     },
     "Error: the controller has not answered"},
    // A subprogram file that calls another file: one saved main program is all there is.
    {"SubsNestedTooDeep", kNestedSubProgram,
     [](StopFirstWindow& r) {
         r.write(QStringLiteral("SUBA.CNC"), "G01 Z-0.2 F10\r\nG25 #SUBB\r\nM17\r\n");
         r.write(QStringLiteral("SUBB.CNC"), "G01 Z-0.3 F10\r\nM17\r\n");
     },
     "Error: Subs nested too deep!"},
    // A subprogram file that jumps to a label it does not hold.
    {"LabelNotFoundInASubprogram", kNestedSubProgram,
     [](StopFirstWindow& r) {
         r.write(QStringLiteral("SUBA.CNC"), "G01 Z-0.2 F10\r\nG27 #NOWHERE\r\nM17\r\n");
     },
     "Label #NOWHERE not found!"},
};

class frmMainBoxOverTheMachine : public ::testing::TestWithParam<BoxCase> {};

// The spindle turns on the Sorvex drive with the coolant on when the run meets what it cannot
// go on from. As its box shows, the board has had its "Q" (after the last output switched on),
// every output is off and the drive has had its stop; nothing is switched on or moves after it.
TEST_P(frmMainBoxOverTheMachine, EverythingStopsBeforeTheBox) {
    const BoxCase c = GetParam();
    StopFirstWindow r;
    r.driveBySorvex();
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    r.load(QLatin1String(c.program));
    r.clearLog();
    c.prepare(r);
    struct AtTheBox {
        int seen = 0;
        bool outputsOff = false;
        bool boardStopped = false;
        bool driveTold = false;
        size_t logIndex = 0;
    } atBox;
    const QString boxStart = QLatin1String(c.boxStart);
    r.onBox = [&](const ScriptedPrompts::Box& box) {
        if (!box.text.startsWith(boxStart) || atBox.seen++ > 0)
            return;
        const auto timed = r.timedLog();
        std::optional<size_t> lastOn;
        for (size_t i = 0; i < timed.size(); ++i)
            if (switchesOn(timed[i].command))
                lastOn = i + 1;
        atBox.logIndex = timed.size();
        atBox.boardStopped = lastOn && r.firstQ(*lastOn, 0) >= 0;
        atBox.outputsOff = r.allOutputsOff();
        // The drive's own thread reads what the window wrote: the window stands in its box, so
        // a stop frame read from now on was written before the box came.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!atBox.driveTold && std::chrono::steady_clock::now() < until) {
            atBox.driveTold =
                r.sorvex->onDrive([](SorvexSimulator& sim) { return !sim.running(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    r.action("mnuRunAutoRun")->trigger();

    ASSERT_EQ(atBox.seen, 1) << r.boxes.join('|').toStdString();
    const QStringList after = r.commandsFrom(atBox.logIndex);
    r.report(c.name, r.commandsFrom(atBox.logIndex > 16 ? atBox.logIndex - 16 : 0));
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(atBox.boardStopped)
        << "the box came before the board's stop: " << squeezed(r.commandLog()).toStdString();
    EXPECT_TRUE(atBox.outputsOff) << "the box came with an output on: "
                                  << squeezed(r.commandLog()).toStdString();
    EXPECT_TRUE(atBox.driveTold) << "the box came with the drive turning";
    expectNothingOnOrMoving(after);
}

INSTANTIATE_TEST_SUITE_P(Boxes, frmMainBoxOverTheMachine, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- the spindle and coolant restored after M01 or a hand tool change

struct RestoreCase {
    const char* name;
    const char* line;    // the line that stops the spindle and coolant and restores them
    bool handToolChange; // its prompt answered Yes, else M01's window answered Continue
};

class frmMainRestoreStopped : public ::testing::TestWithParam<RestoreCase> {};

// The spindle on, then the coolant; the line stops both and, once the operator goes on, turns
// the spindle on again (its relay settles a second) and then the coolant. Stop pressed 0.3 s
// into that settle: the "Q" follows at once, and the coolant is not switched on after it.
TEST_P(frmMainRestoreStopped, NothingIsSwitchedOnAfterTheStop) {
    const RestoreCase c = GetParam();
    StopFirstWindow r;
    r.state.Settings.ToolChangePause = c.handToolChange ? 1 : 0;
    r.load(QStringLiteral("G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM03 S800\r\nM08\r\n") +
           QLatin1String(c.line) + QStringLiteral("\r\nG00 X0.6\r\nM05\r\nM09\r\nM02\r\n"));
    r.clearLog();

    size_t wentOn = 0, pressIndex = 0;
    bool answered = false;
    double pressAt = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        // M01's window (its header's name clashes with this rig's): found by its name.
        if (top && top->objectName() == QLatin1String("frmDiagMsg") && !c.handToolChange) {
            answered = true;
            wentOn = r.timedLog().size();
            top->findChild<QPushButton*>(QStringLiteral("cmdCont"))->click();
            return;
        }
        if (auto* box = qobject_cast<frmDialogYesNo*>(top); box && c.handToolChange) {
            answered = true;
            wentOn = r.timedLog().size();
            box->cmdYes->click();
            return;
        }
        if (!answered || pressAt >= 0)
            return;
        // The restore's spindle relay on ("C1,0"), and 0.3 s of its settle gone.
        const auto timed = r.timedLog();
        for (size_t i = wentOn; i < timed.size(); ++i)
            if (timed[i].command == QLatin1String("C1,0") && r.boardNow() - timed[i].at >= 0.3) {
                pressAt = r.boardNow();
                pressIndex = timed.size();
                r.pressToolbarStop();
                return;
            }
    });
    watch.start(1);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();

    ASSERT_TRUE(answered) << "the line's window never came: " << r.boxes.join('|').toStdString();
    ASSERT_GE(pressAt, 0) << "the restore never switched the spindle on: "
                          << squeezed(r.commandsFrom(wentOn)).toStdString();
    const QStringList after = r.commandsFrom(pressIndex);
    r.report(c.name, after);
    const double qAt = r.firstQ(pressIndex, pressAt);
    ASSERT_GE(qAt, 0) << "no stop reached the board: " << squeezed(after).toStdString();
    EXPECT_LE(qAt - pressAt, 0.5) << squeezed(after).toStdString();
    expectNothingOnOrMoving(after);
    EXPECT_TRUE(r.allOutputsOff()) << squeezed(after).toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_FALSE(r.boxes.contains(QStringLiteral("Set spindle motor speed")))
        << r.boxes.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lines, frmMainRestoreStopped,
                         ::testing::Values(RestoreCase{"M01Continue", "M01", false},
                                           RestoreCase{"HandToolChangeYes", "M06 T2", true}),
                         [](const ::testing::TestParamInfo<RestoreCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- an end while a program's jog window is up

struct EndCase {
    const char* name;
    Request request;
};

class frmMainEndInTheJogWindow : public ::testing::TestWithParam<EndCase> {};

// M66 opens the jog window with the spindle on. The system's end request (or the close box)
// stops the run, the board first, switching the spindle off; the jog window then closes without
// asking whether to go on with the program (it is not going on), nobody answering anything, and
// the program ends well within the exit's bound of the board's time.
TEST_P(frmMainEndInTheJogWindow, TheExitAsksNothingUntrueAndEnds) {
    const EndCase c = GetParam();
    StopFirstWindow r;
    r.load(QStringLiteral("G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM03 S800\r\nM66\r\nG00 X0.6\r\n"
                          "M05\r\nM02\r\n"));
    r.clearLog();
    // Nobody at the machine: no question is answered Yes; but a question about going on with
    // the program, once asked, is let go the second time so that the test ends rather than
    // the window asking for ever.
    int goOnAsked = 0;
    r.onBox = [&](const ScriptedPrompts::Box& box) {
        const bool goOn = box.text.contains(QLatin1String("when entering the Jog screen"));
        goOnAsked += goOn ? 1 : 0;
        if (box.buttons == MsgButtons::YesNo || box.buttons == MsgButtons::YesNoCancel)
            r.prompts.answers.push_front(goOn && goOnAsked > 1 ? AnswerYes : AnswerNo);
    };
    double requestAt = -1;
    size_t requestIndex = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (requestAt >= 0 || !qobject_cast<rx720Jog*>(QApplication::activeModalWidget()))
            return;
        watch.stop();
        // The test's own reading of the log comes before the request is timed: its wait for the
        // board's lock (the serving thread kept from the processor) is the test's, not the
        // program's.
        requestIndex = r.timedLog().size();
        requestAt = r.boardNow();
        if (c.request == Request::CloseBox) {
            EXPECT_FALSE(r.w.close()) << "the window closed under the run";
        } else {
            // The board's time stands while the test raises the signal, as the system sends it.
            operatorActs(r, [] { std::raise(SIGTERM); });
        }
    });
    watch.start(2);
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_GE(requestAt, 0) << "the jog window never came: " << r.boxes.join('|').toStdString();
    const bool gone = QTest::qWaitFor([&] { return !r.w.isVisible(); }, 120000);
    watch.stop();
    const double goneAt = r.boardNow();

    const QStringList after = r.commandsFrom(requestIndex);
    r.report(c.name, after);
    ASSERT_TRUE(gone) << "the program did not end: " << r.boxes.join('|').toStdString();
    EXPECT_EQ(goOnAsked, 0) << r.boxes.join('|').toStdString();
    for (const QString& box : r.boxes)
        EXPECT_FALSE(box.contains(QLatin1String("did not close"))) << box.toStdString();
    const double qAt = r.firstQ(requestIndex, requestAt);
    ASSERT_GE(qAt, 0) << "no stop reached the board: " << squeezed(after).toStdString();
    EXPECT_LE(qAt - requestAt, 0.5) << squeezed(after).toStdString();
    for (const QString& command : after)
        EXPECT_TRUE(mayFollowTheExitsStop(command))
            << command.toStdString() << " in " << squeezed(after).toStdString();
    EXPECT_TRUE(r.allOutputsOff()) << squeezed(after).toStdString();
    // The exit gives an operation it waits for 10 s of the board's time: this one ends well
    // within that.
    EXPECT_LT(goneAt - requestAt, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Requests, frmMainEndInTheJogWindow,
                         ::testing::Values(EndCase{"EndRequestInM66", Request::EndRequest},
                                           EndCase{"CloseBoxInM66", Request::CloseBox}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
