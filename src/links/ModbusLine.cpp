#include "links/ModbusLine.h"

#include "platform/Clock.h"

#include <modbus.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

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

LibModbusLine::LibModbusLine(int quietGapMs, Clock* waitClock)
    : quietGapMs_(quietGapMs), waitClock_(waitClock) {}

int64_t LibModbusLine::nowMs() {
    return int64_t(clock().seconds() * 1000.0);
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
    quietSinceMs_.reset();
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

bool LibModbusLine::quiet() {
    if (!unsettled_ || ctx_ == nullptr)
        return true;
    const int64_t now = nowMs();
    if (!quietSinceMs_) {
        quietSinceMs_ = now;
        lastDroppedMs_ = unsettledSinceMs_;
    }
    char buf[256];
    while (::read(modbus_get_socket(ctx_), buf, sizeof buf) > 0)
        lastDroppedMs_ = now;
    // A line that never falls quiet (noise) holds the next request back a few periods at most.
    const int64_t latest = *quietSinceMs_ + 5 * int64_t(settleMs_);
    if (now < std::min(lastDroppedMs_ + settleMs_, latest))
        return false;
    discardInput();
    unsettled_ = false;
    quietSinceMs_.reset();
    return true;
}

bool LibModbusLine::send(const QByteArray& request) {
    if (ctx_ == nullptr) {
        fail(QStringLiteral("Port not open"), EBADF);
        return false;
    }
    const auto* raw = reinterpret_cast<const uint8_t*>(request.constData());
    if (modbus_send_raw_request(ctx_, raw, int(request.size())) == -1) {
        fail(QStringLiteral("write"), errno);
        return false;
    }
    return true;
}

void LibModbusLine::giveUp(int timeoutMs) {
    // A bad CRC leaves the rest of the frame on the line, and a late answer may still come:
    // neither must open the next reply.
    discardInput();
    unsettled_ = true;
    settleMs_ = timeoutMs;
    unsettledSinceMs_ = nowMs();
    quietSinceMs_.reset();
}

std::optional<ModbusLine::Exchange> LibModbusLine::receive(const QByteArray& request) {
    Exchange out;
    if (ctx_ == nullptr)
        return out;
    // Nothing has come: the caller's wait goes on. Once a byte has come libmodbus reads the
    // frame, which the quiet gap ends.
    pollfd p{modbus_get_socket(ctx_), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return std::nullopt;
    modbus_set_response_timeout(ctx_, uint32_t(quietGapMs_ / 1000),
                                uint32_t(quietGapMs_ % 1000) * 1000u);
    uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
    const int n = modbus_receive_confirmation(ctx_, reply);
    if (n == -1) {
        errno_ = errno;
        return out;
    }
    // 0: a whole frame from another slave, which libmodbus passes over; a frame that answers
    // something else is passed over too.
    if (n <= 2)
        return std::nullopt;
    const QByteArray frame(reinterpret_cast<const char*>(reply), n - 2);
    if (!answers(request, frame))
        return std::nullopt;
    out.outcome = Outcome::Reply;
    out.bytes = frame;
    return out;
}
