// Continue after the pause box's Stop, on the engine over the board simulator: the examples and
// random programs of lines and arcs, each run once unstopped and once stopped at a random moment
// (some twice) and resumed with Continue. After Continue the board's moves follow the unstopped
// run's path from where the board stood to the same end: every commanded point on that path
// (within a step and a chord's height, as arcs are cut in chords), every move along it (its middle
// too, so that an arc is completed along the arc, not across it), every point of the unstopped
// run after the stop passed, and the spindle output on, up to speed, before any of it.
#include "MachineRig.h"
#include "motion/MoveSupervision.h"
#include "motion/PauseControl.h"
#include "ResumedPath.h"
#include "settings/TextCodec.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The shipped set-up's steps an inch.
constexpr double kXSteps = 8000;
constexpr double kZSteps = 6400;
// A step of the coarser axis, in inches.
constexpr double kStep = 1 / kZSteps;
constexpr double kPi = 3.14159265358979323846;

using resumedpath::Path;
using resumedpath::Point;

// Board steps in inches.
constexpr resumedpath::Scale kInches{1 / kXSteps, 1 / kZSteps};

Point ofSteps(int32_t x, int32_t z) {
    return {x / kXSteps, z / kZSteps};
}

// A program of lines and arcs (G75, centre offsets from the start), with a rapid now and then
// so that contour blocks end part-way; the largest radius goes with it.
struct Program {
    QStringList lines;
    double largestRadius = 0;
};

QString num(double v) {
    return QString::number(v, 'f', 4);
}

Program randomProgram(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    Program p;
    p.lines = QStringList{"G70", "G90", "G75", "M03", "G00 X0.5 Z0.05", "G01 Z0 F30"};
    double x = 0.5, z = 0;
    const int count = 4 + int(unit(rng) * 5);
    for (int i = 0; i < count; ++i) {
        const double kind = unit(rng);
        if (kind < 0.45) {
            x = 0.15 + unit(rng) * 0.4;
            z = -unit(rng) * 1.5;
            p.lines << QStringLiteral("G01 X%1 Z%2 F%3").arg(num(x), num(z), num(10 + unit(rng) * 40));
        } else if (kind < 0.55) {
            x = 0.55;
            p.lines << QStringLiteral("G00 X%1").arg(num(x));
        } else {
            const double r = 0.1 + unit(rng) * 0.2;
            const double toCentre = unit(rng) * 2 * kPi;
            const double cx = x + r * std::sin(toCentre), cz = z + r * std::cos(toCentre);
            const double start = std::atan2(x - cx, z - cz);
            const double sweep = (0.35 + unit(rng) * 2.4) * (unit(rng) < 0.5 ? 1 : -1);
            const double ex = cx + r * std::sin(start + sweep), ez = cz + r * std::cos(start + sweep);
            const bool g02 = unit(rng) < 0.5;
            p.lines << QStringLiteral("%1 X%2 Z%3 I%4 K%5")
                           .arg(g02 ? "G02" : "G03", num(ex), num(ez), num(cx - x), num(cz - z));
            x = std::round(ex * 1e4) / 1e4;
            z = std::round(ez * 1e4) / 1e4;
            p.largestRadius = std::max(p.largestRadius, r);
        }
    }
    p.lines << "G00 X0.6 Z0.1" << "M02";
    return p;
}

// Tool 2's offsets from tool 1, whole steps of either axis: a cut made with the wrong tool is
// off the unstopped run's path by far more than a step.
constexpr float kTool2OffsetX = 0.025f;   // 200 steps
constexpr float kTool2OffsetZ = -0.03125f; // -200 steps

// A random program of the same lines with tool changes (M06 between tools 1 and 2), calls of a
// subprogram in the program (G25 to a label after the M02, back with M17), and incremental feeds
// repeated by an L word.
Program randomProgramWithCalls(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    Program p = randomProgram(rng);
    QStringList body = p.lines.mid(6, p.lines.size() - 8);
    // The subprogram: two feeds to points of its own, ending at (subX, subZ).
    const double subX = 0.2 + unit(rng) * 0.3, subZ = -0.2 - unit(rng) * 1.0;
    const QStringList sub{QStringLiteral("#SUBA"),
                          QStringLiteral("G01 X%1 Z%2 F25").arg(num(0.2 + unit(rng) * 0.3),
                                                               num(-0.2 - unit(rng) * 1.0)),
                          QStringLiteral("G01 X%1 Z%2").arg(num(subX), num(subZ)),
                          QStringLiteral("M17")};
    QStringList lines = p.lines.mid(0, 6);
    int tool = 1;
    for (const QString& line : body) {
        // Only before a straight line to a point of its own (both axes named): an arc's centre
        // offsets are taken from where the line before left the tool, which a call or a repeat
        // changes.
        if (line.startsWith(QLatin1String("G01 X")) && line.contains(QLatin1String(" Z"))) {
            const double kind = unit(rng);
            if (kind < 0.3) {
                tool = 3 - tool;
                lines << QStringLiteral("M06 T%1").arg(tool);
            } else if (kind < 0.5) {
                lines << QStringLiteral("G25 #SUBA");
            } else if (kind < 0.7) {
                lines << QStringLiteral("G91") << QStringLiteral("G01 Z-0.05 F20 L3")
                      << QStringLiteral("G90");
            }
        }
        lines << line;
    }
    lines << QStringLiteral("G00 X0.6 Z0.1") << QStringLiteral("M06 T1") << QStringLiteral("M02")
          << sub;
    p.lines = lines;
    return p;
}

