/*
 * Plays a drive behind a pseudo-terminal. A thread started in the constructor polls the master
 * side in 1 ms rounds, cuts the input into 8-byte requests, and answer() builds each reply from
 * the register map and from any fault set through the header's setters. All of this runs under one
 * mutex shared with the test thread. A reply may be held back on the drive's clock, whose own time
 * moves only in roundOver(), so the wait for a late reply drives that clock itself. The round
 * callbacks are told after each round, so another clock can follow the drive.
 */
#include "TecoSimulator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

TecoSimulator::TecoSimulator() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    path_ = QString::fromLocal8Bit(name);
    // Raw mode on the slave end keeps the terminal from echoing or translating bytes, so frames
    // pass through unchanged both ways.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Started last, once both ends are set up, since run() uses them at once.
    thread_ = std::thread([this] { run(); });
}

TecoSimulator::~TecoSimulator() {
    // The flag is set before the join because the loop checks it every round, and the wait for a
    // late reply checks it too. The ends are closed only once the thread can no longer touch them.
    stop_ = true;
    thread_.join();
    ::close(master_);
    ::close(slave_);
}

// The Modbus CRC-16 over the bytes, returned low byte first as it goes on the wire.
QByteArray TecoSimulator::crc(const QByteArray& bytes) {
    uint16_t c = 0xFFFF;
    for (const char b : bytes) {
        c ^= static_cast<uint8_t>(b);
        for (int i = 0; i < 8; ++i)
            c = (c & 1) ? uint16_t((c >> 1) ^ 0xA001) : uint16_t(c >> 1);
    }
    QByteArray out;
    out.append(char(c & 0xff));
    out.append(char(c >> 8));
    return out;
}

void TecoSimulator::setRegister(uint16_t reg, uint16_t value) {
    std::lock_guard lock(mutex_);
    registers_[reg] = value;
}

// An unset register reads 0, and reading it does not add it to the map.
uint16_t TecoSimulator::reg(uint16_t reg) const {
    std::lock_guard lock(mutex_);
    const auto it = registers_.find(reg);
    return it == registers_.end() ? 0 : it->second;
}

void TecoSimulator::injectFault(Fault fault, uint8_t exceptionCode, int times) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    exceptionCode_ = exceptionCode;
    faultTimes_ = times;
}

std::vector<QByteArray> TecoSimulator::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TecoSimulator::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

QByteArray TecoSimulator::answer(const QByteArray& request, bool& split) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const auto u8 = [&request](int i) { return static_cast<uint8_t>(request.at(i)); };
    // The request is recorded before this check, so a frame with a bad CRC or for another slave
    // still shows in requests() but gets no reply.
    if (crc(request.left(6)) != request.mid(6, 2) || u8(0) != 1)
        return {};
    const uint8_t function = u8(1);
    const auto reg = uint16_t(u8(2) << 8 | u8(3));
    const auto value = uint16_t(u8(4) << 8 | u8(5));

    // The armed fault takes over on its write before the fault count below is taken, so the
    // triggering write is itself the first faulted request.
    if (armed_ && function == 6 && reg == armed_->reg &&
        (!armed_->value || value == *armed_->value)) {
        fault_ = armed_->fault;
        faultTimes_ = armed_->times;
        exceptionCode_ = armed_->exceptionCode;
        armed_.reset();
    }
    Fault fault = Fault::None;
    // A count below 0 never counds down, so the fault stays; a positive count clears the fault on
    // its last use.
    if (fault_ != Fault::None && faultTimes_ != 0) {
        fault = fault_;
        if (faultTimes_ > 0 && --faultTimes_ == 0)
            fault_ = Fault::None;
    }
    split = fault == Fault::Split;
    // Silent, Echo and Exception return before the write below, so the drive acts on none of these
    // requests, while the other faults still apply a write.
    if (fault == Fault::Silent)
        return {};
    if (fault == Fault::Echo)
        return request;

    QByteArray reply;
    reply.append(char(fault == Fault::OtherSlave ? 2 : 1));
    if (fault == Fault::Exception && function == 6) {
        reply.append(char(0x86));
        reply.append(char(exceptionCode_));
    } else if (function == 3) {
        // A ramp moves the output on by a step at each reading of it, to the command at last.
        if (reg == 292 && ramp_ > 0 && (registers_[288] & 1)) {
            const int target = registers_[258];
            rampTaken_ = std::min(rampTaken_ + 1, ramp_ + 1);
            registers_[292] = uint16_t(rampFrom_ + (target - rampFrom_) * rampTaken_ / (ramp_ + 1));
        }
        // Always one register: the count in the request is not read.
        const uint16_t v = registers_.count(reg) ? registers_[reg] : 0;
        reply.append(char(3));
        reply.append(char(2));
        reply.append(char(v >> 8));
        reply.append(char(v & 0xff));
    } else if (function == 6) {
        // The delay is only noted here; run() takes it after the reply is built.
        if (lateSeconds_ > 0 && reg == lateRegister_ && (registers_[288] & 1)) {
            delaySeconds_ = lateSeconds_;
            ++lateWrites_;
        }
        registers_[reg] = value;
        if (reg == 257) {
            const bool running = !holdStopped_ && (value == 9 || value == 11);
            // An output that is already running is kept as the ramp's start, so with a ramp a
            // repeated run command does not drop it to zero.
            const uint16_t before = (registers_[288] & 1) ? registers_[292] : 0;
            registers_[288] = running ? 1 : 0;
            // Stopped gives 0; running without a ramp gives the command at once; running with a
            // ramp keeps the output as it was and climbs from there.
            registers_[292] = running && ramp_ == 0 ? registers_[258] : running ? before : 0;
            rampFrom_ = registers_[292];
            rampTaken_ = 0;
        } else if (reg == 258 && (registers_[288] & 1)) {
            if (ramp_ == 0)
                registers_[292] = value;
            rampFrom_ = registers_[292];
            rampTaken_ = 0;
        }
        // A write is answered with the request's first six bytes, as Modbus function 6 echoes
        // them.
        reply = request.left(6);
        if (fault == Fault::OtherSlave)
            reply[0] = char(2);
    } else {
        // Any other function gets exception 1.
        reply.append(char(function | 0x80));
        reply.append(char(1));
    }
    QByteArray check = crc(reply);
    if (fault == Fault::BadCrc)
        check[0] = char(check.at(0) ^ 0x5a);
    reply += check;
    // The cut comes after the CRC is added, so the half holds no valid check.
    if (fault == Fault::HalfFrame)
        reply = reply.left(reply.size() / 2);
    return reply;
}

