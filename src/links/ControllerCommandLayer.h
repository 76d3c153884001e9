#pragma once

#include "links/CommandLayer.h"

#include <array>
#include <cstdint>
#include <QString>

struct ControllerLink;
struct MachineSettings;
struct MachineState;
struct RunState;
struct InterpreterState;
class BoardLink;
class CardTransport;
class EventPump;
class StatusSink;
class OperatorPrompts;
class CommLogSink;
class InterfaceLock;

// Follows the running motion to its end (move supervision); the command layer runs it after it
// closed a contouring block.
class MoveWatcher {
public:
    virtual ~MoveWatcher() = default;
    virtual void WatchMove(bool waitTillToolStops) = 0;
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
    };
    ControllerCommandLayer(Records records, Services services);

    void DriverSend(const QString& cmd, bool allowEvents) override;
    void DriverGet(const QString& caller, const QString& expected, bool logFlag,
                   bool showCommErrors) override;

    // One reply read without the communication error box, for move supervision's own polls and
    // queries: true when a reply beginning with the expected letter came. After a failed read
    // (the link gave up on it) lastReadFailed() holds and lastReadError() gives the link's text.
    bool GetQuiet(const QString& expected);
    bool lastReadFailed() const { return lastFailed_; }
    const QString& lastReadError() const { return lastError_; }
    // A controller flag as QueryControllerFlag reads it, without the error box: 0 when the read
    // failed.
    int16_t QueryControllerFlagQuiet(int16_t which);
    // The stop reason as QueryStopReason reads it, without the error box; false when no reply
    // to it came.
    bool QueryStopReasonQuiet(const QString& query);

    void ResetContourBuffer();
    void ParseCounterReply(const QString& reply, std::array<int32_t, 7>& counters);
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
    bool rx720() const;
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
    // The command just given was not sent because a limit stop ended the motion: it has no reply.
    bool dropped_ = false;
};

// Loads the X and Z counters with step counts ("L", axes 3 and 4 to 0), reads the reply and
// clears the carried step rounding, which the loaded position starts afresh from.
void LoadCounters(CommandLayer& commands, int32_t xSteps, int32_t zSteps, MachineState& machine);

// Text helpers of the reply parse.
QString TrimAtNull(const QString& text);
QString RemoveLetters(const QString& text);
// The leading decimal number of a text as a whole number, halves to even (0 when none).
int32_t ReplyNumber(const QString& text);
// A stop-reason reply ("/1".."/8") that names a limit sensor.
bool NamesLimitSensor(const QString& reply);
