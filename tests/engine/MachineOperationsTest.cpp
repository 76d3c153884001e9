#include "links/CommandLayer.h"
#include "MachineRig.h"
#include "motion/Homing.h"
#include "motion/ToolChange.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QRegularExpression>

namespace {

// The outputs switched, in order, with the board's time of each, from the `from`th command of
// the board's timed log on.
struct Switched {
    QStringList commands;
    std::vector<double> at;
};
Switched outputCommands(const BoardSimulator& sim, size_t from) {
    Switched out;
    const auto& timed = sim.timedLog();
    for (size_t i = from; i < timed.size(); ++i)
        if (const auto& c = timed[i]; c.command.startsWith(QLatin1Char('C'))) {
            out.commands << c.command;
            out.at.push_back(c.at);
        }
    return out;
}

QStringList movesOf(const BoardSimulator& sim) {
    QStringList out;
    for (const QString& c : sim.commandLog())
        if (c.startsWith(QLatin1Char('M')) || c.startsWith(QLatin1Char('L')))
            out << c;
    return out;
}

struct OperationsRig : MachineRig {
    OperationsRig() { sys.Tools.ToolCount = 30; }
    // The outputs the operation under test switched: the connection's own (every output as
    // shown) left out.
    Switched switched() const { return outputCommands(sim, connected); }
    const size_t connected = sim.timedLog().size();
    MachineServices& machine() { return engine.machineServices(); }
    Homing& homing() { return *engine.homing(); }
    // Puts the counters (and so the machine position) at a point.
    void placeAt(int32_t x, int32_t z) {
        engine.commands().DriverSend(QStringLiteral("L%1,%2,0,0").arg(x).arg(z), true);
        engine.commands().DriverGet(QString(), QStringLiteral("L"), true, true);
        engine.board()->commands().ReadCounters();
        sim.clearLog();
    }
    double seconds(const std::function<void()>& f) {
        const double start = clock.seconds();
        f();
        return clock.seconds() - start;
    }
};

// ---- spindle and outputs --------------------------------------------------------------------

// On the RX720 an output is on at level 0.
TEST(SpindleOutputs, RelayDriveWaitsOnlyForAStartFromStandstill) {
    OperationsRig r;
    MachineServices& m = r.machine();
    const double first = r.seconds([&] { m.SpindleCommand(1); });
    const double reverse = r.seconds([&] { m.SpindleCommand(2); });
    const double afterAllOff = r.seconds([&] {
        m.AllOutputsOff();
        m.SpindleCommand(1);
    });
    m.SpindleCommand(0);
    const double afterStop = r.seconds([&] { m.SpindleCommand(1); });
    EXPECT_NEAR(first, 1.0, 0.05);
    EXPECT_LT(reverse, 0.05);
    EXPECT_LT(afterAllOff, 0.05) << "no stop command came in between";
    EXPECT_NEAR(afterStop, 1.0, 0.05);
    const QStringList c = r.switched().commands;
    EXPECT_EQ(c.mid(0, 4), (QStringList{"C5,1", "C1,0", "C1,1", "C5,0"}));
    EXPECT_EQ(r.sys.Machine.OutputStates[1], 1);
    EXPECT_EQ(r.sys.Machine.OutputStates[5], 0);
}

TEST(SpindleOutputs, PulseModeGivesShortPulses) {
    OperationsRig r;
    r.sys.Settings.SpindlePulseMode = 1;
    MachineServices& m = r.machine();
    m.SpindleCommand(1);
    EXPECT_EQ(r.sim.outputs()[1], 1);
    EXPECT_EQ(r.sim.outputs()[5], 1);
    EXPECT_EQ(r.engine.operation().spindleTag(), QStringLiteral("OFF"));
    m.SpindleCommand(0);
    const Switched s = r.switched();
    // The stop pulse on output 4 after both directions off.
    const QStringList tail = s.commands.mid(s.commands.size() - 4);
    EXPECT_EQ(tail, (QStringList{"C1,1", "C5,1", "C4,0", "C4,1"}));
    EXPECT_NEAR(s.at.back() - s.at[s.at.size() - 2], 0.25, 0.03);
}

TEST(SpindleOutputs, AllOutputsOffGoesInItsFixedOrder) {
    OperationsRig r;
    r.sys.Settings.ToolChangeLockOutput = 6;
    MachineState& m = r.sys.Machine;
    m.CoolantOn = m.VacuumOn = m.ChuckClosed = m.Aux1On = m.Aux2On = m.Aux3On = m.Aux4On = 1;
    m.SpindleState = 1;
    m.SpindleSpeed = 800;
    r.machine().AllOutputsOff();
    EXPECT_EQ(r.switched().commands, (QStringList{"C1,1", "C2,1", "C3,1", "C4,1", "C6,1", "C5,1",
                                                  "C7,1", "C8,1", "C6,1"}));
    EXPECT_EQ(m.CoolantOn + m.VacuumOn + m.ChuckClosed + m.Aux1On + m.Aux2On + m.Aux3On + m.Aux4On +
                  m.SpindleState,
              0);
    EXPECT_EQ(m.SpindleSpeed, 0);
}

TEST(SpindleOutputs, SpeedPromptCancelStopsTheRun) {
    OperationsRig r;
    r.sys.Settings.SpindleSpeedPause = 1;
    r.sys.Settings.Axis4Type = 0;
    r.prompts.answers = {AnswerYes, AnswerCancel}; // machine the untested program; the speed
    r.autoRun({QStringLiteral("M03"), QStringLiteral("G00 X0.5"), QStringLiteral("M02")});
    ASSERT_FALSE(r.prompts.boxes.empty());
    bool asked = false;
    for (const auto& b : r.prompts.boxes)
        asked = asked || b.text == QLatin1String("Set spindle motor speed");
    EXPECT_TRUE(asked);
    EXPECT_EQ(r.sim.counters()[0], 0) << "the run went on after Cancel";
    EXPECT_EQ(r.sim.outputs()[1], 1) << "the spindle is off again";
}

// The serial drives: started with a wait for speed unless the S word is negative, the timeout
// warned of only while a program runs, and never the hand speed prompt.
TEST(SpindleOutputs, SerialDrivesStartAndStopThroughTheirLinks) {
    OperationsRig r;
    MachineSettings& s = r.sys.Settings;
    s.SpindleSpeedPause = 1;
    s.SerialSpindleControl = 1;
    r.spindle.SorvexOnline = true;
    r.drives.result = -1; // the drive never reports its speed
    r.sys.Machine.SpindleState = 1;
    r.machine().StartSpindle();
    EXPECT_TRUE(r.prompts.boxes.empty()) << "no box outside a run, no speed prompt";
    r.sys.Interpreter.SWord = -1;
    r.sys.Run.ProgramRunning = -1;
    r.machine().SpindleCommand(2);
    r.sys.Interpreter.SWord = 500;
    r.machine().SpindleCommand(0);
    r.sys.Run.ProgramRunning = 0;
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text,
              QStringLiteral("** Warning: Timeout while waiting for motor speed& ***"));
    s.SerialSpindleControl = 0;
    s.Teco7300CVSpindle = true;
    r.spindle.Teco7300CVPresent = true;
    r.machine().SpindleCommand(1);
    r.machine().AllOutputsOff();
    EXPECT_EQ(r.drives.calls,
              (QStringList{"sv 1,1", "sv 2,0", "sv 0,1", "teco 1,1", "tecoStop 1"}));
    // The outputs are switched all the same.
    EXPECT_EQ(r.sim.outputs()[1], 1);
    EXPECT_EQ(r.sim.outputs()[5], 1);
}

