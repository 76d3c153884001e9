#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The part of the wall clock the window's thread spent running or sleeping, leaving out the
// time it was ready to run but kept from the processor by other work on the machine. The kernel
// counts both for each thread (/proc/self/task/<tid>/schedstat: the time it ran, the time it
// waited for the processor); a wait still going on is not in that count until the thread runs
// again, but its state shows it: ready to run ("R") on the very processor the reading thread
// holds. A wait for the disk ("D": a file's data forced out to it as a save commits, which the
// other work on the machine makes take seconds) is the loaded machine's as well, and so is a
// sleep of the window's thread while a helper it hands its drawing to waits for the processor: a
// repaint waits for Qt's pooled threads (an image converted in pieces) and for the X server (the
// test's own, which shares the loaded processor, as a display's does not), and every answer of
// that server (a flush, a window shown, a sync) reaches the window through Qt's reader of the
// server's events, a thread of its own that the load keeps from the processor as well. The board's
// time follows this rather than the wall clock, so that a window that a loaded machine keeps
// from running does not see the board run on meanwhile, while a wait of the window that sleeps,
// blocks on a line or loops costs the board's time as the board would take it.
// Where the kernel's counts cannot be read, the wall clock as it is.
class WindowThreadTime {
public:
    // Of the thread that makes it.
    WindowThreadTime() : tid_(pid_t(::syscall(SYS_gettid))) {
        const std::string task = "/proc/self/task/" + std::to_string(tid_);
        stat_ = ::open((task + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        schedstat_ = ::open((task + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC);
        lastSeen_ = read();
        given_ = lastSeen_.usable();
    }
    ~WindowThreadTime() {
        for (const int fd : {stat_, schedstat_})
            if (fd >= 0)
                ::close(fd);
        forgetHelpers();
    }
    // The process of the X server the window draws on, where the test runs one of its own; 0
    // where none.
    static std::atomic<pid_t>& drawingServer() {
        static std::atomic<pid_t> pid{0};
        return pid;
    }
    WindowThreadTime(const WindowThreadTime&) = delete;
    WindowThreadTime& operator=(const WindowThreadTime&) = delete;

    // Called by one other thread, now and then: the seconds of the window's running and sleeping
    // since its last call, at most `longest`. What a call leaves beyond that is dropped, as the
    // wall clock's was, unless the window's thread waits for the processor (or the disk) now:
    // then only what it ran is given at once, and what it slept before the wait comes with the
    // next call after it has run again (a wait for the disk, not counted as one for the
    // processor, is dropped then).
    double moveOn(double longest) {
        const Reading r = read();
        // Where the thread waits now, a lower bound: the time it had when last seen not waiting,
        // and what it ran since.
        const double bound = r.waiting ? lastSeen_.usable() + (r.ran - lastSeen_.ran) : r.usable();
        double step = bound - given_;
        step = step < 0 ? 0 : step > longest ? longest : step;
        given_ += step;
        if (!r.waiting) {
            lastSeen_ = r;
            if (given_ < bound)
                given_ = bound;
        }
        return step;
    }
    // The kernel's counts of the window's thread can be read.
    bool counted() const { return stat_ >= 0 && schedstat_ >= 0; }

private:
    struct Reading {
        double wall = 0;    // steady clock, seconds
        double ran = 0;     // the thread's running time
        double delayed = 0; // its waits for the processor that are over
        // It waits for the processor or the disk now, or it sleeps while a helper of its drawing
        // waits for the processor.
        bool waiting = false;
        double usable() const { return wall - delayed; }
    };
    Reading read() {
        Reading r;
        r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                     .count();
        char buf[512];
        if (schedstat_ >= 0) {
            const ssize_t n = ::pread(schedstat_, buf, sizeof buf - 1, 0);
            if (n > 0) {
                buf[n] = '\0';
                char* end = nullptr;
                r.ran = double(std::strtoull(buf, &end, 10)) / 1e9;
                r.delayed = double(std::strtoull(end, nullptr, 10)) / 1e9;
            }
        }
        const Scheduled window = scheduled(stat_);
        r.waiting = window.state == 'D' || window.queuedHere;
        if (!r.waiting && window.state == 'S')
            r.waiting = aHelperIsQueued();
        return r;
    }
    // The helpers are looked for anew now and then (every 10 ms of the wall clock at most): Qt
    // starts its pooled threads when first needed and ends them when idle, and its reader of
    // the X server's events once the window's first connection is made.
    bool aHelperIsQueued() {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastSearch_ >= std::chrono::milliseconds(10)) {
            lastSearch_ = now;
            findHelpers();
        }
        for (const int fd : helpers_)
            if (scheduled(fd).queuedHere)
                return true;
        return false;
    }
    void findHelpers() {
        forgetHelpers();
        const auto keep = [this](const std::string& stat) {
            const int fd = ::open(stat.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
                helpers_.push_back(fd);
        };
        if (const pid_t server = drawingServer().load(); server > 0)
            keep("/proc/" + std::to_string(server) + "/stat");
        DIR* tasks = ::opendir("/proc/self/task");
        if (!tasks)
            return;
        while (const dirent* task = ::readdir(tasks)) {
            const std::string dir = std::string("/proc/self/task/") + task->d_name;
            char name[64] = {};
            const int comm =
                task->d_name[0] == '.' ? -1 : ::open((dir + "/comm").c_str(), O_RDONLY);
            if (comm < 0)
                continue;
            const ssize_t n = ::read(comm, name, sizeof name - 1);
            ::close(comm);
            if (n > 0 && (std::strncmp(name, "Thread (pooled)", 15) == 0 ||
                          std::strncmp(name, "QXcbEventQueue", 14) == 0))
                keep(dir + "/stat");
        }
        ::closedir(tasks);
    }
    void forgetHelpers() {
        for (const int fd : helpers_)
            ::close(fd);
        helpers_.clear();
    }
    struct Scheduled {
        char state = '\0';
        // Ready to run on the processor the reading thread holds: waiting for it.
        bool queuedHere = false;
    };
    static Scheduled scheduled(int statFile) {
        Scheduled s;
        char buf[512];
        const ssize_t n = statFile >= 0 ? ::pread(statFile, buf, sizeof buf - 1, 0) : -1;
        if (n <= 0)
            return s;
        buf[n] = '\0';
        // After the command's name: the state, then the processor 36 fields on.
        const char* p = std::strrchr(buf, ')');
        if (!p || p[1] != ' ')
            return s;
        s.state = p[2];
        ++p;
        for (int field = 0; field < 36 && p; ++field)
            p = std::strchr(p + 1, ' ');
        s.queuedHere = s.state == 'R' && p && std::atoi(p + 1) == ::sched_getcpu();
        return s;
    }

    pid_t tid_;
    int stat_ = -1;
    int schedstat_ = -1;
    // The stat files of the X server and of Qt's pooled threads, as last found.
    std::vector<int> helpers_;
    std::chrono::steady_clock::time_point lastSearch_{};
    Reading lastSeen_;
    // The usable time given out so far.
    double given_ = 0;
};
