// The operator's pause never counts against the bounds on a move the board holds without moving:
// the real main window against the simulator behind COM1. A slow feed (about two steps a second)
// paused from a key, the pause box kept open longer than the bound of the board's time, then
// Continue: the board was held ("{") and let go ("}") and the move ends at its target with no box
// saying that the board stood. A stepper turret's turn paused from the toolbar for longer than
// the turret's time bound, then Continue: the tool change completes with no box.
#include "display/forms/frmKeyPause.h"
#include "links/HeldMoveBound.h"
#include "ServedBoard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <utility>
#include <vector>

namespace {

// The pause box stays open this long of the board's time: more than the bound.
constexpr double kPausedSeconds = 25.0;
static_assert(kPausedSeconds > HeldMoveBound::kSeconds);

// The shipped inch set-up in Machine mode.
struct PausedMoveWindow : BoardClockHolder, ServedBoardWindow {
    PausedMoveWindow() : ServedBoardWindow(&boardClock) {
        connectInMachineMode();
        MachineSettings& s = state.Settings;
        s.SpindleSpeedPause = 0;
        s.ToolChangePause = 0;
        s.PromptReturnToStart = false;
        state.Part.ProgramTested = 1;
    }
    double boardNow() {
        return onBoard([](BoardSimulator& sim) { return sim.now(); });
    }
    std::vector<BoardSimulator::TimedCommand> timed() {
        return onBoard([](BoardSimulator& sim) { return sim.timedLog(); });
    }
    // The board's log and its answers, read at one moment.
    std::pair<QStringList, std::vector<BoardSimulator::Answer>> logAndAnswers() {
        return onBoard(
            [](BoardSimulator& sim) { return std::make_pair(sim.commandLog(), sim.answers()); });
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& b : prompts.boxes)
            texts << b.text.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
        return texts;
    }
    // The board was held ("{") and let go ("}"): the board's times of the first of each.
    std::pair<double, double> heldAndReleased(QStringList& sent) {
        double heldAt = -1, releasedAt = -1;
        for (const auto& t : timed()) {
            sent << t.command;
            if (t.command == QLatin1String("{") && heldAt < 0)
                heldAt = t.at;
            if (t.command == QLatin1String("}") && releasedAt < 0)
                releasedAt = t.at;
        }
        return {heldAt, releasedAt};
    }
};

// The four counters of a counter reply ("E0,-260,0,0,0").
QString countersOf(const QString& reply) {
    return reply.mid(1).section(QLatin1Char(','), 0, 3);
}

// Whether the window is bounding the reading the board gives now: it asked for the board's own
// hold (">50", which comes only after a counter reply equal to the one before, with the move
// still pending), and the counter replies before and after that question both read the counters
// as they stand.
bool boundCountsTheStandingCounters(const QStringList& log,
                                    const std::vector<BoardSimulator::Answer>& answers,
                                    const QString& standing) {
    const qsizetype asked = log.lastIndexOf(QStringLiteral(">50"));
    if (asked < 0)
        return false;
    auto counterReply = [&](qsizetype from, int step) {
        for (qsizetype i = from; i >= 0 && i < log.size(); i += step)
            if (log[i] == QLatin1String("E") && size_t(i) < answers.size())
                return countersOf(answers[size_t(i)].reply);
        return QString();
    };
    return counterReply(asked - 1, -1) == standing && counterReply(asked + 1, 1) == standing;
}