// The examples, the spindle started first so that every cut needs it.
std::vector<std::pair<QString, Program>> examplePrograms() {
    std::vector<std::pair<QString, Program>> out;
    const QDir dir(testpaths::in(testpaths::examplesDir));
    for (const QString& name : dir.entryList({QStringLiteral("*.cnc")}, QDir::Files, QDir::Name)) {
        Program p;
        p.lines = readCp1252File(dir.filePath(name))
                      .value_or(QString())
                      .split(QRegularExpression(QStringLiteral("\r?\n")));
        p.lines.prepend(QStringLiteral("M03"));
        p.largestRadius = 0.25; // the dome of arc-profile.cnc
        out.emplace_back(name, p);
    }
    return out;
}

struct ContinueRig : MachineRig {
    explicit ContinueRig(bool contouring) : MachineRig(contouring) {
        MachineSettings& s = sys.Settings;
        s.PromptReturnToStart = false;
        s.SpindleSpeedPause = 0;
        s.FeedholdMode = 0;
        sys.Part.ProgramTested = 1;
        // Tool changes without a turret or a prompt: the counters are shifted by the offsets.
        s.ToolChangePause = 0;
        s.Axis3Type = 0;
        ToolTable& t = sys.Tools;
        t.ToolCount = std::max<int16_t>(t.ToolCount, 2);
        t.XToolOffset[1] = 0;
        t.ZToolOffset[1] = 0;
        t.XToolOffset[2] = kTool2OffsetX;
        t.ZToolOffset[2] = kTool2OffsetZ;
        sys.Machine.CurrentTool = 1;
    }
    PauseControl pause{
        {sys.Run, sys.Machine, link, sys.Settings},
        {engine.commands(),
         [this](int16_t which) { return engine.board()->commands().QueryControllerFlag(which); },
         engine.controller(), engine.machineServices(),
         [this](float timeout, bool events) {
             return engine.supervision()->WaitForMotorsToStop(timeout, events);
         },
         controls, [] {}, pump, clock}};

    // A key pressed while the board moves opens the pause box, whose Stop is pressed: after
    // `afterMovingYields` yields of the window with the board moving.
    void stopAfter(int afterMovingYields) {
        int seen = 0;
        bool done = false;
        pump.onYield = [this, afterMovingYields, seen, done]() mutable {
            if (done || !sim.moving() || sys.Run.ProgramRunning == 0 || ++seen < afterMovingYields)
                return;
            done = true;
            sys.Run.PauseSource = 0;
            pause.Open();
            pause.Stop(true);
            pause.Unload();
        };
    }
    int movingYields = 0;
    void countMovingYields() {
        pump.onYield = [this] { movingYields += sim.moving() ? 1 : 0; };
    }
    // Run > Continue as the main window carries it out.
    void continueRun() {
        RunState& run = sys.Run;
        if (run.CurrentLine >= sys.Program.ProgramLineCount && run.Path.empty())
            return;
        run.StopCode = 0;
        run.SingleStepMode = 0;
        run.ProgramRunning = -1;
        run.AbortRequest = 0;
        if (!engine.ResumeStoppedRun())
            return;
        int16_t fromCurrent = 1;
        engine.runner().RunProgram(fromCurrent);
    }
    // Where the board stands, in the steps it has moved: its counters count from the tool in use,
    // shifted by a tool change by the offsets' difference, tool 1 counting from where it stands.
    Point board() {
        const size_t tool = sys.Machine.CurrentTool == 2 ? 2 : 1;
        const ToolTable& t = sys.Tools;
        MachineServices& steps = engine.machineServices();
        return ofSteps(sim.counters()[0] + steps.XToSteps(t.XToolOffset[tool] - t.XToolOffset[1]),
                       sim.counters()[1] + steps.ZToSteps(t.ZToolOffset[tool] - t.ZToolOffset[1]));
    }
};

