// A threading run met by one board fault on each of its reads in turn: a spoilt reply (a wrong
// check byte) and a board that falls silent from there. Whatever read the fault meets (a move's
// entry read, a poll, a query, the wait for a threading pass to start), no box comes up while the
// run goes on; a spoilt reply costs the run nothing, and a silent board is told once, within 15 s
// of its last answer, and nothing is sent after that.
#include "LostBoard.h"
#include "MachineRig.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <QRegularExpression>

namespace {

using Fault = BoardSimulator::Fault;

using lostboard::kLostBox;

// thread.cnc cut short: two passes of a tenth of an inch make every kind of read the example
// makes (a pass's start wait, its polls and queries, the moves around it, the return to the
// start), in a run short enough to repeat for each of them.
const QStringList kThreading{
    QStringLiteral("G70"),         QStringLiteral("G90"),
    QStringLiteral("S300"),        QStringLiteral("G00 X0.1975 Z0.1"),
    QStringLiteral("G33 X-0.02 Z-0.1 K0.05 Q2"), QStringLiteral("G80"),
    QStringLiteral("G00 X0.3 Z0.1"), QStringLiteral("M25"),
    QStringLiteral("M02")};

// The kind of read a command's reply is, from the command and the one before it.
QString readKind(const QStringList& log, qsizetype i) {
    const QString c = log.value(i), before = log.value(i - 1);
    if (c.startsWith(QLatin1Char('E'))) {
        if (before.startsWith(QLatin1Char('T')))
            return QStringLiteral("thread-pass start");
        if (before.startsWith(QLatin1Char('M')))
            return QStringLiteral("move entry");
        return QStringLiteral("counter poll or read");
    }
    if (c.startsWith(QLatin1Char('$')) || c.startsWith(QLatin1Char('/')) ||
        c.startsWith(QLatin1Char('>')) || c.startsWith(QLatin1Char('S')))
        return QStringLiteral("query");
    return QStringLiteral("command ") + c.left(1);
}

struct Clean {
    QStringList log;
    std::array<int32_t, 4> counters{};
};

Clean cleanRun(const QStringList& program) {
    MachineRig r;
    r.autoRun(program);
    EXPECT_TRUE(r.boxTexts().back().startsWith(QStringLiteral("End of Program.")));
    return {r.sim.commandLog(), r.sim.counters()};
}

// The reads to try: each command's reply that follows another kind of command than those tried
// so far (a poll after a move, after a pass, after a query, a query after a poll, ...); one poll
// in a series is read like the next.
std::vector<qsizetype> readsToTry(const QStringList& log) {
    std::vector<qsizetype> out;
    std::set<QString> seen;
    for (qsizetype i = 0; i < log.size(); ++i)
        if (seen.insert(log[i].left(1) + QLatin1Char('|') + log.value(i - 1).left(1)).second)
            out.push_back(i);
    return out;
}

// The boxes shown before the run's summary, other than the untested-program question.
QStringList boxesDuringTheRun(const QStringList& boxes) {
    QStringList out;
    for (const QString& b : boxes) {
        if (b.startsWith(QStringLiteral("End of Program.")) ||
            b.startsWith(QStringLiteral("Program Stopped.")))
            break;
        if (!b.startsWith(QStringLiteral("Untested part program")))
            out << b;
    }
    return out;
}

// The reads to try are shared out over this many test cases (every nth read to each), so that
// the sweep stays short on a busy machine.
constexpr int kSpoiltParts = 4;

class BoardFaultSweepSpoilt : public ::testing::TestWithParam<int> {};

TEST_P(BoardFaultSweepSpoilt, ASpoiltReplyOnAnyReadOfAThreadingRunCostsNothing) {
    const QStringList& program = kThreading;
    const Clean clean = cleanRun(program);
    const qsizetype passes = clean.log.filter(QRegularExpression(QStringLiteral("^T"))).size();
    ASSERT_EQ(passes, 2);
    const std::vector<qsizetype> reads = readsToTry(clean.log);
    // The reads the parts share meet every kind of read between them.
    std::map<QString, int> all;
    for (const qsizetype i : reads)
        ++all[readKind(clean.log, i)];
    EXPECT_GT(all[QStringLiteral("thread-pass start")], 0);
    EXPECT_GT(all[QStringLiteral("move entry")], 0);
    EXPECT_GT(all[QStringLiteral("query")], 0);
    std::map<QString, int> met;
    for (size_t n = size_t(GetParam()); n < reads.size(); n += kSpoiltParts) {
        const qsizetype i = reads[n];
        SCOPED_TRACE("command " + std::to_string(i) + " " + clean.log[i].toStdString());
        MachineRig r;
        r.sim.faultOnce(Fault::BadCheck, int(i + 1));
        r.autoRun(program);
        const QStringList boxes = r.boxTexts();
        EXPECT_TRUE(boxesDuringTheRun(boxes).isEmpty()) << boxes.join('|').toStdString();
        EXPECT_EQ(boxes.filter(QRegularExpression(QStringLiteral("^End of Program\\."))).size(),
                  1)
            << boxes.join('|').toStdString();
        EXPECT_TRUE(boxes.filter(QRegularExpression(QStringLiteral("^Program Stopped"))).isEmpty());
        EXPECT_EQ(r.sim.counters(), clean.counters);
        EXPECT_EQ(r.sim.commandLog().filter(QRegularExpression(QStringLiteral("^T"))).size(),
                  passes);
        ++met[readKind(clean.log, i)];
    }
    ASSERT_FALSE(met.empty()) << reads.size() << " reads to try for " << kSpoiltParts << " parts";
    QString kinds;
    for (const auto& [kind, n] : met)
        kinds += kind + QLatin1Char(' ') + QString::number(n) + QStringLiteral("; ");
    RecordProperty("reads", kinds.toStdString());
    std::printf("SWEEP|spoilt reply (part %d of %d)|%lld commands in the clean run|%s\n",
                GetParam() + 1, kSpoiltParts, static_cast<long long>(clean.log.size()),
                kinds.toLocal8Bit().constData());
}

INSTANTIATE_TEST_SUITE_P(Parts, BoardFaultSweepSpoilt, ::testing::Range(0, kSpoiltParts),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "part" + std::to_string(info.param + 1) + "of" +
                                    std::to_string(kSpoiltParts);
                         });

