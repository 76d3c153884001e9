#pragma once

#include "BoardSimulator.h"
#include "engine/RunEngine.h"
#include "MainWindowRig.h"
#include "ServedBoardTime.h"
#include "WindowThreadTime.h"

#include <gtest/gtest.h>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// The board simulator behind COM1, served by a thread of its own since the window talks to it
// in real time. The simulator is not thread-safe: only the serving thread touches it while it
// runs; the test reads it under the lock. Its moves run ten times faster than the window's
// thread runs and sleeps (the wall clock less the time a loaded machine kept that thread from
// the processor) so a whole example takes a moment, and never more than a short step at a time:
// a serving thread that a loaded machine held back takes up its board where it left it rather
// than leaping ahead of the window.
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_SERVED_BOARD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_SERVED_BOARD_SANITIZED 1
#endif
#endif

class ServedBoard {
public:
#ifdef CORVANE_SERVED_BOARD_SANITIZED
    // The sanitizers make every step of the window's thread three to four times dearer; the
    // board, which stands for the machine and its own time, is slowed as much, so that what a
    // test bounds in the board's time is still the program's work and not the checks' cost.
    static constexpr double kSpeedUp = 3.0;
#else
    static constexpr double kSpeedUp = 10.0;
#endif
    // The most board time one round of the serving thread moves on.
    static constexpr double kLongestStep = 0.02;
    ServedBoard() {
        sim_.serveHostApart();
        ++ServedBoardTime::serving();
        server_ = std::thread([this] { serve(); });
    }
    ~ServedBoard() {
        stop_ = true;
        server_.join();
        holdTime(false);
        --ServedBoardTime::serving();
    }
    ServedBoard(const ServedBoard&) = delete;
    ServedBoard& operator=(const ServedBoard&) = delete;