struct Outcome {
    std::vector<resumedpath::Move> moves;
    Point from;
    QStringList boxes;
    bool refused = false;
};

// What one program leaves to check: the reference path, and where the resumed run began.
void checkResumed(const Program& program, const Path& reference, size_t stoppedOn,
                  const Outcome& o, Point referenceEnd, const std::string& what) {
    SCOPED_TRACE(what);
    const double chordHeight = program.largestRadius * (1 - std::cos(kPi / 72));
    const double onPath = kStep + chordHeight + 1e-6;
    const double alongPath = kStep + 2 * chordHeight + 1e-6;
    std::vector<Point> resumed{o.from};
    bool spindleChecked = false;
    for (size_t i = 0; i < o.moves.size(); ++i) {
        const resumedpath::Move& m = o.moves[i];
        // The program's spindle runs throughout: every move after Continue has it on, the
        // first a second after it was switched on, as the program's M03 waits.
        EXPECT_TRUE(m.spindleOn) << "move " << i << " with the spindle off";
        if (!spindleChecked) {
            EXPECT_GE(m.sinceSpindle, 1.0) << "the first move before the spindle is up";
            spindleChecked = true;
        }
        resumed.push_back(m.end);
    }
    for (const resumedpath::Stray& s : resumedpath::straysFrom(
             reference, stoppedOn, o.from, std::vector<Point>(resumed.begin() + 1, resumed.end()),
             onPath, alongPath)) {
        if (s.middle)
            ADD_FAILURE() << "move " << s.move << " leaves the path between X " << s.from.x << " Z "
                          << s.from.z << " and X " << s.to.x << " Z " << s.to.z;
        else
            ADD_FAILURE() << "move " << s.move << " ends off the path at X " << s.to.x << " Z "
                          << s.to.z;
    }
    // Every point of the unstopped run after the stop is passed, in order, and the run ends
    // where it did.
    const std::optional<Point> missed =
        resumedpath::firstPointNotPassed(reference, stoppedOn, resumed, onPath);
    ASSERT_FALSE(missed) << "the point X " << missed->x << " Z " << missed->z
                         << " of the unstopped run is never passed; stopped on " << stoppedOn
                         << " at X " << o.from.x << " Z " << o.from.z << ", then " << o.moves.size()
                         << " moves, " << o.boxes.join('|').toStdString();
    const Point at = resumed.back();
    EXPECT_NEAR(at.x, referenceEnd.x, 1.01 / kXSteps);
    EXPECT_NEAR(at.z, referenceEnd.z, 1.01 / kZSteps);
}

