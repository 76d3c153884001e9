#pragma once

// A served board's window whose tests type lines and stop them part-way, and what they read the
// board's steps and commands by.
#include "display/forms/frmInteractiveCmd.h"
#include "OnModal.h"
#include "ServedBoard.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <functional>

// Steps an inch of the shipped set-up.
inline constexpr double kXStepsPerInch = 8000;
inline constexpr double kZStepsPerInch = 6400;

inline int32_t xSteps(double x) {
    return int32_t(std::lround(x * kXStepsPerInch));
}
inline int32_t zSteps(double z) {
    return int32_t(std::lround(z * kZStepsPerInch));
}

// What moves the board: a speed, a move, a threading pass, an arc or a contour block.
inline bool motionCommand(const QString& c) {
    static const QString letters = QStringLiteral("VMTA()");
    return !c.isEmpty() && letters.contains(c.at(0));
}

// The main window in Machine mode on the served board, a hold of the board opening the pause box
// and a run starting from wherever the typed lines put the tool. `clock` and `log` as
// ServedBoardWindow's.
struct TypedLineWindow : ServedBoardWindow {
    explicit TypedLineWindow(Clock* clock = nullptr, CommLogSink* log = nullptr)
        : ServedBoardWindow(clock, log) {
        connectInMachineMode();
        MachineSettings& s = state.Settings;
        s.FeedholdMode = 0; // a hold of the board opens the pause box
        s.SpindleSpeedPause = 0;
        // A run starts from wherever the typed set-up put the tool.
        s.PromptReturnToStart = false;
    }
    // The first line of every box shown.
    QStringList boxTexts() {
        QStringList out;
        for (const auto& b : prompts.boxes)
            out << b.text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
        return out;
    }
    // Types the lines into one Interactive Command window, each once the one before is over;
    // `duringLast` runs every 2 ms while the last one is carried out (it may stop it).
    void typeLines(const QStringList& lines,
                   const std::function<void(frmInteractiveCmd*)>& duringLast = {}) {
        if (lines.isEmpty())
            return;
        bool shown = false;
        onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
            shown = true;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QTimer watch;
                if (i == lines.size() - 1 && duringLast) {
                    QObject::connect(&watch, &QTimer::timeout, dialog,
                                     [&duringLast, dialog] { duringLast(dialog); });
                    watch.start(2);
                }
                dialog->txtInteractiveCmd->setText(lines[i]);
                dialog->cmdAccept->click();
                watch.stop();
                if (!dialog->isVisible())
                    return; // Cancel closed it
            }
            dialog->reject();
        });
        action("mnuRunInterCmd")->trigger();
        ASSERT_TRUE(shown);
    }
};
