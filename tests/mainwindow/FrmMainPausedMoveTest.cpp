// The operator's pause never counts against the bound on a move the board holds without moving:
// the real main window against the simulator behind COM1. A slow feed (about two steps a second)
// paused from a key, the pause box kept open longer than the bound of the board's time, then
// Continue: the board was held ("{") and let go ("}") and the move ends at its target with no box
// saying that the board stood.
#include "display/forms/frmKeyPause.h"
#include "links/HeldMoveBound.h"
#include "ServedBoard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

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
};

// The board's counters move a little in the feed (the last 0.01 in of its line, 64 steps, half a
// minute), then the operator pauses with a key on the main window. The box is answered Continue
// once it has stood kPausedSeconds of the board's time. The run reaches its end (the feed at
// Z -0.05), the only box is the run's summary, and the board was held for the whole pause.
TEST(frmMainPausedMove, APauseLongerThanTheBoundEndsTheMoveAtItsTarget) {
    PausedMoveWindow r;
    ASSERT_EQ(r.state.Link.RX720InUse, 1);
    const auto start = r.counters();
    r.load(QStringLiteral("G00 Z-0.04\r\nG01 Z-0.05 F0.02\r\nM02\r\n"));
    r.clearLog();

    bool pausePressed = false, boxShown = false;
    double openedAt = -1;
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
        const auto now = r.counters();
        // A few steps into the move, so that it is known to be under way: the feed begins at
        // Z -0.04, 256 steps at 6400 an inch.
        if (now[1] > -256 - 4)
            return;
        pausePressed = true;
        QCoreApplication::postEvent(&r.w, new QKeyEvent(QEvent::KeyPress, Qt::Key_P,
                                                        Qt::NoModifier, QStringLiteral("p")));
    });
    watch.start(2);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();

    ASSERT_TRUE(boxShown) << "the pause box never came";
    QStringList boxes;
    for (const auto& b : r.prompts.boxes)
        boxes << b.text.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
    for (const QString& b : boxes)
        EXPECT_FALSE(b.contains(QStringLiteral("has not moved"))) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.contains(QStringLiteral("End of Program."))) << boxes.join('|').toStdString();

    // The board was held ("{") and let go ("}") once, the pause lasting the time kept.
    const auto timed = r.timed();
    double heldAt = -1, releasedAt = -1;
    QStringList sent;
    for (const auto& t : timed) {
        sent << t.command;
        if (t.command == QLatin1String("{") && heldAt < 0)
            heldAt = t.at;
        if (t.command == QLatin1String("}") && releasedAt < 0)
            releasedAt = t.at;
    }
    ASSERT_GE(heldAt, 0) << squeezed(sent).toStdString();
    ASSERT_GE(releasedAt, 0) << squeezed(sent).toStdString();
    EXPECT_GE(releasedAt - heldAt, kPausedSeconds - 0.5);

    const auto end = r.counters();
    EXPECT_EQ(end[1], -320); // Z -0.05 at 6400 steps an inch
    EXPECT_EQ(end[0], start[0]);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    std::printf("PAUSEDMOVE|SlowFeedPausedByAKey|%s|%s\n",
                boxes.join(QStringLiteral(" / ")).toLocal8Bit().constData(),
                squeezed(sent.mid(sent.indexOf(QStringLiteral("{")), 12)).toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace
