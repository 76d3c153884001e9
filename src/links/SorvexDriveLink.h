#pragma once

#include "links/SpindleDrive.h"
#include "platform/OperatorPrompts.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>
#include <vector>

class Clock;
class CommLogSink;
class DriveWaitServer;
class DriveWindow;
class EventPump;
class SerialPort;
struct ControllerLink;
struct MachineSettings;
struct RunState;
struct SpindleDriveLink;

// A drive of the Sorvex family on its ASCII frame protocol: opened with a probe, its maximum
// frequency read and parameter 52 set from the gear; then run, stop and speed frames with
// waits that follow the spindle's ramp, the threading ramps and the threading slow-down. Error
// replies and lost replies ask the operator whether to reset the drive or give it up.
class SorvexDriveLink {
public:
    struct Records {
        SpindleDriveLink& drive;
        MachineSettings& settings;
        const RunState& run;
        const ControllerLink& controller; // the offline dialog's "stop checking" answer
    };
    struct Services {
        SerialPort& port;
        Clock& clock;
        EventPump& events;
        OperatorPrompts& prompts;
        DriveWindow& window;
        CommLogSink& commLog;
    };
    SorvexDriveLink(Records records, Services services);

    // 1 when the drive answered the probe. baud and parity are in-out: they receive the rate
    // and the line actually used.
    int32_t InitComm(int32_t commPort, QString& baud, QString& parity);
    int32_t StopAndClose();
    int32_t CloseComm();
    // Direction 0 stops: 0 when the drive took the stop, else kDriveRefused (its word waits
    // while something runs, as a refused start's does).
    int16_t RunSpindle(int16_t direction, int16_t wait);
    int32_t StopSpindle(int16_t wait);
    int32_t SetSpindleSpeed(int32_t rpm, int16_t wait);
    // Where the program talks to the drive during a cut, confirmTurning has it also read whether
    // the drive's output still turns: an output read at 0 Hz (a drive that tripped or stopped)
    // is told in a box, unless the reading's own box told of the fault, and answers
    // kDriveRefused, as does a reading the drive did not answer.
    // The speed without waiting; kDriveRefused when the drive did not take it; else 0.
    int32_t SetSpindleSpeedNoWait(int32_t rpm, bool confirmTurning = false);
    // One reading of the output: 1 when it runs at the speed last set, else 0.
    int16_t PollSpindleSpeed(bool confirmTurning = false);
    // The ramps: while something runs their words wait for the caller, who stops the run when
    // one is held (faultHeld).
    void WriteParams12(int16_t accelSeconds, int16_t decelSeconds);
    int32_t ReadMaxFrequency();
    // kDriveRefused when the drive did not take the slow-down speed, else 0.
    int16_t SlowSpindleForThreading(double zPos, double zEnd, int32_t slowRpm,
                                    bool confirmTurning = false);

    // The frequency for a speed, Hz: at least 2, at most the drive's maximum when known; -1
    // when the gear is not above 0.
    double frequencyFor(int32_t rpm) const;
    // A cut under way keeps this link's boxes until it has ended and the caller has stopped the
    // board (see SpindleDrives::setCutUnderWay); tellHeldFault then shows the kept one. So does
    // a start, speed, reading or stop command while something runs: one the drive refused has
    // its caller stop the board, the drive and the outputs first, and its question is asked only
    // then (Yes resets the drive for what comes next); one taken after all says its word before
    // it returns. The stop's words wait for the caller to switch the outputs off.
    // While a cut goes on, every wait for the drive serves `server` and ends at once when the cut
    // was stopped; an answer is awaited kCutReplySeconds at most.
    void setCutUnderWay(bool cutting, DriveWaitServer* server = nullptr);
    void tellHeldFault();
    bool faultHeld() const { return held_.has_value(); }
    const QString& lastPacket() const { return lastPacket_; }

private:
    // For the command under way: its words wait for the caller (something runs, outside a cut),
    // and stop waiting however the command ends.
    // Something runs, outside a cut (whose own hold keeps the words already).
    bool holdsWords() const;
    WordsHeldScope wordsHeld();
    // A start or speed command whose words wait for the caller's stop when it is refused.
    int32_t stopsFirst(const std::function<int32_t()>& command);
    int16_t runSpindle(int16_t direction, int16_t wait);
    int32_t setSpindleSpeed(int32_t rpm, int16_t wait);
    int32_t setSpindleSpeedNoWait(int32_t rpm, bool confirmTurning);
    int32_t stopSpindle(int16_t wait);
    // The stop frame, without waiting for the spindle: true when the drive took it.
    bool stopTaken();
    int16_t pollSpindleSpeed(bool confirmTurning);
    int16_t slowSpindleForThreading(double zPos, double zEnd, int32_t slowRpm, bool confirmTurning);
    void send(const QByteArray& frame);
    void discardInput();
    // The server of a cut that still goes on, else none.
    DriveWaitServer* liveServer() const;
    // The drive's pause after a frame. During a cut it serves the cut meanwhile; false when the
    // cut was stopped (the frame's wait is then over, without its answer).
    bool pause(int ms);
    // What became of the last frame: the drive took it; it refused it (a fault, no reply, or
    // the operator's No); or it refused it but was reset at the operator's word and answers
    // again, so the frame may be sent again.
    enum class Outcome { Taken, Refused, Recovered };
    QString response(const QString& check);
    // Sends the frame and reads its reply, again after a fault the drive recovered from; true
    // when the drive took it.
    bool taken(const QByteArray& frame, int pauseMs, const QString& check);
    // The reset question: Yes runs reset (the drive's reset frames; true when it answers
    // again), No gives the drive up. During a cut the question waits (false, nothing given up).
    bool ask(const QString& text, const std::function<bool()>& reset);
    // A box with nothing to decide; during a cut it waits.
    void notice(const QString& text, const QString& title);
    // A reset frame that counts only when the drive takes it; its own reply may ask again.
    bool recover(const QByteArray& frame, int pauseMs);
    // Nothing more goes to the drive: it was given up, or its question waits for the cut's end.
    bool quiet() const { return givenUp_ || (held_ && held_->question); }
    void giveUp();
    // Sends SMR 1 and reads the output frequency text; output_ keeps what it said.
    QString readOutputFrequency();
    // Whether the last reading found the output standing (or found nothing) while it must turn;
    // the operator hears of a standing output unless a box since boxesBefore told of the fault.
    bool outputStands(int boxesBefore);
    int32_t gearRpmOf(double hz) const;

    Records r_;
    Services s_;
    QString lastPacket_;
    bool unsent_ = false;
    Outcome outcome_ = Outcome::Taken;
    // What the last output reading said: nothing (no reading taken), a turning output or 0 Hz.
    enum class Output { Unread, Turning, Standing };
    Output output_ = Output::Unread;
    // A speed wait with the spindle already turning: a reading of 0 Hz ends it at once, as the
    // drive stopped rather than not ramped yet.
    bool turningExpected_ = false;
    int boxesShown_ = 0;
    // The operator answered No to a question: the drive is off line until it is opened again.
    bool givenUp_ = false;
    // The word kept while a cut is under way: the first fault's only.
    struct HeldWord {
        QString text;
        QString title;
        bool question = false;
        std::function<bool()> reset;
    };
    std::optional<HeldWord> held_;
    int cutDepth_ = 0;
    // Start, speed and stop commands under way whose words wait for the caller's stop.
    int stopFirst_ = 0;
    std::vector<DriveWaitServer*> servers_;
    // The wait for the last frame's answer was ended by the cut's stop: no answer, no word.
    bool waitCut_ = false;
    // The threading pass being slowed: where its Z started and how far it had to go.
    bool passKnown_ = false;
    double passStartZ_ = 0;
    double passEndZ_ = 0;
    double lastRemaining_ = 0;
};
