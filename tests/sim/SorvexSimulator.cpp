/*
 * Simulates the drive without a thread. service takes the bytes the host reported writing, cuts
 * them at each carriage return into frames, and passes each to handle. handle checks, records and
 * acts on the frame, then calls reply, which builds the answer, applies any injected fault and
 * queues it with a due time. sendDueReplies releases queued replies once the clock reaches them.
 * Run state and parameters are shared between handle and the SMR readings.
 */
#include "SorvexSimulator.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The check is the byte sum's complement mod 256 in two upper-case hex digits: a sum of 500 leaves
// 244, giving 12, "0C"; a sum that is a multiple of 256 gives "00", not "100", thanks to the outer
// modulo.
QByteArray checkOf(const QByteArray& body) {
    int sum = 0;
    for (const char c : body)
        sum += static_cast<unsigned char>(c);
    return QByteArray::number((256 - sum % 256) % 256, 16).toUpper().rightJustified(2, '0');
}

// Pads on the left with spaces; a value longer than six is kept whole, not cut.
QByteArray sixWide(const QByteArray& s) {
    return s.rightJustified(6, ' ');
}

} // namespace

SorvexSimulator::SorvexSimulator() {
    // Parameter 6, the maximum frequency, starts at 60 Hz.
    params_[6] = 60;
}

SorvexSimulator::~SorvexSimulator() = default;

int SorvexSimulator::parameter(int p) const {
    const auto it = params_.find(p);
    // A parameter never written reads 0.
    return it == params_.end() ? 0 : it->second;
}

void SorvexSimulator::injectFault(Fault fault, int errorCode, int times,
                                  const QByteArray& command) {
    fault_ = fault;
    errorCode_ = errorCode;
    faultTimes_ = times;
    faultCommand_ = command;
}

void SorvexSimulator::service(double now) {
    // The clock never goes back: an earlier time keeps the later one.
    now_ = std::max(now_, now);
    // Waits for as many bytes as the host reported, then resets the count; a frame without its
    // carriage return yet stays in inbox_ for the next call.
    inbox_.append(pty_.readCrossed(expectedFromHost_));
    expectedFromHost_ = 0;
    for (;;) {
        const qsizetype end = inbox_.indexOf('\r');
        if (end < 0)
            break;
        const QByteArray frame = inbox_.left(end);
        inbox_.remove(0, end + 1);
        handle(frame);
    }
    sendDueReplies();
}

void SorvexSimulator::sendDueReplies() {
    // Stops at the first reply not yet due, so a late reply holds back every one queued behind it.
    while (!outbox_.empty() && outbox_.front().due <= now_) {
        // The answer must be readable at the host's end before the host looks for it.
        pty_.sendReadable(outbox_.front().bytes);
        outbox_.pop_front();
    }
}

bool SorvexSimulator::hostLineHeard() const {
    // 0 means any rate is heard; a failing tcgetattr means nothing is heard, and a rate other than
    // 4800, 19200 or 38400 is compared with 9600.
    if (onlyBaud_ == 0)
        return true;
    termios t{};
    if (::tcgetattr(pty_.slave(), &t) != 0)
        return false;
    const speed_t wanted = onlyBaud_ == 4800    ? B4800
                           : onlyBaud_ == 19200 ? B19200
                           : onlyBaud_ == 38400 ? B38400
                                                : B9600;
    return ::cfgetospeed(&t) == wanted;
}