TEST(BoardFaultSweep, ABoardSilentFromAnyReadOfAThreadingRunIsToldOnce) {
    const QStringList& program = kThreading;
    const Clean clean = cleanRun(program);
    double latest = 0;
    std::map<QString, int> met;
    // The run is over once M02 has switched the outputs off: the speed limits sent again and the
    // closing commands after it are read as outside a run, with the link's own question.
    const qsizetype lastPoll = clean.log.lastIndexOf(QStringLiteral("E"));
    const qsizetype runOver = clean.log.indexOf(QRegularExpression(QStringLiteral("^F.*")), lastPoll);
    ASSERT_GT(runOver, lastPoll);
    for (const qsizetype i : readsToTry(clean.log)) {
        // Silent from the first command there is no last answer.
        if (i == 0 || i >= runOver)
            continue;
        SCOPED_TRACE("command " + std::to_string(i) + " " + clean.log[i].toStdString());
        MachineRig r;
        double toldAt = -1;
        r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
            if (box.text.startsWith(kLostBox) && toldAt < 0)
                toldAt = r.sim.now();
        };
        r.sim.silenceFrom(int(i + 1));
        r.autoRun(program);
        const QStringList boxes = r.boxTexts();
        const QStringList log = r.sim.commandLog();
        ASSERT_GT(log.size(), i);
        EXPECT_EQ(boxes.filter(QRegularExpression(QStringLiteral("^") + kLostBox)).size(), 1)
            << boxes.join('|').toStdString();
        for (const QString& b : boxesDuringTheRun(boxes))
            EXPECT_TRUE(b.startsWith(kLostBox)) << b.toStdString();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes.back().startsWith(QStringLiteral("Program Stopped.")))
            << boxes.back().toStdString();
        // The timed log keeps the set-up's commands from before the log was cleared.
        const auto& timed = r.sim.timedLog();
        const double lastAnswer = timed[timed.size() - size_t(log.size()) + size_t(i - 1)].at;
        ASSERT_GE(toldAt, 0);
        EXPECT_LE(toldAt - lastAnswer, 15.0);
        latest = std::max(latest, toldAt - lastAnswer);
        // Until the board counts as lost the run goes on as after an answered question; once
        // it is told, nothing more is sent.
        qsizetype afterTheMessage = 0;
        for (const auto& t : timed)
            afterTheMessage += t.at > toldAt && !lostboard::ownStop(t.command);
        EXPECT_EQ(afterTheMessage, 0);
        EXPECT_EQ(r.link.RX720InUse, 0);
        EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
        EXPECT_EQ(r.lock.locks, r.lock.unlocks);
        ++met[readKind(clean.log, i)];
    }
    QString kinds;
    for (const auto& [kind, n] : met)
        kinds += kind + QLatin1Char(' ') + QString::number(n) + QStringLiteral("; ");
    std::printf("SWEEP|silent from there|%slatest told %.1f s after the last answer\n",
                kinds.toLocal8Bit().constData(), latest);
}

// The waits of the pause box and of a threading pass read the counters quietly too: a spoilt
// reply on any of their reads brings no box, and a board that falls silent is told once.
TEST(BoardFaultSweep, TheMotorsStopAndMoveStartWaitsReadQuietly) {
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("read " + std::to_string(n));
        MachineRig r;
        r.sys.Run.ProgramRunning = -1;
        r.sim.faultOnce(Fault::BadCheck, n);
        EXPECT_TRUE(r.engine.supervision()->WaitForMotorsToStop(5, true));
        r.sim.faultOnce(Fault::BadCheck, n);
        // The machine stands: the start wait times out, told by its result alone.
        EXPECT_FALSE(r.engine.supervision()->WaitForMoveToStart(1, true));
        EXPECT_TRUE(r.boxTexts().isEmpty()) << r.boxTexts().join('|').toStdString();
        EXPECT_EQ(r.link.RX720InUse, 1);
    }
    MachineRig r;
    r.sys.Run.ProgramRunning = -1;
    r.sim.silenceFrom(2);
    const double from = r.sim.now();
    EXPECT_FALSE(r.engine.supervision()->WaitForMotorsToStop(5, true));
    EXPECT_EQ(r.boxTexts().size(), 1);
    EXPECT_TRUE(r.boxTexts().value(0).startsWith(kLostBox));
    EXPECT_LE(r.sim.now() - from, 15.0);
    EXPECT_EQ(r.link.RX720InUse, 0);
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
}

} // namespace
