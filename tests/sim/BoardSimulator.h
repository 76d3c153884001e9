#pragma once

// An RX720 board at the far end of a pseudo-terminal, for tests that drive the real serial link.
//
// The simulator owns an openpty pair. The program under test opens the slave side by its path
// (devicePath()) like any serial port; every byte crosses the real terminal device. Nothing runs
// on its own thread: the board reads, answers and moves only inside service() and advance(),
// which a test calls itself or lets SimulatorClock call on every sleep of the code under test.
// So a run is deterministic: the board's time is the test clock's time.
//
// What it speaks: framed packets (start byte 0x81, text, 0x81, check byte = sum mod 128), an
// acknowledge (reply letter, code 3) and then a reply, ended by a carriage return as the board
// ends each reply, for every command, upper-case commands:
//   Q stop          ? version        % free buffer     E, E1 counters  L load counters
//   V rate          M move (takes simulated time at the last rate; queued)    T threading move
//   (the counter reply's fifth value: the speed in whole tens of steps a second while a move
//   runs, so 0 below ten steps a second, and 0 while the board holds it)
//   A i,k,x,z,dir arc about the centre i,k steps from where it starts to the end offsets x,z,
//      along the circle at the last rate, dir 1 turning from the Z axis towards the X axis (the
//      angle atan2(x, z) of the counters growing), -1 the other way; an end at the start is a
//      whole circle        F speed limits    $ motion status ($0 idle, $1 moving)
//   / stop reason ("/0", "/1".."/8" limit sensors in the board's numbering, which swaps each
//      odd-even pair of the status word's, "[0" when set so)   { feed hold  } resume
//   >n flag n       (30 open contour block  ) run block   C n,s output (0 = on)  S status word
//      (inputs in bits 8..15, and the bit of a limit sensor 1..4 that stopped the last move)
// A threading move (T) waits for the spindle index while holdIndex is set; a feed hold set by
// holdFeed stops the moves and sets flag 50, as the board's pause input does.
//   J0 J1 I1 G.. P.. ;0 ;1 D.. B.. F.. X1 set-up (acknowledged; the last arguments of each
//      letter are kept, setUp())
//   n~ rate switch: acknowledged at the old rate, the reply held until the line runs at the new
//      rate (as the real board answers at the new rate).
// Bytes that arrive while the line runs at another rate than the board's are lost, as on a real
// line at the wrong speed.
//
// Control for tests: setInput/setStatusBits, setLimit (a sensor at a counter position),
// switchOffAndOn, setFlag, setStopReplyBracket, injectFault, faultEvery, silenceFrom, silenceAfter,
// ignoreOnce, commandLog(), counters(), outputs(), advance().

