#pragma once

#include "links/SerialSpindleDrives.h"
#include "platform/Clock.h"
#include "ServedBoardTime.h"
#include "SorvexSimulator.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

// The Sorvex drive on a thread of its own, answering on the board's clock. Only the serving
// thread touches it while it runs; the test reaches it under the lock. The board's time waits
// for its rounds (a peer of the board's time): a frame the window sent is read and answered
// before the board's time has moved on more than a step, however late a loaded machine runs
// this thread, so the window's wait for the answer lasts as long as the drive takes.
class ServedSorvex {
public:
    explicit ServedSorvex(Clock& clock) : clock_(clock) {
        sim_.serveHostApart();
        ServedBoardTime::peerRound(this, ServedBoardTime::seconds().load());
        server_ = std::thread([this] { serve(); });
    }
    ~ServedSorvex() {
        stop_ = true;
        server_.join();
        ServedBoardTime::peerGone(this);
    }
    ServedSorvex(const ServedSorvex&) = delete;
    ServedSorvex& operator=(const ServedSorvex&) = delete;

    QString devicePath() const { return path_; }
    template <class F> auto onDrive(F f) {
        const std::lock_guard<std::mutex> hold(mutex_);
        return f(sim_);
    }
    // Every frame the drive has read, and a fresh start of that list.
    QStringList frames() {
        return onDrive([](SorvexSimulator& sim) { return sim.frames(); });
    }
    void clearFrames() {
        onDrive([](SorvexSimulator& sim) {
            sim.clearFrames();
            return 0;
        });
    }
    // Runs after every service, under the lock: a change to the drive once it shows something.
    void afterService(std::function<void(SorvexSimulator&)> f) {
        const std::lock_guard<std::mutex> hold(mutex_);
        after_ = std::move(f);
    }

private:
    void serve() {
        while (!stop_) {
            // Taken before the line is read: whatever the window wrote by then is answered in
            // this round, or its reply is due later in the drive's own answer time.
            const double roundAt = ServedBoardTime::seconds().load();
            {
                const std::lock_guard<std::mutex> hold(mutex_);
                sim_.service(clock_.seconds());
                if (after_)
                    after_(sim_);
            }
            ServedBoardTime::peerRound(this, roundAt);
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

// A window rig's part that serves the drive; it comes before the window that talks to it.
struct SorvexHolder {
    explicit SorvexHolder(Clock& clock) : sorvex(clock) {}
    ServedSorvex sorvex;
};

// The box the Sorvex link shows on a drive fault.
inline bool spindleBox(const QString& text) {
    return text.startsWith(QStringLiteral("Spindle Communication Error."));
}

// The window's spindle driven by the served Sorvex drive `sorvex` on COM2, connected as the
// set-up's Accept connects it. `Rig`: a ServedBoardWindow.
template <class Rig> void driveTheSpindleBySorvex(Rig& r, ServedSorvex& sorvex) {
    MachineSettings& s = r.state.Settings;
    s.SerialSpindleControl = 1;
    s.Teco7300CVSpindle = false;
    s.SpindleControlComPort = 2;
    s.SerialSpindleBaudRate = QStringLiteral("9600");
    s.SerialSpindleCommSettings = QStringLiteral("E");
    s.GearSelectionRpm = 780;
    r.devices.spindleDevices[2] = sorvex.devicePath();
    ConnectSerialSpindleDrive(s, r.state.SpindleLink, r.w.engine().linkStartup());
}

// The same, for a rig that is also a SorvexHolder.
template <class Rig> void driveTheSpindleBySorvex(Rig& r) {
    driveTheSpindleBySorvex(r, r.sorvex);
}