void runProgram(const QString& name, const Program& program, bool contouring, std::mt19937& rng) {
    const std::string what = name.toStdString() + (contouring ? " contouring" : " single moves");
    SCOPED_TRACE(what);
    // The unstopped run.
    Path reference;
    Point referenceEnd;
    int movingYields = 0;
    {
        ContinueRig r(contouring);
        r.countMovingYields();
        const Point start = r.board();
        r.autoRun(program.lines);
        ASSERT_TRUE(r.sys.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
        reference.points.push_back(start);
        for (const Point& p : resumedpath::movesOf(r.sim.commandLog(), start, kInches).ends())
            reference.points.push_back(p);
        referenceEnd = r.board();
        movingYields = r.movingYields;
    }
    ASSERT_GT(movingYields, 2);

    ContinueRig r(contouring);
    std::uniform_int_distribution<int> when(1, movingYields - 1);
    r.stopAfter(when(rng));
    r.autoRun(program.lines);
    if (r.sys.Run.RunReachedEnd)
        return; // the stop came once the last move was under way: nothing to continue
    r.pump.onYield = nullptr;
    EXPECT_FALSE(r.sim.moving());

    // Where the stop left the board on the unstopped run's path.
    const double tol = kStep + program.largestRadius * (1 - std::cos(kPi / 72)) + 1e-6;
    std::optional<size_t> stoppedOn = reference.segmentAt(
        r.board(), tol, resumedpath::movesOf(r.sim.commandLog(), {}, kInches).firstUnderWay);
    ASSERT_TRUE(stoppedOn) << "the board stopped off the path";

    // Some runs are stopped again during Continue.
    const bool twice = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
    if (twice) {
        r.stopAfter(1 + std::uniform_int_distribution<int>(0, 40)(rng));
        r.continueRun();
        r.pump.onYield = nullptr;
        if (r.sys.Run.RunReachedEnd)
            return;
        stoppedOn = reference.segmentAt(r.board(), tol, *stoppedOn);
        ASSERT_TRUE(stoppedOn) << "the second stop left the board off the path";
    }

    Outcome o;
    o.from = r.board();
    r.sim.clearLog();
    const size_t boxesBefore = r.prompts.boxes.size();
    const size_t timedBefore = r.sim.timedLog().size();
    r.continueRun();
    std::vector<BoardSimulator::TimedCommand> timed(r.sim.timedLog().begin() +
                                                        qsizetype(timedBefore),
                                                    r.sim.timedLog().end());
    QStringList log;
    std::vector<double> times;
    for (const auto& t : timed) {
        log << t.command;
        times.push_back(t.at);
    }
    for (size_t i = boxesBefore; i < r.prompts.boxes.size(); ++i)
        o.boxes << r.prompts.boxes[i].text;
    // A thread or a cycle stopped part-way is refused with its box, and nothing moves.
    if (!o.boxes.isEmpty() && o.boxes.front().contains(QStringLiteral("threading pass"))) {
        EXPECT_TRUE(name.startsWith(QStringLiteral("thread")) ||
                    name.startsWith(QStringLiteral("roughing")))
            << o.boxes.front().toStdString();
        EXPECT_TRUE(resumedpath::movesOf(log, o.from, kInches).moves.empty())
            << log.join(' ').toStdString();
        EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
        return;
    }
    o.moves = resumedpath::movesOf(log, o.from, kInches, &times).moves;
    EXPECT_TRUE(r.sys.Run.RunReachedEnd) << o.boxes.join('|').toStdString();
    checkResumed(program, reference, *stoppedOn, o, referenceEnd, what);
}

// Cases run by each test: a few by default, so that CI stays quick; CORVANE_CONTINUE_CASES sets
// another count (a long run by hand), CORVANE_CONTINUE_SEED another first seed. Each case draws
// from a seed of its own (the first seed plus its number), so the cases CI runs are the first of
// any longer run and each one found failing can be run again alone.
int caseCount() {
    const QByteArray v = qgetenv("CORVANE_CONTINUE_CASES");
    const int n = v.isEmpty() ? 0 : v.toInt();
    return n > 0 ? n : 3;
}

uint32_t firstSeed(uint32_t fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("CORVANE_CONTINUE_SEED", &ok);
    return ok ? static_cast<uint32_t>(v) : fallback;
}

} // namespace

// Case i, in turn: one of the examples as the shipped set-up runs them (contour blocks), a random
// program with single moves, a random program with contour blocks.
TEST(ContinueProperty, ResumedRunsFollowTheUnstoppedPathWithTheSpindleOn) {
    const std::vector<std::pair<QString, Program>> examples = examplePrograms();
    ASSERT_GE(examples.size(), 6u);
    const uint32_t seed = firstSeed(20261216);
    const int cases = caseCount();
    for (int i = 0; i < cases; ++i) {
        std::mt19937 rng(seed + uint32_t(i));
        SCOPED_TRACE("seed " + std::to_string(seed + uint32_t(i)));
        if (i % 3 == 0) {
            const auto& [name, program] = examples[size_t(i / 3) % examples.size()];
            runProgram(name, program, true, rng);
        } else {
            const Program program = randomProgram(rng);
            runProgram(QStringLiteral("random %1").arg(i), program, i % 3 == 2, rng);
        }
        if (HasFatalFailure())
            return;
    }
    std::printf("CONTINUEPROPERTY|paths|%d cases from seed %u\n", cases, seed);
}

// Random programs with tool changes, subprogram calls and repeated feeds, stopped and continued:
// every later point of the unstopped run is reached in order, which a cut with the wrong tool (its
// offsets shift the path), a pass lost or made twice, or a return to the wrong line would miss.
// Case i runs its program with single moves when i is even, with contour blocks when odd.
TEST(ContinueProperty, ResumedRunsKeepTheToolTheCallsAndTheRepeats) {
    const uint32_t seed = firstSeed(20261217);
    const int cases = caseCount();
    for (int i = 0; i < cases; ++i) {
        std::mt19937 rng(seed + uint32_t(i));
        const Program program = randomProgramWithCalls(rng);
        SCOPED_TRACE("seed " + std::to_string(seed + uint32_t(i)) + ": " +
                     program.lines.join(QStringLiteral(" | ")).toStdString());
        runProgram(QStringLiteral("calls %1").arg(i), program, i % 2 == 1, rng);
        if (HasFatalFailure())
            return;
    }
    std::printf("CONTINUEPROPERTY|calls|%d cases from seed %u\n", cases, seed);
}
