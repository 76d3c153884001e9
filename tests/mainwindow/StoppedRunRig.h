#pragma once

// A run stopped with the pause box's "Stop Program" and taken up again by Run > Continue, as the
// window tests of the stopped run drive it.
#include "display/forms/frmKeyPause.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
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
    const QStringList log = r.commandLog();
    std::array<int32_t, 2> at{start[0], start[1]};
    for (qsizetype i = before; i < log.size(); ++i) {
        c.log << log[i];
        if (!log[i].startsWith(QLatin1Char('M')))
            continue;
        const QStringList n = log[i].mid(1).split(QLatin1Char(','));
        if (n.size() >= 2 && (n[0].toInt() != 0 || n[1].toInt() != 0)) {
            at[0] += n[0].toInt();
            at[1] += n[1].toInt();
            c.ends.push_back(at);
        }
    }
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