void SorvexSimulator::reply(const QByteArray& body) {
    // On an unheard line the frame is still recorded but gets no answer.
    if (!hostLineHeard())
        return;
    const QByteArray command = body.mid(4, 3);
    Fault fault = Fault::None;
    // A negative count keeps the fault for good; a positive one counts down only on matching
    // replies and clears the fault at zero.
    if (fault_ != Fault::None && faultTimes_ != 0 &&
        (faultCommand_.isEmpty() || faultCommand_ == command)) {
        fault = fault_;
        if (faultTimes_ > 0 && --faultTimes_ == 0)
            fault_ = Fault::None;
    }
    QByteArray out;
    switch (fault) {
    case Fault::Silent:
        return;
    case Fault::Error: {
        const QByteArray b = "01%1" + QByteArray::number(errorCode_).rightJustified(2, '0');
        out = "::" + b + checkOf(b) + "\r";
        break;
    }
    case Fault::WrongEcho: {
        const QByteArray b = "01?1XYZ00";
        out = "::" + b + checkOf(b) + "\r";
        break;
    }
    case Fault::OtherCommand: {
        const QByteArray b = "01?1CLC11";
        out = "::" + b + checkOf(b) + "\r";
        break;
    }
    default:
        out = "::" + body + checkOf(body) + "\r";
        break;
    }
    if (fault == Fault::HalfFrame)
        out.chop(1);
    if (fault == Fault::Garbage)
        out.prepend("\x11\x7f#noise");
    if (fault == Fault::TripleColon)
        out.prepend(":");
    double due = now_ + answerSeconds_;
    // The extra delay applies to one reply and is then cleared.
    if (!delayCommand_.isEmpty() && delayCommand_ == command) {
        due += delaySeconds_;
        delayCommand_.clear();
    }
    // Behind a reply still to leave, this one follows once that one's bytes have crossed the
    // line (ten bits a byte at 9600 baud), so a host can read the two apart.
    if (!outbox_.empty())
        due = std::max(due, outbox_.back().due + outbox_.back().bytes.size() * 10.0 / 9600.0);
    outbox_.push_back({due, out});
}

void SorvexSimulator::handle(const QByteArray& frame) {
    const qsizetype start = frame.indexOf("::");
    // Anything before the first "::" is dropped; fewer than nine bytes from it cannot hold the
    // prefix, command and check, and count as bad.
    if (start < 0 || frame.size() - start < 9) {
        frames_ << QStringLiteral("BAD ") + QString::fromLatin1(frame);
        return;
    }
    const QByteArray text = frame.mid(start);
    const QByteArray body = text.mid(2, text.size() - 4);
    if (checkOf(body) != text.right(2)) {
        frames_ << QStringLiteral("BAD ") + QString::fromLatin1(text);
        return;
    }
    frames_ << QString::fromLatin1(text);
    const QByteArray command = body.mid(4, 3);
    const QByteArray data = body.mid(7);
    if (command == "CLC") {
        const QByteArray digits = data.left(2);
        // 21 sets direction 1 and 20 sets direction 2; neither starts the drive.
        if (digits == "21" || digits == "20") {
            direction_ = digits == "21" ? 1 : 2;
        } else if (digits == "10") {
            // CLC 10 starts the output unless the drive is tripped, and restarts the ramp count.
            running_ = !tripped_;
            rampLeft_ = ramp_;
        } else if (digits == "30") {
            tripped_ = false;
        } else if (digits == "11" || digits == "00") {
            running_ = false;
            outputHundredths_ = 0;
        }
        reply("01?1CLC" + digits);
    } else if (command == "FVW") {
        const int p = data.left(3).toInt();
        params_[p] = data.mid(3).trimmed().toInt();
        // A new frequency on parameter 25 restarts the ramp.
        if (p == 25)
            rampLeft_ = ramp_;
        reply("01?1FVW" + data.left(3));
    } else if (command == "FVR") {
        const int p = data.left(3).toInt();
        reply("01?1FVR" + data.left(3) + sixWide(QByteArray::number(parameter(p))));
    } else if (command == "SMR") {
        if (running_) {
            // During the ramp each reading reports half the command: with a ramp of 2 and
            // parameter 25 at 5000, two readings give 25.00 Hz, then 50.00.
            if (rampLeft_ > 0) {
                --rampLeft_;
                outputHundredths_ = parameter(25) / 2;
            } else {
                outputHundredths_ = parameter(25);
            }
        }
        const QByteArray hz = QByteArray::number(outputHundredths_ / 100.0, 'f', 2);
        reply("01?1SMR" + data.left(1) + sixWide(hz));
    } else {
        // Any other command is echoed with its data unchanged.
        reply("01?1" + command + data);
    }
}
