#pragma once

#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>

// One Modbus RTU line to a single slave: a request goes out with its CRC, and the reply comes
// back whole (its expected length, or what arrived before a quiet gap) with the CRC checked.
// Only a frame from the request's slave, with its function (or that function's exception) and
// the length that function's answer has, is taken as the reply; other frames are passed over.
class ModbusLine {
public:
    enum class Outcome {
        Reply,      // the answer to the request; bytes holds it without the CRC
        NoReply,    // no answer to the request before the time-out, a part of a frame or a bad CRC
        SendFailed, // the request could not be written
        Abandoned,  // the wait was ended before the answer came (`meanwhile` said so)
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
    // request: slave address, function code and data; the CRC is appended here. After an
    // exchange that got no answer, the next one first empties the line until it has been quiet
    // for that exchange's time-out: a late answer must not pass for the next request's.
    // `meanwhile`, when given, is called again and again while the line waits (for the answer,
    // and for the quiet before the request); false ends the wait: Abandoned.
    virtual Exchange exchange(const QByteArray& request, int timeoutMs,
                              const std::function<bool()>& meanwhile = {}) = 0;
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
    explicit LibModbusLine(int quietGapMs = 100, const Clock* waitClock = nullptr);
    ~LibModbusLine() override;
    LibModbusLine(const LibModbusLine&) = delete;
    LibModbusLine& operator=(const LibModbusLine&) = delete;

    bool open(const QString& device, int baud, char parity, int dataBits, int stopBits) override;
    void close() override;
    bool isOpen() const override { return ctx_ != nullptr; }
    void setRts(bool on) override;
    void discardInput() override;
    Exchange exchange(const QByteArray& request, int timeoutMs,
                      const std::function<bool()>& meanwhile = {}) override;
    QString errorString() const override { return error_; }
    int errorNumber() const override { return errno_; }
    void setWaitClock(const Clock* clock) { waitClock_ = clock; }

private:
    int64_t nowMs() const;
    void fail(const QString& what, int err);
    // Reads and drops whatever comes until nothing has come for settleMs_ since the last answer
    // was given up (or since the last byte dropped), then empties the input. False when
    // `meanwhile` ended the wait.
    bool settle(const std::function<bool()>& meanwhile);

    _modbus* ctx_ = nullptr;
    int quietGapMs_;
    const Clock* waitClock_;
    // An exchange got no answer: a late one may still be on its way.
    bool unsettled_ = false;
    int settleMs_ = 0;
    int64_t unsettledSinceMs_ = 0; // on the wait clock
    QString error_;
    int errno_ = 0;
};
