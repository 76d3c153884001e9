#pragma once

// A TECO 7300CV drive at the far end of a pseudo-terminal, for the cases a general Modbus
// server does not produce: the drive's own exception codes, a line that echoes the request, a
// reply cut short, a bad CRC, another slave answering, or silence. It answers on a thread of
// its own, since the link waits for its replies inside libmodbus.
//
// It speaks functions 3 (one register) and 6 to slave 1, with its own CRC. The run command
// (257) and frequency command (258) move the status (288) and output frequency (292) at once,
// or the output over a number of its readings when a ramp is set.

#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QString>
#include <thread>
#include <vector>

// A drive's own time: it moves on only while the drive's thread runs, a short step a round and
// only after the drive has answered what had come, so that a line waiting on it never gives up
// on an answer the drive had no chance to send, however a loaded machine shares its time out.
class PeerTime final : public Clock {
public:
    // The most one round of the drive's thread moves its time on.
    static constexpr double kLongestStep = 0.02;
    double readSeconds() const override { return 1000.0 + seconds_.load(); }
    void sleepMs(int ms) override;
    QDateTime now() const override;
    // The drive's thread: `elapsed` real seconds since its last round.
    void moveOn(double elapsed);

private:
    std::atomic<double> seconds_{0.0};
};

class TecoSimulator {
public:
    enum class Fault {
        None,
        Silent,     // reads the request, answers nothing
        Echo,       // sends the request back unchanged
        HalfFrame,  // the first half of the reply only
        BadCrc,     // the reply's CRC is wrong
        OtherSlave, // the reply comes from slave 2
        Exception,  // writes are refused with the exception code given
        Split,      // the reply in two halves with a pause of 50 ms between them
    };

    TecoSimulator();
    ~TecoSimulator();
    TecoSimulator(const TecoSimulator&) = delete;
    TecoSimulator& operator=(const TecoSimulator&) = delete;

    QString devicePath() const { return path_; }
    // The drive's time, for the line that waits for its answers: its own unless it keeps
    // another's.
    const Clock& time() const { return *time_.load(); }
    Clock& time() { return *time_.load(); }
    // From now on the drive keeps `clock`'s time (a served board's, which a window test's
    // every wait is timed on): its late replies wait on it, and time() is it. `clock` outlives
    // the drive.
    void keepTime(Clock& clock) { time_ = &clock; }

    void setRegister(uint16_t reg, uint16_t value);
    uint16_t reg(uint16_t reg) const;
    // The output frequency climbs to the command in this many readings of it, in equal steps,
    // after each run or frequency command, rather than at once (0): a spin-up that lasts.
    void setRamp(int readings) {
        std::lock_guard lock(mutex_);
        ramp_ = readings;
    }
    // A drive that takes the run command but never reports running.
    void holdStopped(bool on) {
        std::lock_guard lock(mutex_);
        holdStopped_ = on;
    }
    // The drive trips without a word: its output stops, it reports not running, and it takes
    // run and frequency commands as before without running again.
    void trip() {
        std::lock_guard lock(mutex_);
        holdStopped_ = true;
        registers_[288] = 0;
        registers_[292] = 0;
    }
    // times < 0: every request from now on.
    void injectFault(Fault fault, uint8_t exceptionCode = 0, int times = -1);
    // From the next write to `reg` (of `value`, when given) on, that request included, `times`
    // requests (< 0: every one) get `fault`; the drive acts on none it does not answer.
    void faultAtWrite(Fault fault, uint16_t reg, std::optional<uint16_t> value, int times = -1,
                      uint8_t exceptionCode = 0) {
        std::lock_guard lock(mutex_);
        armed_ = ArmedFault{fault, reg, value, times, exceptionCode};
    }
    // The reply to the next request leaves this many seconds of the drive's time late.
    void delayNextReply(double seconds) {
        std::lock_guard lock(mutex_);
        delaySeconds_ = seconds;
    }
    // Every write of `reg` that finds the drive running is answered `seconds` of the drive's
    // time late (0: on time again); lateWrites() counts those received so far.
    void delayWritesWhileRunning(uint16_t reg, double seconds) {
        std::lock_guard lock(mutex_);
        lateRegister_ = reg;
        lateSeconds_ = seconds;
    }
    int lateWrites() const {
        std::lock_guard lock(mutex_);
        return lateWrites_;
    }
    // Another time that waits for the drive's rounds: `begins` is read as a round of the
    // drive's thread begins (before it reads the line) and `ended` told it once the round has
    // answered what it read. Empty functions: no time follows the drive.
    void followRounds(std::function<double()> begins, std::function<void(double)> ended) {
        std::lock_guard lock(mutex_);
        roundBegins_ = std::move(begins);
        roundEnded_ = std::move(ended);
    }
    // Every whole request received, CRC included.
    std::vector<QByteArray> requests() const;
    void clearRequests();

    static QByteArray crc(const QByteArray& bytes);

private:
    void run();
    QByteArray answer(const QByteArray& request, bool& split);
    void send(const QByteArray& bytes);

    int master_ = -1;
    int slave_ = -1;
    QString path_;
    mutable std::mutex mutex_;
    std::map<uint16_t, uint16_t> registers_;
    Fault fault_ = Fault::None;
    uint8_t exceptionCode_ = 0;
    int faultTimes_ = 0;
    double delaySeconds_ = 0;
    uint16_t lateRegister_ = 0;
    double lateSeconds_ = 0;
    int lateWrites_ = 0;
    bool holdStopped_ = false;
    struct ArmedFault {
        Fault fault;
        uint16_t reg;
        std::optional<uint16_t> value;
        int times;
        uint8_t exceptionCode;
    };
    std::optional<ArmedFault> armed_;
    int ramp_ = 0;
    int rampTaken_ = 0;     // readings of the output since the last command
    uint16_t rampFrom_ = 0; // the output as the last command came
    std::vector<QByteArray> requests_;
    std::function<double()> roundBegins_;
    std::function<void(double)> roundEnded_;
    PeerTime ownTime_;
    std::atomic<Clock*> time_{&ownTime_};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
