#pragma once

// A Sorvex drive at the far end of a pseudo-terminal. Like the board simulator it runs no
// thread: it reads and answers inside service(), which SorvexClock calls on every sleep of the
// code under test, so a run is deterministic.
//
// Frames: "::01?1" + command + data + payload + two check characters + CR. It checks the
// check characters, records each frame and answers:
//   CLC nn      echo of the digits ("01" to the probe CLC 01); 21/20 run, 11 stop, 00 release
//   FVW ppp v   echo of the parameter; 025 sets the frequency (0.01 Hz), any other is kept
//   FVR ppp     the parameter's value (006 the maximum frequency, Hz) right-aligned in six
//   SMR 1       the output frequency in Hz with two decimals, right-aligned in six
// The output frequency follows the command at once while the drive runs (or after a number of
// readings when a ramp is set), and is 0 when stopped.
// A tripped drive (trip()) has stopped its output and answers every frame as before: it takes
// speeds, reads 0 Hz and does not run again until it is reset (CLC 30).
//
// Replies leave in the order of their frames, each once the test clock has reached its time:
// the drive's answer time after the frame (none at first), later for a reply made late, and
// every reply after a late one waits behind it, as a drive that answers one frame at a time
// does.

#include "platform/Clock.h"
#include "PseudoTerminal.h"

#include <deque>
#include <map>
#include <QByteArray>
#include <QString>
#include <QStringList>

class SorvexSimulator {
public:
    enum class Fault {
        None,
        Silent,       // answers nothing
        Error,        // an error reply with the code given
        HalfFrame,    // the reply without its carriage return
        Garbage,      // noise before the reply
        TripleColon,  // the reply begins with ":::"
        WrongEcho,    // the reply echoes no command the drive knows
        OtherCommand, // the reply is one to another frame (CLC 11)
    };

    SorvexSimulator();
    ~SorvexSimulator();
    SorvexSimulator(const SorvexSimulator&) = delete;
    SorvexSimulator& operator=(const SorvexSimulator&) = delete;

    QString devicePath() const { return pty_.path(); }
    // Reads and answers what the host wrote, and sends the replies whose time has come; `now`
    // is the test clock's time in seconds (the overload without it keeps the last time given).
    void service(double now);
    void service() { service(now_); }
    void hostWrote(qsizetype n) { expectedFromHost_ += n; }
    // The host runs on a thread of its own (a window under test) and reads when it likes; its
    // port is a plain terminal port that tells the drive nothing.
    void serveHostApart() { pty_.hostReadsApart(); }

    // times < 0: every frame from now on. With a command ("SMR"), only the replies to frames
    // of that command have the fault.
    void injectFault(Fault fault, int errorCode = 0, int times = -1,
                     const QByteArray& command = {});
    // How long the drive takes over each frame before its reply leaves (0 at first).
    void setAnswerTime(double seconds) { answerSeconds_ = seconds; }
    // The next reply to a frame of this command leaves this many seconds late.
    void delayNextReply(const QByteArray& command, double seconds) {
        delayCommand_ = command;
        delaySeconds_ = seconds;
    }
    void setParameter(int parameter, int value) { params_[parameter] = value; }
    int parameter(int parameter) const;
    // Readings of SMR 1 before the output reaches the command.
    void setRamp(int readings) { ramp_ = readings; }
    // The drive trips (a motor overload, say) without a word: its output stops.
    void trip() {
        tripped_ = true;
        running_ = false;
        outputHundredths_ = 0;
    }
    bool tripped() const { return tripped_; }
    void setMaxHz(int hz) { params_[6] = hz; }
    // Answers only while the host's line runs at this rate, as a drive set to another hears
    // only noise. (A pseudo-terminal keeps 8 data bits without parity whatever the host asks,
    // so the rate is the line setting it can tell apart.)
    void answerOnlyAt(int baud) { onlyBaud_ = baud; }

    // Frames received, without the carriage return; frames with a wrong check are marked "BAD ".
    const QStringList& frames() const { return frames_; }
    void clearFrames() { frames_.clear(); }
    // Whether the host waits on the drive: a frame written and not yet taken, or a reply owed.
    bool owesReply() const {
        return expectedFromHost_ > 0 || !inbox_.isEmpty() || !outbox_.empty();
    }
    bool running() const { return running_; }
    int direction() const { return direction_; }
    double outputHz() const { return outputHundredths_ / 100.0; }

private:
    void handle(const QByteArray& frame);
    void reply(const QByteArray& body);
    void sendDueReplies();
    bool hostLineHeard() const;

    struct Outgoing {
        double due;
        QByteArray bytes;
    };

    PseudoTerminal pty_;
    QByteArray inbox_;
    qsizetype expectedFromHost_ = 0;
    Fault fault_ = Fault::None;
    int errorCode_ = 0;
    int faultTimes_ = 0;
    QByteArray faultCommand_;
    QByteArray delayCommand_;
    double delaySeconds_ = 0;
    double answerSeconds_ = 0;
    double now_ = 0;
    std::deque<Outgoing> outbox_;
    QStringList frames_;
    std::map<int, int> params_;
    bool running_ = false;
    bool tripped_ = false;
    int direction_ = 0;
    int outputHundredths_ = 0;
    int ramp_ = 0;
    int rampLeft_ = 0;
    int onlyBaud_ = 0;
};

// The test clock: every sleep of the link lets the drive read and answer.
class SorvexClock final : public Clock {
public:
    explicit SorvexClock(SorvexSimulator& drive) : drive_(drive) {}
    double readSeconds() const override { return now_; }
    void sleepMs(int ms) override {
        now_ += ms / 1000.0;
        drive_.service(now_);
    }
    QDateTime now() const override { return {}; }

private:
    SorvexSimulator& drive_;
    double now_ = 100.0;
};

// The link's port on the simulator's device; it tells the drive what it wrote.
using SorvexLine = HostLine<SorvexSimulator>;
