#pragma once

#include "links/CommandLayer.h"
#include "links/ReplyText.h"

#include <array>
#include <cstdint>
#include <optional>
#include <QString>

struct ControllerLink;
struct MachineSettings;
struct MachineState;
struct RunState;
struct InterpreterState;
class BoardLink;
class CardTransport;
class Clock;
class EventPump;
class StatusSink;
class OperatorPrompts;
class CommLogSink;
class InterfaceLock;
class SpindleSwitch;

// Follows the running motion to its end (move supervision); the command layer runs it after it
// closed a contouring block.
class MoveWatcher {
public:
    virtual ~MoveWatcher() = default;
    virtual void WatchMove(bool waitTillToolStops) = 0;
    // Between the moves of a line (before a feed goes out, during a dwell): false when the
    // spindle drive was found stopped and the line was stopped for it. Nothing to watch here.
    virtual bool WatchDriveBetweenMoves() { return true; }
};

// Motor steps to program units, for the machine position read from the counters, and back, with
// the carried rounding error, for positions loaded into the counters.
class StepScale {
public:
    virtual ~StepScale() = default;
    virtual float XStepsToUnits(int32_t steps) = 0;
    virtual float ZStepsToUnits(int32_t steps) = 0;
    virtual int32_t XToSteps(float position) = 0;
    virtual int32_t ZToSteps(float position) = 0;
};

// The command layer over the two controller roads: the RX720 board (serial packets or USB
// reports, with the continuous-contouring blocks of a program run) and the plug-in step cards
// (their driver), chosen by the card type. Above DriverSend and DriverGet sit the small queries
// that motion, homing, jogging and the main window use.
class ControllerCommandLayer final : public CommandLayer {
public:
    struct Records {
        ControllerLink& link;
        const MachineSettings& settings;
        MachineState& machine;
        RunState& run;
        InterpreterState& interp;
    };
    struct Services {
        BoardLink& rx720; // the serial or the USB road, as the port names
        CardTransport& card;
        EventPump& events;
        StatusSink& status;
        OperatorPrompts& prompts;
        CommLogSink& commLog;
        MoveWatcher& moves;
        StepScale& steps;
        InterfaceLock& lock;
        Clock& clock;
        // What a lost board leaves turning is stopped through it before the loss is told.
        SpindleSwitch& outputs;
    };
    ControllerCommandLayer(Records records, Services services);

    // The board counts as lost once the reads asked of it in a row have failed for longer than
    // this (two of the link's 5 s time-outs), whichever reads they were; or after this many
    // failed reads in a row, should the failures cost no time at all. Reads in a row are those
    // with less than this between the end of one failure and the start of the next.
    static constexpr double kLostAfterSeconds = 10.0;
    static constexpr int kLostAfterReads = 500;

    void DriverSend(const QString& cmd, bool allowEvents) override;
    // A query (IsBoardQuery) whose reply failed or came as another command's answer is asked
    // again, until the board answers it or is given up; the caller never sees a reply the
    // board did not send, and answered() is false when none came. Every read is quiet, whatever
    // operation or window sent the command: the operator is never asked about one failed read,
    // and only the lost-board rule ends the asking (one message, the operation stopped, the
    // link closed). A command that acts is taken as answered when its reply failed.
    void DriverGet(const QString& caller, const QString& expected, bool logFlag,
                   bool showCommErrors) override;
    bool answered() const override { return !unanswered_; }
    // A plug-in card's load counts as taken: its driver answers every command.
    bool loadTaken(int32_t xSteps, int32_t zSteps) override;
    void quietReads(bool on) override { quietDepth_ += on ? 1 : -1; }
    // A run, a typed line or an operation is under way whose stop may come while a reply is
    // awaited.
    bool stopMayCome() const;
    bool replyOverdue() const override;

    // One reply read without asking again, for move supervision's own polls, which ask again
    // themselves: true when a reply beginning with the expected letter came. After a failed
    // read (the link gave up on it) lastReadFailed() holds and lastReadError() gives the link's
    // text.
    bool GetQuiet(const QString& expected);
    bool lastReadFailed() const { return lastFailed_; }
    const QString& lastReadError() const { return lastError_; }
    // A query sent and its reply read, asked again until the board answers it: false only when
    // the board was given up meanwhile.
    bool AskQuiet(const QString& cmd, const QString& expected);
    // A controller flag as QueryControllerFlag reads it; 0 when the board was given up before
    // it answered.
    int16_t QueryControllerFlagQuiet(int16_t which);
    // The stop reason as QueryStopReason reads it; false when the board was given up before it
    // answered.
    bool QueryStopReasonQuiet(const QString& query);

