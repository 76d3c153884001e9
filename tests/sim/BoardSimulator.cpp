/*
 * Simulates the board's side of a serial line in simulated time. service() pulls the host's bytes
 * off the pseudo-terminal, cuts out framed packets and passes each one whose check is sound to
 * handle(). handle() logs the command and applies the test's silences, ignores and reply
 * overrides, then changes the board state and calls reply(). reply() frames an acknowledge and a
 * reply and spoils or withholds them according to the fault chosen for that command. advance()
 * runs the queued move segments, updating counters, lost steps, limit trips, stalls, pauses and
 * half-way silences. SimulatorClock advances the board and then services the line on every sleep
 * of the code under test.
 */
#include "BoardSimulator.h"

#include "links/PacketFrame.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr char kStart = packet::kStart;
constexpr char kLineEnd = '\r';

// Unlisted speeds give 0, so lineRate() reads 0 for them and matches no usual board rate.
int rateOf(speed_t s) {
    switch (s) {
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

// Each comma-separated part goes through toInt, so a part that is not a number reads 0: "5,,x"
// gives {5,0,0}. Empty args give {0}, never an empty vector.
std::vector<int32_t> numbers(const QByteArray& args) {
    std::vector<int32_t> out;
    for (const QByteArray& part : args.split(','))
        out.push_back(part.trimmed().toInt());
    return out;
}

} // namespace

BoardSimulator::BoardSimulator(int boardRate) : pty_(true), boardRate_(boardRate) {}

BoardSimulator::~BoardSimulator() = default;

// Reads the speed the host last set on the terminal; service() and reply() compare it with
// boardRate_ to decide whether bytes get through.
int BoardSimulator::lineRate() const {
    termios t{};
    ::tcgetattr(pty_.master(), &t); // a pseudo-terminal's master reports the slave's line
    return rateOf(::cfgetospeed(&t));
}

QByteArray BoardSimulator::packet(const QByteArray& text) {
    return packet::frame(text);
}

// Input n sits at bit n+7: input 1 is bit 8 (256) and input 8 is bit 15. Numbers outside 1..8 are
// ignored.
void BoardSimulator::setInput(int inputNo, bool on) {
    if (inputNo < 1 || inputNo > 8)
        return;
    const uint16_t bit = uint16_t(1u << (inputNo + 7));
    inputs_ = on ? uint16_t(inputs_ | bit) : uint16_t(inputs_ & ~bit);
}

void BoardSimulator::setLimit(int sensor, int axis, int32_t position) {
    limits_.push_back({sensor, axis, position});
}

void BoardSimulator::service() {
    // What the host wrote may still be on its way through the terminal driver. Bytes sent at
    // another rate than the board's never reach it.
    const QByteArray in = pty_.readCrossed(expectedFromHost_);
    // Reset after the read, so commandUntaken() is false until the host writes again.
    expectedFromHost_ = 0;
    // received_ keeps every byte, even bytes that reach inbox_ at no rate at all.
    received_.append(in);
    if (lineRate() == boardRate_)
        inbox_.append(in);

    // A reply held back by a rate switch goes out once the host has moved the line to the new
    // rate.
    if (!heldReply_.isEmpty() && lineRate() == boardRate_) {
        send(heldReply_);
        heldReply_.clear();
    }

    // Whole packets only; bytes before a start byte are noise.
    for (;;) {
        const qsizetype open = inbox_.indexOf(kStart);
        if (open < 0) {
            inbox_.clear();
            return;
        }
        // The frame is start, text, start, check. For "nSQSc" with S the start byte, open is 1 and
        // close is 3. whole is "SQSc" and text is "Q". The search starts at open+2, so the text
        // must hold at least one byte.
        const qsizetype close = inbox_.indexOf(kStart, open + 2);
        // Without a closing start byte and its check byte, the packet is incomplete: only the
        // noise before it is dropped, and the rest waits for more bytes.
        if (close < 0 || close + 1 >= inbox_.size()) {
            inbox_.remove(0, open);
            return;
        }
        const QByteArray whole = inbox_.mid(open, close - open + 2);
        inbox_.remove(0, close + 2);
        const QByteArray text = whole.mid(1, whole.size() - 3);
        // A packet whose check does not match the one packet() builds has already been removed
        // from inbox_ and is dropped unanswered.
        if (packet(text) == whole)
            handle(text);
    }
}

// faultTimes_ below zero means the fault never runs out; a positive count drops by one on each
// use; zero ends it.
bool BoardSimulator::faultNow() {
    if (fault_ == Fault::None || faultTimes_ == 0)
        return false;
    if (faultTimes_ > 0)
        --faultTimes_;
    return true;
}

void BoardSimulator::send(const QByteArray& bytes) {
    // Counts raw and held bytes as well as ordinary replies.
    sentCount_ += bytes.size();
    pty_.sendReadable(bytes);
}

// The injected fault wins and uses up one of its times. After it come the one-off fault, then the
// periodic one.
BoardSimulator::Fault BoardSimulator::faultOfThisCommand() {
    const Fault once = faultNow() ? fault_ : Fault::None;
    if (once != Fault::None)
        return once;
    if (onceNow_)
        return onceFault_;
    return periodic_ ? everyFault_ : Fault::None;
}

void BoardSimulator::reply(char letter, const QByteArray& text) {
    const Fault fault = faultOfThisCommand();
    // The board ends every reply with a carriage return; the acknowledge has none.
    const QByteArray earlier = lastReply_ + kLineEnd;
    lastReply_ = text;
    if (!answers_.empty())
        answers_.back() = {QString::fromLatin1(text), fault != Fault::None || muteThis_};
    if (std::exchange(muteThis_, false))
        return;
    // Only Silent faults from faultEvery or faultOnce get this far, since handle() stops an
    // injected Silent earlier. Those commands are carried out but not answered.
    if (fault == Fault::Silent)
        return;
    if (fault == Fault::OtherReply) {
        send(packet(QByteArray("#") + char(3)) + packet(QByteArray("#") + kLineEnd));
        return;
    }
    QByteArray ack;
    ack.append(letter);
    ack.append(char(3));
    // A replyOnce text replaces the reply a single time; exchange empties it.
    QByteArray answer = replacedReply_ ? *std::exchange(replacedReply_, std::nullopt) : text;
    // The substitute letter is Z, or Y when the command's letter is Z, so it always differs from
    // the acknowledge.
    if (fault == Fault::WrongLetter)
        answer[0] = letter == 'Z' ? 'Y' : 'Z';
    if (fault == Fault::ParamError)
        answer = QByteArray(1, letter) + char(14);
    // The carriage return goes inside the framed text, so it counts in the check byte.
    QByteArray replyBytes = packet(answer + kLineEnd);
    // Raises the last byte, the check, by one and keeps it below 128: a check of 127 becomes 0.
    auto spoil = [](QByteArray& bytes) {
        bytes[bytes.size() - 1] = char((bytes.back() + 1) % 128);
    };
    if (fault == Fault::BadCheck || fault == Fault::BadBothCheck)
        spoil(replyBytes);
    // Integer halving: a 9-byte packet keeps its first 4 bytes.
    if (fault == Fault::HalfPacket)
        replyBytes.truncate(replyBytes.size() / 2);
    if (fault == Fault::Garbage)
        replyBytes = QByteArray("\x81\x13\x37garbage\x7f", 11);
    QByteArray out = fault == Fault::NoAck ? QByteArray() : packet(ack);
    if (fault == Fault::BadAckCheck || fault == Fault::BadBothCheck)
        spoil(out);
    if (fault == Fault::StrayPacket)
        out.prepend(packet(earlier));
    // After "n~", the acknowledge is written before boardRate_ changes. The reply then waits in
    // heldReply_ unless the host already runs at the new rate.
    if (pendingRate_ != 0) {
        // The acknowledge goes at the old rate; the board then listens and answers at the new.
        send(out);
        boardRate_ = pendingRate_;
        pendingRate_ = 0;
        heldReply_ = replyBytes;
        if (lineRate() == boardRate_) {
            send(heldReply_);
            heldReply_.clear();
        }
        return;
    }
    send(out + replyBytes);
}

// A segment lasts as long as its longest axis needs at rate_ steps a second: {3000,-1000,0,0} at
// 1000 takes 3 s. Its start delay is the largest delay among the axes that move.
void BoardSimulator::queueMove(const std::array<int32_t, 4>& delta, bool waitsIndex) {
    Segment s;
    s.delta = delta;
    s.waitsIndex = waitsIndex;
    s.silencesHalfWay = std::exchange(halfWayNextMove_, false);
    int32_t longest = 0;
    for (int32_t d : delta)
        longest = std::max(longest, std::abs(d));
    s.duration = rate_ > 0 ? double(longest) / rate_ : 0;
    for (size_t a = 0; a < 4; ++a)
        if (delta[a] != 0)
            s.delay = std::max(s.delay, startDelay_[a]);
    // While a "(" block is open, moves collect in block_ and only run once ")" appends them to the
    // queue.
    if (blockOpen_)
        block_.push_back(s);
    else
        queue_.push_back(s);
}

// v holds i,k,x,z,dir, and the caller ensures five values. A straight segment to the end is queued
// first for its delta and is then turned into an arc.
void BoardSimulator::queueArc(const std::vector<int32_t>& v) {
    queueMove({v[2], v[3], 0, 0});
    Segment& s = blockOpen_ ? block_.back() : queue_.back();
    s.arc = true;
    s.centreX = v[0];
    s.centreZ = v[1];
    const double r = std::hypot(s.centreX, s.centreZ);
    // The angle of the start as seen from the centre, with X as the sine and Z as the cosine,
    // matching countAt().
    s.startAngle = std::atan2(-s.centreX, -s.centreZ);
    const double direction = v[4] < 0 ? -1 : 1;
    constexpr double kTwoPi = 6.283185307179586;
    // For centre (0,100), end (-100,100) and dir 1, the radius is 100 and the start angle is pi.
    // The end angle is -pi/2. turn is fmod(-3pi/2) plus 2pi, which is pi/2, a quarter circle
    // taking about 0.157 s at rate 1000.
    double turn = std::fmod(
        (std::atan2(v[2] - s.centreX, v[3] - s.centreZ) - s.startAngle) * direction, kTwoPi);
    if (turn < 0)
        turn += kTwoPi;
    // An end less than half a step along the circle from the start counts as a full turn.
    if (turn * r < 0.5) // the end is the start again
        turn = kTwoPi;
    s.sweep = direction * turn;
    s.duration = rate_ > 0 ? r * turn / rate_ : 0;
}

int32_t BoardSimulator::countAt(const Segment& s, size_t axis, double f) {
    // Straight segments, axes 2 and 3 and the segment's end use linear interpolation, so an arc
    // finishes exactly at start plus delta whatever the rounding of sin and cos.
    if (!s.arc || axis > 1 || f >= 1)
        return s.start[axis] + int32_t(std::lround(s.delta[axis] * f));
    const double a = s.startAngle + s.sweep * f;
    const double r = std::hypot(s.centreX, s.centreZ);
    const double offset = axis == 0 ? s.centreX + r * std::sin(a) : s.centreZ + r * std::cos(a);
    return s.start[axis] + int32_t(std::lround(offset));
}

// Counters keep the values the running move reached. The hold and any open block are dropped along
// with the queue.
void BoardSimulator::stopAll() {
    if (!queue_.empty() && queue_.front().started) {
        // Counters stay where the running move got to.
        queue_.clear();
    }
    queue_.clear();
    block_.clear();
    blockOpen_ = false;
    hold_ = false;
}

// Runs in order: the clock moves, then silence expiry, turret timing and the pause release, then
// segments consume the time left. A segment ends early on a limit, a stall or a pause.
void BoardSimulator::advance(double seconds) {
    now_ += seconds;
    if (silentUntil_ >= 0 && now_ >= silentUntil_) {
        silentUntil_ = -1;
        silentIn_ = 0;
        silenceCarriesOut_ = false;
    }
    turretTime();
    if (releaseAt_ >= 0 && now_ >= releaseAt_) {
        releaseAt_ = -1;
        pauseReleasedAt_ = now_;
        holdFeed(false);
    }
    double left = seconds;
    while (left > 0 && !queue_.empty() && !hold_) {
        Segment& s = queue_.front();
        // A threading move waiting for the index uses up no time; the remaining time is lost for
        // this call.
        if (!s.started && s.waitsIndex && indexHeld_)
            break;
        if (!s.started) {
            s.started = true;
            // Records the start counters and lost steps once, at the first tick, because the
            // segment's counts and the limit crossings are measured from them.
            s.start = counters_;
            s.startLost = lost_;
            markStalls(s);
        }
        // The start delay uses up time before any motion, so the move reads as in progress while
        // standing still.
        if (s.waited < s.delay) {
            const double wait = std::min(left, s.delay - s.waited);
            s.waited += wait;
            left -= wait;
            continue;
        }
        const double step = std::min(left, s.duration - s.elapsed);
        s.elapsed += step;
        left -= step;
        // A zero-length segment jumps straight to its end (f = 1) and is popped in the same pass.
        const double f = s.duration > 0 ? s.elapsed / s.duration : 1.0;
        for (size_t a = 0; a < 4; ++a) {
            const int32_t count = countAt(s, a, f);
            if (s.stalled[a])
                lost_[a] += count - counters_[a];
            counters_[a] = count;
        }
        // The sensors meet the axis where it is, which the counters miss by the steps lost.
        for (const Limit& l : limits_) {
            const auto axis = size_t(l.axis);
            const int32_t from = s.start[axis] - s.startLost[axis];
            // Sensors see the physical position, the counter minus lost steps. from must lie
            // strictly on one side and at on or past the sensor.
            const int32_t at = counters_[axis] - lost_[axis];
            const bool reached =
                (from < l.position && at >= l.position) || (from > l.position && at <= l.position);
            if (reached) {
                // Sets the counter to the count the board shows when the axis physically reaches
                // the sensor.
                counters_[axis] = l.position + lost_[axis];
                // The board's "/" numbers each odd-even pair of sensors the other way round.
                stopReason_ = l.sensor % 2 == 1 ? l.sensor + 1 : l.sensor - 1;
                trips_.push_back({log_.size(), now_});
                if (l.sensor >= 1 && l.sensor <= 4)
                    limitBits_ = uint16_t(limitBits_ | (1u << (l.sensor - 1)));
                // A trip drops every queued move, not only the running one.
                queue_.clear();
                return;
            }
        }
        // Stalls compare counters, not physical positions. They end the moves without a stop
        // reason, so "/" keeps its last value.
        for (const Stall& st : stalls_) {
            const auto axis = size_t(st.axis);
            const int32_t from = s.start[axis];
            const int32_t at = counters_[axis];
            if ((from < st.position && at >= st.position) ||
                (from > st.position && at <= st.position)) {
                counters_[axis] = st.position;
                queue_.clear();
                return;
            }
        }
        if (pauseAt_.armed) {
            const auto axis = size_t(pauseAt_.axis);
            const int32_t from = s.start[axis];
            const int32_t at = counters_[axis];
            const int32_t p = pauseAt_.position;
            if ((from < p && at >= p) || (from > p && at <= p)) {
                pauseAt_.armed = false;
                // now_ already includes all of the seconds passed in, so now_ - left is the moment
                // within this call at which the step ended.
                pausePressedAt_ = now_ - left;
                if (pauseAt_.seconds >= 0)
                    releaseAt_ = pausePressedAt_ + pauseAt_.seconds;
                holdFeed(true);
                // holdFeed set hold_, so the loop ends here with the rest of the time unused.
                continue;
            }
        }
        if (s.silencesHalfWay && f >= 0.5) {
            s.silencesHalfWay = false;
            silentIn_ = 1;
            // The log size is the index of the next command, the first that goes unanswered.
            silentSince_ = log_.size();
            if (silenceSeconds_ >= 0)
                silentUntil_ = now_ - left + silenceSeconds_;
        }
        if (s.elapsed >= s.duration)
            queue_.pop_front();
    }
}

// Each moving axis runs at rate_ scaled by its share of the longest delta. At 1000 with delta
// {2000,500}, X runs at 1000 and Z at 250. The start rate is also capped by the last F value, and
// an axis over either nonzero ceiling stalls.
void BoardSimulator::markStalls(Segment& s) const {
    int32_t longest = 0;
    for (int32_t d : s.delta)
        longest = std::max(longest, std::abs(d));
    for (size_t a = 0; a < 4; ++a) {
        if (longest == 0 || s.delta[a] == 0)
            continue;
        const double rate = double(rate_) * std::abs(s.delta[a]) / longest;
        const double start = unrampedRate_ > 0 ? std::min(rate, double(unrampedRate_)) : rate;
        s.stalled[a] = (ceilingTop_[a] > 0 && rate > ceilingTop_[a]) ||
                       (ceilingStart_[a] > 0 && start > ceilingStart_[a]);
    }
}

void BoardSimulator::handle(const QByteArray& text) {
    // Every packet is logged with an empty answer, even one that a silence or an ignore leaves
    // unanswered.
    log_.append(QString::fromLatin1(text));
    answers_.push_back({});
    timed_.push_back({now_, log_.back()});
    ++handled_;
    // every_ is only used while everyFault_ is set, and faultEvery never sets it with n of 0 or
    // less, so the modulo never divides by zero. With n = 3, commands 3, 6 and 9 get the fault.
    periodic_ = everyFault_ != Fault::None && ++sinceEvery_ % every_ == 0;
    // The one-off fault falls on the nth command from when it was set, and on no other.
    onceNow_ = onceIn_ > 0 && --onceIn_ == 0;
    // silenceFrom(2) lets the next command through and counts down to 1, and the one after is
    // silent. At 1 a command is dropped, or carried out and muted if silenceCarriesOut_ is set.
    if (silentIn_ > 1)
        --silentIn_;
    else if (silentIn_ == 1 && !silenceCarriesOut_)
        return;
    else if (silentIn_ == 1)
        muteThis_ = true;
    if (!silenceHalfWay_.isEmpty() && text.startsWith(silenceHalfWay_)) {
        silenceHalfWay_.clear();
        halfWayNextMove_ = true;
    }
    if (!silenceAfter_.isEmpty() && text.startsWith(silenceAfter_)) {
        silenceAfter_.clear();
        // The matching command itself is still answered; the silence starts with the next.
        silentIn_ = 1;
    }
    // An injected Silent uses a count here and returns before anything is carried out.
    if (fault_ == Fault::Silent && faultNow())
        return;
    if (!ignoreOnce_.isEmpty() && text.startsWith(ignoreOnce_)) {
        ignoreOnce_.clear();
        if (!ignoreCarriedOut_)
            return;
        muteThis_ = true;
    }
    // Cleared for every command so a replacement meant for an earlier command is never used here.
    replacedReply_.reset();
    if (!replyOncePrefix_.isEmpty() && text.startsWith(replyOncePrefix_)) {
        replyOncePrefix_.clear();
        replacedReply_ = std::exchange(replyOnceText_, {});
    }
    // Empty text gives letter 0, which the default branch answers as '?' with code 14.
    const char c = text.isEmpty() ? 0 : text.at(0);
    const QByteArray args = text.mid(1);
    const char letter = c;
    // F records the unramped rate here and then falls through to the set-up store below.
    if (c == 'F') {
        const std::vector<int32_t> v = numbers(args);
        unrampedRate_ = v.empty() ? 0 : v[0];
    }
    // Rate switch: the digit selects the rate, so "2~" asks for 38400. With answerOnlyAt set, no
    // switch is scheduled but it is still acknowledged.
    if (text.endsWith('~') && text.size() == 2 && text.at(0) >= '0' && text.at(0) <= '4') {
        static constexpr int rates[] = {9600, 19200, 38400, 57600, 115200};
        const int wanted = rates[text.at(0) - '0'];
        if (fixedRate_ == 0)
            pendingRate_ = wanted;
        reply(text.at(0), text);
        return;
    }
    auto plain = [&] { reply(letter, QByteArray(1, letter)); };
    switch (c) {
    case 'Q':
        stopAll();
        plain();
        return;
    case '?':
        reply(version_.at(0).toLatin1(), version_.toLatin1());
        return;
    case '%':
        reply('%', "%" + QByteArray::number(freeBuffer_));
        return;
    case 'E': {
        QByteArray r = "E";
        for (int32_t v : counters_)
            r += QByteArray::number(v) + ",";
        // Whole tens of steps a second, as the board counts them: a move slower than ten steps
        // a second reads 0 as a held one does (it stands, though the board still has it: "$"
        // tells), so a slow feed held and let go reads the same until its next step.
        r += QByteArray::number(moving() && !hold_ ? rate_ / 10 : 0);
        reply('E', r);
        return;
    }
    case 'L': {
        const std::vector<int32_t> v = numbers(args);
        // Only the counters given are loaded; the rest keep their values.
        for (size_t i = 0; i < 4 && i < v.size(); ++i)
            counters_[i] = v[i];
        plain();
        return;
    }
    case 'V': {
        const int32_t r = args.toInt();
        // Zero, negative or non-numeric rates are refused with code 14, and rate_ stays as it was.
        if (r <= 0) {
            reply('V', QByteArray("V") + char(14));
            return;
        }
        rate_ = r;
        if (blockOpen_)
            freeBuffer_ -= 4;
        plain();
        return;
    }
    case 'M':
    case 'T':
    case 'A': {
        const std::vector<int32_t> v = numbers(args);
        std::array<int32_t, 4> d{};
        // A takes its end offsets from the third and fourth values. With fewer than five values it
        // queues a straight move, or a zero move with fewer than four.
        if (c == 'A') {
            if (v.size() >= 4)
                d = {v[2], v[3], 0, 0};
        } else {
            for (size_t i = 0; i < 3 && i < v.size(); ++i)
                d[i] = v[i];
            if (c == 'M' && v.size() >= 4)
                d[3] = v[3];
        }
        // A new move clears what the last limit stop reported.
        stopReason_ = 0;
        limitBits_ = 0;
        if (c == 'A' && v.size() >= 5)
            queueArc(v);
        else
            queueMove(d, c == 'T');
        // Moves inside an open block use 10 from the free buffer; ")" returns 10 for each.
        if (blockOpen_)
            freeBuffer_ -= 10;
        plain();
        return;
    }
    case '$':
        reply('$', moving() ? "$1" : "$0");
        return;
    case '/':
        if (bracketStop_)
            reply('[', "[0");
        else
            reply('/', "/" + QByteArray::number(stopReason_));
        return;
    case '{':
        hold_ = true;
        plain();
        return;
    case '}':
        hold_ = false;
        plain();
        return;
    case '>': {
        const int flag = args.toInt();
        const auto it = flags_.find(flag);
        // Flags no test has set read 0.
        reply('>', ">" + QByteArray::number(it == flags_.end() ? 0 : it->second));
        return;
    }
    case '(':
        blockOpen_ = true;
        // "(" always starts the block afresh, discarding any segments still collected.
        block_.clear();
        reply('(', "(");
        return;
    case ')':
        blockOpen_ = false;
        for (const Segment& s : block_)
            queue_.push_back(s);
        freeBuffer_ += int32_t(block_.size()) * 10;
        block_.clear();
        ++blocksRun_;
        reply(')', ")");
        return;
    case 'C': {
        const std::vector<int32_t> v = numbers(args);
        if (v.size() == 2 && v[0] >= 1 && v[0] <= 8) {
            // Called before outputs_ changes, so turretOutput sees the previous level of the
            // output.
            turretOutput(v[0], v[1]);
            outputs_[size_t(v[0])] = v[1];
        }
        plain();
        return;
    }
    case 'S':
        // The inputs fill the high byte; the bits set by the test and the limit bits are ORed in
        // below them.
        reply('S', "S" + QByteArray::number(inputs_ | statusLow_ | limitBits_));
        return;
    case 'J':
    case 'I':
    case 'G':
    case 'P':
    case ';':
    case 'D':
    case 'B':
    case 'X':
    case 'F':
        setUp_[c] = QString::fromLatin1(args);
        plain();
        return;
    default:
        // Any other command letter is refused with code 14.
        reply(letter ? letter : '?', QByteArray(1, letter ? letter : '?') + char(14));
        return;
    }
}

void BoardSimulator::setTurret(int lockOutput, int inPositionInput, int stations,
                               double indexSeconds, int station) {
    turret_ = Turret{};
    turret_.lockOutput = lockOutput;
    turret_.input = inPositionInput;
    turret_.stations = stations;
    turret_.indexSeconds = indexSeconds;
    turret_.station = station;
    // The lock output starts at 1 (off), so the first "C n,0" counts as switching it on.
    outputs_[size_t(lockOutput)] = 1;
}

void BoardSimulator::turretOutput(int output, int level) {
    // The board's output is on at level 0; the turret steps on the switching on.
    if (turret_.lockOutput == 0 || output != turret_.lockOutput || level != 0 ||
        outputs_[size_t(output)] == 0)
        return;
    ++turret_.pulses;
    // With 4 stations, station 4 becomes 4%4+1 = 1.
    turret_.station = turret_.station % turret_.stations + 1;
    if (turret_.indexSeconds < 0)
        turret_.jammed = true;
    turret_.turningUntil = now_ + turret_.indexSeconds;
    setInput(turret_.input, true);
}

void BoardSimulator::turretTime() {
    // The in-position input clears once the index time has passed, but never while the turret is
    // jammed.
    if (turret_.lockOutput != 0 && !turret_.jammed && now_ >= turret_.turningUntil)
        setInput(turret_.input, false);
}

void SimulatorClock::sleepMs(int ms) {
    ++sleeps;
    // While a command waits unread, the sleep lasts at least exchangeMs_. The board's time moves
    // before the line is serviced, so moves progress before the command is read.
    if (board_.commandUntaken())
        ms = std::max(ms, exchangeMs_);
    now_ += ms / 1000.0;
    board_.advance(ms / 1000.0);
    board_.service();
}

// Moves the time of the clock and the board without serving the line.
void SimulatorClock::advance(double s) {
    now_ += s;
    board_.advance(s);
}

QDateTime SimulatorClock::now() const {
    // A fixed wall-clock base plus the clock's seconds rounded to milliseconds. now_ starts at
    // 1000, so the first reading is 1000 s past the base.
    return QDateTime(QDate(2026, 1, 5), QTime(8, 0, 0)).addMSecs(qRound64(now_ * 1000));
}
