#pragma once

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

// The board's time as the window tests' clocks read it: the seconds the served boards of this
// process have run, which only the serving thread moves on. A clock that follows it stands still
// while that thread does not run, so that however a loaded machine shares its time out, the
// window waits for the board as long as the board takes, never as long as the wall clock.
struct ServedBoardTime {
    static std::atomic<double>& seconds() {
        static std::atomic<double> s{0.0};
        return s;
    }
    // Boards being served, and those of them whose time a test holds.
    static std::atomic<int>& serving() {
        static std::atomic<int> n{0};
        return n;
    }
    static std::atomic<int>& held() {
        static std::atomic<int> n{0};
        return n;
    }
    // Whether the board's time moves on by itself now.
    static bool running() { return serving().load() > held().load(); }

    // Peers that answer the window on the board's time (a served drive), each with the board's
    // time at which it last began a round of reading and answering. The board's time goes no
    // further than one step past the slowest of them: a peer that a loaded machine holds back
    // holds the board's time with it, so the window never waits out an answer the peer had no
    // chance to send.
    static void peerRound(const void* peer, double at) {
        const std::lock_guard<std::mutex> hold(peerMutex());
        peers()[peer] = at;
    }
    static void peerGone(const void* peer) {
        const std::lock_guard<std::mutex> hold(peerMutex());
        peers().erase(peer);
    }
    // How far the board's time may move on from `now` in a step of at most `step`: no further
    // than `reach` past the slowest peer's last round.
    static double allowedStep(double now, double step, double reach) {
        const std::lock_guard<std::mutex> hold(peerMutex());
        for (const auto& [peer, at] : peers())
            step = std::min(step, at + reach - now);
        return std::max(0.0, step);
    }

private:
    static std::mutex& peerMutex() {
        static std::mutex m;
        return m;
    }
    static std::map<const void*, double>& peers() {
        static std::map<const void*, double> p;
        return p;
    }
};
