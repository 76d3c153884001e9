// Axis 4 turning the spindle speed potentiometer, on the engine over the board simulator: the
// board runs the turn and then the moves sent after it, and the program follows each of those
// moves to where the board ends it, however long the turn before it takes.
#include "MachineRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The shipped inch set-up over the board simulator, the spindle on relay outputs; `pot`: its
// speed set by axis 4 turning the potentiometer, one step a revolution a minute at the board's
// 400 steps a second (S1200 is a turn of 3 s), and the run's reset winding it back 1200 steps.
struct PotRig : SimulatedBoardParts {
    RecordingSpindleDrives drives;
    RunEngine engine{sys, withDrives(ports(clock, &controllerPorts), &drives)};

    PotRig(bool pot, bool contouring) {
        connectShippedBoard(*this, [pot, contouring](MachineSettings& s) {
            s.RX720ContinuousContouring = contouring;
            s.SpindleSpeedPause = 0;
            if (pot) {
                s.Axis4Type = 2;
                s.StepsPerDegRpm = 1;
                s.HomeSpeedPotSteps = -1200;
            }
        });
        sys.Part.ProgramTested = 1;
        sim.clearLog();
    }

    // Auto Run from line 1, or Run From Line from a later line.
    void run(const QStringList& lines, int32_t fromLine) {
        host.editor = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        engine.StartRunTimes();
        engine.ArmRun(false);
        int16_t mode = 0;
        if (fromLine > 1) {
            sys.Run.CurrentLine = fromLine - 1;
            engine.runner().RunFromLineNext();
            mode = 1;
        }
        engine.runner().RunProgram(mode);
    }

    // The moves and threading passes of X and Z the board was sent, without the potentiometer's
    // turns.
    QStringList axisMoves() const {
        QStringList out;
        for (const QString& c : sim.commandLog()) {
            if (!c.startsWith(QLatin1Char('M'), Qt::CaseInsensitive) &&
                !c.startsWith(QLatin1Char('T'), Qt::CaseInsensitive))
                continue;
            const QStringList n = c.mid(1).split(QLatin1Char(','));
            if (n.value(0).toInt() != 0 || n.value(1).toInt() != 0)
                out << c.toUpper();
        }
        return out;
    }

    // The boxes but the run's summary and the potentiometer's reset.
    QStringList otherBoxes() const {
        QStringList out;
        for (const QString& b : boxTexts())
            if (!b.startsWith(QLatin1String("End of Program.")) &&
                !b.startsWith(QLatin1String("Resetting spindle speed to zero.")))
                out << b;
        return out;
    }
};

// Each program runs in full and from a line after a turn, with and without continuous
// contouring: with the potentiometer on axis 4 the board is sent the moves of X and Z that the
// same run sends on a machine without it, and ends where that one ends.
TEST(SpeedPotentiometer, TheMovesAfterATurnGoWhereTheProgramSends) {
    struct Case {
        const char* name;
        QStringList lines;
        std::vector<int32_t> starts;
    } const cases[] = {
        {"the run's reset before its first move",
         {"G70", "G90", "G00 X0.6 Z0.1", "G01 Z-0.2 F10", "G00 X0.7", "M02"},
         {1}},
        {"an S line, the spindle started, a feed",
         {"G70", "G90", "G00 X0.6 Z0.1", "S1200", "M03", "G01 Z-0.2 F10", "G00 X0.7", "M02"},
         {1, 5}},
        {"the S word on the feed's own line",
         {"G70", "G90", "G00 X0.6 Z0.1", "M03", "G01 Z-0.2 F10 S1200", "G00 X0.7 Z0.1",
          "G01 Z-0.3 S400", "G00 X0.8", "M02"},
         {1, 6}},
        {"a new speed with the spindle running, then a rapid",
         {"G70", "G90", "G00 X0.6 Z0.1", "M03 S300", "G01 Z-0.2 F10", "M03 S1500", "G00 X0.7",
          "G00 Z0.2", "M02"},
         {1, 7}},
        {"a thread at the speed its own line sets",
         {"G70", "G90", "M03", "G00 X0.2375 Z0.1", "G33 X-0.0407 Z-0.5 K0.05 Q2 S3400", "G80",
          "G00 X0.3 Z0.1", "M05", "M02"},
         {1}},
    };
    for (const bool contouring : {false, true}) {
        for (const Case& c : cases) {
            for (const int32_t from : c.starts) {
                SCOPED_TRACE(std::string(c.name) + (contouring ? ", contouring" : "") +
                             ", from line " + std::to_string(from));
                PotRig plain(false, contouring);
                plain.run(c.lines, from);
                ASSERT_TRUE(plain.otherBoxes().isEmpty())
                    << plain.otherBoxes().join('|').toStdString();
                PotRig pot(true, contouring);
                pot.run(c.lines, from);
                EXPECT_TRUE(pot.otherBoxes().isEmpty()) << pot.otherBoxes().join('|').toStdString();
                EXPECT_EQ(pot.axisMoves().join(' ').toStdString(),
                          plain.axisMoves().join(' ').toStdString());
                EXPECT_EQ(pot.sim.counters()[0], plain.sim.counters()[0]);
                EXPECT_EQ(pot.sim.counters()[1], plain.sim.counters()[1]);
                EXPECT_FLOAT_EQ(pot.sys.Machine.mxpos, plain.sys.Machine.mxpos);
                EXPECT_FLOAT_EQ(pot.sys.Machine.mzpos, plain.sys.Machine.mzpos);
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

} // namespace