void TecoSimulator::send(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // On EAGAIN or EINTR it retries at once; any other error drops the rest of the reply.
        const ssize_t w = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (w > 0)
            done += w;
        else if (errno != EAGAIN && errno != EINTR)
            break;
    }
}

void PeerTime::sleepMs(int ms) {
    const double until = seconds() + ms / 1000.0;
    while (seconds() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

QDateTime PeerTime::now() const {
    return QDateTime(QDate(2026, 1, 5), QTime(8, 0, 0))
        .addMSecs(qRound64((seconds() - 1000.0) * 1000));
}

void PeerTime::moveOn(double elapsed) {
    // Clamped to 0 through kLongestStep: a thread held off for half a second still moves its time
    // by only 0.02 s, so a waiting line never sees time jump past an answer not yet sent.
    const double step = std::min(kLongestStep, std::max(0.0, elapsed));
    double was = seconds_.load();
    // The compare-exchange loop adds the step as one atomic change, and a failed exchange reloads
    // `was`.
    while (!seconds_.compare_exchange_weak(was, was + step)) {
    }
}

void TecoSimulator::run() {
    QByteArray inbox;
    auto last = std::chrono::steady_clock::now();
    // Where another time follows the drive's rounds: read as the next round begins, before
    // the line is read. (Told under the lock, so that none is told once it is taken away.)
    double roundAt = 0;
    const auto nextRound = [&] {
        std::lock_guard lock(mutex_);
        roundAt = roundBegins_ ? roundBegins_() : 0;
    };
    // Read once before the first round, so roundAt is ready for the first roundOver().
    nextRound();
    // The drive's time moves on by the round just gone, once what came in it is answered.
    const auto roundOver = [&] {
        const auto now = std::chrono::steady_clock::now();
        ownTime_.moveOn(std::chrono::duration<double>(now - last).count());
        last = now;
        {
            std::lock_guard lock(mutex_);
            if (roundEnded_)
                roundEnded_(roundAt);
        }
        nextRound();
    };
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        // Short rounds: a time that follows them is held back no longer than one.
        if (::poll(&p, 1, 1) <= 0) {
            roundOver();
            continue;
        }
        char buf[256];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) {
            roundOver();
            continue;
        }
        inbox.append(buf, n);
        // Both requests the link sends are eight bytes long.
        while (inbox.size() >= 8) {
            bool split = false;
            const QByteArray reply = answer(inbox.left(8), split);
            inbox.remove(0, 8);
            double late = 0;
            {
                std::lock_guard lock(mutex_);
                // Takes the delay and resets it to 0, so it applies to this one reply only.
                std::swap(late, delaySeconds_);
            }
            // A late reply waits on the drive's time, which moves on meanwhile.
            const Clock& clock = time();
            for (const double due = clock.seconds() + late; !stop_ && clock.seconds() < due;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Without roundOver here, the drive's own time would not move during the wait and
                // the loop would never end.
                roundOver();
            }
            const qsizetype half = split ? reply.size() / 2 : reply.size();
            send(reply.left(half));
            if (split) {
                // Real time, not the drive's time.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                send(reply.mid(half));
            }
        }
        roundOver();
    }
}
