// Every operation that reads the board, met by one spoilt reply on each of its reads in turn (a
// wrong check byte, or another letter in place of the reply's): the outcome is the clean run's.
// The same commands that act go out in the same order, the board's counters and the program's
// idea of the position end the same, the same branch is taken and no box comes up. A spoilt reply
// to a query is asked again by the command layer; a spoilt reply to a command that acts counts
// as come. And a board given up in the middle of a read leaves every caller standing: no tool
// counts as changed, no branch is taken, nothing is loaded.
#include "links/ControllerCommandLayer.h"
#include "links/TurretCounter.h"
#include "LostBoard.h"
#include "MachineRig.h"
#include "motion/Homing.h"
#include "motion/ManualMotion.h"
#include "motion/MoveToPoint.h"
#include "motion/NewToolPosition.h"
#include "motion/Rx720Jog.h"
#include "motion/ToolChange.h"
#include "tools/DiagnosticsSession.h"
#include "wizards/BoardTurretLink.h"
#include "wizards/ToolChest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <QRegularExpression>
#include <set>

namespace {

using Fault = BoardSimulator::Fault;

using lostboard::kLostBox;

struct JogPanelStub final : JogPanel {
    int distanceChoice() const override { return choice; }
    void selectDistance(int c) override { choice = c; }
    bool feedSelected() const override { return false; }
    void selectFeed(bool) override {}
    QString distanceText(int n) const override { return distances.at(size_t(n)); }
    void setDistanceText(int n, const QString& t) override { distances.at(size_t(n)) = t; }
    QString feedText() const override { return QStringLiteral("5"); }
    void setFeedText(const QString&) override {}
    void setArrowsEnabled(bool) override {}
    int choice = 0;
    std::array<QString, 7> distances;
};

struct JogEditorStub final : JogEditor {
    QString editorText() const override { return text; }
    void setEditorText(const QString& t) override { text = t; }
    QString text;
};

// The whole engine over the simulated board, with the stepper turret of the shop's lathe: axis 3
// a turret of 4 tools, 400 steps a station, 40 steps back into the lock, no pause, 300 steps a
// second at an acceleration of 10000; limit sensors at X 0.1 and Z 0.1 in for homing.
struct SweepRig : MachineRig {
    SweepRig() {
        MachineSettings& s = sys.Settings;
        sys.Tools.ToolCount = 30;
        s.ToolChangePause = 0;
        s.Axis3Type = 1;
        s.ToolsPerTurret = 4;
        s.StepsPerToolStation = 400;
        s.StepsReverseLock = 40;
        s.Axis3TurretSpeed = 300;
        s.Axis3TurretUnrampedSpeed = 300;
        s.Axis3TurretAccel = 10000;
        s.XLimitDir = 1;
        s.ZLimitDir = 1;
        sys.Machine.CurrentTool = 1;
        // Whatever the run asks ("run it untested?") is answered Yes.
        prompts.answer(AnswerYes);
    }
    ControllerCommandLayer& board() { return engine.board()->commands(); }
    Rx720Jog& jog() {
        if (!jog_)
            jog_ = std::make_unique<Rx720Jog>(
                Rx720Jog::Records{sys.Settings, sys.Machine, link, sys.Tools, sys.Interpreter,
                                  sys.Run.Operation},
                Rx720Jog::Services{engine.board()->commands(), engine.board()->board(),
                                   engine.board()->startup(), engine.steps(), engine.status(),
                                   engine.screen(), prompts, statusBar, clock, pump, jogEditor,
                                   [this](float timeout, const MachineWait& turn) {
                                       engine.toolChanger()->WaitForToolTurretToStop(timeout, turn);
                                   },
                                   [](const QString&) {}});
        return *jog_;
    }
    // The tool chest's turret buttons over the board.
    toolchest::TurretCommands& chestTurret() {
        if (!chestTurret_) {
            ControllerBoard& b = *engine.board();
            turretLink_ = std::make_unique<BoardTurretLink>(
                link, sys.Machine, sys.Settings,
                BoardTurretLink::Services{b.commands(), &b.board(), &b.commands(), b.startup(),
                                          clock, pump, prompts});
            chestTurret_ = std::make_unique<toolchest::TurretCommands>(sys.Settings, sys.Machine,
                                                                       *turretLink_);
        }
        return *chestTurret_;
    }
    JogPanelStub panel;
    JogEditorStub jogEditor;
    std::unique_ptr<Rx720Jog> jog_;
    std::unique_ptr<BoardTurretLink> turretLink_;
    std::unique_ptr<toolchest::TurretCommands> chestTurret_;
    int16_t moveMode = 0;
};

// The diagnostics window's view, which shows nothing.
class BlankDiagnosticsView final : public DiagnosticsWindowView {
public:
    void setBusy(bool) override {}
    void resetMessages() override {}
    void showStartSpeed(const QString&) override {}
    void showResults() override {}
};

// What an operation comes to.
struct Outcome {
    QStringList acts; // the commands that act, in order
    std::array<int32_t, 4> counters{};
    float x = 0, z = 0; // the program's idea of the machine position
    int16_t tool = 0;
    QStringList boxes; // apart from the run's summary and the untested-program question
    QString summary;   // the first line of the run's summary, if any
    QString version;   // the board's version as the connection read it
    // For each turret move, whether the board had run its whole travel (at 300 steps a second)
    // before the next command that acts came.
    std::vector<bool> turretMovesOver;
    // Not compared: the board's time the operation took and the commands it sent.
    double seconds = 0;
    qsizetype commands = 0;
};

QStringList actsOf(const QStringList& log) {
    QStringList out;
    for (const QString& c : log)
        if (!IsBoardQuery(c))
            out << c;
    return out;
}

std::vector<bool> turretMovesOver(const BoardSimulator& sim) {
    std::vector<bool> out;
    const auto& timed = sim.timedLog();
    for (size_t i = 0; i < timed.size(); ++i) {
        const QStringList f = timed[i].command.split(QLatin1Char(','));
        if (!timed[i].command.startsWith(QLatin1String("M0,0,")) || f.size() != 4)
            continue;
        const double travel = std::abs(f[2].toDouble()) / 300.0;
        bool over = true;
        for (size_t j = i + 1; j < timed.size(); ++j)
            if (!IsBoardQuery(timed[j].command)) {
                over = timed[j].at - timed[i].at >= travel;
                break;
            }
        out.push_back(over);
    }
    return out;
}

Outcome outcomeOf(SweepRig& r) {
    Outcome o;
    o.turretMovesOver = turretMovesOver(r.sim);
    o.acts = actsOf(r.sim.commandLog());
    o.counters = r.sim.counters();
    o.x = r.sys.Machine.mxpos;
    o.z = r.sys.Machine.mzpos;
    o.tool = r.sys.Machine.CurrentTool;
    o.version = r.link.ControllerVersion;
    for (const QString& b : r.boxTexts()) {
        if (b.startsWith(QStringLiteral("End of Program.")) ||
            b.startsWith(QStringLiteral("Program Stopped.")))
            o.summary = b.section(QLatin1Char('\n'), 0, 0);
        else if (!b.startsWith(QStringLiteral("Untested part program")))
            o.boxes << b;
    }
    return o;
}

struct Operation {
    const char* name;
    std::function<void(SweepRig&)> prepare; // before the log starts
    std::function<void(SweepRig&)> act;
    // The first command is the link's probe, whose failure is the offline dialog's business.
    bool probeFirst = false;
    // The reads to spoil are shared out over this many test cases (every nth read to each), so
    // that a long operation's sweep stays short on a busy machine.
    int parts = 1;
};

const QStringList kTurretProgram{QStringLiteral("G90"),
                                 QStringLiteral("M06 T2"),
                                 QStringLiteral("G00 X0.5 Z0.2"),
                                 QStringLiteral("M06 T3"),
                                 QStringLiteral("G00 X0.3 Z0.1"),
                                 QStringLiteral("M06 T4"),
                                 QStringLiteral("G00 X0.6 Z0.3"),
                                 QStringLiteral("M06 T1"),
                                 QStringLiteral("G00 X0.4 Z0.2"),
                                 QStringLiteral("M06 T2"),
                                 QStringLiteral("G00 X0.54 Z0.3"),
                                 QStringLiteral("M02")};

void moveToPoint(SweepRig& r, const QString& x, const QString& z) {
    RunEngine& e = r.engine;
    MoveToPoint move(
        {r.sys.Machine, r.sys.Run, r.sys.Settings, r.sys.Interpreter, r.link, r.moveMode},
        {e.commands(),
         e.controller(),
         e.machineServices(),
         [&r](float feed, float dx, float dz) {
             r.engine.machineMoves()->SendMoveVelocity(feed, dx, dz);
         },
         e.screen(),
         {r.link, r.sys.Machine, e.commands(), e.linkStartup(), e.status(), r.clock, r.pump},
         nullptr});
    r.sys.Run.SpecialOperation = 1;
    move.activate();
    move.accept({x, z, false, QString()}, true);
    move.close();
    r.sys.Run.SpecialOperation = 0;
}

// Set New Position from its window: the counters loaded with the typed place, then read back as
// the next look at the board does.
void setNewPosition(SweepRig& r, const QString& x, const QString& z) {
    RunEngine& e = r.engine;
    NewToolPosition position{r.sys.Machine, r.sys.Settings, e.commands(), e.machineServices(),
                             e.screen(),    e.status(),     [] {}};
    position.accept(x, z);
    e.controller().ReadCounters();
}

// The axis speed diagnostics on the X axis, short: its sensor close by, stalling from 1000 steps
// a second unramped and from 1500 ramped, so that each pass fails at its second speed; the
// results adopted.
void axisSpeedDiagnostics(SweepRig& r) {
    NoDiagnosticsMessages messages;
    DiagnosticsLog log{r.paths, messages};
    EngineDiagnosticsMachine machine{r.engine};
    DiagnosticsSession session{
        {r.sys.Settings, r.sys.Machine, r.sys.Run, r.sys.Interpreter, r.link, r.sys.Diagnostics},
        r.sys.Messages,
        {machine, log, r.clock, r.pump, r.errors, r.prompts}};
    BlankDiagnosticsView view;
    DiagnosticsBoxes b = session.Load();
    b.zAxis = false;
    b.startSpeed = QStringLiteral("700");
    b.speedChange = QStringLiteral("500");
    b.xUnramped = QStringLiteral("0.02");
    b.xRamped = QStringLiteral("0.02");
    session.Begin(b, view);
    session.Yes();
}

const std::vector<Operation>& operations() {
    static const std::vector<Operation> ops{
        {"turret tool changes", nullptr, [](SweepRig& r) { r.autoRun(kTurretProgram); }, false, 12},
        {"homing", nullptr,
         [](SweepRig& r) {
             r.sim.setLimit(1, 0, 800);
             r.sim.setLimit(3, 1, 640);
             r.engine.homing()->HomeToLimitsSequence();
         },
         false, 3},
        {"Move To Point", nullptr, [](SweepRig& r) { moveToPoint(r, "0.25", "0.125"); }, false, 4},
        {"jog a distance",
         [](SweepRig& r) {
             r.panel.distances = {QString(), "0.05", "0.01", "0.005", "0.001", "0.1", "0.02"};
             r.sys.Run.SpecialOperation = 6;
             ASSERT_TRUE(r.jog().Load(r.panel));
             r.panel.choice = 1;
         },
         [](SweepRig& r) {
             r.jog().MouseDown(r.panel, 'X', +1);
             r.jog().MouseDown(r.panel, 'Z', -1);
         }},
        {"zero a counter from the jog window",
         [](SweepRig& r) {
             r.panel.distances = {QString(), "0.05", "0.01", "0.005", "0.001", "0.1", "0.02"};
             r.sys.Run.SpecialOperation = 6;
             ASSERT_TRUE(r.jog().Load(r.panel));
             r.board().DriverSend(QStringLiteral("L1234,-567,0,0"), true);
             r.board().DriverGet(QString(), QStringLiteral("L"), true, true);
         },
         [](SweepRig& r) {
             r.jog().KeyDown(r.panel, 88, 0, 45); // X: the X counter to 0
             r.jog().KeyDown(r.panel, 90, 0, 44); // Z
         }},
        {"M97 input wait", [](SweepRig& r) { r.sim.setInput(2, true); },
         [](SweepRig& r) {
             r.autoRun({"G90", "M97 I2", "G00 X0.2", "M02"});
         },
         false, 4},
        {"G26 input branch (input on)", [](SweepRig& r) { r.sim.setInput(3, true); },
         [](SweepRig& r) {
             r.autoRun({"G90", "G26 I3 #ON", "G00 X0.1", "G27 #END", "#ON", "G00 X0.3", "#END",
                        "G00 Z0.05", "M02"});
         },
         false, 6},
        {"G26 input branch (input off)", nullptr,
         [](SweepRig& r) {
             r.autoRun({"G90", "G26 I3 #ON", "G00 X0.1", "G27 #END", "#ON", "G00 X0.3", "#END",
                        "G00 Z0.05", "M02"});
         },
         false, 3},
        // The operations started outside a run, none of them under a flag of its window.
        {"tool chest Advance", nullptr, [](SweepRig& r) { r.chestTurret().Advance(); }, false, 4},
        {"tool chest Rev Lock", nullptr, [](SweepRig& r) { r.chestTurret().RevLock(); }},
        {"Init As Start Position", nullptr,
         [](SweepRig& r) {
             r.sys.Part.XStartPos = 0.5f;
             r.sys.Part.ZStartPos = 0.25f;
             r.engine.homing()->InitAsStartPosition();
         }},
        {"Set New Position", nullptr, [](SweepRig& r) { setNewPosition(r, "0.75", "-0.5"); }},
        {"jog window turret Advance", nullptr, [](SweepRig& r) { r.jog().AdvanceTool(); }, false,
         4},
        {"jog window turret Rev Lock", nullptr, [](SweepRig& r) { r.jog().RevLock(); }},
        {"axis speed diagnostics",
         [](SweepRig& r) {
             r.sim.setLimit(1, 0, 400);
             r.sim.setStepCeiling(0, 1500, 1000);
         },
         axisSpeedDiagnostics, false, 8},
        {"set-up of the board", [](SweepRig& r) { r.engine.controller().CloseControllerPort(); },
         [](SweepRig& r) {
             r.sys.Machine.ControllerOnline =
                 r.engine.linkStartup().InitControllerCard(QStringLiteral("rx720"), 0, true);
             r.engine.linkStartup().FBandBL();
             r.engine.linkStartup().SendSpeedLimits();
             r.engine.controller().ReadCounters();
         },
         true},
    };
    return ops;
}

Outcome runOnce(const Operation& op, Fault fault, int at) {
    SweepRig r;
    if (op.prepare)
        op.prepare(r);
    r.sim.clearLog();
    if (at > 0)
        r.sim.faultOnce(fault, at);
    const double from = r.sim.now();
    op.act(r);
    Outcome o = outcomeOf(r);
    o.seconds = r.sim.now() - from;
    o.commands = r.sim.commandLog().size();
    return o;
}

void expectSame(const Outcome& got, const Outcome& clean) {
    EXPECT_EQ(got.acts.join(' ').toStdString(), clean.acts.join(' ').toStdString());
    EXPECT_EQ(got.counters, clean.counters);
    EXPECT_FLOAT_EQ(got.x, clean.x);
    EXPECT_FLOAT_EQ(got.z, clean.z);
    EXPECT_EQ(got.tool, clean.tool);
    EXPECT_EQ(got.boxes, clean.boxes) << got.boxes.join('|').toStdString();
    EXPECT_EQ(got.summary, clean.summary);
    EXPECT_EQ(got.version.toStdString(), clean.version.toStdString());
    EXPECT_EQ(got.turretMovesOver, clean.turretMovesOver);
}

// The reads of a clean run to spoil: every one of an operation of up to 250 commands; of a
// longer one (the turret run, homing), every reply that follows another kind of command than
// those tried so far, every 20th, and every 3rd of the first tool change, from the turret's move
// to the counters loaded after it.
std::vector<qsizetype> readsToSpoil(const QStringList& log) {
    std::vector<qsizetype> out;
    std::set<QString> seen;
    const bool all = log.size() <= 250;
    const qsizetype change = log.indexOf(QRegularExpression(QStringLiteral("M0,0,.*")));
    const qsizetype loaded =
        change < 0 ? -1 : log.indexOf(QRegularExpression(QStringLiteral("L.*")), change);
    for (qsizetype i = 0; i < log.size(); ++i)
        if (all || i % 20 == 0 || (i >= change && i <= loaded && i % 3 == 0) ||
            seen.insert(log[i].left(1) + QLatin1Char('|') + log.value(i - 1).left(1)).second)
            out.push_back(i);
    return out;
}

// One share of an operation's sweep: the reads whose place in the list to spoil leaves
// `part` over when divided by the operation's parts.
struct SweepShare {
    size_t op;
    int part;
};

void PrintTo(const SweepShare& s, std::ostream* os) {
    *os << operations().at(s.op).name << ", part " << s.part + 1;
}

std::vector<SweepShare> sweepShares() {
    std::vector<SweepShare> out;
    for (size_t op = 0; op < operations().size(); ++op)
        for (int part = 0; part < operations()[op].parts; ++part)
            out.push_back({op, part});
    return out;
}

class BoardReadSweep : public ::testing::TestWithParam<SweepShare> {};

TEST_P(BoardReadSweep, OneSpoiltReplyOnAnyReadChangesNothing) {
    const Operation& op = operations().at(GetParam().op);
    const int part = GetParam().part;
    SweepRig cleanRig;
    if (op.prepare)
        op.prepare(cleanRig);
    cleanRig.sim.clearLog();
    const double from = cleanRig.sim.now();
    op.act(cleanRig);
    const QStringList log = cleanRig.sim.commandLog();
    const Outcome clean = outcomeOf(cleanRig);
    const double cleanSeconds = cleanRig.sim.now() - from;
    ASSERT_FALSE(clean.acts.isEmpty());
    const std::vector<qsizetype> reads = readsToSpoil(log);
    int tried = 0;
    double worst = 0;
    qsizetype mostExtra = 0;
    for (size_t n = size_t(part); n < reads.size(); n += size_t(op.parts)) {
        const qsizetype i = reads[n];
        if (i == 0 && op.probeFirst)
            continue;
        const Fault fault = i % 2 == 0 ? Fault::BadCheck : Fault::WrongLetter;
        SCOPED_TRACE("command " + std::to_string(i) + " " + log[i].toStdString() +
                     (fault == Fault::BadCheck ? " check byte" : " letter"));
        const Outcome got = runOnce(op, fault, int(i + 1));
        expectSame(got, clean);
        worst = std::max(worst, got.seconds);
        mostExtra = std::max(mostExtra, got.commands - log.size());
        ++tried;
        if (HasFailure())
            return;
    }
    // A share that spoils nothing would pass without trying anything.
    ASSERT_GT(tried, 0) << reads.size() << " reads to spoil for " << op.parts << " parts";
    std::printf("SWEEP|%s (part %d of %d)|%d reads spoilt in turn of %lld|clean outcome every "
                "time|clean %.2f s, worst %.2f s|0 boxes|at most %lld commands more (queries "
                "asked again)\n",
                op.name, part + 1, op.parts, tried, static_cast<long long>(log.size()),
                cleanSeconds, worst, static_cast<long long>(mostExtra));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BoardReadSweep, ::testing::ValuesIn(sweepShares()),
    [](const ::testing::TestParamInfo<SweepShare>& info) {
        const Operation& op = operations().at(info.param.op);
        QString name = QString::fromLatin1(op.name);
        name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
        if (op.parts > 1)
            name += QStringLiteral("_part%1of%2").arg(info.param.part + 1).arg(op.parts);
        return name.toStdString();
    });

// The shop's scenario: every 7th reply spoilt once the run has started. The turret waits read
// what the board says, so each turret move runs its whole travel before anything follows it,
// and the run ends where the clean one does.
TEST(BoardReadFaults, TurretRunWithEverySeventhReplySpoiltEndsAtTheCleanCounters) {
    const Operation& op = operations().front();
    const Outcome clean = runOnce(op, Fault::None, 0);
    for (const Fault fault : {Fault::BadCheck, Fault::WrongLetter}) {
        SweepRig r;
        r.sim.clearLog();
        r.sim.faultEvery(fault, 7);
        const double from = r.sim.now();
        op.act(r);
        const Outcome got = outcomeOf(r);
        expectSame(got, clean);
        // Five changes, each a move and one back into the lock, each run to its end before
        // anything follows it.
        EXPECT_EQ(got.turretMovesOver, std::vector<bool>(10, true));
        std::printf("SWEEP|turret run, every 7th reply spoilt (%s)|counters %d,%d|%.1f s "
                    "(clean %.1f s)|%lld boxes|%d of %d turret moves over before the next "
                    "command\n",
                    fault == Fault::BadCheck ? "check byte" : "letter", got.counters[0],
                    got.counters[1], r.sim.now() - from, clean.seconds,
                    static_cast<long long>(got.boxes.size()),
                    int(std::count(got.turretMovesOver.begin(), got.turretMovesOver.end(), true)),
                    int(got.turretMovesOver.size()));
    }
}

// The board falls silent from the nth command from now: when the message came, in the board's
// time, and what was sent after it.
struct Silence {
    explicit Silence(SweepRig& rig, qsizetype fromCommand) : r(rig) {
        r.prompts.onBox = [this](const ScriptedPrompts::Box& box) {
            if (box.text.startsWith(kLostBox) && toldAt < 0)
                toldAt = r.sim.now();
        };
        r.sim.silenceFrom(int(fromCommand));
        lastAnswerIndex = size_t(fromCommand - 2);
    }
    void report(const char* where) {
        const auto& timed = r.sim.timedLog();
        const size_t base = timed.size() - size_t(r.sim.commandLog().size());
        const double lastAnswer = timed.at(base + lastAnswerIndex).at;
        qsizetype after = 0;
        for (const auto& t : timed)
            after += t.at > toldAt && !lostboard::ownStop(t.command);
        EXPECT_GE(toldAt, 0);
        EXPECT_LE(toldAt - lastAnswer, 15.0);
        EXPECT_EQ(after, 0);
        std::printf("SWEEP|board silent from %s|caller stands|told %.1f s after the last "
                    "answer|%lld boxes|%lld commands after the message\n",
                    where, toldAt - lastAnswer, static_cast<long long>(r.boxTexts().size()),
                    static_cast<long long>(after));
    }
    SweepRig& r;
    double toldAt = -1;
    size_t lastAnswerIndex = 0;
};

QStringList turretMoves(const QStringList& log) {
    return actsOf(log).filter(QRegularExpression(QStringLiteral("^M0,0,")));
}

// Every operation that turns the turret and waits for it: a run's tool change, the tool chest's
// and the jog window's Advance and Rev Lock.
std::vector<Operation> turretOperations() {
    std::vector<Operation> ops{{"tool change of a run", nullptr, [](SweepRig& r) {
                                    r.autoRun({"G90", "M06 T2", "G00 X0.1", "M02"});
                                }}};
    for (const Operation& op : operations())
        if (QString::fromLatin1(op.name).contains(QStringLiteral("Advance")) ||
            QString::fromLatin1(op.name).contains(QStringLiteral("Rev Lock")))
            ops.push_back(op);
    return ops;
}

// A turret operation that ends before the board said the turret stands. Where the board can
// still be reached (it refused the counter query of the first wait, which answers nothing) the
// turret still goes back into its lock, and the machine's speed limits and the turret drive's
// output are put back, as in the clean operation. Where the board was given up (silent from
// that query on) it is told once and nothing more is sent.
TEST(BoardReadFaults, ATurretOperationEndingEarlyLeavesTheTurretLockedWhereTheBoardIsReached) {
    const std::vector<Operation> ops = turretOperations();
    ASSERT_EQ(ops.size(), 5u);
    for (const Operation& op : ops) {
        SCOPED_TRACE(op.name);
        SweepRig clean;
        clean.sim.clearLog();
        op.act(clean);
        clean.sim.advance(5.0);
        const QStringList log = clean.sim.commandLog();
        const qsizetype turn = log.indexOf(QRegularExpression(QStringLiteral("M0,0,.*")));
        const qsizetype read = log.indexOf(QStringLiteral("E"), turn);
        ASSERT_GE(turn, 0) << log.join(' ').toStdString();
        ASSERT_GT(read, turn);
        {
            SweepRig r;
            r.sim.clearLog();
            r.sim.faultOnce(Fault::ParamError, int(read + 1));
            op.act(r);
            r.sim.advance(5.0); // whatever the board still runs
            const QStringList got = r.sim.commandLog();
            // The same turn and lock move as the clean operation's, run to their end.
            const QStringList moves = turretMoves(got);
            EXPECT_EQ(moves, turretMoves(log).mid(0, 2)) << got.join(' ').toStdString();
            int32_t travel = 0;
            for (const QString& m : moves)
                travel += m.section(QLatin1Char(','), 2, 2).toInt();
            EXPECT_EQ(r.sim.counters()[2], travel);
            EXPECT_EQ(r.sim.setUp('F'), clean.sim.setUp('F'));
            EXPECT_NE(r.sim.setUp('F'), QStringLiteral("300,300,10000"));
            EXPECT_EQ(r.sim.outputs()[8], clean.sim.outputs()[8]);
            EXPECT_EQ(r.link.RX720InUse, 1);
            for (const QString& box : r.boxTexts())
                EXPECT_FALSE(box.startsWith(kLostBox) ||
                             box.startsWith(QStringLiteral("RX720 Communication Error")))
                    << box.toStdString();
            std::printf(
                "SWEEP|%s, counter query of the turret wait refused|turret moves %s, "
                "turret at %d|speed limits %s (clean %s)|output 8 at %d as clean|link open\n",
                op.name, qPrintable(moves.join(' ')), r.sim.counters()[2],
                qPrintable(r.sim.setUp('F')), qPrintable(clean.sim.setUp('F')), r.sim.outputs()[8]);
        }
        {
            SweepRig r;
            r.sim.clearLog();
            Silence silence(r, read + 1);
            op.act(r);
            silence.report(op.name);
            EXPECT_EQ(
                r.boxTexts().filter(QRegularExpression(QStringLiteral("^") + kLostBox)).size(), 1);
            EXPECT_EQ(r.link.RX720InUse, 0);
        }
    }
}

// Every caller of the turret wait, with a turret of 40 steps a second, slow to start (it stands
// 0.3 s once each move has started): nothing that acts follows a turret move until the board has
// said, in a counter reply, that no move is in progress and the turret stands where the moves
// sent so far take it (a counter load zeroes axis 3).
TEST(BoardReadFaults, EveryTurretWaitEndsOnTheBoardsWordOfTheStation) {
    const std::vector<Operation> ops = turretOperations();
    ASSERT_EQ(ops.size(), 5u);
    for (const Operation& op : ops) {
        SCOPED_TRACE(op.name);
        SweepRig r;
        r.sys.Settings.Axis3TurretSpeed = 40;
        r.sim.setStartDelay(2, 0.3);
        r.sim.clearLog();
        op.act(r);
        const QStringList log = r.sim.commandLog();
        int32_t destination = 0;
        int moves = 0;
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log[i].startsWith(QLatin1Char('L')))
                destination = 0;
            if (!log[i].startsWith(QLatin1String("M0,0,")))
                continue;
            ++moves;
            destination += log[i].section(QLatin1Char(','), 2, 2).toInt();
            qsizetype next = i + 1;
            while (next < log.size() && IsBoardQuery(log[next]))
                ++next;
            ASSERT_LT(next, log.size()) << log.join(' ').toStdString();
            QStringList said;
            for (qsizetype j = next - 1; j > i && said.isEmpty(); --j)
                if (log[j] == QLatin1String("E"))
                    said = r.sim.answers().at(size_t(j)).reply.mid(1).split(QLatin1Char(','));
            ASSERT_GE(said.size(), 5) << log[next].toStdString();
            EXPECT_EQ(said[2].toInt(), destination)
                << log[i].toStdString() << " then " << log[next].toStdString();
            EXPECT_EQ(said[4].toInt(), 0)
                << log[i].toStdString() << " then " << log[next].toStdString();
        }
        EXPECT_GE(moves, 1);
        EXPECT_TRUE(r.boxTexts().filter(QStringLiteral("Tool Turret")).isEmpty())
            << r.boxTexts().join('|').toStdString();
    }
}