// ---- turret arithmetic ----------------------------------------------------------------------

TEST(Turret, StationsPulsesAndSteps) {
    EXPECT_EQ(TurretStation(23), 3);
    EXPECT_EQ(TurretStation(27), 7);
    struct Pulses {
        int16_t from, to, stations;
        bool oneWay;
        int32_t pulses;
    };
    for (const Pulses& p : {Pulses{5, 2, 6, true, 3}, Pulses{5, 2, 6, false, -3},
                            Pulses{2, 5, 6, false, 3}, Pulses{6, 1, 6, true, 1}})
        EXPECT_EQ(TurretPulses(p.from, p.to, p.stations, p.oneWay), p.pulses)
            << p.from << "->" << p.to;
    struct Steps {
        int16_t from, to, stations;
        bool oneWay;
        int32_t perStation, lock, forward, back;
    };
    for (const Steps& s :
         {Steps{1, 3, 8, false, 400, 100, 900, -125}, Steps{3, 1, 8, false, 400, 100, -900, 125},
          Steps{3, 1, 8, true, 400, 0, 2400, 0}, Steps{1, 3, 8, false, -400, -100, -900, 125},
          Steps{2, 2, 8, false, 400, 0, 0, 0}, Steps{1, 2, 8, false, 400, 2, 402, -2}}) {
        const int32_t forward =
            TurretSteps(s.from, s.to, s.stations, s.oneWay, s.perStation, s.lock);
        EXPECT_EQ(forward, s.forward) << s.from << "->" << s.to;
        EXPECT_EQ(TurretLockBack(forward, s.lock), s.back) << s.from << "->" << s.to;
    }
}

// ---- tool change ----------------------------------------------------------------------------

struct TurretRig : OperationsRig {
    explicit TurretRig(int16_t axis3Type) {
        MachineSettings& s = sys.Settings;
        s.ToolChangePause = 0;
        s.Axis3Type = axis3Type;
        s.ToolsPerTurret = 6;
        s.ToolChangeLock = axis3Type == 2;
        s.ToolChangeLockOutput = 7;
        s.ToolChangeWaitForInPosInput = true;
        s.ToolChangeInPositionInput = 3;
    }
    int16_t change(const QString& line, int16_t& tool) {
        float x = 0, z = 0;
        return machine().ToolChange(line, tool, x, z);
    }
};

TEST(ToolChange, PulseTurretIndexesAndWaitsForItsInput) {
    TurretRig r(2);
    r.sys.Settings.UnidirectionalTurret = true;
    r.sys.Machine.CurrentTool = 5;
    r.sim.setTurret(7, 3, 6, 0.5, 5);
    int16_t tool = 0;
    double took = r.seconds([&] { EXPECT_EQ(r.change(QStringLiteral("M06 T2"), tool), 0); });
    EXPECT_EQ(r.sim.turretPulses(), 3);
    EXPECT_EQ(r.sim.turretStation(), 2);
    EXPECT_EQ(r.sys.Machine.CurrentTool, 2);
    // Each station waits for the turret's 0.5 s from its pulse to the in-position input.
    EXPECT_NEAR(took, 3 * 0.5, 0.1);
    // Tool 23 is station 3 on this turret: one station on from 2.
    took = r.seconds([&] { r.change(QStringLiteral("M06 T23"), tool); });
    EXPECT_EQ(r.sim.turretStation(), 3);
    EXPECT_EQ(r.sys.Machine.CurrentTool, 23);
    // Tool 27 would be station 7 of 6: the tool changes, the turret stays.
    r.change(QStringLiteral("M06 T27"), tool);
    EXPECT_EQ(r.sim.turretPulses(), 4);
    EXPECT_EQ(r.sys.Machine.CurrentTool, 27);
}

