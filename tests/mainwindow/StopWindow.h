#pragma once

#include "motion/forms/frmMove2Point.h"
#include "platform/TerminationRequest.h"
#include "ServedBoard.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// What the window tests that stop an operation share: the main window over the served board in
// Machine mode with the system's end request wired as the program wires it, the board's time and
// timed log, the toolbar's Stop as the operator presses it, and the turrets and the move they
// stop.

// How the program is asked to end: the main window's close box, or the system's request
// (SIGTERM).
enum class Request { CloseBox, EndRequest };

// A poll of the operation under way: all that may reach the board before its stop.
inline bool isBoardQuery(const QString& command) {
    static const QRegularExpression query(QStringLiteral("^(E1?|\\$|/|S|>\\d+)$"));
    return query.match(command).hasMatch();
}

// What may reach the board once an exit has stopped the operation: the stop's own commands,
// the end of a jog ("J0", "j0") and the jog window's closing move of no length.
inline bool mayFollowTheExitsStop(const QString& command) {
    return stopsOwnCommand(command) ||
           command.compare(QLatin1String("J0"), Qt::CaseInsensitive) == 0 ||
           command == QLatin1String("M0,0,0,0");
}

// The main window in Machine mode over the served board, its clock the board's unless the test
// brings one (shared with a drive's simulator), the system's end request (SIGTERM) closing it as
// the program's own does.
struct StopWindow : ServedBoardWindow {
    explicit StopWindow(Clock* clock = nullptr) : ServedBoardWindow(clock) {
        connectInMachineMode();
        QObject::connect(&termination, &TerminationRequest::requested, &w, [this] {
            if (endRequestArrived)
                std::exchange(endRequestArrived, nullptr)();
        });
        QObject::connect(&termination, &TerminationRequest::requested, &w,
                         &frmMain::closeOnSystemRequest);
    }
    double boardNow() {
        return onBoard([](BoardSimulator& sim) { return sim.now(); });
    }
    std::vector<BoardSimulator::TimedCommand> timedLog() {
        return onBoard([](BoardSimulator& sim) { return sim.timedLog(); });
    }
    // The toolbar's Start/Stop button, pressed as the operator presses it.
    void pressToolbarStop() {
        for (QToolBar* bar : w.findChildren<QToolBar*>())
            if (auto* button =
                    qobject_cast<QToolButton*>(bar->widgetForAction(w.toolbarButton(15)))) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no Start/Stop button on the toolbar";
    }

    TerminationRequest termination;
    // Called once as the end request reaches the window, before the window acts on it.
    std::function<void()> endRequestArrived;
};

// Axis 3 a stepper turret of `tools` tools, `perStation` steps a station and `lock` back into
// its lock, turning at `speed` steps a second.
inline void setStepperTurret(MachineSettings& s, int16_t tools, int32_t perStation, int32_t lock,
                             int32_t speed) {
    s.Axis3Type = 1;
    s.ToolsPerTurret = tools;
    s.StepsPerToolStation = perStation;
    s.StepsReverseLock = lock;
    s.Axis3TurretSpeed = speed;
    s.Axis3TurretUnrampedSpeed = std::min(speed, int32_t(300));
    s.Axis3TurretAccel = 10000;
}

// Axis 3 an electric pulse turret of 4 tools locked on output 7, waiting for its in-position
// input 3, turning one way.
inline void setElectricTurret(MachineSettings& s) {
    s.Axis3Type = 2;
    s.ToolsPerTurret = 4;
    s.ToolChangeLock = true;
    s.ToolChangeLockOutput = 7;
    s.ToolChangeWaitForInPosInput = true;
    s.ToolChangeInPositionInput = 3;
    s.UnidirectionalTurret = true;
}

// Move To Point filled in and accepted: 2 inches out on X at a feed of 10 a minute, 12 s on the
// board.
inline void acceptTwoInchesAtTen(frmMove2Point* window) {
    window->txtXdist->setText(QStringLiteral("2"));
    window->optM2P_Feed->setChecked(true);
    window->txtM2P_feedrate->setText(QStringLiteral("10"));
    window->cmdAccept->click();
}
