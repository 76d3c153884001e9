#pragma once

#include <cstdint>
#include <QString>

// The one road by which every part of the program talks to the motion controller: a command
// goes out with DriverSend, its reply comes back with DriverGet into the link record's
// CommandResponse and StatusArray.
class CommandLayer {
public:
    virtual ~CommandLayer() = default;
    virtual void DriverSend(const QString& cmd, bool allowEvents) = 0;
    // expected: the letter the reply must begin with ("" = any). caller and logFlag name and
    // tag the read; without showCommErrors a failed read is left to the caller, not asked again.
    virtual void DriverGet(const QString& caller, const QString& expected, bool logFlag,
                           bool showCommErrors) = 0;

    // False when the last read took no reply at all: the board was given up (lost, or the
    // operator ended the link) while a query waited for its answer. CommandResponse is then
    // empty, and the caller must not act on the numbers the link record still holds.
    virtual bool answered() const { return true; }

    // After a counter load ("L" or "l" with X and Z steps and ",0,0") and the read of its reply:
    // whether the controller took the load. Only its word counts: the reply, or, when that did
    // not come whole, the counters it reports when asked. False once it was given up meanwhile
    // (it has been told of as lost, and its counters are unknown).
    virtual bool loadTaken(int32_t /*xSteps*/, int32_t /*zSteps*/) { return answered(); }

    // While on is set an operation is under way as during a run: the pending reply read without
    // a letter check (the counters of the set-up and the jog window) is asked for again when it
    // is lost, and its failures count towards a lost board. Calls nest.
    virtual void quietReads(bool /*on*/) {}

    // Called from the event turn of a read whose reply is late (a silent board): anything sent
    // now waits behind that reply, for up to the link's time-out.
    virtual bool replyOverdue() const { return false; }

    // The stop of a run that meets a fault on the way: "Q" and its reply, before the outputs go
    // off and before any box says why.
    void StopRun() {
        DriverSend(QStringLiteral("Q"), false);
        DriverGet(QString(), QStringLiteral("Q"), true, true);
    }

    // A command and its reply, read logged and asked again where it may be.
    void SendAndGet(const QString& cmd, const QString& expected, bool allowEvents = true) {
        DriverSend(cmd, allowEvents);
        DriverGet(QString(), expected, true, true);
    }
};

// An operation under way for as long as it lives (the set-up of the board, a switch of the mode).
class QuietReads {
public:
    explicit QuietReads(CommandLayer& commands) : commands_(commands) {
        commands_.quietReads(true);
    }
    ~QuietReads() { commands_.quietReads(false); }
    QuietReads(const QuietReads&) = delete;
    QuietReads& operator=(const QuietReads&) = delete;

private:
    CommandLayer& commands_;
};

// The board's queries: commands that only read (counters, status word, stop reason, motion
// status, flags, free buffer, version) and so may be asked again when their reply is lost.
// Every other command acts on the board.
bool IsBoardQuery(const QString& cmd);
