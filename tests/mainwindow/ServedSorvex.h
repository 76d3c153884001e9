#pragma once

#include "platform/Clock.h"
#include "SorvexSimulator.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

// The Sorvex drive on a thread of its own, answering on the board's clock. Only the serving
// thread touches it while it runs; the test reaches it under the lock.
class ServedSorvex {
public:
    explicit ServedSorvex(Clock& clock) : clock_(clock) {
        sim_.serveHostApart();
        server_ = std::thread([this] { serve(); });
    }
    ~ServedSorvex() {
        stop_ = true;
        server_.join();
    }
    ServedSorvex(const ServedSorvex&) = delete;
    ServedSorvex& operator=(const ServedSorvex&) = delete;

    QString devicePath() const { return path_; }
    template <class F> auto onDrive(F f) {
        const std::lock_guard<std::mutex> hold(mutex_);
        return f(sim_);
    }
    // Runs after every service, under the lock: a change to the drive once it shows something.
    void afterService(std::function<void(SorvexSimulator&)> f) {
        const std::lock_guard<std::mutex> hold(mutex_);
        after_ = std::move(f);
    }

private:
    void serve() {
        while (!stop_) {
            {
                const std::lock_guard<std::mutex> hold(mutex_);
                sim_.service(clock_.seconds());
                if (after_)
                    after_(sim_);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    Clock& clock_;
    SorvexSimulator sim_;
    const QString path_ = sim_.devicePath();
    std::mutex mutex_;
    std::function<void(SorvexSimulator&)> after_;
    std::atomic<bool> stop_{false};
    std::thread server_;
};
