#pragma once

#include "ServedBoard.h"

#include <chrono>
#include <QTimer>

// From an operator's request on, the served board's time stands still until the board has a
// "Q" among the commands from `from` on (its timed log): how much of the board's time passed
// before the stop is then the window's own answer, not how long a loaded machine took to let
// the window run. The board answers meanwhile. Given up after a minute, so that a stop that
// never comes fails the test rather than stopping the board's time for good.
inline void holdUntilStop(ServedBoardWindow& r, size_t from) {
    r.holdTime(true);
    auto* release = new QTimer(&r.w);
    release->setInterval(2);
    const auto began = std::chrono::steady_clock::now();
    QObject::connect(release, &QTimer::timeout, [&r, release, from, began] {
        const auto log = r.onBoard([](BoardSimulator& sim) { return sim.timedLog(); });
        bool stopped = false;
        for (size_t i = from; i < log.size() && !stopped; ++i)
            stopped = log[i].command == QLatin1String("Q");
        if (stopped || std::chrono::steady_clock::now() - began > std::chrono::minutes(1)) {
            r.holdTime(false);
            release->stop();
            release->deleteLater();
        }
    });
    release->start();
}
