#include "links/ModbusLine.h"

#include <modbus.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

LibModbusLine::LibModbusLine(int quietGapMs) : quietGapMs_(quietGapMs) {}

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

ModbusLine::Exchange LibModbusLine::exchange(const QByteArray& request, int timeoutMs) {
    Exchange out;
    if (ctx_ == nullptr) {
        fail(QStringLiteral("Port not open"), EBADF);
        out.outcome = Outcome::SendFailed;
        return out;
    }
    modbus_set_response_timeout(ctx_, uint32_t(timeoutMs / 1000),
                                uint32_t(timeoutMs % 1000) * 1000u);
    const auto* raw = reinterpret_cast<const uint8_t*>(request.constData());
    if (modbus_send_raw_request(ctx_, raw, int(request.size())) == -1) {
        fail(QStringLiteral("write"), errno);
        out.outcome = Outcome::SendFailed;
        return out;
    }
    uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
    const int n = modbus_receive_confirmation(ctx_, reply);
    if (n <= 2) {
        // A bad CRC leaves the rest of the frame on the line; it must not open the next reply.
        if (n == -1)
            errno_ = errno;
        discardInput();
        return out;
    }
    out.outcome = Outcome::Reply;
    out.bytes = QByteArray(reinterpret_cast<const char*>(reply), n - 2);
    return out;
}