// A board given up in the middle of a read: no caller acts on what it never said.
TEST(BoardReadFaults, ABoardGivenUpInAReadLeavesEveryCallerStanding) {
    // The turret wait: the change is not done, the tool stays, nothing more goes out.
    {
        const QStringList clean = [] {
            SweepRig r;
            r.sim.clearLog();
            r.autoRun(kTurretProgram);
            return r.sim.commandLog();
        }();
        // Silent from the first counter read of the first turret wait.
        const qsizetype read = clean.indexOf(
            QStringLiteral("E"), clean.indexOf(QRegularExpression(QStringLiteral("M0,0,.*"))));
        ASSERT_GT(read, 0);
        SweepRig r;
        r.sim.clearLog();
        Silence silence(r, read + 1);
        r.autoRun(kTurretProgram);
        silence.report("the first turret wait's first read");
        const QStringList acts = actsOf(r.sim.commandLog());
        EXPECT_EQ(acts.filter(QRegularExpression(QStringLiteral("^M0,0,"))).size(), 1)
            << acts.join(' ').toStdString();
        EXPECT_TRUE(acts.filter(QRegularExpression(QStringLiteral("^L"))).isEmpty());
        EXPECT_EQ(r.sys.Machine.CurrentTool, 1);
        EXPECT_EQ(r.link.RX720InUse, 0);
        EXPECT_EQ(r.boxTexts().filter(QRegularExpression(QStringLiteral("^") + kLostBox)).size(),
                  1);
    }
    // The input branch takes neither way: no move after it.
    {
        const QStringList program{"G90", "G00 Z0.05", "G26 I3 #ON", "G00 X0.1", "G27 #END",
                                  "#ON", "G00 X0.3",  "#END",       "M02"};
        const QStringList clean = [&] {
            SweepRig r;
            r.sim.setInput(3, true);
            r.sim.clearLog();
            r.autoRun(program);
            return r.sim.commandLog();
        }();
        // The branch's status read is the last before the move to X0.3.
        const qsizetype read = clean.lastIndexOf(
            QStringLiteral("S"), clean.indexOf(QRegularExpression(QStringLiteral("M[1-9].*"))));
        ASSERT_GT(read, 0);
        SweepRig r;
        r.sim.setInput(3, true);
        r.sim.clearLog();
        Silence silence(r, read + 1);
        r.autoRun(program);
        silence.report("the G26 input branch's read");
        EXPECT_EQ(r.sim.counters()[0], 0);
        EXPECT_EQ(r.link.RX720InUse, 0);
    }
    // Zeroing a counter loads nothing.
    {
        SweepRig r;
        r.sys.Run.SpecialOperation = 6;
        r.sim.clearLog();
        r.sim.silenceFrom(1);
        r.engine.board()->board().ZeroAxisCounter(QStringLiteral("X"));
        EXPECT_TRUE(actsOf(r.sim.commandLog()).isEmpty())
            << r.sim.commandLog().join(' ').toStdString();
        EXPECT_FALSE(r.board().answered());
    }
}

} // namespace