TEST(ToolChange, PulseTurretThatTurnsBothWaysCannotGoBack) {
    TurretRig r(2);
    r.sys.Machine.CurrentTool = 5;
    r.sim.setTurret(7, 3, 6, 0.5, 5);
    r.prompts.answer(AnswerYes);
    int16_t tool = 0;
    EXPECT_EQ(r.change(QStringLiteral("M06 T2"), tool), 0);
    EXPECT_EQ(r.sim.turretPulses(), 0);
    ASSERT_FALSE(r.prompts.boxes.empty());
    EXPECT_TRUE(r.prompts.boxes.back().text.startsWith(
        QStringLiteral("Invalid Tool #.  Check Options-Machine Parameters-Advanced Setup!")));
    EXPECT_EQ(r.sys.Machine.CurrentTool, 5) << "Yes goes on with the same tool";
}

TEST(ToolChange, JammedTurretTimesOutAndNoStopsTheChange) {
    TurretRig r(2);
    r.sys.Settings.UnidirectionalTurret = true;
    r.sys.Machine.CurrentTool = 1;
    r.sim.setTurret(7, 3, 6, -1, 1);
    r.prompts.answer(AnswerNo);
    int16_t tool = 0;
    int16_t result = 0;
    const double took = r.seconds([&] { result = r.change(QStringLiteral("M06 T4"), tool); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(r.sim.turretPulses(), 1) << "the remaining stations are not pulsed";
    EXPECT_NEAR(took, 0.15 + ToolChanger::kInPositionTimeout, 0.2);
    ASSERT_FALSE(r.prompts.boxes.empty());
    EXPECT_TRUE(r.prompts.boxes.back().text.startsWith(
        QStringLiteral("Error: Timeout waiting for Tool Turret to lock in place.")));
    EXPECT_EQ(r.sys.Machine.CurrentTool, 1);
}

TEST(ToolChange, StepperTurretOvershootsAndComesBackIntoTheLock) {
    TurretRig r(1);
    MachineSettings& s = r.sys.Settings;
    s.ToolsPerTurret = 8;
    s.StepsPerToolStation = 400;
    s.StepsReverseLock = 100;
    s.Axis3TurretSpeed = 2000;
    s.Axis3TurretUnrampedSpeed = 500;
    s.Axis3TurretAccel = 1000;
    r.sys.Machine.CurrentTool = 1;
    r.sys.Run.ProgramRunning = -1;
    int16_t tool = 0;
    EXPECT_EQ(r.change(QStringLiteral("M06 T3"), tool), 0);
    r.sys.Run.ProgramRunning = 0;
    const QStringList moves = movesOf(r.sim);
    EXPECT_TRUE(moves.contains(QStringLiteral("M0,0,900,0"))) << moves.join(' ').toStdString();
    EXPECT_TRUE(moves.contains(QStringLiteral("M0,0,-125,0")));
    // The move back waits until the turret stood still: 900 steps at 2000 a second.
    double forwardAt = 0, backAt = 0;
    for (const auto& c : r.sim.timedLog()) {
        if (c.command == QLatin1String("M0,0,900,0"))
            forwardAt = c.at;
        if (c.command == QLatin1String("M0,0,-125,0"))
            backAt = c.at;
    }
    EXPECT_GE(backAt - forwardAt, 0.45);
    // AUX 4 on while the turret indexes; the counters shifted by tool 3's offsets after it.
    const QStringList log = r.sim.commandLog();
    EXPECT_EQ(log.indexOf(QStringLiteral("C8,0")), 0);
    EXPECT_GT(log.indexOf(QStringLiteral("C8,1")), log.indexOf(QStringLiteral("M0,0,-125,0")));
    EXPECT_EQ(log.back(), QStringLiteral("L80,-1600,0,0"));
}

// The tool asked for by M06 in a program run: the counters shift by the offset difference.
TEST(ToolChange, M06InAMachineRunLoadsTheOffsetsIntoTheCounters) {
    OperationsRig r;
    r.sys.Machine.CurrentTool = 1;
    r.autoRun({QStringLiteral("M06 T2"), QStringLiteral("M02")});
    EXPECT_EQ(r.sys.Machine.CurrentTool, 2);
    bool asked = false;
    for (const auto& b : r.prompts.boxes)
        asked = asked || (b.title == QLatin1String("M06 - Tool Change") &&
                          b.text.contains(QStringLiteral(" Replace tool with Tool # 2")) &&
                          b.text.contains(QStringLiteral("(Left Hand Turning Tool)")));
    EXPECT_TRUE(asked);
    // Tool 2 sits 0.005 further out on X and 0.125 shorter on Z than tool 1.
    EXPECT_TRUE(r.sim.commandLog().contains(QStringLiteral("L-40,800,0,0")))
        << r.sim.commandLog().join(' ').toStdString();
    EXPECT_EQ(r.statusBar.panels[1], QStringLiteral("TOOL # 2 LEFT HAND TURNING TOOL"));
}

TEST(ToolChange, RefusedChangeStopsTheRun) {
    OperationsRig r;
    r.sys.Machine.CurrentTool = 1;
    r.prompts.answers = {AnswerYes, AnswerNo}; // the untested-program question, then the tool
    r.autoRun({QStringLiteral("M06 T2"), QStringLiteral("G00 X0.5"), QStringLiteral("M02")});
    EXPECT_EQ(r.sys.Machine.CurrentTool, 1);
    EXPECT_EQ(r.sim.counters()[0], 0);
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
}

// The stepper turret of the shop's lathe: 4 tools, 400 steps a station, 40 back into the lock,
// no tool-change pause; the run's M06 T2 then M03 as in a part program.
struct ShopTurretRig : OperationsRig {
    ShopTurretRig() {
        MachineSettings& s = sys.Settings;
        s.ToolChangePause = 0;
        s.Axis3Type = 1;
        s.ToolsPerTurret = 4;
        s.StepsPerToolStation = 400;
        s.StepsReverseLock = 40;
        s.Axis3TurretUnrampedSpeed = 300;
        s.Axis3TurretAccel = 10000;
        s.SpindleSpeedPause = 0;
        sys.Machine.CurrentTool = 1;
        prompts.answer(AnswerYes); // the untested-program question
    }
    // Where the board said the turret was, and whether it said a move was in progress, in the
    // last counter reply before the command at index i of the log.
    struct Said {
        int32_t axis3 = 0;
        bool moving = true;
        bool any = false;
    };
    Said lastSaidBefore(qsizetype i) const {
        const QStringList log = sim.commandLog();
        for (qsizetype j = i - 1; j >= 0; --j) {
            if (log[j] != QLatin1String("E"))
                continue;
            const QStringList f = sim.answers().at(size_t(j)).reply.mid(1).split(QLatin1Char(','));
            if (f.size() < 5)
                continue;
            return {f[2].toInt(), f[4].toInt() != 0, true};
        }
        return {};
    }
};

// Nothing follows a turret move (not the move back into the lock, the counter load, the speed
// limits or the spindle) until the board has said that no move is in progress and the turret
// stands at the station it was sent to: a turret slow to turn, or slow to start, reads the same
// counter on two polls long before it gets there. One that stalls short of its station is no
// tool change: the tool, the offsets and the counters stay, the run stops and the operator is
// told the turret may stand between stations.
TEST(ToolChange, StepperTurretCountsAsThereOnlyOnTheBoardsWord) {
    struct Case {
        const char* name;
        int32_t speed;    // axis 3 turret speed, steps a second
        double slowStart; // seconds the turret stands after each move starts
        int32_t stallAt;  // 0: none
        bool changed;
    };
    const Case cases[] = {
        {"slow turret", 40, 0, 0, true},
        {"slow to start", 2000, 0.5, 0, true},
        {"stalls short of its station", 2000, 0, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopTurretRig r;
        r.sys.Settings.Axis3TurretSpeed = c.speed;
        if (c.slowStart > 0)
            r.sim.setStartDelay(2, c.slowStart);
        if (c.stallAt != 0)
            r.sim.stallAt(2, c.stallAt);
        r.autoRun({QStringLiteral("G90"), QStringLiteral("M06 T2"), QStringLiteral("M03"),
                   QStringLiteral("G00 X0.1"), QStringLiteral("M02")});
        const QStringList log = r.sim.commandLog();
        const qsizetype turn = log.indexOf(QStringLiteral("M0,0,440,0"));
        ASSERT_GE(turn, 0) << log.join(' ').toStdString();
        // Every command that acts after the turn came once the board had said the turret stood.
        const qsizetype next = [&] {
            for (qsizetype i = turn + 1; i < log.size(); ++i)
                if (!IsBoardQuery(log[i]))
                    return i;
            return qsizetype(-1);
        }();
        ASSERT_GT(next, turn);
        const ShopTurretRig::Said said = r.lastSaidBefore(next);
        ASSERT_TRUE(said.any);
        EXPECT_FALSE(said.moving) << log[next].toStdString();
        EXPECT_EQ(said.axis3, c.stallAt != 0 ? c.stallAt : 440) << log[next].toStdString();
        const qsizetype load = log.indexOf(QRegularExpression(QStringLiteral("L.*")), turn);
        const qsizetype spindle = log.indexOf(QStringLiteral("C1,0"), turn);
        if (c.changed) {
            const qsizetype lock = log.indexOf(QStringLiteral("M0,0,-50,0"), turn);
            ASSERT_GT(lock, turn);
            ASSERT_GT(load, lock) << log.mid(lock).join(' ').toStdString() << " | "
                                  << r.boxTexts().join('|').toStdString();
            const ShopTurretRig::Said locked = r.lastSaidBefore(load);
            EXPECT_FALSE(locked.moving);
            EXPECT_EQ(locked.axis3, 390);
            EXPECT_GT(spindle, load);
            EXPECT_EQ(r.sys.Machine.CurrentTool, 2);
            EXPECT_TRUE(r.boxTexts().filter(QStringLiteral("Tool Turret")).isEmpty());
        } else {
            EXPECT_LT(load, 0) << log.join(' ').toStdString();
            EXPECT_LT(spindle, 0);
            EXPECT_EQ(r.sys.Machine.CurrentTool, 1);
            EXPECT_EQ(r.sim.counters()[0], 0);
            EXPECT_EQ(r.sim.counters()[1], 0);
            EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
            const QStringList told = r.boxTexts().filter(
                QStringLiteral("The tool change did not finish: the Tool Turret may stand "
                               "between stations."));
            ASSERT_EQ(told.size(), 1) << r.boxTexts().join('|').toStdString();
            EXPECT_TRUE(told[0].contains(QStringLiteral("The current tool is still Tool # 1")));
            // Nothing of the run after the change (no move, spindle or load) but the turret's
            // way back into its lock where it stands, its speed limits and outputs off.
            for (const QString& command : log.mid(turn + 1))
                EXPECT_TRUE(IsBoardQuery(command) || command == QLatin1String("Q") ||
                            command == QLatin1String("M0,0,-50,0") ||
                            QRegularExpression(QStringLiteral("^(C\\d,1|F[\\d,]+)$"))
                                .match(command)
                                .hasMatch())
                    << command.toStdString() << " in " << log.mid(turn).join(' ').toStdString();
        }
    }
}

const QString kBetweenStations =
    QStringLiteral("The tool change did not finish: the Tool Turret may stand between stations.");

// The board's pause input pressed while the turret turns (40 steps a second, 440 steps): the
// board holds the turn and reads a speed of 0, yet the move is not over. The hold is the
// operator's and counts against no bound of the change's waits: released after 4 s, or after
// 90 s (longer than the wait's 60 s), the turret goes on and the change is made at the board's
// word, the lock move only behind the whole turn, and the board is never told to drop it.
TEST(ToolChange, AHeldTurretTurnIsNotAFinishedOne) {
    struct Case {
        const char* name;
        double held; // board seconds
    };
    const Case cases[] = {
        {"held 4 s and released", 4},
        {"held 90 s, past the wait's bound, and released", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopTurretRig r;
        r.sys.Settings.Axis3TurretSpeed = 40;
        r.sim.pressPauseAt(2, 160, c.held);
        r.autoRun({QStringLiteral("G90"), QStringLiteral("M06 T2"), QStringLiteral("M03"),
                   QStringLiteral("G00 X0.1"), QStringLiteral("M02")});
        ASSERT_GE(r.sim.pausePressedAt(), 0) << "the pause input was never pressed";
        EXPECT_GE(r.sim.pauseReleasedAt() - r.sim.pausePressedAt(), c.held - 0.01);
        const QStringList log = r.sim.commandLog();
        const qsizetype turn = log.indexOf(QStringLiteral("M0,0,440,0"));
        ASSERT_GE(turn, 0) << log.join(' ').toStdString();
        const qsizetype lock = log.indexOf(QStringLiteral("M0,0,-50,0"), turn);
        const qsizetype stop = log.indexOf(QStringLiteral("Q"), turn);
        const qsizetype load = log.indexOf(QRegularExpression(QStringLiteral("L.*")), turn);
        EXPECT_EQ(r.sys.Machine.CurrentTool, 2);
        ASSERT_GT(lock, turn);
        const ShopTurretRig::Said beforeLock = r.lastSaidBefore(lock);
        EXPECT_EQ(beforeLock.axis3, 440);
        EXPECT_GT(r.sim.timedLog()[size_t(lock)].at, r.sim.pauseReleasedAt());
        ASSERT_GT(load, lock);
        EXPECT_TRUE(stop < 0 || stop > load) << log.mid(turn).join(' ').toStdString();
        const ShopTurretRig::Said beforeLoad = r.lastSaidBefore(load);
        EXPECT_FALSE(beforeLoad.moving);
        EXPECT_EQ(beforeLoad.axis3, 390);
        EXPECT_TRUE(r.boxTexts().filter(QStringLiteral("The tool change did not finish")).isEmpty())
            << r.boxTexts().join('|').toStdString();
    }
}

// The tool change's counter load ("L" with tool 3's offsets) reaches the board spoilt once: the
// board carries nothing out and answers nothing. The change is none: the tool, the position and
// the board's counters stay as they were, the run stops before its next move and the operator is
// told. The same load whose answer alone was lost is taken at the board's counters.
TEST(ToolChange, ACounterLoadTheBoardDidNotTakeIsNoToolChange) {
    struct Case {
        const char* name;
        bool carriedOut;
    };
    for (const Case& c : {Case{"the load ignored", false}, Case{"its answer lost", true}}) {
        SCOPED_TRACE(c.name);
        OperationsRig r;
        r.sys.Machine.CurrentTool = 1;
        r.sys.Tools.XToolOffset[3] = 0.25f;
        r.sys.Tools.ZToolOffset[3] = -0.5f;
        r.placeAt(800, 1600); // X 0.1, Z 0.25
        const float x = r.sys.Machine.mxpos, z = r.sys.Machine.mzpos;
        r.sim.ignoreOnce(QStringLiteral("L"), c.carriedOut);
        r.autoRun({QStringLiteral("M06 T3"), QStringLiteral("G00 X0 Z0"), QStringLiteral("M02")});
        const QStringList log = r.sim.commandLog();
        const qsizetype load = log.indexOf(QRegularExpression(QStringLiteral("L.*")));
        ASSERT_GE(load, 0) << log.join(' ').toStdString();
        const QStringList told =
            r.boxTexts().filter(QStringLiteral("The tool change did not finish: the controller did "
                                               "not take the new tool's position."));
        const bool ended = !r.boxTexts().filter(QStringLiteral("End of Program.")).isEmpty();
        if (c.carriedOut) {
            EXPECT_EQ(r.sys.Machine.CurrentTool, 3);
            EXPECT_TRUE(told.isEmpty());
            EXPECT_TRUE(ended) << r.boxTexts().join('|').toStdString();
            EXPECT_EQ(r.sim.counters()[0], 0);
            EXPECT_EQ(r.sim.counters()[1], 0);
            continue;
        }
        EXPECT_EQ(r.sys.Machine.CurrentTool, 1);
        ASSERT_EQ(told.size(), 1) << r.boxTexts().join('|').toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("The current tool is still Tool # 1")));
        EXPECT_FALSE(ended);
        EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
        EXPECT_TRUE(log.mid(load).filter(QRegularExpression(QStringLiteral("^M"))).isEmpty())
            << log.mid(load).join(' ').toStdString();
        EXPECT_EQ(r.sim.counters()[0], 800);
        EXPECT_EQ(r.sim.counters()[1], 1600);
        EXPECT_FLOAT_EQ(r.sys.Machine.mxpos, x);
        EXPECT_FLOAT_EQ(r.sys.Machine.mzpos, z);
        EXPECT_TRUE(r.statusBar.panels[1].startsWith(QStringLiteral("TOOL # 1 ")))
            << r.statusBar.panels[1].toStdString();
    }
}

// The board falls silent half way through the turret's turn: after the lost-board message the
// operator learns that the tool change did not finish and the turret may stand between stations.
TEST(ToolChange, ABoardLostWhileTheTurretTurnsTellsOfTheTurret) {
    ShopTurretRig r;
    r.sys.Settings.Axis3TurretSpeed = 40;
    r.sim.silenceHalfWayThrough(QStringLiteral("M0,0,440"));
    r.autoRun({QStringLiteral("G90"), QStringLiteral("M06 T2"), QStringLiteral("M03"),
               QStringLiteral("G00 X0.1"), QStringLiteral("M02")});
    ASSERT_TRUE(r.sim.silent());
    EXPECT_EQ(r.link.RX720InUse, 0);
    EXPECT_EQ(r.sys.Machine.CurrentTool, 1);
    const QStringList boxes = r.boxTexts();
    const auto lost = std::find_if(boxes.begin(), boxes.end(), [](const QString& t) {
        return t.startsWith(QStringLiteral("Error: the controller has not answered"));
    });
    const auto turret = std::find_if(boxes.begin(), boxes.end(), [](const QString& t) {
        return t.startsWith(kBetweenStations);
    });
    ASSERT_NE(lost, boxes.end()) << boxes.join('|').toStdString();
    ASSERT_NE(turret, boxes.end()) << boxes.join('|').toStdString();
    EXPECT_LT(lost - boxes.begin(), turret - boxes.begin());
    EXPECT_TRUE(turret->contains(QStringLiteral("The current tool is still Tool # 1")));
    EXPECT_EQ(boxes.filter(kBetweenStations).size(), 1);
}

// The start point loaded into the counters (at start-up, and Init As Start Position on a board
// connected for the first time) reaches the board spoilt: its counters keep what they held. The
// position is theirs and stays unknown until it is set; a load taken makes it known again.
TEST(StartPosition, ALoadTheBoardDidNotTakeLeavesTheCountersPosition) {
    OperationsRig r;
    r.placeAt(800, 960); // X 0.1, Z 0.15; the start point is X 0.5, Z 0.25
    r.sim.ignoreOnce(QStringLiteral("L"));
    r.engine.motionStartup().SetPositionToStart();
    MachineState& m = r.sys.Machine;
    EXPECT_EQ(r.sim.counters()[0], 800);
    EXPECT_EQ(r.sim.counters()[1], 960);
    EXPECT_FLOAT_EQ(m.mxpos, 0.1f);
    EXPECT_FLOAT_EQ(m.mzpos, 0.15f);
    EXPECT_FLOAT_EQ(m.ProgramX, 0.1f);
    EXPECT_FLOAT_EQ(m.ProgramZ, 0.15f);
    EXPECT_TRUE(m.PositionUnknown);
    r.engine.motionStartup().SetPositionToStart();
    EXPECT_EQ(r.sim.counters()[0], 4000);
    EXPECT_EQ(r.sim.counters()[1], 1600);
    EXPECT_FLOAT_EQ(m.mxpos, 0.5f);
    EXPECT_FLOAT_EQ(m.ProgramZ, 0.25f);
    EXPECT_FALSE(m.PositionUnknown);
}

// ---- homing ---------------------------------------------------------------------------------

struct HomingRig : OperationsRig {
    HomingRig() {
        MachineSettings& s = sys.Settings;
        s.XLimitDir = 1;
        s.ZLimitDir = 1;
        sim.setLimit(1, 0, 800); // X at 0.1
        sim.setLimit(3, 1, 640); // Z at 0.1
    }
};

TEST(Homing, HomeToLimitsStopsAtTheSensorsAndKeepsTheCountedPosition) {
    HomingRig r;
    r.homing().HomeToLimitsSequence();
    EXPECT_EQ(r.sim.counters()[0], 800);
    EXPECT_EQ(r.sim.counters()[1], 640);
    EXPECT_FLOAT_EQ(r.sys.Machine.mxpos, 0.1f);
    EXPECT_FLOAT_EQ(r.sys.Machine.mzpos, 0.1f);
    EXPECT_FLOAT_EQ(r.sys.Machine.ProgramX, 0.1f);
    // X first, 50 inches towards its sensor at the unramped speed (600 steps a second).
    const QStringList moves = movesOf(r.sim);
    EXPECT_EQ(moves.value(0), QStringLiteral("M400000,0,0,0"));
    EXPECT_EQ(moves.value(1), QStringLiteral("M0,320000,0,0"));
    EXPECT_TRUE(r.sim.commandLog().contains(QStringLiteral("V600")));
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
    EXPECT_EQ(r.sys.Run.MoveMode, 0);
    EXPECT_EQ(r.sys.Run.SpecialOperation, 0);
    EXPECT_EQ(r.lock.locks, r.lock.unlocks);
    EXPECT_TRUE(r.prompts.boxes.empty());
}

// A sensor that never closes: the axis runs its whole travel, the wait for the sensor ends with
// a report and the sequence ends as a stopped one.
TEST(Homing, SensorThatNeverClosesEndsTheHomingWithAReport) {
    OperationsRig r;
    MachineSettings& s = r.sys.Settings;
    s.XLimitDir = 1;
    s.ZLimitDir = 1;
    s.MaximumUnrampedSpeed = s.MaximumSpeed = s.BoardMaxRate = 400000;
    r.sim.setLimit(3, 1, 640); // only Z has a sensor
    r.homing().HomeToLimitsSequence();
    EXPECT_EQ(r.sim.counters()[0], 400000);
    EXPECT_EQ(r.sim.counters()[1], 0) << "Z is not homed after X failed";
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text,
              QStringLiteral("The X axis limit sensor did not close. Homing stopped."));
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
    EXPECT_EQ(r.sys.Run.SpecialOperation, 0);
    EXPECT_EQ(r.lock.locks, r.lock.unlocks);
}

TEST(Homing, NoSensorConfiguredSaysSo) {
    OperationsRig r;
    r.homing().HomeToLimitsSequence();
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_TRUE(
        r.prompts.boxes[0].text.startsWith(QStringLiteral(" Limit sensors not available!")));
    EXPECT_TRUE(movesOf(r.sim).isEmpty());
}

TEST(Homing, RepositionReportsTheDriftLoadsTheHomePositionAndReturnsToStart) {
    HomingRig r;
    MachineSettings& s = r.sys.Settings;
    s.XLimitPos = 1.0f;
    s.ZLimitPos = 0.5f;
    r.homing().RepositionFromLimits();
    ASSERT_FALSE(r.prompts.boxes.empty());
    EXPECT_EQ(r.prompts.boxes[0].text,
              QStringLiteral(" X axis accumulated error:    0.9000 Inches\r"
                             " Z axis accumulated error:    0.4000 Inches"));
    EXPECT_TRUE(r.sim.commandLog().contains(QStringLiteral("L8000,3200,0,0")));
    // Back to the start point (0.5, 0.25), Z first.
    const QStringList moves = movesOf(r.sim);
    const qsizetype load = moves.indexOf(QStringLiteral("L8000,3200,0,0"));
    EXPECT_EQ(moves.mid(load + 1),
              (QStringList{QStringLiteral("M0,-1600,0,0"), QStringLiteral("M-4000,0,0,0")}));
    EXPECT_EQ(r.sim.counters()[0], 4000);
    EXPECT_EQ(r.sim.counters()[1], 1600);
    EXPECT_FLOAT_EQ(r.sys.Machine.ProgramX, 0.5f);
    EXPECT_FLOAT_EQ(r.sys.Machine.ProgramZ, 0.25f);
    EXPECT_EQ(r.sys.Run.SpecialOperation, 0);
    EXPECT_EQ(r.lock.locks, r.lock.unlocks);
}

// On a link that is closed (the operator closed it in the link's box, say) no homing move goes
// out: the operator is told the controller is off line, with no drift report and the position
// as it was, rather than taking the counters for the sensors' positions.
TEST(Homing, NoMoveSentReportsNoDriftAndKeepsThePosition) {
    struct Case {
        const char* what;
        void (Homing::*sequence)();
    };
    const Case cases[] = {{"Home To Limits", &Homing::HomeToLimitsSequence},
                          {"Reposition from Limits", &Homing::RepositionFromLimits}};
    for (const Case& c : cases) {
        HomingRig r;
        r.sys.Settings.XLimitPos = 1.0f;
        r.sys.Settings.ZLimitPos = 0.5f;
        r.placeAt(1234, -567);
        const float x = r.sys.Machine.mxpos;
        const float z = r.sys.Machine.mzpos;
        r.engine.controller().CloseControllerPort();
        (r.homing().*c.sequence)();
        EXPECT_TRUE(r.sim.commandLog().isEmpty())
            << c.what << ": " << r.sim.commandLog().join(' ').toStdString();
        // The one off-line box, and nothing of the homing itself.
        ASSERT_EQ(r.prompts.boxes.size(), 1u) << c.what;
        EXPECT_TRUE(
            r.prompts.boxes[0].text.startsWith(QStringLiteral("The controller is off line")))
            << c.what << ": " << r.prompts.boxes[0].text.toStdString();
        EXPECT_FLOAT_EQ(r.sys.Machine.mxpos, x) << c.what;
        EXPECT_FLOAT_EQ(r.sys.Machine.mzpos, z) << c.what;
        EXPECT_EQ(r.sys.Run.ProgramRunning, 0) << c.what;
        EXPECT_EQ(r.sys.Run.SpecialOperation, 0) << c.what;
        EXPECT_EQ(r.lock.locks, r.lock.unlocks) << c.what;
    }
}

TEST(Homing, DriftReportInMillimetresAndOnlyForTheAxesWithSensors) {
    HomingRig r;
    MachineSettings& s = r.sys.Settings;
    s.XLimitDir = 0;
    s.Units = QStringLiteral("M");
    s.ZLimitPos = 0.35f; // 0.25 beyond the sensor's counted 0.1
    r.homing().RepositionFromLimits();
    ASSERT_FALSE(r.prompts.boxes.empty());
    EXPECT_EQ(r.prompts.boxes[0].text, QStringLiteral("\r Z axis accumulated error:    0.250 mm"));
}

TEST(Homing, ReprogramTakesTheSensorPositionsAndAsksToSave) {
    HomingRig r;
    r.homing().ReprogramLimitSensors();
    EXPECT_FLOAT_EQ(r.sys.Settings.XLimitPos, 0.1f);
    EXPECT_FLOAT_EQ(r.sys.Settings.ZLimitPos, 0.1f);
    EXPECT_EQ(r.sys.Settings.ParametersChanged, -1);
    EXPECT_EQ(r.sim.counters()[0], 4000);
    EXPECT_EQ(r.sim.counters()[1], 1600);
    EXPECT_EQ(r.statusBar.panels[2], QStringLiteral("STATUS: Idle"));
    EXPECT_EQ(r.lock.locks, r.lock.unlocks);
}

TEST(Homing, ReturnToStartMovesAlongZFirstOnlyFromFartherOut) {
    struct Case {
        int32_t x, z;
        QStringList moves;
    };
    for (const Case& c :
         {Case{6000, 3200, {"M0,-1600,0,0", "M-2000,0,0,0"}},
          Case{2000, 3200, {"M2000,0,0,0", "M0,-1600,0,0"}}, Case{4000, 3200, {"M0,-1600,0,0"}}}) {
        OperationsRig r;
        r.placeAt(c.x, c.z);
        r.homing().ReturnToolToStart();
        EXPECT_EQ(movesOf(r.sim).filter(QStringLiteral("M")), c.moves) << c.x;
        EXPECT_EQ(r.sim.counters()[0], 4000);
        EXPECT_EQ(r.sim.counters()[1], 1600);
        EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
        EXPECT_EQ(r.sys.Run.SpecialOperation, 0);
        EXPECT_TRUE(r.prompts.boxes.empty()) << r.boxTexts().join('|').toStdString();
    }
}

// Stopped during its first move (the pause box's Stop): no second move, the counters are
// taken as they stand and loaded back, and the stop's reset runs.
TEST(Homing, StoppedReturnToStartResynchronisesTheCounters) {
    OperationsRig r;
    r.placeAt(6000, 3200);
    bool stopped = false;
    r.pump.onYield = [&] {
        if (!stopped && r.sim.counters()[1] <= 2400) {
            r.sys.Run.ProgramRunning = 0;
            stopped = true;
        }
    };
    r.homing().ReturnToolToStart();
    ASSERT_TRUE(stopped);
    const QStringList moves = movesOf(r.sim);
    ASSERT_EQ(moves.filter(QStringLiteral("M")), (QStringList{"M0,-1600,0,0"}));
    EXPECT_TRUE(moves.back().startsWith(QStringLiteral("L6000,"))) << moves.back().toStdString();
    EXPECT_EQ(r.sys.Run.MoveMode, 0);
    EXPECT_EQ(r.sys.Run.SpecialOperation, 0);
    EXPECT_TRUE(r.prompts.boxes.empty()) << r.boxTexts().join('|').toStdString();
}

// A board that stops answering after the stop: its counters cannot be read back, so they are
// not loaded, the wait for them ends, and the operator is told.
TEST(Homing, ResynchronisingWithASilentBoardIsToldOnceAndLoadsNothing) {
    OperationsRig r;
    r.placeAt(6000, 3200);
    bool stopped = false, silenced = false;
    r.pump.onYield = [&] {
        if (!stopped && r.sim.counters()[1] <= 2400) {
            r.sys.Run.ProgramRunning = 0;
            stopped = true;
        }
    };
    // The counters are read once after the stop; the board falls silent before the next read.
    r.lock.onLock = [&] {
        if (stopped && !silenced) {
            silenced = true;
            r.sim.injectFault(BoardSimulator::Fault::Silent);
        }
    };
    r.homing().ReturnToolToStart();
    ASSERT_TRUE(silenced);
    EXPECT_TRUE(movesOf(r.sim).filter(QStringLiteral("L")).isEmpty())
        << movesOf(r.sim).join(' ').toStdString();
    // The reads of the operation fail quietly until the board counts as lost: one message.
    ASSERT_EQ(r.prompts.boxes.size(), 1u) << r.boxTexts().join('|').toStdString();
    EXPECT_TRUE(r.prompts.boxes[0].text.startsWith(
        QStringLiteral("Error: the controller has not answered for more than 10 seconds")));
    EXPECT_EQ(r.link.RX720InUse, 0);
    EXPECT_EQ(r.sys.Run.MoveMode, 0);
    EXPECT_EQ(r.sys.Run.SpecialOperation, 0);
}

// M26 in a program homes both axes and the program goes on: reaching a sensor is what the move
// is for, not a limit closure that stops the run. The program goes on from where homing left the
// tool: a line naming X alone moves X only.
TEST(Homing, M26InAProgramHomesAndTheRunGoesOn) {
    HomingRig r;
    r.prompts.answers = {AnswerYes}; // the untested-program question
    r.autoRun({QStringLiteral("M26"), QStringLiteral("G00 X0.3"), QStringLiteral("M02")});
    for (const QString& text : r.boxTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("imit"))) << text.toStdString();
    const QStringList moves = r.moveCommands().filter(QStringLiteral("M"));
    ASSERT_GE(moves.size(), 3) << moves.join(' ').toStdString();
    EXPECT_EQ(moves[0], QStringLiteral("M400000,0,0,0"));
    EXPECT_EQ(moves[1], QStringLiteral("M0,320000,0,0"));
    // From the sensors at 0.1 to X 0.3; Z stays at its sensor.
    EXPECT_EQ(moves[2], QStringLiteral("M1600,0,0,0"));
    EXPECT_EQ(r.sim.counters()[0], 2400);
    EXPECT_EQ(r.sim.counters()[1], 640);
    EXPECT_EQ(r.sys.Run.MoveMode, 0);
}

TEST(Homing, InitAsStartPositionLoadsTheCounters) {
    OperationsRig r;
    r.placeAt(1234, -567);
    r.homing().InitAsStartPosition();
    EXPECT_EQ(r.sim.counters()[0], 4000);
    EXPECT_EQ(r.sim.counters()[1], 1600);
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text, QStringLiteral("Position counters have been reset!"));
}

// A board that never answers the load: the counters are not said to be reset. Nobody is asked
// about the lost reply; the board counts as lost once it has not answered the load nor the
// counter query after it for 10 s, which closes the link and says so once.
TEST(Homing, InitAsStartPositionToASilentBoardDoesNotSayTheCountersWereReset) {
    OperationsRig r;
    r.placeAt(1234, -567);
    r.sim.silenceFrom(1);
    r.homing().InitAsStartPosition();
    EXPECT_EQ(r.link.RX720InUse, 0);
    QStringList texts;
    for (const auto& box : r.prompts.boxes)
        texts << box.text;
    EXPECT_FALSE(texts.contains(QStringLiteral("Position counters have been reset!")))
        << texts.join('|').toStdString();
    ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[0].startsWith(
        QStringLiteral("Error: the controller has not answered for more than 10 seconds")));
}

} // namespace
