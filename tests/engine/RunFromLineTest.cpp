// A run from a line on the engine over the board and Sorvex drive simulators, and in Graphic
// mode: the start line begins in the state the program's own flow leaves there. For every start
// line of a program the run from it has, as the line begins, what the full run has the first time
// its flow reaches the line in the main program (the board's counters within a step, axis 4's
// speed potentiometer among them, the outputs, the tool, the drive's speed and direction, the
// pen), and from there it sends the same moves, outputs and drive commands; what only the machine
// or the operator can tell is refused with the line named.
#include "BoardAndSorvexClock.h"
#include "CommandsAlike.h"
#include "display/Palette.h"
#include "DriveRig.h"
#include "links/ModbusLine.h"
#include "links/SerialSpindleDrives.h"
#include "MachineRig.h"
#include "settings/TextCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <QDir>
#include <random>
#include <string>

namespace {

// A program and the subprogram files it calls (names in the data folder's cnc folder).
struct Program {
    QStringList lines;
    std::map<QString, QStringList> files;
};

// What the machine has as a line of the main program begins, the first time the flow reaches it
// (the counters where the moves sent before it end).
struct AtLine {
    std::array<int32_t, 4> counters{};
    std::array<int, 9> outputs{};
    int16_t tool = 0;
    QString units;
    float plotX = 0, plotZ = 0;
    bool surfaceSpeed = false; // G96 in force
    bool driveRunning = false;
    int driveDirection = 0;
    double driveHz = 0;
    qsizetype log = 0, frames = 0;
};

struct Recorded {
    std::map<int32_t, AtLine> first;
    QStringList log, frames, boxes;
    QStringList drawn; // Graphic mode: the lines drawn, in order
};

// Runs the program in full (fromLine 1) or from a line, keeping `now()` as each line of the main
// program begins the first time the flow reaches it. A program that starts again at its first
// line (M99) is stopped there: its second pass is the first one again.
template <class Rig>
Recorded record(Rig& r, const Program& program, int32_t fromLine,
                const std::function<AtLine()>& now) {
    Recorded out;
    for (const auto& [name, lines] : program.files) {
        QDir(r.folder).mkpath(QStringLiteral("cnc"));
        EXPECT_TRUE(writeCp1252File(r.folder + QStringLiteral("/cnc/") + name,
                                    lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    bool passed = false;
    r.controls.onHighLight = [&] {
        if (r.sys.Interpreter.SubStackIndex != 0 || r.sys.Program.SubFileLoaded)
            return;
        const int32_t line = r.sys.Run.CurrentLine;
        if (line <= 1 && passed) {
            r.sys.Run.stop();
            return;
        }
        passed = passed || line > 1;
        if (out.first.count(line) == 0)
            out.first[line] = now();
    };
    r.host.editor = program.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    r.engine.StartRunTimes();
    r.engine.ArmRun(false);
    int16_t mode = 0;
    if (fromLine > 1) {
        r.sys.Run.CurrentLine = fromLine - 1;
        r.engine.runner().RunFromLineNext();
        mode = 1;
    }
    r.engine.runner().RunProgram(mode);
    r.controls.onHighLight = nullptr;
    out.boxes = r.boxTexts();
    return out;
}

// The shipped inch set-up over the board simulator, its spindle on a Sorvex drive's simulator
// on COM3 (or, `pot`, a speed potentiometer on axis 4 and no drive).
struct FromLineRig : SimulatedBoardParts {
    SorvexSimulator sorvexSim;
    SorvexLine sorvexLine{sorvexSim};
    LibModbusLine tecoLine{100}; // no TECO drive
    BoardAndSorvexClock driveClock{clock, sorvexSim, 20};
    RecordingDriveWindow window;
    NoCommLog driveLog;
    SerialSpindleDrives drives{{spindle, sys.Settings, sys.Machine, sys.Run, link},
                               {sorvexLine, tecoLine, driveClock, pump, prompts, window, driveLog,
                                paths, [](int) { return QString(); }}};
    RunEngine engine{sys, withDrives(ports(clock, &controllerPorts), &drives)};

    explicit FromLineRig(bool pot = false) {
        // A counter poll and its reply take the line's time, and the drive's gaps go at that
        // pace: the moves and the gaps of hundreds of runs are not served a millisecond at a
        // time. Both runs compared take the same pace.
        clock.setExchangeMs(20);
        connectShippedBoard(*this, [pot](MachineSettings& s) {
            s.RX720ContinuousContouring = false;
            s.SpindleSpeedPause = 0;
            s.SpindleControlComPort = 3;
            if (pot) {
                // A step a revolution a minute: S800 from nought is a turn of 2 s at the
                // board's 400 steps a second, which the board runs before the move after it.
                s.Axis4Type = 2;
                s.StepsPerDegRpm = 1;
            }
        });
        sys.Part.ProgramTested = 1;
        if (!pot) {
            sys.Settings.SerialSpindleControl = 1;
            QString baud = QStringLiteral("9600"), parity = QStringLiteral("E");
            spindle.SorvexOnline = drives.sorvex().InitComm(3, baud, parity) == 1;
            EXPECT_TRUE(spindle.SorvexOnline) << "the drive was not connected";
        }
        sim.clearLog();
        sorvexSim.clearFrames();
    }
    Recorded run(const Program& program, int32_t fromLine) {
        Recorded out = record(*this, program, fromLine, [this] {
            AtLine a;
            a.counters = sim.destination();
            a.outputs = sim.outputs();
            a.tool = sys.Machine.CurrentTool;
            a.units = sys.Settings.Units;
            a.surfaceSpeed = sys.Interpreter.CssOn;
            a.driveRunning = sorvexSim.running();
            a.driveDirection = sorvexSim.direction();
            a.driveHz = sorvexSim.outputHz();
            a.log = sim.commandLog().size();
            a.frames = sorvexSim.frames().size();
            return a;
        });
        out.log = sim.commandLog();
        out.frames = sorvexSim.frames();
        return out;
    }
};

// The same program drawn.
struct DrawnRig : EngineRig {
    Recorded run(const Program& program, int32_t fromLine) {
        canvas.ops.clear();
        Recorded out = record(*this, program, fromLine, [this] {
            AtLine a;
            a.tool = sys.Machine.CurrentTool;
            a.units = sys.Settings.Units;
            a.plotX = sys.Machine.PlotX;
            a.plotZ = sys.Machine.PlotZ;
            a.log = qsizetype(drawnLines().size());
            return a;
        });
        out.drawn = drawnLines();
        return out;
    }

    // The path as drawn: each line's ends and colour. A line that ends where it starts marks a
    // point the line before it has already drawn.
    QStringList drawnLines() const {
        QStringList out;
        for (const RecordingCanvas::Op& o : canvas.lines())
            if (o.from != o.to)
                out << QStringLiteral("%1,%2-%3,%4:%5")
                           .arg(o.from.x())
                           .arg(o.from.y())
                           .arg(o.to.x())
                           .arg(o.to.y())
                           .arg(o.pen.colour);
        return out;
    }
};

// The board's commands that move or switch something (axis 4's potentiometer and its speed
// among them), from `from` on.
QStringList machineCommands(const QStringList& log, qsizetype from) {
    QStringList out;
    for (qsizetype i = from; i < log.size(); ++i) {
        const QString& c = log[i];
        if (c.startsWith(QLatin1Char('M')) || c.startsWith(QLatin1Char('V')) ||
            c.startsWith(QLatin1Char('C')) || c.startsWith(QLatin1Char('T')) ||
            c.startsWith(QLatin1String("m0,0,0,")) || c.startsWith(QLatin1String("v400")))
            out << c;
    }
    return out;
}

// The drive's commands (runs, stops, speeds), not its readings, from `from` on: "CLC21",
// "W2307".
QStringList driveCommands(const QStringList& frames, qsizetype from) {
    QStringList out;
    for (qsizetype i = from; i < frames.size(); ++i)
        if (const QString command = sorvexDriveCommand(frames[i]); !command.isEmpty())
            out << command;
    return out;
}

// The lines a drawing draws from `from` on. A move first lays the band over the segment drawn
// before it: at the start line that is the segment that led there (the way there, which differs
// between the two runs), so it belongs to the lines before.
QStringList drawnSince(const QStringList& drawn, qsizetype from) {
    const QString band = QStringLiteral(":%1").arg(Palette::LightMagenta);
    while (from < drawn.size() && drawn[from].endsWith(band))
        ++from;
    return drawn.mid(from);
}

void expectAlike(const QStringList& full, const QStringList& from) {
    EXPECT_TRUE(allCommandsAlike(full, from))
        << "full: " << full.join(' ').toStdString() << "\nfrom: " << from.join(' ').toStdString();
}

// The boxes but the run's summary, the hand tool change's question and the potentiometer's
// reset, which both runs show.
QStringList unasked(const QStringList& boxes) {
    QStringList out;
    for (const QString& b : boxes)
        if (!b.startsWith(QLatin1String("End of Program.")) &&
            !b.startsWith(QLatin1String("Program Stopped.")) &&
            !b.startsWith(QLatin1String("Make sure spindle motor has STOPPED")) &&
            !b.startsWith(QLatin1String("Resetting spindle speed to zero.")))
            out << b;
    return out;
}

// Runs the program in full and from every line of its main program its flow reaches; failures
// name the program and the line.
void expectEveryStartLineAsTheFullRun(const Program& program, const std::string& name,
                                      bool pot = false) {
    const QStringList& lines = program.lines;
    FromLineRig full(pot);
    const Recorded whole = full.run(program, 1);
    ASSERT_TRUE(unasked(whole.boxes).isEmpty())
        << name << ": " << whole.boxes.join('|').toStdString();
    DrawnRig drawnFull;
    const Recorded drawn = drawnFull.run(program, 1);
    for (const auto& [n, want] : whole.first) {
        if (n < 2)
            continue;
        SCOPED_TRACE(name + " from line " + std::to_string(n) + ": " +
                     lines.value(n - 1).toStdString());
        FromLineRig r(pot);
        const Recorded from = r.run(program, n);
        ASSERT_TRUE(unasked(from.boxes).isEmpty()) << from.boxes.join('|').toStdString();
        ASSERT_FALSE(from.first.empty());
        ASSERT_EQ(from.first.begin()->first, n) << "the run began elsewhere";
        const AtLine& got = from.first.begin()->second;
        for (size_t axis : {0u, 1u, 3u})
            EXPECT_NEAR(got.counters[axis], want.counters[axis], 1) << "axis " << axis + 1;
        EXPECT_EQ(got.outputs, want.outputs);
        EXPECT_EQ(got.tool, want.tool);
        EXPECT_EQ(got.units, want.units);
        EXPECT_EQ(got.driveRunning, want.driveRunning);
        if (want.driveRunning) {
            EXPECT_EQ(got.driveDirection, want.driveDirection);
        }
        // Under G96 the full run last set the speed somewhere along the move before the line,
        // the run from it where the move ends: the speeds it sends from there on are compared.
        if (!want.surfaceSpeed) {
            EXPECT_NEAR(got.driveHz, want.driveHz, want.driveHz / 100 + 0.01);
        }
        expectAlike(machineCommands(whole.log, want.log), machineCommands(from.log, got.log));
        expectAlike(driveCommands(whole.frames, want.frames),
                    driveCommands(from.frames, got.frames));

        DrawnRig d;
        const Recorded drawnFrom = d.run(program, n);
        ASSERT_TRUE(unasked(drawnFrom.boxes).isEmpty()) << drawnFrom.boxes.join('|').toStdString();
        for (const auto& [k, pen] : drawnFrom.first) {
            const auto w = drawn.first.find(k);
            ASSERT_NE(w, drawn.first.end()) << "line " << k << " drawn only from line " << n;
            EXPECT_NEAR(pen.plotX, w->second.plotX, 1e-4) << "line " << k;
            EXPECT_NEAR(pen.plotZ, w->second.plotZ, 1e-4) << "line " << k;
            EXPECT_EQ(pen.units, w->second.units) << "line " << k;
            EXPECT_EQ(pen.tool, w->second.tool) << "line " << k;
        }
        // From the start line on, the same lines drawn in the same order: an arc drawn as a line,
        // or a path drawn in other units, shows here even where the pen meets the full drawing's
        // again at the next line.
        const auto fullFrom = drawn.first.find(n);
        ASSERT_NE(fullFrom, drawn.first.end());
        ASSERT_FALSE(drawnFrom.first.empty());
        const QStringList wantDrawn = drawnSince(drawn.drawn, fullFrom->second.log);
        const QStringList gotDrawn =
            drawnSince(drawnFrom.drawn, drawnFrom.first.begin()->second.log);
        EXPECT_TRUE(gotDrawn == wantDrawn)
            << "the drawing from line " << n << "\nfull: " << wantDrawn.join(' ').toStdString()
            << "\nfrom: " << gotDrawn.join(' ').toStdString();
        if (::testing::Test::HasFailure())
            return;
    }
}

// The faults a second reading of the text made, each a program and the line run from.
TEST(RunFromLine, StartsInTheStateTheProgramsFlowLeaves) {
    struct Case {
        const char* name;
        QStringList lines;
    } const cases[] = {
        {"an M line runs nothing else; a comment's letters are no words",
         {"G70", "G90", "G00 X0.5 Z0.1", "G1Z-0.3F20 ; M03 X9", "G28 (X2) = 0.5",
          "G00 X(X2) Z0.2 / X2 Z9", "G0X0.6Z0.2M4S640", "M08", "M05 M09", "G01 Z-0.2 F10",
          "G00 X0.7", "M02"}},
        {"unit switches",
         {"G71 G91", "G70", "G90 G71", "G00 X10 Z2", "G01 Z-10 F100", "G70", "G00 X0.6 Z0.1",
          "G01 Z-0.3 F10", "M02"}},
        {"G92 and the bare lines after it",
         {"G70", "G90", "G00 X1 Z0", "G92 X0 Z0", "X0.2 Z0.1", "G00 X0.3", "G01 Z-0.5 F10",
          "G00 X0.5", "M02"}},
        {"a call, a jump over a G91 line, a repeat",
         {"G70", "G90", "G00 X0.55 Z0.1", "G25 #SUBA", "G27 #ON", "G91", "#ON", "G00 Z0",
          "G91 G01 Z-0.05 F10 L4", "G90", "G01 X0.45 F10", "G00 X0.6", "M02", "#SUBA",
          "G01 X0.5 Z-0.3 F10", "G00 X0.6", "M17"}},
        {"the tool, the feed, the surface speed and the outputs",
         {"G70", "G90", "M03 S800", "G00 X0.6 Z0.1", "M06 T2", "G01 Z-0.1 F5", "Z-0.2", "G96 S300",
          "M39", "M10", "Z-0.4", "S300", "G00 X0.7", "M09", "M05", "M02"}},
    };
    for (const Case& c : cases)
        expectEveryStartLineAsTheFullRun({c.lines, {}}, c.name);
}

// Axis 4 turning the speed potentiometer: as the start line begins the potentiometer stands where
// the S words before it turned it (after M05 the next S word turns it from nought, as in the
// full run), and the S words from there on turn it as far as in the full run.
TEST(RunFromLine, TheSpeedPotentiometerStandsWhereTheLinesBeforeTurnedIt) {
    expectEveryStartLineAsTheFullRun({{"G70", "G90", "S500", "M03", "G00 X0.6 Z0.1", "M05", "S300",
                                       "G01 Z-0.2 F10", "M03 S800", "G00 X0.7", "S200", "M02"},
                                      {}},
                                     "the potentiometer", true);
}

// What only the machine or the operator can tell before the start line refuses the run from it,
// with one box that names the main program's line to run from; nothing moves or switches, and the
// program's state (its units among it) stays as it was.
TEST(RunFromLine, WhatOnlyTheMachineTellsRefusesAndNamesTheLine) {
    struct Case {
        const char* name;
        QStringList lines;
        int32_t from;
        const char* says;
    } const cases[] = {
        {"the jog window", {"G71", "G00 X10 Z2", "M66", "G01 Z-5 F100", "M02"}, 4, "Line 3 opens"},
        {"a jump on an input",
         {"G71", "G00 X10 Z2", "G26 I3 #ON", "G00 X12", "#ON", "G01 Z-5 F100", "M02"},
         6,
         "Line 3 jumps"},
        {"the external signal", {"G71", "M95", "G00 X10 Z2", "M02"}, 3, "Line 2 waits"},
        {"an input", {"G71", "M97 I2", "G00 X10 Z2", "M02"}, 3, "Line 2 waits"},
        {"a homing", {"G71", "M26", "G00 X10 Z2", "M02"}, 3, "Line 2 homes"},
        {"inside a subprogram's call",
         {"G71", "G25 #SUBA", "G00 X10 Z2", "M02", "#SUBA", "M66", "M17"},
         3,
         "Line 2 calls a subprogram whose line 6 opens"},
        {"a line only a subprogram runs",
         {"G71", "G00 X10 Z2", "G25 #SUBA", "G00 X12", "M02", "#SUBA", "G01 Z-5 F100", "M17"},
         7,
         "Line 7 runs only inside a subprogram, which line 3 of the main program calls"},
        {"a line the flow never reaches",
         {"G71", "G00 X10 Z2", "G27 #END", "G01 Z-5 F100", "#END", "M02"},
         4,
         "The program does not reach line 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FromLineRig r;
        const QString units = r.sys.Settings.Units;
        const std::array<int, 9> outputs = r.sim.outputs();
        const qsizetype before = r.sim.commandLog().size();
        const Recorded from = r.run({c.lines, {}}, c.from);
        ASSERT_EQ(from.boxes.size(), 1) << from.boxes.join('|').toStdString();
        EXPECT_TRUE(from.boxes.front().startsWith(QLatin1String(c.says)))
            << from.boxes.front().toStdString();
        EXPECT_TRUE(from.first.empty()) << "a line ran";
        const QStringList sent = machineCommands(r.sim.commandLog(), before);
        for (const QString& cmd : sent)
            EXPECT_FALSE(cmd.startsWith(QLatin1Char('M')) || cmd.startsWith(QLatin1Char('T')))
                << sent.join(' ').toStdString();
        EXPECT_EQ(r.sim.outputs(), outputs);
        EXPECT_EQ(r.sys.Settings.Units.toUpper(), units.toUpper())
            << "the lines before left their units";
        for (const QString& command : driveCommands(r.sorvexSim.frames(), 0))
            EXPECT_TRUE(command == QLatin1String("CLC11")) << command.toStdString();
        EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
    }
}

// A start point beyond single precision: the run from line 2 reports the overflow as the full
// run does, and sends no move towards an infinite point.
TEST(RunFromLine, AStartPointBeyondSinglePrecisionIsTheRunsOverflow) {
    const QStringList lines{"G70", "G00 X340282366920938463463374607431768211456 Z0.1",
                            "G01 Z-0.1 F10", "M02"};
    FromLineRig full;
    const Recorded whole = full.run({lines, {}}, 1);
    FromLineRig r;
    const qsizetype before = r.sim.commandLog().size();
    const Recorded from = r.run({lines, {}}, 3);
    ASSERT_FALSE(whole.boxes.isEmpty());
    EXPECT_EQ(from.boxes.value(0), whole.boxes.value(0));
    for (const QString& cmd : machineCommands(r.sim.commandLog(), before)) {
        if (!cmd.startsWith(QLatin1Char('M')))
            continue;
        for (const QString& n : cmd.mid(1).split(QLatin1Char(',')))
            EXPECT_LT(std::fabs(n.toDouble()), 1e6) << cmd.toStdString();
    }
}

// A random program of the kinds of line a run from a line must carry out before its start line:
// unit switches, G90/G91, G92, G74/G75 (in force until the next switch, with arcs after them
// whose path the mode changes), modal G00/G01/G02 lines, F, G96/G97 and S words,
// the spindle and output codes, tool changes, a label subprogram and a subprogram file, a forward
// G27 jump, L repeats, M25, a canned cycle, program variables, comments, ";" and parentheses. Its
// moves stay on the bar; it ends with M02 (or starts again with M99), the label subprogram after
// it.
Program randomProgram(std::mt19937& rng) {
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const auto in = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    bool mm = false;
    const auto len = [&](double inches) {
        return QString::number(mm ? inches * 25.4 : inches, 'f', mm ? 2 : 4);
    };
    QStringList p{QStringLiteral("G70"), QStringLiteral("G90"),
                  QStringLiteral("G00 X%1 Z0.1").arg(len(0.6))};
    int labels = 0;
    bool sub = false, g92 = false, g74 = false;
    std::map<QString, QStringList> files;
    const int count = 5 + pick(6);
    // Every program switches the centre mode at least once and has an arc after the switch.
    const int switchAt = pick(count - 1);
    const int arcAt = switchAt + 1 + pick(count - 1 - switchAt);
    for (int i = 0; i < count; ++i) {
        switch (i == switchAt ? 21 : i == arcAt ? 6 : pick(22)) {
        case 0:
            mm = !mm;
            p << (mm ? QStringLiteral("G71") : QStringLiteral("G70"));
            break;
        case 1:
            p << QStringLiteral("G91")
              << QStringLiteral("G01 X%1 Z%2 F%3")
                     .arg(len(-in(0, 0.05)))
                     .arg(len(-in(0, 0.1)))
                     .arg(5 + pick(20))
              << QStringLiteral("G90");
            break;
        case 2:
            if (!g92) {
                // A frame shifted and put back, so that later moves stay on the bar.
                p << QStringLiteral("G92 X%1 Z%2").arg(len(0.5)).arg(len(0))
                  << QStringLiteral("G00 X%1").arg(len(0.55))
                  << QStringLiteral("G92 X%1 Z%2").arg(len(0.6)).arg(len(0.1));
                g92 = true;
            }
            break;
        case 3:
            p << QStringLiteral("G00 X%1 Z%2").arg(len(in(0.5, 0.7))).arg(len(in(-1, 0.1)));
            break;
        case 4:
            p << QStringLiteral("G01 X%1 Z%2 F%3")
                     .arg(len(in(0.4, 0.6)))
                     .arg(len(in(-1.2, 0)))
                     .arg(5 + pick(30));
            break;
        case 5:
            p << QStringLiteral("Z%1").arg(len(in(-1.2, 0)))
              << QStringLiteral("X%1 / X2 Z9").arg(len(in(0.45, 0.6)));
            break;
        case 6:
            // An arc written for the centre mode in force, whose meaning the other mode changes:
            // a half circle along Z (under the other mode its centre is refused: a negative
            // offset under G74, or centre distances that differ under G75), or an arc across X
            // whose centre both modes take, G75 on one side of it, G74 on the other (so that a
            // single-quadrant arc there is a straight line).
            if (pick(2) == 0) {
                const double r = in(0.05, 0.1);
                const double z = in(-0.6, -0.2);
                p << QStringLiteral("G00 X%1 Z%2").arg(len(0.6)).arg(len(z))
                  << QStringLiteral("G02 X%1 Z%2 I%3 K%4 F%5")
                         .arg(len(0.6))
                         .arg(len(z - 2 * r))
                         .arg(len(0))
                         .arg(len(g74 ? r : -r))
                         .arg(5 + pick(20));
            } else {
                const double a = in(0.03, 0.06);
                const double k = in(0.03, 0.06);
                const double z = in(-0.8, -0.3);
                p << QStringLiteral("G00 X%1 Z%2").arg(len(0.5)).arg(len(z))
                  << QStringLiteral("G03 X%1 Z%2 I%3 K%4 F%5")
                         .arg(len(0.5 + 2 * a))
                         .arg(len(z))
                         .arg(len(a))
                         .arg(len(k))
                         .arg(5 + pick(20));
            }
            p << QStringLiteral("G00 X%1").arg(len(0.7));
            break;
        case 7:
            p << QStringLiteral("F%1").arg(5 + pick(30));
            break;
        case 8:
            p << (pick(2) == 0 ? QStringLiteral("G96 S%1").arg(200 + pick(200))
                               : QStringLiteral("G97 S%1").arg(400 + pick(800)));
            break;
        case 9:
            p << QStringLiteral("S%1").arg(300 + pick(900));
            break;
        case 10:
            p << QStringList{QStringLiteral("M03 S%1").arg(500 + pick(700)), QStringLiteral("M04"),
                             QStringLiteral("M05"), QStringLiteral("M03")}[pick(4)];
            break;
        case 11:
            p << QStringList{QStringLiteral("M08"),    QStringLiteral("M09"), QStringLiteral("M10"),
                             QStringLiteral("M11"),    QStringLiteral("M39"), QStringLiteral("M40"),
                             QStringLiteral("M12"),    QStringLiteral("M41"), QStringLiteral("M44"),
                             QStringLiteral("M05 M09")}[pick(10)];
            break;
        case 12:
            p << QStringLiteral("M06 T%1").arg(1 + pick(4));
            break;
        case 13:
            p << QStringLiteral("G25 #SUBA");
            sub = true;
            break;
        case 14: {
            const QString label = QStringLiteral("#SKIP%1").arg(++labels);
            p << QStringLiteral("G27 %1").arg(label) << QStringLiteral("G91")
              << QStringLiteral("G00 X%1").arg(len(1)) << label;
            break;
        }
        case 15:
            p << QStringLiteral("G00 X%1 Z%2").arg(len(0.6)).arg(len(0.1)) << QStringLiteral("G91")
              << QStringLiteral("G01 Z%1 F10 L%2").arg(len(-0.05)).arg(2 + pick(3))
              << QStringLiteral("G90");
            break;
        case 16:
            p << QStringLiteral("M25");
            break;
        case 17:
            p << QStringLiteral("G00 X%1 Z%2").arg(len(0.55)).arg(len(-0.3))
              << QStringLiteral("G82 X%1 Z%2 K%3 F10").arg(len(-0.05)).arg(len(-0.1)).arg(len(0.04))
              << QStringLiteral("G80");
            break;
        case 18:
            p << QStringLiteral("G28 (CUT) = %1").arg(len(in(0.45, 0.55)))
              << QStringLiteral("G01 X(CUT) F10");
            break;
        case 19:
            p << QStringLiteral("G01 Z%1 F20 ; M03 X9").arg(len(in(-1, 0)))
              << QStringLiteral("/ a remark: X5 M08");
            break;
        case 21:
            // The centre mode, in force until the next switch.
            g74 = !g74;
            p << (g74 ? QStringLiteral("G74") : QStringLiteral("G75"));
            break;
        case 20: {
            // A file of its own, in whichever units the call finds: its moves are relative, and
            // it switches an output, the speed and the modal code the caller goes on with.
            const QString name = QStringLiteral("SUB%1").arg(files.size() + 1);
            const QString z = QString::number(-in(0.01, 0.05), 'f', 3);
            files[name + QStringLiteral(".CNC")] =
                QStringList{QStringLiteral("G91"),
                            QStringLiteral("G01 X-0.01 Z%1 F%2").arg(z).arg(5 + pick(20)),
                            QStringList{QStringLiteral("M08"), QStringLiteral("M09"),
                                        QStringLiteral("S%1").arg(300 + pick(900)),
                                        QStringLiteral("M03 S%1").arg(500 + pick(700))}[pick(4)],
                            QStringLiteral("G00 X0.01"),
                            QStringLiteral("G90"),
                            QStringLiteral("M17")};
            p << QStringLiteral("G25 #%1").arg(name);
            break;
        }
        }
    }
    p << QStringLiteral("G00 X%1 Z%2").arg(len(0.7)).arg(len(0.1))
      << (pick(4) == 0 ? QStringLiteral("M99") : QStringLiteral("M02"));
    if (sub)
        p << QStringLiteral("#SUBA") << QStringLiteral("G01 X%1 F10").arg(len(0.5))
          << QStringLiteral("G00 X%1").arg(len(0.6)) << QStringLiteral("M17");
    return {p, files};
}

// Random programs (fixed seeds), each run in full and from every line of its main program the
// flow reaches, on the machine and drawn: as the line begins and from there on, the run from it
// is the full run.
TEST(RunFromLineProperty, EveryStartLineRunsAsTheFullRunFromThere) {
    for (const unsigned seed : {11u, 23u}) {
        std::mt19937 rng(seed);
        for (int i = 0; i < 1; ++i) {
            const Program program = randomProgram(rng);
            std::string text = program.lines.join('\n').toStdString();
            for (const auto& [file, lines] : program.files)
                text += "\n" + file.toStdString() + ": " + lines.join(" / ").toStdString();
            expectEveryStartLineAsTheFullRun(program, "seed " + std::to_string(seed) + " program " +
                                                          std::to_string(i) + ":\n" + text);
            if (HasFailure())
                return;
        }
    }
}

} // namespace