    // A command sent and its reply read (a query asked until it is answered).
    void Ask(const QString& cmd, bool allowEvents, const QString& expected);

    void ResetContourBuffer();
    // Takes a counter reply (with or without its "E") into the counters and the machine
    // position; false, and nothing changed, when the text is no counter reply (the link then
    // notes that its counters are no longer current).
    bool ParseCounterReply(const QString& reply, std::array<int32_t, 7>& counters);
    void ReadCounters();
    void RefreshCounters();
    void chkRX_Count(const QString& mode);
    void QueryStopReason(const QString& query);
    bool ReadInput(int16_t inputNo);
    void WaitForReply(const QString& expected);
    void WaitForCounterReply();
    int16_t QueryControllerFlag(int16_t which);
    void ProcessRX_Buf(bool allowEvents);

private:
    enum class Read {
        Quiet, // a query is asked again until answered or the board is lost
        Raw,   // no asking again: the caller handles a failed read
    };
    void get(const QString& expected, Read mode);
    // The last command sent was a query, which may be asked again.
    bool queryAsked() const;
    void askAgain();
    void notAnswered();
    bool rx720() const;
    // A run, a manual operation, the set-up or a mode switch: the pending reply that
    // ProcessRX_Buf takes is then asked for again when it is lost.
    bool underWay() const;
    // One read of the serial or USB road; a counted failure goes towards the lost-board rule.
    int32_t readRx(QString& reply, QString& err, bool counted);
    void readAnswered();
    void readFailed(double startedAt, const QString& err);
    void boardLost(const QString& err);
    void sendRx(const QString& cmd);
    void closeBlock();
    void openBlock();
    void parseReply(bool keepUnwritten);
    void takeStopReason();
    int16_t readFlags(int16_t which, bool quiet);

    Records r_;
    Services s_;
    bool lastFailed_ = false;
    QString lastError_;
    // The last read took no reply: the board was given up while a query waited.
    bool unanswered_ = false;
    int quietDepth_ = 0;
    // The command just given was not sent because a limit stop ended the motion: it has no reply.
    bool dropped_ = false;
    // When the first of the failed reads in a row began (the board's time); none while the last
    // read was answered.
    std::optional<double> failingSince_;
    // When the last failed read ended (the board's time); read only while failingSince_ is set.
    double lastFailedAt_ = 0;
    int failedReads_ = 0;
    // When the outermost read under way began: a read made from its event turn (a stop's)
    // finds the board silent since then.
    std::optional<double> readingSince_;
};

// Loads the X and Z counters with step counts ("L", axes 3 and 4 to 0), reads the reply and
// clears the carried step rounding, which the loaded position starts afresh from.
void LoadCounters(CommandLayer& commands, int32_t xSteps, int32_t zSteps, MachineState& machine);

// Text helpers of the reply parse.
QString RemoveLetters(const QString& text);
// The leading decimal number of a text as a whole number, halves to even (0 when none).
int32_t ReplyNumber(const QString& text);
// The board's counter reply: X, Z, third axis, fourth axis and speed, each a whole number within
// 32 bits as the board writes it (digits, "-" before a negative one). `reply` may have lost its
// "E" already; nothing when it is no counter reply.
std::optional<std::array<int32_t, 5>> CounterReplyFields(QStringView reply);
// The value of the board's flag reply (">" and a whole number as above); nothing when it is no
// flag reply.
std::optional<int32_t> FlagReplyValue(QStringView reply);
// Whether a reply read for `command` may be the board's: a counter or flag query's reply that
// carries the query's letter must be in that reply's form, and neither begins with a number
// where its letter goes. Any other reply is judged by the caller (another command's answer,
// say).
bool MayBeBoardReply(const QString& command, const QString& reply);
// A stop-reason reply ("/1".."/8") that names a limit sensor.
bool NamesLimitSensor(const QString& reply);
