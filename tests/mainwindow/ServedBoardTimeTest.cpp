// The served board's time runs with the window's thread: what a loaded machine keeps that
// thread from the processor does not let the board run on, what the thread runs and sleeps
// does.
#include "ServedBoard.h"
#include "WindowThreadTime.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// This thread, and the threads it starts meanwhile, on the one processor it runs on now.
class OnOneProcessor {
public:
    OnOneProcessor() {
        ::pthread_getaffinity_np(::pthread_self(), sizeof was_, &was_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
    }
    ~OnOneProcessor() { ::pthread_setaffinity_np(::pthread_self(), sizeof was_, &was_); }
    OnOneProcessor(const OnOneProcessor&) = delete;
    OnOneProcessor& operator=(const OnOneProcessor&) = delete;

private:
    cpu_set_t was_{};
};

// Three threads that keep the processor busy while it lives: a thread on it gets about a
// quarter of it.
class BusyProcessor {
public:
    BusyProcessor() {
        for (int i = 0; i < 3; ++i)
            load_.emplace_back([this] {
                while (loaded_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyProcessor() {
        loaded_ = false;
        for (std::thread& t : load_)
            t.join();
    }
    BusyProcessor(const BusyProcessor&) = delete;
    BusyProcessor& operator=(const BusyProcessor&) = delete;

private:
    std::atomic<bool> loaded_{true};
    std::vector<std::thread> load_;
};

double threadRunSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double boardSeconds() {
    return ServedBoardTime::seconds().load();
}

TEST(ServedBoardTime, RunsWithTheWindowsThreadNotWhileItIsKeptFromTheProcessor) {
    if (!WindowThreadTime().counted())
        GTEST_SKIP() << "the kernel's counts of a thread's time cannot be read here";
    const OnOneProcessor pinned;
    ServedBoard board;
    const BusyProcessor load;

    // A loop of the window's thread: it costs the board's time by what it runs, however long
    // the load keeps it waiting between its turns.
    const double ranFrom = threadRunSeconds();
    const double boardFrom = boardSeconds();
    const auto wallFrom = std::chrono::steady_clock::now();
    while (threadRunSeconds() - ranFrom < 0.06) {
    }
    const double boardRan = boardSeconds() - boardFrom;
    const double ran = threadRunSeconds() - ranFrom;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallFrom).count();
    // One step either side of the loop: the round under way as it began and the one that gives
    // what the thread had before its first wait.
    EXPECT_LE(boardRan, ServedBoard::kSpeedUp * ran + 2 * ServedBoard::kLongestStep)
        << "ran " << ran << " s in " << wall << " s of the wall clock";

    // A sleep of the window's thread costs the board's time as the board takes it.
    const double sleptFrom = boardSeconds();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (boardSeconds() - sleptFrom < 0.5 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(boardSeconds() - sleptFrom, 0.5) << "the board's time stood while the window slept";
}

// The threads the window hands its drawing to and waits for, as Qt names them.
struct Helper {
    const char* name;
    const char* what;
};

void PrintTo(const Helper& helper, std::ostream* out) {
    *out << '"' << helper.name << '"';
}

class ServedBoardTimeHelper : public ::testing::TestWithParam<Helper> {};

// While a helper the window waits for waits for the processor, the window's sleep is the loaded
// machine's, not the board's.
TEST_P(ServedBoardTimeHelper, StandsWhileTheWindowWaitsForItKeptFromTheProcessor) {
    if (!WindowThreadTime().counted())
        GTEST_SKIP() << "the kernel's counts of a thread's time cannot be read here";
    const OnOneProcessor pinned;
    // The helper, named as Qt names it, waits for the window's work.
    std::mutex m;
    std::condition_variable cv;
    bool named = false, given = false, done = false;
    double helperRan = 0;
    const char* const name = GetParam().name;
    std::thread helper([&] {
        ::pthread_setname_np(::pthread_self(), name);
        std::unique_lock<std::mutex> lock(m);
        named = true;
        cv.notify_all();
        cv.wait(lock, [&] { return given; });
        lock.unlock();
        const double from = threadRunSeconds();
        while (threadRunSeconds() - from < 0.03) {
        }
        lock.lock();
        helperRan = threadRunSeconds() - from;
        done = true;
        cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return named; });
    }
    ServedBoard board;
    const BusyProcessor load;

    const double boardFrom = boardSeconds();
    const auto wallFrom = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> lock(m);
        given = true;
        cv.notify_all();
        cv.wait(lock, [&] { return done; });
    }
    const double boardRan = boardSeconds() - boardFrom;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallFrom).count();
    helper.join();
    // No more than had the window run the helper's work itself, and a step either side.
    EXPECT_LE(boardRan, ServedBoard::kSpeedUp * helperRan + 2 * ServedBoard::kLongestStep)
        << GetParam().what << ": the helper ran " << helperRan << " s in " << wall
        << " s of the wall clock";
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, ServedBoardTimeHelper,
    ::testing::Values(Helper{"Thread (pooled)", "a repaint's image converted in pieces"},
                      // Every answer of the X server (a repaint's flush, a window shown, a sync)
                      // reaches the window through it.
                      Helper{"QXcbEventQueue", "the X server's answers read for the window"}),
    [](const ::testing::TestParamInfo<Helper>& info) {
        return std::string(info.param.name[0] == 'Q' ? "XEventReader" : "PooledThread");
    });

} // namespace
