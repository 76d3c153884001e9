#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

// One Modbus RTU line to a single slave: a request goes out with its CRC, and the reply comes
// back whole (its expected length, or what arrived before a quiet gap) with the CRC checked.
// Only a frame from the request's slave, with its function (or that function's exception) and
// the length that function's answer has, is taken as the reply; other frames are passed over.
// The line itself never waits for the drive: its caller waits (MachineWait, on the line's
// clock) and asks it on every turn whether the answer, or the quiet before a request, is there.
class ModbusLine {
public:
    enum class Outcome {
        Reply,      // the answer to the request; bytes holds it without the CRC
        NoReply,    // no answer to the request before the time-out, a part of a frame or a bad CRC
        SendFailed, // the request could not be written
        Abandoned,  // the wait was ended before the answer came (a stop)
    };
    struct Exchange {
        Outcome outcome = Outcome::NoReply;
        QByteArray bytes;
    };

    virtual ~ModbusLine() = default;
    // Opens the device with the given line; false when it is absent, busy or refuses the line
    // (errorString and errorNumber say which).
    virtual bool open(const QString& device, int baud, char parity, int dataBits, int stopBits) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void setRts(bool on) = 0;
    // Drops whatever waits in the input, so an old reply is not taken for the next one.
    virtual void discardInput() = 0;
    // After an answer given up (giveUp), whether the line has since been quiet for that
    // answer's time-out (or five of them have passed), so that a late answer cannot pass for
    // the next request's; what comes meanwhile is read and dropped. True at once otherwise.
    virtual bool quiet() = 0;
    // request: slave address, function code and data; the CRC is appended here. False when it
    // could not be written.
    virtual bool send(const QByteArray& request) = 0;
    // The answer to the request last sent, as far as it has come, without waiting for more
    // than the rest of a frame already begun: nullopt while nothing whole has come, else a
    // Reply, or NoReply for a part of a frame or a bad CRC.
    virtual std::optional<Exchange> receive(const QByteArray& request) = 0;
    // The answer to the request last sent, awaited timeoutMs, is no longer waited for: the next
    // request waits for the quiet first.
    virtual void giveUp(int timeoutMs) = 0;
    // The time an answer is awaited on, and slept on between two looks at the line.
    virtual Clock& clock() = 0;
    virtual QString errorString() const = 0;
    // The system error number of the last failure (errno), 0 when none.
    virtual int errorNumber() const = 0;
};

struct _modbus;
class Clock;

// The line on libmodbus: its RTU framing, CRC and whole-frame reply reading.
class LibModbusLine final : public ModbusLine {
public:
    // quietGapMs ends a reply that stops short of its expected length. `waitClock`: the time
    // the wait for an answer and the quiet before the next request are measured on, when it is
    // not the system's (a drive simulator's own time, which stands while it is not running).
    explicit LibModbusLine(int quietGapMs = 100, Clock* waitClock = nullptr);
    ~LibModbusLine() override;
    LibModbusLine(const LibModbusLine&) = delete;
    LibModbusLine& operator=(const LibModbusLine&) = delete;

    bool open(const QString& device, int baud, char parity, int dataBits, int stopBits) override;
    void close() override;
    bool isOpen() const override { return ctx_ != nullptr; }
    void setRts(bool on) override;
    void discardInput() override;
    bool quiet() override;
    bool send(const QByteArray& request) override;
    std::optional<Exchange> receive(const QByteArray& request) override;
    void giveUp(int timeoutMs) override;
    Clock& clock() override { return waitClock_ ? *waitClock_ : steady_; }
    QString errorString() const override { return error_; }
    int errorNumber() const override { return errno_; }
    void setWaitClock(Clock* clock) { waitClock_ = clock; }

private:
    int64_t nowMs();
    void fail(const QString& what, int err);

    _modbus* ctx_ = nullptr;
    int quietGapMs_;
    Clock* waitClock_;
    SteadyClock steady_;
    // An exchange got no answer: a late one may still be on its way.
    bool unsettled_ = false;
    int settleMs_ = 0;
    int64_t unsettledSinceMs_ = 0; // on the wait clock
    // The quiet awaited since (on the wait clock), and the last byte dropped meanwhile.
    std::optional<int64_t> quietSinceMs_;
    int64_t lastDroppedMs_ = 0;
    QString error_;
    int errno_ = 0;
};