// The board's counters move a little in the feed (the last 0.01 in of its line, 64 steps, half a
// minute), then the operator pauses with a key on the main window, at a moment the board's
// counters have stood across two polls, so that the window counts that reading against the
// bound. The box is answered Continue once it has stood kPausedSeconds of the board's time. The
// board's time stands from the key to the hold and from Continue until the window has asked
// about the board's hold again, so that the board takes no step there however a loaded machine
// shares its time out: the window sees the reading it counted before the pause, now more than the
// bound old. The run reaches its end (the feed at Z -0.05), the only box is the run's summary,
// and the board was held for the whole pause.
TEST(frmMainPausedMove, APauseLongerThanTheBoundEndsTheMoveAtItsTarget) {
    PausedMoveWindow r;
    ASSERT_EQ(r.state.Link.RX720InUse, 1);
    const auto start = r.counters();
    r.load(QStringLiteral("G00 Z-0.04\r\nG01 Z-0.05 F0.02\r\nM02\r\n"));
    r.clearLog();

    enum class Phase { Feeding, KeyPressed, Paused, Continued, Released };
    Phase phase = Phase::Feeding;
    bool boxShown = false;
    double openedAt = -1;
    qsizetype continuedAt = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<frmKeyPause*>(QApplication::activeModalWidget());
        const auto [log, answers] = r.logAndAnswers();
        switch (phase) {
        case Phase::Feeding: {
            const auto now = r.counters();
            // A few steps into the move, so that it is known to be under way: the feed begins
            // at Z -0.04, 256 steps at 6400 an inch.
            if (now[1] > -256 - 4)
                return;
            const QString standing =
                QStringLiteral("%1,%2,%3,%4").arg(now[0]).arg(now[1]).arg(now[2]).arg(now[3]);
            if (!boundCountsTheStandingCounters(log, answers, standing))
                return;
            r.holdTime(true);
            phase = Phase::KeyPressed;
            QCoreApplication::postEvent(&r.w, new QKeyEvent(QEvent::KeyPress, Qt::Key_P,
                                                            Qt::NoModifier, QStringLiteral("p")));
            return;
        }
        case Phase::KeyPressed:
            // The board holds the move: its time may run again.
            if (!box || !log.contains(QStringLiteral("{")))
                return;
            boxShown = true;
            r.holdTime(false);
            openedAt = r.boardNow();
            phase = Phase::Paused;
            return;
        case Phase::Paused:
            if (!box || r.boardNow() - openedAt < kPausedSeconds)
                return;
            r.holdTime(true);
            continuedAt = log.size();
            phase = Phase::Continued;
            box->cmdCont->click();
            return;
        case Phase::Continued: {
            // The window asked about the board's hold after the release (or stopped the board).
            const QStringList after = log.mid(continuedAt);
            const qsizetype released = after.indexOf(QStringLiteral("}"));
            if (released < 0)
                return;
            const QStringList since = after.mid(released);
            if (!since.contains(QStringLiteral(">50")) && !since.contains(QStringLiteral("Q")))
                return;
            r.holdTime(false);
            phase = Phase::Released;
            return;
        }
        case Phase::Released:
            return;
        }
    });
    watch.start(2);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();
    r.holdTime(false);

    ASSERT_TRUE(boxShown) << "the pause box never came";
    const QStringList boxes = r.boxTexts();
    for (const QString& b : boxes)
        EXPECT_FALSE(b.contains(QStringLiteral("has not moved"))) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.contains(QStringLiteral("End of Program."))) << boxes.join('|').toStdString();

    // The board was held ("{") and let go ("}") once, the pause lasting the time kept.
    QStringList sent;
    const auto [heldAt, releasedAt] = r.heldAndReleased(sent);
    ASSERT_GE(heldAt, 0) << squeezed(sent).toStdString();
    ASSERT_GE(releasedAt, 0) << squeezed(sent).toStdString();
    EXPECT_GE(releasedAt - heldAt, kPausedSeconds - 0.5);

    const auto end = r.counters();
    EXPECT_EQ(end[1], -320); // Z -0.05 at 6400 steps an inch
    EXPECT_EQ(end[0], start[0]);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    std::printf(
        "PAUSEDMOVE|SlowFeedPausedByAKey|%s|%s\n",
        boxes.join(QStringLiteral(" / ")).toLocal8Bit().constData(),
        squeezed(sent.mid(sent.indexOf(QStringLiteral("{")), 12)).toLocal8Bit().constData());
    std::fflush(stdout);
}

// The stepper turret's wait bounds the turn at 20 s of the board's time.
constexpr double kTurretBound = 20.0;
static_assert(kPausedSeconds > kTurretBound);

