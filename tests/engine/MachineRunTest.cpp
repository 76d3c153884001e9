#include "MachineRig.h"
#include "platform/AppInfo.h"
#include "platform/FileWrite.h"
#include "settings/TextCodec.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QFile>

namespace {

TEST(MachineRun, StraightMovesEndWhereTheProgramEnds) {
    MachineRig r;
    ASSERT_EQ(r.sys.Machine.ControllerOnline, 4);
    r.autoRun({QStringLiteral("G00 X0.5 Z-0.25"), QStringLiteral("G01 X0.25 Z-0.5 F60"),
               QStringLiteral("M02")});
    EXPECT_EQ(r.sim.counters()[0], 2000);
    EXPECT_EQ(r.sim.counters()[1], -3200);
    EXPECT_FALSE(r.sim.moving());
    // Rapid at the top speed; the feed of 60 a minute leads on X: 0.25 x 800 / 0.3536.
    EXPECT_EQ(r.moveCommands(),
              (QStringList{QStringLiteral("V4000"), QStringLiteral("M4000,-1600,0,0"),
                           QStringLiteral("V566"), QStringLiteral("M-2000,-1600,0,0")}));
    EXPECT_FLOAT_EQ(r.sys.Machine.mxpos, 0.25f);
    EXPECT_FLOAT_EQ(r.sys.Machine.mzpos, -0.5f);
    EXPECT_EQ(r.statusView.counterX, QStringLiteral("0.2500"));
    EXPECT_EQ(r.statusView.counterZ, QStringLiteral("-0.5000"));
    EXPECT_EQ(r.boxTexts().size(), 2); // the untested-program question and the run summary
    EXPECT_EQ(r.lock.locks, r.lock.unlocks);
}

// The operator stops the run in the events let through just before a move goes out (the
// pause box's Stop, the toolbar's): the move sends nothing, not even its speed, and the stop's
// own commands alone follow.
TEST(MachineRun, AStopJustBeforeAMoveSendsNothingOfIt) {
    MachineRig r;
    qsizetype stoppedAfter = -1;
    r.pump.onYield = [&] {
        // The second line's target is set the moment before its move is handed on.
        if (stoppedAfter < 0 && r.sys.Machine.TargetZ == -0.5f && r.sys.Run.ProgramRunning != 0) {
            stoppedAfter = r.sim.commandLog().size();
            r.engine.stopper().StopProgram();
        }
    };
    r.autoRun({QStringLiteral("G00 X0.5"), QStringLiteral("G00 Z-0.5"), QStringLiteral("M02")});
    ASSERT_GE(stoppedAfter, 0);
    const QStringList after = r.sim.commandLog().mid(stoppedAfter);
    for (const QString& c : after)
        EXPECT_FALSE(c.startsWith(QLatin1Char('V')) || c.startsWith(QLatin1Char('M')))
            << c.toStdString() << " in " << after.join(' ').toStdString();
    EXPECT_EQ(r.sim.counters()[1], 0);
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
}

// The counters on screen move while the board moves, not only at the end.
TEST(MachineRun, CountersFollowTheMove) {
    MachineRig r;
    QStringList seen;
    r.pump.onYield = [&] {
        if (seen.isEmpty() || seen.back() != r.statusView.counterZ)
            seen << r.statusView.counterZ;
    };
    r.autoRun({QStringLiteral("G00 Z-1"), QStringLiteral("M02")});
    EXPECT_EQ(r.sim.counters()[1], -6400);
    EXPECT_GT(seen.size(), 5) << seen.join(QLatin1Char(' ')).toStdString();
}

// Constant surface speed on a Sorvex drive: each poll of a move sets the speed for the X the
// tool has reached, without the wait and the slow-down pause of a programmed speed.
TEST(MachineRun, SurfaceSpeedFollowsXWithoutWaiting) {
    MachineRig r;
    r.sys.Settings.SerialSpindleControl = 1;
    r.spindle.SorvexOnline = true;
    r.autoRun({QStringLiteral("G00 X1 Z-0.25"), QStringLiteral("G96 S300"),
               QStringLiteral("G01 X0.5 F30"), QStringLiteral("M02")});
    const QStringList& speeds = r.drives.speeds;
    ASSERT_FALSE(speeds.isEmpty());
    // G96 itself sets the speed at X 1 and waits for it.
    EXPECT_EQ(speeds.front(), QStringLiteral("speed 573,1"));
    const QStringList during = speeds.mid(1);
    ASSERT_GT(during.size(), 3) << speeds.join(' ').toStdString();
    int previous = 0;
    for (const QString& s : during) {
        ASSERT_TRUE(s.startsWith(QStringLiteral("noWait "))) << s.toStdString();
        const int rpm = s.mid(7).toInt();
        EXPECT_GE(rpm, previous) << "the speed rises as the radius falls";
        previous = rpm;
    }
    // Twice the speed at half the X: 300 feet a minute at X 0.5 take 1146 rpm.
    EXPECT_EQ(during.front(), QStringLiteral("noWait 573"));
    EXPECT_EQ(during.back(), QStringLiteral("noWait 1146"));
}

TEST(MachineRun, LimitHitMidMoveStopsTheProgram) {
    for (const bool inputOn : {false, true}) {
        MachineRig r;
        r.sim.setLimit(3, 1, -800); // the Z minus sensor a tenth of an inch out... at 0.125
        // An input switched on (bits 8 to 15 of the status word) must not hide the limit.
        r.sim.setInput(1, inputOn);
        r.autoRun(
            {QStringLiteral("G00 Z-0.25"), QStringLiteral("G00 X0.5"), QStringLiteral("M02")});
        EXPECT_EQ(r.sim.counters()[1], -800);
        EXPECT_EQ(r.sim.counters()[0], 0) << "the line after the limit ran";
        EXPECT_TRUE(
            r.boxTexts().contains(QStringLiteral("Unexpected limit switch closure on: Z- (M2-)")))
            << inputOn << r.boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
        EXPECT_EQ(r.lock.locks, r.lock.unlocks);
    }
}

// The external signal bit alone is no limit: the move ends normally.
TEST(MachineRun, ExternalSignalAloneIsNoLimit) {
    MachineRig r;
    r.sim.setStatusBits(32);
    r.autoRun({QStringLiteral("G00 Z-0.25"), QStringLiteral("G00 X0.5"), QStringLiteral("M02")});
    EXPECT_EQ(r.sim.counters()[0], 4000);
    for (const QString& t : r.boxTexts())
        EXPECT_FALSE(t.startsWith(QStringLiteral("Unexpected limit"))) << t.toStdString();
}

// M95 reads the external signal from the board's "S" reply, here with input 3 on as well
// (S1056): the run goes on at once. Without the signal the run stops when the minute of the
// board's clock has run out, says why, and makes no move after the M95.
TEST(MachineRun, M95WaitsForTheExternalSignalOfTheStatusWord) {
    for (const bool signal : {true, false}) {
        SCOPED_TRACE(signal);
        MachineRig r;
        r.sim.setInput(3, true);
        if (signal)
            r.sim.setStatusBits(32);
        const double started = r.clock.seconds();
        r.autoRun({QStringLiteral("G00 Z-0.25"), QStringLiteral("M95"), QStringLiteral("G00 X0.5"),
                   QStringLiteral("M02")});
        const QStringList texts = r.boxTexts();
        const QString notReceived =
            QStringLiteral("External signal not received: program stopped.");
        if (signal) {
            EXPECT_EQ(r.sim.counters()[0], 4000) << "the line after M95 did not run";
            EXPECT_LT(r.clock.seconds() - started, 5.0);
            EXPECT_FALSE(texts.contains(notReceived));
        } else {
            EXPECT_EQ(r.sim.counters()[0], 0) << "the line after M95 ran";
            EXPECT_EQ(r.sim.counters()[1], -1600);
            EXPECT_GE(r.clock.seconds() - started, 60.0);
            EXPECT_TRUE(texts.contains(notReceived)) << texts.join('|').toStdString();
            EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
        }
        EXPECT_TRUE(r.sim.commandLog().contains(QStringLiteral("S")));
        EXPECT_EQ(r.lock.locks, r.lock.unlocks);
    }
}

// A move the board holds (its counters stand, "$" says a move is pending) with no pause input
// reported is not ended by the stall rule, however long past the stall limit: the run goes on
// only once the board has finished it after the release, and meanwhile only queries go out.
TEST(MachineRun, AHeldMoveOutlastsTheStallLimitAndTheRunWaitsForTheBoard) {
    MachineRig r;
    int heldPolls = 0;
    bool held = false;
    double heldAt = -1, releasedAt = -1;
    qsizetype logAtHold = 0;
    r.pump.onYield = [&] {
        if (!held && r.sim.counters()[1] <= -1000) {
            r.sim.holdFeed(true);
            r.sim.setFlag(50, 0); // held, but no pause input reported
            held = true;
            heldAt = r.sim.now();
            logAtHold = r.sim.commandLog().size();
        } else if (held && r.sim.feedHold()) {
            heldPolls = int(r.sim.commandLog().mid(logAtHold).count(QStringLiteral("E")));
            // Released well past the stall limit of eleven unchanged polls.
            if (heldPolls > 40) {
                r.sim.holdFeed(false);
                releasedAt = r.sim.now();
            }
        }
    };
    r.sim.clearLog();
    r.autoRun({QStringLiteral("G00 Z-0.25"), QStringLiteral("G00 X0.5"), QStringLiteral("M02")});
    ASSERT_TRUE(held);
    EXPECT_GT(heldPolls, 40);
    EXPECT_EQ(r.sim.counters()[1], -1600);
    EXPECT_EQ(r.sim.counters()[0], 4000);
    // The second line's move went out only after the first had reached its end.
    const auto& timed = r.sim.timedLog();
    QStringList moves, whileHeld;
    double secondMoveAt = -1;
    for (const auto& t : timed) {
        if (t.command.startsWith(QLatin1Char('M'))) {
            moves << t.command;
            if (moves.size() == 2)
                secondMoveAt = t.at;
        }
        if (t.at >= heldAt && t.at <= releasedAt &&
            !QStringLiteral("E$>/").contains(t.command.left(1)))
            whileHeld << t.command;
    }
    ASSERT_EQ(moves.size(), 2) << moves.join('|').toStdString();
    EXPECT_EQ(moves[0], QStringLiteral("M0,-1600,0,0"));
    EXPECT_EQ(moves[1], QStringLiteral("M4000,0,0,0"));
    ASSERT_GE(releasedAt, 0.0);
    EXPECT_GT(secondMoveAt, releasedAt);
    EXPECT_TRUE(whileHeld.isEmpty()) << whileHeld.join('|').toStdString();
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
}

TEST(MachineRun, FeedHoldWaitsUntilReleased) {
    MachineRig r;
    r.sys.Settings.FeedholdMode = 1;
    int heldYields = 0;
    int16_t sourceSeen = 0;
    r.pump.onYield = [&] {
        if (heldYields == 0 && r.sim.counters()[1] <= -1000 && !r.sim.feedHold()) {
            r.sim.holdFeed(true);
            heldYields = 1;
        } else if (heldYields > 0 && r.sim.feedHold() && r.sys.Run.PauseSource != 0) {
            // Released only once the supervision serves the hold.
            sourceSeen = r.sys.Run.PauseSource;
            if (++heldYields > 20)
                r.sim.holdFeed(false);
        }
    };
    r.autoRun({QStringLiteral("G00 Z-0.25"), QStringLiteral("M02")});
    EXPECT_GT(heldYields, 20);
    EXPECT_EQ(sourceSeen, 2);
    EXPECT_EQ(r.sys.Run.PauseSource, 0);
    EXPECT_EQ(r.sim.counters()[1], -1600);
    EXPECT_EQ(r.dialogs.keyPauses, 0);
}

TEST(MachineRun, HeldMotionWithoutFeedHoldShowsThePauseWindow) {
    MachineRig r;
    r.sys.Settings.FeedholdMode = 0;
    r.dialogs.onKeyPause = [&] { r.sim.holdFeed(false); };
    bool held = false;
    r.pump.onYield = [&] {
        if (!held && r.sim.counters()[1] <= -1000) {
            r.sim.holdFeed(true);
            held = true;
        }
    };
    r.autoRun({QStringLiteral("G00 Z-0.25"), QStringLiteral("M02")});
    EXPECT_EQ(r.dialogs.keyPauses, 1);
    EXPECT_EQ(r.sim.counters()[1], -1600);
}

TEST(MachineRun, ExternalPanelStopEndsTheRun) {
    MachineRig r;
    r.sys.Settings.TrackExternalControls = true;
    r.sim.setFlag(47, 1);
    bool stopped = false;
    r.pump.onYield = [&] {
        if (!stopped && r.sim.counters()[1] <= -1000) {
            r.sim.stopMotion(); // the panel's stop button
            stopped = true;
        }
    };
    r.autoRun({QStringLiteral("G00 Z-0.25"), QStringLiteral("G00 X0.5"), QStringLiteral("M02")});
    EXPECT_EQ(r.sim.counters()[0], 0);
    EXPECT_TRUE(r.sim.commandLog().contains(QStringLiteral("Q")));
    EXPECT_TRUE(r.controls.calls.contains(QStringLiteral("CleanUp 1")));
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
}

// A counter reply the board never writes, once, in the middle of a watched move: it is no answer.
// The move is watched on to its end, every position read lies on the path the tool took, in
// order, and the run ends as a clean one does.
TEST(MachineRun, AReplyTheBoardNeverWritesIsNoPosition) {
    struct Case {
        const char* query;
        const char* reply;
    } const cases[] = {
        {"E", "E12,v5,0,0,7"},
        {"E", "E12,-0,,5,7"},
        {"E", "E3218,3721445000,3,10"},
        {"E", ",-5,0,7"},
        {"E", "E12,0,0,0"},
        {"E", "E12,0,0,0,7,7"},
        {"E", "E12.5,0,0,0,7"},
        {"E", "E0,-5x,0,0,7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " answered " + c.reply);
        MachineRig r;
        bool spoilt = false;
        // Along the path: Z in from 0 to -1600 steps at X 0, then X out to 4000 at Z -1600.
        double along = 0;
        bool onPath = true;
        r.pump.onYield = [&] {
            const int32_t x = r.link.HVParam[1];
            const int32_t z = r.link.HVParam[2];
            const bool first = x == 0 && z <= 0 && z >= -1600;
            const bool second = z == -1600 && x >= 0 && x <= 4000;
            const double at = first ? -z : 1600.0 + x;
            if (!(first || second) || at < along) {
                if (onPath)
                    ADD_FAILURE() << "read X " << x << " Z " << z << " after " << along;
                onPath = false;
            }
            along = std::max(along, at);
            if (!spoilt && r.sim.counters()[1] <= -1000) {
                r.sim.replyOnce(QString::fromLatin1(c.query), QByteArray(c.reply));
                spoilt = true;
            }
        };
        r.autoRun({QStringLiteral("G00 Z-0.25"), QStringLiteral("G00 X0.5"), QStringLiteral("M02")});
        ASSERT_TRUE(spoilt);
        // The spoilt reply went out and was read.
        EXPECT_FALSE(r.sim.replyOncePending());
        EXPECT_EQ(r.sim.counters()[0], 4000);
        EXPECT_EQ(r.sim.counters()[1], -1600);
        EXPECT_FLOAT_EQ(r.sys.Machine.mxpos, 0.5f);
        EXPECT_FLOAT_EQ(r.sys.Machine.mzpos, -0.25f);
        // The untested-program question and the run's summary, as in a clean run.
        ASSERT_EQ(r.boxTexts().size(), 2) << r.boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(r.boxTexts()[1].startsWith(QStringLiteral("End of Program.")))
            << r.boxTexts()[1].toStdString();
        EXPECT_FALSE(r.controls.calls.contains(QStringLiteral("CleanUp 1")));
        EXPECT_EQ(r.link.RX720InUse, 1);
    }
}

// A board that stops answering mid-run: the polls keep failing, and once they have failed for
// more than 10 s the run stops with one message quoting the link (no question), the link counts
// as lost and the window is unlocked.
TEST(MachineRun, SilentBoardEndsTheRunWithTheLinksMessage) {
    MachineRig r;
    bool silenced = false;
    r.pump.onYield = [&] {
        if (!silenced && r.sim.counters()[1] <= -1000) {
            r.sim.injectFault(BoardSimulator::Fault::Silent);
            silenced = true;
        }
    };
    r.prompts.answer(AnswerYes); // machine the untested program
    r.autoRun({QStringLiteral("G00 Z-0.25"), QStringLiteral("G00 X0.5"), QStringLiteral("M02")});
    ASSERT_TRUE(silenced);
    ASSERT_GE(r.boxTexts().size(), 2) << r.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(r.boxTexts()[1].startsWith(
        QStringLiteral("Error: the controller has not answered for more than 10 seconds")));
    EXPECT_TRUE(r.boxTexts()[1].contains(QStringLiteral("Exceeded 5 Second Timeout.")));
    EXPECT_TRUE(r.boxTexts().back().startsWith(QStringLiteral("Program Stopped.")));
    for (const QString& t : r.boxTexts())
        EXPECT_FALSE(t.startsWith(QStringLiteral("RX720 Communication Error."))) << t.toStdString();
    EXPECT_EQ(r.link.RX720InUse, 0);
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
    EXPECT_EQ(r.lock.locks, r.lock.unlocks);
}

// A board that answers every poll with something else than its counters: the supervision gives
// up after a bounded number of polls instead of polling for ever.
TEST(MachineRun, ForeignRepliesToThePollEndTheRun) {
    MachineRig r;
    bool garbled = false;
    r.pump.onYield = [&] {
        if (!garbled && r.sim.counters()[1] <= -1000) {
            r.sim.injectFault(BoardSimulator::Fault::OtherReply);
            garbled = true;
        }
    };
    r.autoRun({QStringLiteral("G00 Z-0.25"), QStringLiteral("G00 X0.5"), QStringLiteral("M02")});
    ASSERT_TRUE(garbled);
    bool named = false;
    for (const auto& b : r.prompts.boxes)
        named = named || (b.title == QLatin1String("Watch Move") &&
                          b.text.startsWith(QStringLiteral("Error: the controller sent no")));
    EXPECT_TRUE(named) << r.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
}

} // namespace

namespace {

// A raw move command of a program is followed to its end by the supervision.
TEST(MachineRun, RawMoveCommandIsFollowedToItsEnd) {
    MachineRig r;
    r.autoRun({QStringLiteral("M94 m0,-1600,0,0"), QStringLiteral("M02")});
    EXPECT_EQ(r.sim.counters()[1], -1600);
    EXPECT_FLOAT_EQ(r.sys.Machine.ProgramZ, -0.25f);
    EXPECT_GT(r.sim.commandLog().count(QStringLiteral("E")), 3);
}

void armThreadingPass(MachineRig& r) {
    r.sys.Run.ProgramRunning = -1;
    r.sys.Run.ThreadingMove = -1;
    r.sys.Interpreter.CurrentGCode = 1;
    r.sys.Machine.FeedSpeed = 0.1f;
    r.sys.Machine.TargetZ = -0.25f;
}

TEST(MachineRun, ThreadingPassWaitsForTheIndex) {
    MachineRig r;
    r.sim.holdIndex(true);
    armThreadingPass(r);
    r.prompts.answer(AnswerYes); // keep waiting after the first time-out
    int yields = 0;
    r.pump.onYield = [&] {
        if (r.prompts.boxes.size() == 1 && ++yields > 5)
            r.sim.holdIndex(false);
    };
    r.engine.machineMoves()->MachineMove(false);
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text,
              QStringLiteral("Timeout occured waiting for Threading Encoder Signal.  Would you "
                             "like to continue waiting ? "));
    EXPECT_EQ(r.prompts.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(r.sim.commandLog().contains(QStringLiteral("T0,-1600,0,0,0,0")));
    EXPECT_EQ(r.sim.counters()[1], -1600);
    EXPECT_EQ(r.sys.Run.ProgramRunning, -1);
}

// Refusing to wait cancels the armed pass on the board and stops the run, so that no thread is
// cut when the index comes after all.
TEST(MachineRun, RefusedThreadingWaitCancelsThePass) {
    MachineRig r;
    r.sim.holdIndex(true);
    armThreadingPass(r);
    r.prompts.answer(AnswerNo);
    r.engine.machineMoves()->MachineMove(false);
    const QStringList log = r.sim.commandLog();
    const qsizetype pass = log.indexOf(QStringLiteral("T0,-1600,0,0,0,0"));
    ASSERT_GE(pass, 0);
    EXPECT_GT(log.indexOf(QStringLiteral("Q"), pass), pass);
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
    r.sim.holdIndex(false);
    r.clock.advance(1.0);
    EXPECT_EQ(r.sim.counters()[1], 0);
}

QString exampleProgram(const char* name) {
    QFile f(testpaths::in(testpaths::examplesDir, "/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

// An example program run in Machine mode with continuous contouring: the board's counters end
// where the program ends, and its move commands are the program's moves in order.
// In Machine mode and in Both mode (drawn first, then sent) alike.
// Runs an example program on the served board from a fresh run, as Auto Run does, and checks
// that the board's counters end where the program ends.
void runExampleOnTheBoard(MachineRig& r, const char* name) {
    r.host.editor = exampleProgram(name);
    ASSERT_FALSE(r.host.editor.isEmpty());
    r.engine.StartRunTimes();
    r.engine.ArmRun(false);
    int16_t fresh = 0;
    r.engine.runner().RunProgram(fresh);
    EXPECT_EQ(r.sim.counters()[0], r.engine.steps().XToSteps(r.sys.Machine.ProgramX));
    EXPECT_EQ(r.sim.counters()[1], r.engine.steps().ZToSteps(r.sys.Machine.ProgramZ));
}

class MachineRunFacingAndTurning : public ::testing::TestWithParam<int16_t> {};

TEST_P(MachineRunFacingAndTurning, ExampleOnTheBoard) {
    const int16_t graphics = GetParam();
    MachineRig r(true);
    r.sys.Machine.GraphicsMode = graphics;
    ASSERT_NO_FATAL_FAILURE(runExampleOnTheBoard(r, "facing-turning.cnc"));
    EXPECT_EQ(r.boxTexts().size(), 2) << r.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(r.boxTexts().back().startsWith(QStringLiteral("End of Program.")));
    EXPECT_EQ(r.lock.locks, r.lock.unlocks);
    // Rapids at the top speed, each feed stretch in a contour block run when the next rapid
    // comes (F20 is 267 steps a second on X, F50 533 on Z, F20 213 on Z).
    static const char* const expected[] = {
        "V4000", "M4400,320,0,0", "V4000",      "M0,-384,0,0", "(30",
        "V267",  "M-4400,0,0,0",  ")",          "V4000",       "M0,384,0,0",
        "V4000", "M4400,0,0,0",   "V4000",      "M0,-448,0,0", "(30",
        "V267",  "M-4400,0,0,0",  ")",          "V4000",       "M0,448,0,0",
        "V4000", "M3760,0,0,0",   "(30",        "V533",        "M0,-8320,0,0",
        ")",     "V4000",         "M240,0,0,0", "V4000",       "M0,8320,0,0",
        "V4000", "M-480,0,0,0",   "(30",        "V533",        "M0,-8320,0,0",
        ")",     "V4000",         "M480,0,0,0", "V4000",       "M0,8320,0,0",
        "V4000", "M-720,0,0,0",   "(30",        "V533",        "M0,-8320,0,0",
        ")",     "V4000",         "M720,0,0,0", "V4000",       "M0,8320,0,0",
        "V4000", "M-1000,0,0,0",  "(30",        "V213",        "M0,-8320,0,0",
        "V267",  "M1000,0,0,0",   ")",          "V4000",       "M400,8320,0,0",
        "V4000", "M-400,0,0,0",   "V4000",      "M0,1280,0,0"};
    QStringList want;
    for (const char* c : expected)
        want << QString::fromLatin1(c);
    EXPECT_EQ(r.moveCommands(), want);
    if (graphics == 1) {
        EXPECT_FALSE(r.canvas.lines().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, MachineRunFacingAndTurning,
                         ::testing::Values(int16_t(0), int16_t(1)),
                         [](const ::testing::TestParamInfo<int16_t>& info) {
                             return std::string(info.param == 0 ? "Machine" : "Both");
                         });

} // namespace

namespace {

// Every example runs to its end on the board in Machine mode: the board's counters end where
// the program ends, with no message but the untested-program question and the run summary.
// Each example is a test case of its own, so that the whole stays short on a busy machine.
class MachineRunExample : public ::testing::TestWithParam<const char*> {};

TEST_P(MachineRunExample, RunsToItsEndOnTheBoard) {
    const char* name = GetParam();
    MachineRig r(true);
    ASSERT_NO_FATAL_FAILURE(runExampleOnTheBoard(r, name));
    EXPECT_FALSE(r.sim.moving());
    ASSERT_FALSE(r.boxTexts().isEmpty());
    EXPECT_TRUE(r.boxTexts().back().startsWith(QStringLiteral("End of Program.")))
        << r.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r.lock.locks, r.lock.unlocks);
    if (QByteArray(name) == "thread.cnc") {
        const QStringList moves = r.moveCommands();
        EXPECT_TRUE(std::any_of(moves.begin(), moves.end(), [](const QString& c) {
            return c.startsWith(QLatin1Char('T'));
        })) << "no threading pass was sent";
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, MachineRunExample,
                         ::testing::Values("arc-profile.cnc", "facing-turning.cnc",
                                           "roughing-cycle.cnc", "subprogram.cnc", "taper.cnc",
                                           "thread.cnc"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name.erase(name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace

namespace {

// A plug-in card: "n" above the unramped speed, the clock divisor after "v", the move, then the
// counters read.
TEST(MachineRun, PlugInCardMoveAndItsBoundedResends) {
    MachineRig r;
    r.sys.Settings.CardType = QStringLiteral("strobel plus");
    r.link.RX720InUse = 0;
    r.sys.Run.ProgramRunning = -1;
    r.sys.Interpreter.CurrentGCode = 0;
    r.sys.Machine.TargetZ = -0.25f;
    r.engine.machineMoves()->MachineMove(false);
    // Drive power goes to the card with every move.
    EXPECT_EQ(r.card.lines,
              (QStringList{QStringLiteral("n"), QStringLiteral("v500"), QStringLiteral("u15"),
                           QStringLiteral("m0,-1600,0,0"), QStringLiteral("e")}));
    EXPECT_EQ(r.sys.Run.StopCode, 0);

    // A card that reports a status stop on every move: the move is sent again after the shield
    // wait, but not for ever.
    r.card.lines.clear();
    r.card.moveReply = QStringLiteral("M0,51");
    r.engine.machineMoves()->MachineMove(false);
    EXPECT_EQ(r.card.lines.count(QStringLiteral("m0,-1600,0,0")), MachineMoves::kResendLimit);
    ASSERT_FALSE(r.prompts.boxes.empty());
    EXPECT_EQ(r.prompts.boxes.back().title, QStringLiteral("Machine Move"));
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
}

// A plug-in card's status stop waits for the shield and sends the move again; while the axis
// diagnostics run, the operator first reads the diagnostics log item by item, each item (split
// at commas and line ends, as sequential input reads them) in a box of its own.
TEST(MachineRun, PlugInCardStatusStopShowsTheDiagnosticsLogDuringATest) {
    const QString log = QStringLiteral("X axis: homing\r\n Speed Profile: f700,700,10000\r\n");
    const QStringList items = {QStringLiteral("X axis: homing"),
                               QStringLiteral("Speed Profile: f700"), QStringLiteral("700"),
                               QStringLiteral("10000")};
    const struct {
        const char* what;
        bool diagnostics;
        bool logOnDisk;
        QStringList boxes;
        QString title;
    } cases[] = {
        {"a program run", false, true, {}, {}},
        {"the axis diagnostics", true, true, items, QString::fromLatin1(kAppTitle)},
        {"the axis diagnostics without a log",
         true,
         false,
         {QStringLiteral("Error: File not found")},
         QStringLiteral("Machine Move")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MachineRig r;
        r.sys.Settings.CardType = QStringLiteral("strobel plus");
        r.link.RX720InUse = 0;
        r.sys.Run.ProgramRunning = -1;
        r.sys.Run.DiagSessionActive = c.diagnostics ? -1 : 0;
        r.sys.Interpreter.CurrentGCode = 0;
        r.sys.Machine.TargetZ = -0.25f;
        const QString path = r.paths.filePath(QStringLiteral("diag.log"));
        if (c.logOnDisk) {
            ASSERT_TRUE(replaceFileContents(path, log.toLatin1()));
        }
        r.card.moveReplies = {QStringLiteral("M0,51")};
        // Open at the first look, then closed; feed hold keeps the shield's own message away.
        r.card.shield = {1, 0};
        r.sys.Settings.FeedholdMode = 1;
        const QString move =
            c.diagnostics ? QStringLiteral("m0,-1600,0,1") : QStringLiteral("m0,-1600,0,0");
        // Each box comes once the shield is closed and before the move goes again.
        r.prompts.onBox = [&](const ScriptedPrompts::Box&) {
            EXPECT_EQ(r.card.lines.count(QStringLiteral("s")), 2);
            EXPECT_EQ(r.card.lines.count(move), 1);
        };
        r.engine.machineMoves()->MachineMove(false);

        QStringList shown;
        for (const auto& box : r.prompts.boxes) {
            shown << box.text;
            EXPECT_EQ(box.title, c.title) << box.text.toStdString();
            EXPECT_EQ(box.buttons, MsgButtons::OkOnly);
        }
        EXPECT_EQ(shown, c.boxes);
        EXPECT_EQ(r.card.lines.count(move), 2);
        EXPECT_EQ(r.card.lines.count(QStringLiteral("s")), 2);
        EXPECT_EQ(r.sys.Run.StopCode, 0);
        if (c.diagnostics) {
            EXPECT_EQ(r.sys.FileAccessed, path);
        }
    }
}

} // namespace