#include "platform/Clock.h"
#include "PseudoTerminal.h"

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class BoardSimulator {
public:
    enum class Fault {
        None,
        Silent,       // reads the command, answers nothing
        BadCheck,     // the reply's check byte is wrong
        WrongLetter,  // the reply begins with another letter than the acknowledge
        ParamError,   // the reply reports rejected parameters (code 14)
        HalfPacket,   // only the first half of the reply packet
        Garbage,      // bytes without a packet in place of the reply
        NoAck,        // the reply alone, without an acknowledge
        OtherReply,   // a whole, well-formed answer of another command ("#")
        BadAckCheck,  // the acknowledge's check byte is wrong
        BadBothCheck, // both check bytes are wrong
        StrayPacket,  // an earlier command's reply first, then the right acknowledge and reply
    };

    explicit BoardSimulator(int boardRate = 9600);
    ~BoardSimulator();
    BoardSimulator(const BoardSimulator&) = delete;
    BoardSimulator& operator=(const BoardSimulator&) = delete;

    QString devicePath() const { return pty_.path(); }

    // Reads what the host wrote and answers it. Waits (in real time, at most a second) until
    // bytes the host is known to have written have crossed the device, and until its own answer
    // is readable at the host's end, so tests never race the terminal driver.
    void service();
    // Lets simulated time pass: queued moves run and counters change.
    void advance(double seconds);
    double now() const { return now_; }

    // The host's write count, told by HostWrites (below), so service() knows what to wait for.
    void hostWrote(qsizetype n) { expectedFromHost_ += n; }
    // The host wrote bytes the board has not taken yet: it awaits the board's reply.
    bool commandUntaken() const { return expectedFromHost_ > 0; }

    // --- control
    // The host runs on a thread or in a process of its own and reads when it likes: an answer
    // is done once written, not once it waits at the host's end.
    void serveHostApart() { pty_.hostReadsApart(); }
    void injectFault(Fault fault, int times = -1) { fault_ = fault, faultTimes_ = times; }
    // The fault on every nth command from now on (the nth, the 2nth, ...), beside any fault
    // injectFault set; Fault::None ends it.
    void faultEvery(Fault fault, int n) {
        everyFault_ = n > 0 ? fault : Fault::None, every_ = n, sinceEvery_ = 0;
    }
    // The fault on the nth command from now (1 = the next) and on no other.
    void faultOnce(Fault fault, int n) { onceFault_ = fault, onceIn_ = n; }
    // Reads every command from the nth from now on (1 = the next) and answers none of them;
    // 0 answers again.
    void silenceFrom(int n) { silentIn_ = n; }
    // Answers the next command that begins with prefix, and none after it.
    void silenceAfter(const QString& prefix) { silenceAfter_ = prefix.toLatin1(); }
    // Answers until the move of the next command that begins with prefix is half done, and
    // nothing from then on: the silence falls in the middle of that move by the board's own
    // clock, however late the program's polls come. With `seconds` (not negative) it answers
    // again once that much of its time has passed; with carriedOut it goes on carrying out
    // every command meanwhile, only its answers lost.
    void silenceHalfWayThrough(const QString& prefix, double seconds = -1,
                               bool carriedOut = false) {
        silenceHalfWay_ = prefix.toLatin1();
        silenceSeconds_ = seconds;
        silenceCarriesOut_ = carriedOut;
    }
    // The next command that begins with prefix arrives spoilt: the board reads it, carries
    // nothing out and answers nothing, once. With carriedOut, the board carries it out and only
    // its answer is lost.
    void ignoreOnce(const QString& prefix, bool carriedOut = false) {
        ignoreOnce_ = prefix.toLatin1(), ignoreCarriedOut_ = carriedOut;
    }
    // The next command that begins with prefix is carried out and acknowledged, and its reply
    // is `text` in a sound packet (ended by a carriage return as every reply): a reply whose
    // content alone is wrong, once.
    void replyOnce(const QString& prefix, const QByteArray& text) {
        replyOncePrefix_ = prefix.toLatin1(), replyOnceText_ = text;
    }
    bool replyOncePending() const { return !replyOncePrefix_.isEmpty(); }
    bool silent() const { return silentIn_ == 1; }
    // Where in the command log the silence began (the first unanswered command), or -1.
    qsizetype silentSince() const { return silentSince_; }
    // Commands handled so far.
    qsizetype commandCount() const { return handled_; }
    // Only this line rate is ever answered; a rate switch is acknowledged but not carried out.
    void answerOnlyAt(int rate) { fixedRate_ = rate, boardRate_ = rate; }
    int boardRate() const { return boardRate_; }
    void setInput(int inputNo, bool on); // inputs 1..8, bits 8..15 of the status word
    void setStatusBits(uint16_t bits) { statusLow_ = bits; }
    // A limit sensor (1..8, numbered as the stop codes: 1 X M1-, 2 X M1+, 3 Z M2-, 4 Z M2+) at a
    // counter position of an axis (0 X, 1 Z); a move that reaches it stops there, the status
    // word's bit of a sensor 1..4 is set (5..8 have none) and "/" names it in the board's own
    // numbering.
    void setLimit(int sensor, int axis, int32_t position);
    void setFlag(int flag, int32_t value) { flags_[flag] = value; }
    void holdIndex(bool on) { indexHeld_ = on; }
    // The board's own stop (its control panel): the moves end where they are.
    void stopMotion() { stopAll(); }
    // The board switched off and on again: its moves are gone and its counters read 0.
    void switchOffAndOn() {
        stopAll();
        counters_ = {};
    }
    void holdFeed(bool on) {
        hold_ = on;
        flags_[50] = on ? 1 : 0;
    }
    // The pause input pressed once a move brings the axis's counter (0 X, 1 Z, 2 axis 3) to a
    // position, and released after `seconds` of the board's time (negative: held until
    // holdFeed(false)); once.
    void pressPauseAt(int axis, int32_t position, double seconds) {
        pauseAt_ = PauseAt{axis, position, seconds, true};
    }
    // When the pause input set by pressPauseAt was pressed and released (the board's time; -1
    // while not yet).
    double pausePressedAt() const { return pausePressedAt_; }
    double pauseReleasedAt() const { return pauseReleasedAt_; }
    void setStopReplyBracket(bool on) { bracketStop_ = on; }
    void setStopReason(int code) { stopReason_ = code; }
    // The board's own control panel moves the axes by these steps, at the last rate.
    void panelMove(const std::array<int32_t, 4>& delta) { queueMove(delta); }
    void setFreeBuffer(int32_t n) { freeBuffer_ = n; }
    void setVersion(const QString& v) { version_ = v; }

    // --- step-rate ceilings: lost steps
    // Above its ceiling an axis (0 X, 1 Z) stalls for the whole move: the board counts the
    // move's steps, the axis does not follow, so its limit sensor meets it at another count.
    // topRate bounds the axis's step rate in a move; startRate the rate the move starts at,
    // which the first value of the last "F" speed limits (the unramped speed) caps; 0 = none.
    void setStepCeiling(int axis, int32_t topRate, int32_t startRate = 0) {
        ceilingTop_[size_t(axis)] = topRate;
        ceilingStart_[size_t(axis)] = startRate;
    }
    int32_t lostSteps(int axis) const { return lost_[size_t(axis)]; }
    // --- slow and stalling axes (0 X, 1 Z, 2 the stepper turret's axis 3)
    // A move of the axis stands for the seconds given once it has started, the board reporting
    // it in progress all the while, as a drive slow to start does.
    void setStartDelay(int axis, double seconds) { startDelay_[size_t(axis)] = seconds; }
    // Every move from now on stands for ever once started, the board reporting it pending
    // ("$1") and no hold of its own: a board whose drives do not answer its steps.
    void standStill() { startDelay_.fill(std::numeric_limits<double>::infinity()); }
    // The axis stalls at a counter position (a jammed turret, say): a move that reaches it ends
    // there, and the board reports no move in progress.
    void stallAt(int axis, int32_t position) { stalls_.push_back({axis, position}); }
    // --- electric turret
    // A turret that indexes one station for each switching on of its lock output; its
    // in-position input (1..8) reads on while it turns, for indexSeconds after each pulse, and
    // never clears when indexSeconds is negative (a jammed turret). Stations count from 1.
    void setTurret(int lockOutput, int inPositionInput, int stations, double indexSeconds,
                   int station = 1);
    int turretStation() const { return turret_.station; }
    int turretPulses() const { return turret_.pulses; }
    // Every command with the board's time it arrived at, for sequences and their pauses.
    struct TimedCommand {
        double at;
        QString command;
    };
    const std::vector<TimedCommand>& timedLog() const { return timed_; }

    // Bytes straight onto the line, as a board out of step would send them.
    void sendRaw(const QByteArray& bytes) { send(bytes); }

    // --- what happened
    // Every byte the host wrote, as it arrived.
    const QByteArray& received() const { return received_; }
    // How many bytes the board has sent.
    qsizetype sentCount() const { return sentCount_; }
    const QStringList& commandLog() const { return log_; }
    // What the board meant to answer each command of the log ("" when it answered nothing; without
    // the line end that goes out after it), and
    // whether a fault spoilt or replaced that answer.
    struct Answer {
        QString reply;
        bool faulted = false;
    };
    const std::vector<Answer>& answers() const { return answers_; }
    // Where in the log each limit sensor stopped a move: the number of commands handled before.
    struct Trip {
        qsizetype commands; // handled before the trip
        double at;          // the board's time
    };
    const std::vector<Trip>& limitTrips() const { return trips_; }
    void clearLog() {
        log_.clear();
        answers_.clear();
        trips_.clear();
    }
    const std::array<int32_t, 4>& counters() const { return counters_; }
    const std::array<int, 9>& outputs() const { return outputs_; } // 1..8, 0 = on
    // The arguments of the last set-up command of a letter ('G' "120,600,..."); null when none
    // came. A jog runs while setUp('J') is "1".
    QString setUp(char letter) const {
        const auto it = setUp_.find(letter);
        return it == setUp_.end() ? QString() : it->second;
    }
    bool moving() const { return !queue_.empty(); }
    // Where the counters stand once the moves the board holds have run.
    std::array<int32_t, 4> destination() const {
        std::array<int32_t, 4> at = counters_;
        for (const Segment& s : queue_)
            for (size_t i = 0; i < at.size(); ++i)
                at[i] = (s.started ? s.start[i] : at[i]) + s.delta[i];
        return at;
    }
    bool feedHold() const { return hold_; }
    int32_t lastRate() const { return rate_; }
    int blocksRun() const { return blocksRun_; }
    int stopReason() const { return stopReason_; }
    int lineRate() const;

    // Frames a text as the board and the host do.
    static QByteArray packet(const QByteArray& text);

private:
    struct Segment {
        std::array<int32_t, 4> start{};
        std::array<int32_t, 4> delta{};
        double duration = 0;
        double elapsed = 0;
        bool started = false;
        bool waitsIndex = false;
        bool silencesHalfWay = false;
        std::array<bool, 4> stalled{};      // over its step-rate ceiling
        std::array<int32_t, 4> startLost{}; // steps lost before the move
        double delay = 0;                   // standing at the start (slow to start)
        double waited = 0;
        // An arc: its centre from the start (X, Z steps), the angle it starts at and turns.
        bool arc = false;
        double centreX = 0, centreZ = 0, startAngle = 0, sweep = 0;
    };
    std::array<double, 4> startDelay_{};
    struct Stall {
        int axis;
        int32_t position;
    };
    std::vector<Stall> stalls_;
    void markStalls(Segment& s) const;
    std::array<int32_t, 4> ceilingTop_{}, ceilingStart_{}, lost_{};
    int32_t unrampedRate_ = 0; // the first value of the last "F"
    void handle(const QByteArray& text);
    void reply(char letter, const QByteArray& text);
    void send(const QByteArray& bytes);
    void queueMove(const std::array<int32_t, 4>& delta, bool waitsIndex = false);
    void queueArc(const std::vector<int32_t>& args);
    // Where a segment has the axis at fraction f of its way.
    static int32_t countAt(const Segment& s, size_t axis, double f);
    void stopAll();
    bool faultNow();
    Fault faultOfThisCommand();

    PseudoTerminal pty_;
    QByteArray inbox_;
    QByteArray received_;
    qsizetype sentCount_ = 0;
    qsizetype expectedFromHost_ = 0;
    double now_ = 0;

    int boardRate_;
    int fixedRate_ = 0;
    int pendingRate_ = 0;
    QByteArray heldReply_;

    Fault fault_ = Fault::None;
    int faultTimes_ = 0;
    Fault everyFault_ = Fault::None;
    int every_ = 0;
    int sinceEvery_ = 0;
    bool periodic_ = false;
    Fault onceFault_ = Fault::None;
    int onceIn_ = 0;
    bool onceNow_ = false;
    int silentIn_ = 0;
    QByteArray silenceHalfWay_;
    bool halfWayNextMove_ = false;
    qsizetype silentSince_ = -1;
    double silenceSeconds_ = -1;
    double silentUntil_ = -1;
    bool silenceCarriesOut_ = false;
    QByteArray silenceAfter_;
    QByteArray ignoreOnce_;
    bool ignoreCarriedOut_ = false;
    QByteArray replyOncePrefix_, replyOnceText_;
    std::optional<QByteArray> replacedReply_; // the reply of the command being handled
    bool muteThis_ = false;
    qsizetype handled_ = 0;
    QByteArray lastReply_ = QByteArray("E0,0,0,0,0");
    std::vector<Answer> answers_;
    std::vector<Trip> trips_;
    QStringList log_;

    std::array<int32_t, 4> counters_{};
    std::array<int, 9> outputs_{};
    std::map<char, QString> setUp_;
    std::deque<Segment> queue_;
    std::vector<Segment> block_;
    bool blockOpen_ = false;
    int blocksRun_ = 0;
    bool hold_ = false;
    struct PauseAt {
        int axis = 0;
        int32_t position = 0;
        double seconds = 0;
        bool armed = false;
    };
    PauseAt pauseAt_;
    double pausePressedAt_ = -1;
    double pauseReleasedAt_ = -1;
    double releaseAt_ = -1;
    int32_t rate_ = 1000;
    int32_t freeBuffer_ = 12000;
    int stopReason_ = 0;
    bool bracketStop_ = false;
    uint16_t inputs_ = 0;
    uint16_t statusLow_ = 0;
    uint16_t limitBits_ = 0;
    bool indexHeld_ = false;
    std::map<int, int32_t> flags_;
    struct Limit {
        int sensor;
        int axis;
        int32_t position;
    };
    std::vector<Limit> limits_;
    QString version_ = QStringLiteral("RX720 SIM 1.0");

    struct Turret {
        int lockOutput = 0; // 0: no turret
        int input = 0;
        int stations = 0;
        double indexSeconds = 0;
        int station = 1;
        int pulses = 0;
        double turningUntil = 0;
        bool jammed = false;
    };
    void turretOutput(int output, int level);
    void turretTime();
    Turret turret_;
    std::vector<TimedCommand> timed_;
};

// A test clock over the simulator: every sleep of the code under test lets the board's time run
// the same amount and serves the line.
class SimulatorClock final : public Clock {
public:
    explicit SimulatorClock(BoardSimulator& board) : board_(board) {}
    double readSeconds() const override { return now_; }
    void sleepMs(int ms) override;
    QDateTime now() const override;
    void advance(double s);
    int sleeps = 0;
    // A command and its reply take this long on the line (none unless set): a sleep of the
    // host while the board has a command of it to take runs at least so long, as a real line
    // at 9600 baud takes some 20 ms over a counter poll. A test of many long runs sets it, so
    // that a move is not followed by a poll every simulated millisecond.
    void setExchangeMs(int ms) { exchangeMs_ = ms; }

private:
    BoardSimulator& board_;
    double now_ = 1000.0;
    int exchangeMs_ = 0;
};

// The host's side of the simulated line.
using SimulatorLine = HostLine<BoardSimulator>;