    QString devicePath() const { return path_; }
    // While held the board answers as before but its time stands still: nothing it runs moves
    // on, so a test can see what the window does before the board goes on.
    void holdTime(bool on) {
        if (timeHeld_.exchange(on) != on)
            ServedBoardTime::held() += on ? 1 : -1;
    }
    template <class F> auto onBoard(F f) {
        const std::lock_guard<std::mutex> hold(mutex_);
        return f(sim_);
    }
    // Waits until the board shows what the test waits for, without running window events (so no
    // timer of the window acts meanwhile). The limit only ends a test that would otherwise hang.
    template <class F> bool waitOnBoard(F seen) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!onBoard(seen)) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    void serve() {
        while (!stop_) {
            {
                const std::lock_guard<std::mutex> hold(mutex_);
                // The board's time is brought up to the clock's before it answers, so that what
                // it logs carries the time it answered, however late this thread ran. It runs
                // with the window's thread, not while a loaded machine keeps that thread from
                // the processor: the window is timed by what it does, not by its share of the
                // machine. What crossed the line took its time on it whatever the window did
                // meanwhile: the window's next command is answered no sooner than the line has
                // carried the last one and its answer.
                const double wall = windowTime_.moveOn(kLongestStep / kSpeedUp);
                if (!timeHeld_) {
                    const double step = ServedBoardTime::allowedStep(
                        ServedBoardTime::seconds().load(),
                        std::min(kLongestStep, std::max(kSpeedUp * wall, lineOwed_)), kLongestStep);
                    lineOwed_ = std::max(0.0, lineOwed_ - step);
                    sim_.advance(step);
                    double was = ServedBoardTime::seconds().load();
                    while (!ServedBoardTime::seconds().compare_exchange_weak(was, was + step)) {
                    }
                }
                sim_.service();
                // Ten bits a byte at the board's rate.
                const qsizetype crossed = sim_.received().size() + sim_.sentCount();
                lineOwed_ = timeHeld_ ? 0.0
                                      : lineOwed_ + double(crossed - crossed_) * 10.0 /
                                                        double(sim_.boardRate());
                crossed_ = crossed;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    BoardSimulator sim_{115200};
    const QString path_ = sim_.devicePath();
    // The thread that makes the board is the window's.
    WindowThreadTime windowTime_;
    // The line's bytes counted so far, and the board's time they still take (serving thread).
    qsizetype crossed_ = 0;
    double lineOwed_ = 0.0;
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> timeHeld_{false};
    std::thread server_;
};

// Runs of one command shown once with their count: "E x12".
inline QString squeezed(const QStringList& commands) {
    QStringList out;
    for (qsizetype i = 0; i < commands.size();) {
        qsizetype n = 1;
        while (i + n < commands.size() && commands[i + n] == commands[i])
            ++n;
        out << (n > 1 ? commands[i] + QStringLiteral(" x") + QString::number(n) : commands[i]);
        i += n;
    }
    return out.join(QLatin1Char(' '));
}

// The board's answers and what a stop sends itself: the outputs switched off, the hold
// released, the speed limits, the encoder window and the closing stop. Nothing else may reach
// the board once the operator has stopped a run.
inline bool stopsOwnCommand(const QString& command) {
    static const QRegularExpression own(
        QStringLiteral("^(Q|\\}|C\\d,1|F[\\d,]+|w[\\d,]*|E1?|S|\\$|/|>\\d+|%|\\?)$"));
    return own.match(command).hasMatch();
}

// What the board heard after a stop: nothing but the stop's own commands.
inline void expectOnlyTheStopsOwnCommands(const QStringList& after) {
    for (const QString& command : after)
        EXPECT_TRUE(stopsOwnCommand(command))
            << command.toStdString() << " in " << squeezed(after).toStdString();
}

// The served board's time, from a fixed day, so that the window's timing and the board's log
// agree: a wait of the window lasts until the board has run that long. Where no board's time
// runs (none served yet, or a test holds it), the clock goes on at the board's speed by the
// wall clock, so a wait (a sleep or a loop on the seconds) lasts as long as the board would
// take, and a window waiting while a test holds the board's time still gets to its next step.
class BoardTimeClock final : public Clock {
public:
    double readSeconds() const override {
        const std::lock_guard<std::mutex> hold(mutex_);
        const auto now = std::chrono::steady_clock::now();
        const bool running = ServedBoardTime::running();
        // Only a stretch that stood from one reading to the next counts, so that a board's
        // thread a loaded machine holds back never lets the wall clock in.
        if (!running && !lastRunning_)
            standing_ +=
                ServedBoard::kSpeedUp * std::chrono::duration<double>(now - lastRead_).count();
        lastRead_ = now;
        lastRunning_ = running;
        return 1000.0 + (ServedBoardTime::seconds().load() - start_) + standing_;
    }
    void sleepMs(int ms) override {
        const double until = seconds() + ms / 1000.0;
        while (seconds() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    QDateTime now() const override {
        return QDateTime(QDate(2026, 1, 5), QTime(8, 0, 0))
            .addMSecs(qRound64((seconds() - 1000.0) * 1000));
    }

private:
    const double start_ = ServedBoardTime::seconds().load();
    mutable std::mutex mutex_;
    mutable std::chrono::steady_clock::time_point lastRead_ = std::chrono::steady_clock::now();
    mutable bool lastRunning_ = true;
    mutable double standing_ = 0.0;
};

// The board's time for a window whose test brings no clock of its own; a base of its own so
// that it stands before the window that reads it.
struct ServedBoardClock {
    BoardTimeClock servedBoardClock;
};

// A window's clock that runs on the board's time; a window built over it holds it first.
struct BoardClockHolder {
    BoardTimeClock boardClock;
};

// The main window with the shipped inch set-up, its RX720 on COM1 where the simulator answers.
// The board comes first so that it outlives the window that talks to it. `clock`: the window's
// clock, the board's time unless the test brings one (one it shares with a drive's simulator),
// so that every wait of the window lasts as long as the board takes, however late a loaded
// machine runs the board's thread.
struct ServedBoardWindow : ServedBoard, ServedBoardClock, MainWindowRig {
    // `log`: as MainWindowRig's.
    explicit ServedBoardWindow(Clock* clock = nullptr, CommLogSink* log = nullptr)
        : MainWindowRig(false, clock ? clock : &servedBoardClock, nullptr, log) {
        loadShippedSetup();
        state.Settings.RX720ComPort = 1;
        devices.serialDevices[1] = devicePath();
        startWindow();
    }
    std::array<int32_t, 4> counters() {
        return onBoard([](BoardSimulator& sim) { return sim.counters(); });
    }
    // Machine mode on a connected board. On a machine busy enough that the start-up's probes
    // passed unanswered, the board is connected again first, as Control > Init would, and then
    // given what the start-up gives a board it reached: its counters loaded with the start
    // point, where the window put the tool, and its backlash and speed limits. Without that the
    // board's counters would read 0 where the window has the tool at the start point, and every
    // move after the first read would go elsewhere than on a machine that started quietly.
    void connectInMachineMode() {
        const bool startedOffline = state.Link.RX720InUse == 0;
        for (int i = 0; i < 3 && state.Link.RX720InUse == 0; ++i)
            state.Machine.ControllerOnline =
                w.engine().linkStartup().InitControllerCard(state.Settings.CardType, 0, true);
        if (startedOffline && state.Link.RX720InUse != 0) {
            w.engine().motionStartup().SetPositionToStart();
            w.engine().linkStartup().FBandBL();
            w.engine().linkStartup().SendSpeedLimits();
        }
        w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->setChecked(true);
        state.Machine.MachineMode = 1;
        state.Machine.GraphicsMode = 0;
    }
    QStringList commandLog() {
        return onBoard([](BoardSimulator& sim) { return sim.commandLog(); });
    }
    bool moving() {
        return onBoard([](BoardSimulator& sim) { return sim.moving(); });
    }
    // The program as the editor holds it, saved to PROGRAM.CNC and loaded as File > Open does.
    void load(const QString& text) {
        const QString path = write(QStringLiteral("PROGRAM.CNC"), text.toLatin1());
        state.Program.ProgramPath = path;
        ASSERT_EQ(w.load2(0), 0);
        w.ShowProgramName();
    }
    void clearLog() {
        onBoard([](BoardSimulator& sim) {
            sim.clearLog();
            return 0;
        });
    }
};