// A stepper turret on axis 3 (8 stations, 4000 steps each, 1000 steps a second: tool 1 to tool 3
// is 8000 steps, 8 s) paused from the toolbar's Pause a little into the turn; the box is answered
// Continue once it has stood longer than the turret's bound. The pause is the operator's: the
// turn goes on to its station, the tool change completes (tool 3, no box that it did not finish)
// and the run reaches its end.
// (The toolbar's Pause is pressed through the event loop: pressed from inside the watch's own
// timer, the modal box would run inside that timer's call, which then never comes again to press
// Continue.)
TEST(frmMainPausedMove, ATurretTurnPausedFromTheToolbarLongerThanItsBoundCompletesTheChange) {
    PausedMoveWindow r;
    ASSERT_EQ(r.state.Link.RX720InUse, 1);
    MachineSettings& s = r.state.Settings;
    s.Axis3Type = 1;
    s.ToolsPerTurret = 8;
    s.StepsPerToolStation = 4000;
    s.StepsReverseLock = 0;
    s.Axis3TurretSpeed = 1000;
    s.Axis3TurretUnrampedSpeed = 300;
    s.Axis3TurretAccel = 10000;
    r.state.Machine.CurrentTool = 1;
    r.load(QStringLiteral("G00 X0.1\r\nM06 T3\r\nG00 Z-0.5\r\nM02\r\n"));
    r.clearLog();

    bool pausePressed = false, boxShown = false;
    double openedAt = -1;
    int32_t turnedAtPause = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<frmKeyPause*>(QApplication::activeModalWidget())) {
            boxShown = true;
            if (openedAt < 0)
                openedAt = r.boardNow();
            if (r.boardNow() - openedAt >= kPausedSeconds)
                box->cmdCont->click();
            return;
        }
        if (pausePressed)
            return;
        const int32_t turned = r.counters()[2];
        if (turned < 400)
            return;
        pausePressed = true;
        turnedAtPause = turned;
        QMetaObject::invokeMethod(r.w.toolbarButton(16), &QAction::trigger, Qt::QueuedConnection);
    });
    watch.start(2);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();

    ASSERT_TRUE(boxShown) << "the pause box never came";
    const QStringList boxes = r.boxTexts();
    for (const QString& b : boxes)
        EXPECT_FALSE(b.contains(QStringLiteral("did not finish")) ||
                     b.contains(QStringLiteral("Timeout")))
            << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.contains(QStringLiteral("End of Program."))) << boxes.join('|').toStdString();

    QStringList sent;
    const auto [heldAt, releasedAt] = r.heldAndReleased(sent);
    ASSERT_GE(heldAt, 0) << squeezed(sent).toStdString();
    ASSERT_GE(releasedAt, 0) << squeezed(sent).toStdString();
    EXPECT_GE(releasedAt - heldAt, kPausedSeconds - 0.5);
    EXPECT_TRUE(sent.contains(QStringLiteral("M0,0,8000,0"))) << squeezed(sent).toStdString();

    // The turret stood at its station when the change loaded the new tool's counters (which
    // also clear axis 3): the board's last counter reply before that load.
    const auto [log, answers] = r.logAndAnswers();
    const qsizetype turn = log.indexOf(QStringLiteral("M0,0,8000,0"));
    ASSERT_GE(turn, 0) << squeezed(log).toStdString();
    qsizetype load = turn;
    while (load < log.size() && !log[load].startsWith(QLatin1Char('L')))
        ++load;
    ASSERT_LT(load, log.size()) << "no load of the new tool's position: "
                                << squeezed(log.mid(turn)).toStdString();
    EXPECT_TRUE(log.mid(turn, load - turn).contains(QStringLiteral("}")));
    QString said;
    for (qsizetype i = load - 1; i > turn && said.isEmpty(); --i)
        if (log[i] == QLatin1String("E"))
            said = answers[size_t(i)].reply;
    EXPECT_EQ(said.mid(1).section(QLatin1Char(','), 2, 2), QStringLiteral("8000"))
        << said.toStdString();
    EXPECT_EQ(r.state.Machine.CurrentTool, 3);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    std::printf(
        "PAUSEDMOVE|TurretPausedFromTheToolbar at %d of 8000|%s|%s\n", int(turnedAtPause),
        boxes.join(QStringLiteral(" / ")).toLocal8Bit().constData(),
        squeezed(sent.mid(sent.indexOf(QStringLiteral("{")), 12)).toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace
