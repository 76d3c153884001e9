// A jog key held down on a real X server, whose own auto-repeat sends the key again and again
// while it is down, with every core of the machine busy: the held key jogs once, starts nothing
// after a limit sensor stopped the axis, and the board is told to stop once the key comes up,
// before anything else (the window's closing) could stop it. The load is what makes the repeats
// come apart from one another, as they do on a busy machine, so the program cannot lean on seeing a
// repeat's parts together.
#include "OwnDisplay.h"
#include "ProgramCopies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace program_copies;

namespace {

// One busy child process on every core the test may run on, for as long as it lives; each
// ended by its id.
class CpuLoad {
public:
    CpuLoad() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const int cores =
            ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
        for (int i = 0; i < std::max(1, cores); ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                // Ends with the test, also when the test itself is killed.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                pids_.push_back(pid);
        }
    }
    ~CpuLoad() {
        for (const pid_t pid : pids_)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_)
            ::waitpid(pid, nullptr, 0);
    }
    size_t size() const { return pids_.size(); }

private:
    std::vector<pid_t> pids_;
};

// Seconds of the system's monotonic clock, which the board's --timed lines are written in.
double monotonicNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One xdotool for the whole hold, reading its commands from a pipe, so that a key goes down or
// up as the command is written rather than once a new xdotool has started.
class Keyboard {
public:
    explicit Keyboard(const QString& display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        xdotool_.setProcessEnvironment(env);
        xdotool_.start(QStringLiteral("xdotool"), {QStringLiteral("-")});
        EXPECT_TRUE(xdotool_.waitForStarted(kStartMs));
    }
    ~Keyboard() {
        xdotool_.closeWriteChannel();
        if (!xdotool_.waitForFinished(kEndMs))
            xdotool_.kill();
    }
    // Carries out the command; returns once the X server has it: the position query that
    // follows is answered only after the server has handled what came before it. An xdotool
    // that has ended answers nothing more: false at once.
    bool command(const QByteArray& line) {
        xdotool_.write(line + "\ngetmouselocation\n");
        bool answered = false;
        waitUntil(
            [&] {
                xdotool_.waitForReadyRead(10);
                if (xdotool_.canReadLine())
                    answered = !xdotool_.readLine().isEmpty();
                return answered || xdotool_.state() == QProcess::NotRunning;
            },
            kStartMs);
        return answered;
    }

private:
    QProcess xdotool_;
};

// One line of the board's --timed output.
struct BoardLine {
    double at = 0;
    QString text;
};

std::vector<BoardLine> timedLines(const QStringList& log) {
    std::vector<BoardLine> lines;
    for (const QString& line : log) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank > 0)
            lines.push_back({line.left(blank).toDouble(), line.mid(blank + 1)});
    }
    return lines;
}

// What one hold did, from the board's view.
struct Hold {
    int jogs = 0;                   // moves sent from the window's opening to its closing
    int stopsWhileHeld = 0;         // "Q" after the first move and before the key came up
    int jogsAfterLimit = 0;         // moves after a limit sensor stopped the axis
    int jogsAfterRelease = 0;       // moves after the key came up
    bool tripped = false;           // a limit sensor stopped the axis
    double releaseToStop = -1;      // from just before the key went up to the first "Q" after
    double releaseToStopLow = -1;   // from just after; the release itself lies between the two
    bool stopBeforeClosing = false; // that "Q" came before the test first pressed Esc
    bool stopSeen = false;          // the test's wait for that stop saw it
    double stopSeenAfter = -1;      // seconds from the release until the test saw it
    int escapes = 0;                // Esc presses until the window closed
    double closeSeconds = -1;       // seconds from the first Esc until the board had "J0"
};

// Whether the board was told to stop ("Q") after a move and at or after `from`.
bool stoppedSince(const std::vector<BoardLine>& lines, double from) {
    bool moved = false;
    for (const BoardLine& l : lines) {
        if (l.text == QLatin1String("J0"))
            return false;
        if (l.text.startsWith(QLatin1Char('M')))
            moved = true;
        else if (l.text == QLatin1String("Q") && moved && l.at >= from)
            return true;
    }
    return false;
}

// The shipped setup in Machine mode: X+ is keypad 2, the start point loads X 4000.
constexpr int kStartX = 4000;
constexpr double kHoldSeconds = 6.0;

class HeldJogKey : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString tool = missingTool({"Xvfb", "xdotool", "xset"}); !tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed (scripts/deps.sh installs it)";
    }

    // A fresh program and board, the jog window opened, keypad 2 held for the hold time under
    // the load, then let go and the window closed with Esc.
    Hold holdOnce(bool sensor) {
        const OwnDisplay display;
        EXPECT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        if (display.name().isEmpty())
            return {};
        const auto x = [&](const char* tool, const QStringList& arguments) {
            return xTool(QLatin1String(tool), arguments, display.name());
        };
        // The server's own auto-repeat, as a desktop has it: 25 a second after 660 ms.
        x("xset", {"r", "on"});
        x("xset", {"r", "rate", "660", "25"});
        EXPECT_TRUE(x("xset", {"q"}).contains(QLatin1String("auto repeat:  on")));

        QStringList board{QStringLiteral("--timed")};
        if (sensor) // X M1+, 800 steps beyond the start point
            board << QStringLiteral("--limit=2,0,%1").arg(kStartX + 800);
        ProgramCopies copies(board);
        copies.useDisplay(display.name());
        QProcess& program = copies.startPrimary();

        const QString mainWindow = waitForWindow(
            [](const QString& t) { return t.startsWith(QLatin1String("Corvane Pro ")); },
            display.name());
        EXPECT_FALSE(mainWindow.isEmpty()) << "no main window";
        if (mainWindow.isEmpty())
            return {};
        x("xdotool", {"windowfocus", "--sync", mainWindow});
        x("xdotool", {"key", "ctrl+j"});
        // The program starts in Graphic mode: the jog asks to turn Machine mode on.
        const QString question = waitForWindow(
            [](const QString& t) { return t.startsWith(QLatin1String("System Message")); },
            display.name());
        EXPECT_FALSE(question.isEmpty()) << "no Machine mode question";
        if (question.isEmpty())
            return {};
        x("xdotool", {"windowfocus", "--sync", question});
        x("xdotool", {"key", "Return"});
        const QString jogWindow =
            waitForWindow([](const QString& t) { return t.startsWith(QLatin1String("RX720 Jog")); },
                          display.name());
        EXPECT_FALSE(jogWindow.isEmpty()) << "no jog window";
        if (jogWindow.isEmpty())
            return {};
        x("xdotool", {"windowfocus", "--sync", jogWindow});
        // The window has sent the rapid speed as it opened: the jogs count from there.
        qsizetype opened = -1;
        waitUntil(
            [&] {
                const QStringList log = copies.boardLog();
                for (qsizetype i = 0; i < log.size(); ++i)
                    if (log[i].endsWith(QLatin1String(" V4000")))
                        opened = i;
                return opened >= 0;
            },
            kStartMs);
        EXPECT_GE(opened, 0) << "the jog window sent no rapid speed";

        Hold hold;
        double releaseFrom = 0, releaseTo = 0, closingFrom = 0;
        {
            Keyboard keys(display.name());
            const CpuLoad load;
            EXPECT_GT(load.size(), 0u);
            EXPECT_TRUE(keys.command("keydown KP_Down"));
            // The hold itself is the one timed wait: the key is down this long.
            QThread::msleep(static_cast<unsigned long>(kHoldSeconds * 1000));
            releaseFrom = monotonicNow();
            EXPECT_TRUE(keys.command("keyup KP_Down"));
            releaseTo = monotonicNow();
            // The release stops the jog by itself: the test waits for that stop, as long as
            // a loaded machine takes to bring it, before it closes the window, which would
            // stop the jog too. A wait that ends without it is told here with what the board
            // had, not left for the reading below to explain.
            hold.stopSeen = waitUntil(
                [&] {
                    return stoppedSince(timedLines(copies.boardLog().mid(opened)), releaseFrom);
                },
                kStartMs);
            closingFrom = monotonicNow();
            hold.stopSeenAfter = closingFrom - releaseFrom;
            EXPECT_TRUE(hold.stopSeen)
                << "no stop after the release within " << kStartMs / 1000 << " s; the board had:\n"
                << copies.boardLog().mid(opened).join(QLatin1Char('\n')).toStdString();
            // Esc closes the window, which tells the board "J0": whatever the hold started
            // has reached the board by then. Keys that come while the jog still follows the
            // axis to a stop are not handled, so Esc goes again until the window has closed.
            // Each Esc is an xdotool of its own: one that asks after the window its key has
            // just closed ends with the X error, and takes no later command with it.
            const auto closed = [&] {
                const QStringList log = copies.boardLog();
                for (qsizetype i = opened; i < log.size(); ++i)
                    if (log[i].endsWith(QLatin1String(" J0")))
                        return true;
                return false;
            };
            const QDeadlineTimer deadline(kStartMs);
            while (!closed() && !deadline.hasExpired()) {
                x("xdotool", {"key", "Escape"});
                ++hold.escapes;
                waitUntil(closed, 1000);
            }
            hold.closeSeconds = monotonicNow() - closingFrom;
            EXPECT_TRUE(closed())
                << "the jog window did not close:\n"
                << copies.boardLog().mid(opened).join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_TRUE(copies.running(program));

        const std::vector<BoardLine> lines = timedLines(copies.boardLog().mid(opened));
        double trippedAt = -1;
        bool moved = false;
        for (const BoardLine& l : lines) {
            if (l.text == QLatin1String("J0"))
                break; // the window's closing
            if (l.text == QLatin1String("!limit")) {
                hold.tripped = true;
                trippedAt = l.at;
            } else if (l.text.startsWith(QLatin1Char('M'))) {
                ++hold.jogs;
                moved = true;
                if (trippedAt >= 0)
                    ++hold.jogsAfterLimit;
                if (l.at >= releaseFrom)
                    ++hold.jogsAfterRelease;
            } else if (l.text == QLatin1String("Q") && moved) {
                if (l.at < releaseFrom) {
                    ++hold.stopsWhileHeld;
                } else if (hold.releaseToStop < 0) {
                    hold.releaseToStop = l.at - releaseFrom;
                    hold.releaseToStopLow = l.at - releaseTo;
                    hold.stopBeforeClosing = l.at < closingFrom;
                }
            }
        }
        return hold;
    }
};

// Four fresh starts each, with and without a sensor in the jog's way, each start a test case of
// its own so that each stays short on a busy machine; each prints its row.
class HeldJogKeyStarts : public HeldJogKey,
                         public ::testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(HeldJogKeyStarts, JogsOncePerPressAndStopsSoonAfterTheRelease) {
    const auto [sensor, start] = GetParam();
    std::printf("start  sensor  jogs  tripped  after-trip  stops-held  after-release  "
                "release-to-stop (s)  stop-seen (s)  escapes  closing (s)\n");
    const Hold h = holdOnce(sensor);
    std::printf("%5d  %6s  %4d  %7s  %10d  %10d  %13d  %7.3f .. %7.3f  %13.3f  %7d  %11.3f\n",
                start, sensor ? "yes" : "no", h.jogs, h.tripped ? "yes" : "no", h.jogsAfterLimit,
                h.stopsWhileHeld, h.jogsAfterRelease, h.releaseToStopLow, h.releaseToStop,
                h.stopSeenAfter, h.escapes, h.closeSeconds);
    std::fflush(stdout);
    EXPECT_EQ(h.jogs, 1);
    EXPECT_EQ(h.tripped, sensor);
    EXPECT_EQ(h.jogsAfterLimit, 0);
    EXPECT_EQ(h.jogsAfterRelease, 0);
    EXPECT_EQ(h.stopsWhileHeld, 0);
    EXPECT_GE(h.releaseToStop, 0) << "no stop after the release";
    EXPECT_TRUE(h.stopBeforeClosing) << "the jog stopped only when the window closed";
}

INSTANTIATE_TEST_SUITE_P(Keypad2, HeldJogKeyStarts,
                         ::testing::Combine(::testing::Bool(), ::testing::Range(1, 5)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "IntoALimitSensor"
                                                                        : "Free") +
                                    "_start" + std::to_string(std::get<1>(info.param));
                         });

} // namespace
