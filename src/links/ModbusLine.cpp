#include "links/ModbusLine.h"

#include "platform/Clock.h"

#include <modbus.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The longest the line looks at the device without asking the wait clock the time: a wait
// clock may run faster or slower than the system's.
constexpr int kWaitSliceMs = 5;

uint8_t at(const QByteArray& b, int i) {
    return static_cast<uint8_t>(b.at(i));
}

// The length, without the CRC, of the answer to a request, or 0 when the function's answer
// carries its own length (functions this line does not know).
int answerLength(const QByteArray& request) {
    switch (at(request, 1)) {
    case 0x01:
    case 0x02: {
        const int count = request.size() >= 6 ? at(request, 4) << 8 | at(request, 5) : 0;
        return 3 + (count + 7) / 8;
    }
    case 0x03:
    case 0x04: {
        const int count = request.size() >= 6 ? at(request, 4) << 8 | at(request, 5) : 0;
        return 3 + 2 * count;
    }
    case 0x05:
    case 0x06:
    case 0x0F:
    case 0x10:
        return 6;
    default:
        return 0;
    }
}

// Whether a frame (without its CRC) answers the request: the same slave, and the request's
// function with its answer's length, or that function's exception.
bool answers(const QByteArray& request, const QByteArray& frame) {
    if (frame.size() < 3 || request.size() < 2 || at(frame, 0) != at(request, 0))
        return false;
    const uint8_t function = at(request, 1);
    if (at(frame, 1) == (function | 0x80))
        return frame.size() == 3;
    if (at(frame, 1) != function)
        return false;
    const int length = answerLength(request);
    return length == 0 || frame.size() == length;
}

} // namespace

LibModbusLine::LibModbusLine(int quietGapMs, const Clock* waitClock)
    : quietGapMs_(quietGapMs), waitClock_(waitClock) {}

int64_t LibModbusLine::nowMs() const {
    return waitClock_ ? int64_t(waitClock_->seconds() * 1000.0) : steadyMs();
}

LibModbusLine::~LibModbusLine() {
    close();
}

void LibModbusLine::fail(const QString& what, int err) {
    errno_ = err;
    error_ = what + QStringLiteral(": ") + QString::fromLocal8Bit(modbus_strerror(err));
}

bool LibModbusLine::open(const QString& device, int baud, char parity, int dataBits, int stopBits) {
    close();
    error_.clear();
    errno_ = 0;
    const QByteArray path = device.toLocal8Bit();
    modbus_t* ctx = modbus_new_rtu(path.constData(), baud, parity, dataBits, stopBits);
    if (ctx == nullptr) {
        fail(device, errno);
        return false;
    }
    modbus_set_slave(ctx, 1);
    if (modbus_connect(ctx) == -1) {
        fail(device, errno);
        modbus_free(ctx);
        return false;
    }
    // A second program on the same line would steal the replies: the lock makes the port busy
    // for everyone else, as the other serial links do.
    if (::flock(modbus_get_socket(ctx), LOCK_EX | LOCK_NB) != 0) {
        fail(device, errno == EWOULDBLOCK ? EBUSY : errno);
        modbus_close(ctx);
        modbus_free(ctx);
        return false;
    }
    ctx_ = ctx;
    modbus_set_byte_timeout(ctx_, 0, uint32_t(quietGapMs_) * 1000u);
    return true;
}

void LibModbusLine::close() {
    unsettled_ = false;
    if (ctx_ == nullptr)
        return;
    ::flock(modbus_get_socket(ctx_), LOCK_UN);
    modbus_close(ctx_);
    modbus_free(ctx_);
    ctx_ = nullptr;
}

void LibModbusLine::setRts(bool on) {
    if (ctx_ == nullptr)
        return;
    int bit = TIOCM_RTS;
    ::ioctl(modbus_get_socket(ctx_), on ? TIOCMBIS : TIOCMBIC, &bit);
}

void LibModbusLine::discardInput() {
    if (ctx_ != nullptr)
        ::tcflush(modbus_get_socket(ctx_), TCIFLUSH);
}

bool LibModbusLine::settle(const std::function<bool()>& meanwhile) {
    unsettled_ = false;
    const int fd = modbus_get_socket(ctx_);
    const int64_t begin = nowMs();
    int64_t lastByte = unsettledSinceMs_;
    // A line that never falls quiet (noise) holds the next request back a few periods at most.
    const int64_t latest = begin + 5 * int64_t(settleMs_);
    for (;;) {
        char buf[256];
        ssize_t got = 0;
        while ((got = ::read(fd, buf, sizeof buf)) > 0)
            lastByte = nowMs();
        const int64_t now = nowMs();
        const int64_t wait = std::min(lastByte + settleMs_, latest) - now;
        if (wait <= 0)
            break;
        if (meanwhile && !meanwhile()) {
            // Still unsettled: the next request waits for the quiet again.
            unsettled_ = true;
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(std::min<int64_t>(wait, kWaitSliceMs))) < 0 && errno != EINTR)
            break;
    }
    discardInput();
    return true;
}

ModbusLine::Exchange LibModbusLine::exchange(const QByteArray& request, int timeoutMs,
                                             const std::function<bool()>& meanwhile) {
    Exchange out;
    if (ctx_ == nullptr) {
        fail(QStringLiteral("Port not open"), EBADF);
        out.outcome = Outcome::SendFailed;
        return out;
    }
    if (unsettled_ && !settle(meanwhile)) {
        out.outcome = Outcome::Abandoned;
        return out;
    }
    const auto* raw = reinterpret_cast<const uint8_t*>(request.constData());
    if (modbus_send_raw_request(ctx_, raw, int(request.size())) == -1) {
        fail(QStringLiteral("write"), errno);
        out.outcome = Outcome::SendFailed;
        return out;
    }
    const int64_t deadline = nowMs() + timeoutMs;
    const auto giveUp = [&] {
        // A bad CRC leaves the rest of the frame on the line, and a late answer may still come:
        // neither must open the next reply.
        discardInput();
        unsettled_ = true;
        settleMs_ = timeoutMs;
        unsettledSinceMs_ = nowMs();
        return out;
    };
    const int fd = modbus_get_socket(ctx_);
    for (;;) {
        // The answer is waited for here, its first byte at most a slice at a time, so that
        // the time-out is the wait clock's; once a byte has come libmodbus reads the frame,
        // which the quiet gap ends.
        const int64_t left = deadline - nowMs();
        if (left <= 0)
            return giveUp();
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<int64_t>(left, kWaitSliceMs)));
        if (ready < 0 && errno != EINTR) {
            errno_ = errno;
            return giveUp();
        }
        if (ready <= 0) {
            if (meanwhile && !meanwhile()) {
                giveUp();
                out.outcome = Outcome::Abandoned;
                return out;
            }
            continue;
        }
        modbus_set_response_timeout(ctx_, uint32_t(quietGapMs_ / 1000),
                                    uint32_t(quietGapMs_ % 1000) * 1000u);
        uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
        const int n = modbus_receive_confirmation(ctx_, reply);
        if (n == -1) {
            errno_ = errno;
            return giveUp();
        }
        // 0: a whole frame from another slave, which libmodbus passes over.
        if (n <= 2)
            continue;
        const QByteArray frame(reinterpret_cast<const char*>(reply), n - 2);
        if (!answers(request, frame))
            continue;
        out.outcome = Outcome::Reply;
        out.bytes = frame;
        return out;
    }
}
