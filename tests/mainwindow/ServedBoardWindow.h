#pragma once

#include "BoardSimulator.h"
#include "MainWindowRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <QFile>
#include <QRadioButton>
#include <QTimer>
#include <thread>

// The board simulator behind COM1, served by a thread of its own since the window talks to it
// in real time. The simulator is not thread-safe: only the serving thread touches it while it
// runs; the test reads it under the lock. Its moves run ten times faster than the clock so a
// whole example takes a moment.
class ServedBoard {
public:
    static constexpr double kSpeedUp = 10.0;
    ServedBoard() {
        sim_.serveHostApart();
        server_ = std::thread([this] { serve(); });
    }
    ~ServedBoard() {
        stop_ = true;
        server_.join();
    }
    ServedBoard(const ServedBoard&) = delete;
    ServedBoard& operator=(const ServedBoard&) = delete;

    QString devicePath() const { return path_; }
    template <class F> auto onBoard(F f) {
        const std::lock_guard<std::mutex> hold(mutex_);
        return f(sim_);
    }

private:
    void serve() {
        auto last = std::chrono::steady_clock::now();
        while (!stop_) {
            {
                const std::lock_guard<std::mutex> hold(mutex_);
                sim_.service();
                const auto now = std::chrono::steady_clock::now();
                sim_.advance(kSpeedUp * std::chrono::duration<double>(now - last).count());
                last = now;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    BoardSimulator sim_{115200};
    const QString path_ = sim_.devicePath();
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

// The main window with the shipped inch set-up, its RX720 on COM1 where the simulator answers.
// The board comes first so that it outlives the window that talks to it.
struct SimulatedBoardWindow : ServedBoard, MainWindowRig {
    SimulatedBoardWindow() : MainWindowRig(false) {
        loadShippedSetup();
        state.Settings.RX720ComPort = 1;
        devices.serialDevices[1] = devicePath();
        startWindow();
    }
    // Machine mode (graphics 0) or Both mode (graphics 1), chosen as the mode buttons leave it.
    void runExample(const char* name, int16_t graphics) {
        const QString source = home.file(QStringLiteral("PROGRAM.CNC"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(CORVANE_EXAMPLES_DIR "/") + QLatin1String(name), source));
        state.Program.ProgramPath = source;
        ASSERT_EQ(w.load2(0), 0);
        w.ShowProgramName();
        w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->setChecked(true);
        state.Machine.MachineMode = 1;
        state.Machine.GraphicsMode = graphics;
        onBoard([](BoardSimulator& sim) {
            sim.clearLog();
            return 0;
        });
        // The counters on screen, sampled while the run goes on.
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const QString z = label("lblCounterZ");
            if (countersSeen.isEmpty() || countersSeen.back() != z)
                countersSeen << z;
        });
        sampler.start(5);
        action("mnuRunAutoRun")->trigger();
    }
    std::array<int32_t, 4> counters() {
        return onBoard([](BoardSimulator& sim) { return sim.counters(); });
    }
    // The commands of the moves, without the polls whose number depends on the timing.
    QStringList moveCommands() {
        return onBoard([](BoardSimulator& sim) {
            QStringList out;
            for (const QString& c : sim.commandLog())
                if (c.startsWith(QLatin1Char('V')) || c.startsWith(QLatin1Char('M')) ||
                    c.startsWith(QLatin1Char('T')) || c.startsWith(QLatin1Char('(')) ||
                    c.startsWith(QLatin1Char(')')) || c.startsWith(QLatin1Char('C')))
                    out << c;
            return out;
        });
    }
    QStringList countersSeen;
};
