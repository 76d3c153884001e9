#pragma once

// A run stopped with the pause box's "Stop Program" and taken up again by Run > Continue, as the
// window tests of the stopped run drive it.
#include "display/forms/frmKeyPause.h"
#include "display/forms/frmRunLine.h"
#include "motion/forms/frmMove2Point.h"
#include "OnModal.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Runs `start` with a watch every 2 ms: once the pause box shows, it is answered with its "Stop
// Program" and `stopped` set; until then `tick` asks for the pause when it sees fit.
inline void stopAtThePauseBox(bool& stopped, const std::function<void()>& tick,
                              const std::function<void()>& start) {
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<frmKeyPause*>(QApplication::activeModalWidget())) {
            stopped = true;
            box->cmdStop->click();
            return;
        }
        tick();
    });
    watch.start(2);
    start();
    watch.stop();
}

using Ends = std::vector<std::array<int32_t, 2>>;

// Auto Run of the loaded program, paused by the Escape key once `underWay` holds for the board's
// counters, and stopped with the pause box's "Stop Program".
template <class Window>
void runAndStop(Window& r, const std::function<bool(const std::array<int32_t, 4>&)>& underWay) {
    r.state.Part.ProgramTested = 1;
    bool paused = false, stopped = false;
    stopAtThePauseBox(
        stopped,
        [&] {
            if (paused || !underWay(r.counters()))
                return;
            paused = true;
            QCoreApplication::postEvent(&r.w,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier, QStringLiteral("\x1b")));
        },
        [&] { r.action("mnuRunAutoRun")->trigger(); });
    ASSERT_TRUE(stopped) << "the pause box never came: " << r.boxTexts().join('|').toStdString();
    ASSERT_FALSE(r.moving());
    ASSERT_EQ(r.state.Run.ProgramRunning, 0);
    ASSERT_FALSE(r.state.Run.RunReachedEnd) << "the run was not stopped";
}

// The ends of the moves in `log` (the board's commands), in steps, starting at `at`.
inline Ends endsOfMoves(const QStringList& log, std::array<int32_t, 2> at) {
    Ends ends;
    for (const QString& command : log) {
        if (!command.startsWith(QLatin1Char('M')))
            continue;
        const QStringList n = command.mid(1).split(QLatin1Char(','));
        if (n.size() >= 2 && (n[0].toInt() != 0 || n[1].toInt() != 0)) {
            at[0] += n[0].toInt();
            at[1] += n[1].toInt();
            ends.push_back(at);
        }
    }
    return ends;
}

// What Continue sent and showed: the commands, the moves' ends in steps, the boxes' texts.
struct Continued {
    QStringList log;
    Ends ends;
    QStringList boxes;
};

template <class Window> Continued pressContinue(Window& r) {
    Continued c;
    const auto start = r.counters();
    const qsizetype before = r.commandLog().size();
    const size_t boxes = r.prompts.boxes.size();
    r.action("mnuRunCont")->trigger();
    c.log = r.commandLog().mid(before);
    c.ends = endsOfMoves(c.log, {start[0], start[1]});
    for (size_t i = boxes; i < r.prompts.boxes.size(); ++i)
        c.boxes << r.prompts.boxes[i].text;
    return c;
}

// A stepper turret on axis 3 that no program turns: 8 stations 400 steps apart, locked back 20.
template <class Window> void giveAStepperTurret(Window& r) {
    auto& s = r.state.Settings;
    s.Axis3Type = 1;
    s.ToolsPerTurret = 8;
    s.StepsPerToolStation = 400;
    s.StepsReverseLock = 20;
    s.Axis3TurretSpeed = 800;
    s.Axis3TurretUnrampedSpeed = 300;
    s.Axis3TurretAccel = 10000;
}

// The tool moved by hand after a stop: Move To Point, 0.1 in along X (relative) at F20.
template <class Window> void moveToPointByHand(Window& r) {
    onModal<frmMove2Point>([](frmMove2Point* w) {
        w->txtXdist->setText(QStringLiteral("0.1"));
        w->optM2P_Feed->setChecked(true);
        w->txtM2P_feedrate->setText(QStringLiteral("20"));
        w->cmdAccept->click();
        if (w->isVisible())
            w->cmdCancel->click();
    });
    r.action("cmdMoveTool")->trigger();
}

// The line a refusal's box names to run the program again from; none when it names none.
inline std::optional<int> lineToRunAgain(const QString& box) {
    static const QRegularExpression named(QStringLiteral("Run the program again from line (\\d+)"));
    const QRegularExpressionMatch m = named.match(box);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

// The way back a refusal names, done as its box says: the check mark taken off Run > Run from 1st
// line if it has one, Run > Auto Run, `line` entered in "Run From Line #" and OK (Cancel when the
// window will not take it). The number the window offered; none when it never opened. `run`: the
// Run menu's item that starts the run (Step asks for the line as Auto Run does).
template <class Window>
std::optional<QString> runFromLineAsNamed(Window& r, int line, const char* run = "mnuRunAutoRun") {
    if (r.action("mnuRunFromFirstLine")->isChecked())
        r.action("mnuRunFromFirstLine")->trigger();
    std::optional<QString> offered;
    onModal<frmRunLine>([&](frmRunLine* w) {
        offered = w->txtLineNum->text();
        w->txtLineNum->setText(QString::number(line));
        w->cmdOK->click();
        // A line the program loaded now does not have is refused by the window: given up.
        if (w->isVisible())
            w->cmdCancel->click();
    });
    r.action(run)->trigger();
    return offered;
}
