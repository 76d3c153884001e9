#pragma once

#include "settings/MachineSettings.h"

#include <cstdint>
#include <optional>
#include <QString>

// The record of the serial spindle drive links, shared program-wide. Both drives keep their
// run-time state here; the drive choice, port and line settings are machine settings.
struct SpindleDriveLink {
    bool SorvexOnline = false;      // the Sorvex drive answered and its link is open
    bool Teco7300CVPresent = false; // the TECO 7300CV drive answered and is under serial control
    // Error number of the last drive port opening: 0 none, 8002 an invalid port number.
    int32_t Teco7300CVConnectionError = 0;
    // The operator answered No to "keep checking": the drives are not re-initialised again
    // until the program ends.
    bool SkipSpindleDriveCheck = false;
    // The operator gave the Sorvex drive up over a fault (No to its question), which cleared
    // SerialSpindleControl: the set-up still names it until it is on line again, another drive
    // is chosen or a setup file is read.
    bool SorvexGivenUp = false;
    int16_t CommLogSpindle = 0;
    int32_t svLastRpm = 0; // last speed commanded to either drive, after limiting
    // Frequency of the last speed command: Hz for the Sorvex drive, 0.01 Hz for the TECO drive.
    double svLastHz = 0;
    // Z distance still to go when the spindle first reached speed in a threading pass; the drive
    // slows the spindle from there on.
    double svDecelAt = 0;
    int32_t svMaxHz = 0; // the Sorvex drive's maximum frequency, Hz; -1 unreadable
    double svZSpeed = 0; // Z speed of the Sorvex threading readout, units per second
    int32_t svZSampleCountdown = 0;
    double svZSampleZ = 0;
    // When the last Z sample was taken (the clock's seconds); none before the first.
    std::optional<double> svZSampleTime;
    // -1 while the machine parameters dialog detects the drive's line settings: a drive that
    // does not answer then makes the links give up without asking.
    int16_t SpindleDetectActive = 0;
    int32_t TecoHzLimit = 0; // whole Hz; -1 when the drive did not answer
    int32_t TecoBaseHz = 0;  // whole Hz; 60 when unreadable
    float TecoAccelTime = 0; // seconds, saved from the drive
    float TecoDecelTime = 0; // seconds, saved from the drive
    double TecoZSpeed = 0;   // nothing sets it: the threading readout shows 0

    void SetSpindleDetecting(bool on) { SpindleDetectActive = on ? -1 : 0; }
    bool SpindleDetecting() const { return SpindleDetectActive != 0; }
};

// The operator's set-up names the Sorvex drive. Giving the drive up over a fault clears
// SerialSpindleControl, which the session reads as "no drive in use"; the set-up itself, as the
// parameters show it and a save stores it, still names the drive.
inline bool SetupNamesSorvex(const MachineSettings& settings, const SpindleDriveLink& drive) {
    return settings.SerialSpindleControl != 0 ||
           (drive.SorvexGivenUp && !settings.Teco7300CVSpindle);
}

// The set-up names a serial spindle drive that is not on line now (given up over a fault, or
// never answered): the spindle it drives can neither be started nor confirmed turning, and the
// spindle output alone would leave it standing under a feed.
inline bool NamedSpindleDriveOffLine(const MachineSettings& settings,
                                     const SpindleDriveLink& drive) {
    if (settings.SerialSpindleControl == 1 || drive.SorvexGivenUp)
        return !(settings.SerialSpindleControl == 1 && drive.SorvexOnline);
    return settings.Teco7300CVSpindle && !drive.Teco7300CVPresent;
}

// The settings with the drive the set-up names, as a stopped run is judged by.
inline MachineSettings NamedDriveSettings(MachineSettings settings, const SpindleDriveLink& drive) {
    if (SetupNamesSorvex(settings, drive))
        settings.SerialSpindleControl = 1;
    return settings;
}

// What the operator is told when a spindle start meets that drive: Continue refused, a run's
// start (M03, M04) stopping the run, or a start by hand.
enum class DriveOffLineAt { Continue, Run, Manual };
inline QString SpindleDriveOffLineText(DriveOffLineAt at) {
    const QString happened =
        at == DriveOffLineAt::Continue ? QStringLiteral("The run does not go on; nothing was sent.")
        : at == DriveOffLineAt::Run    ? QStringLiteral("The program is stopped.")
                                       : QStringLiteral("The spindle is left off.");
    const QString then = at == DriveOffLineAt::Continue
                             ? QStringLiteral("choose Run > Continue again.")
                         : at == DriveOffLineAt::Run ? QStringLiteral("run the program again.")
                                                     : QStringLiteral("start the spindle again.");
    return QStringLiteral("The spindle drive is off line, so the spindle cannot be started and "
                          "confirmed turning at the program's speed. ") +
           happened +
           QStringLiteral("\n\nCheck the drive and its cable, then choose Options > Machine "
                          "Parameters, select the drive on the Serial Spindle tab and Accept to "
                          "bring it back on line; then ") +
           then;
}

// What a start or speed command returns when the drive did not take it: it reported a fault,
// it did not answer, or the operator gave it up. The spindle is then not turning at the speed
// asked for, so nothing may cut. The same answer comes from a reading taken during a cut to
// confirm that the spindle still turns, when the drive reports its output standing (tripped or
// stopped) or does not answer.
constexpr int16_t kDriveRefused = -2;

// What a drive's wait for its answer serves while a cut is under way: the board's supervision
// and the operator. A drive that is slow or silent must not hold the board unwatched, nor the
// operator's Stop, for as long as its answer is awaited.
class DriveWaitServer {
public:
    virtual ~DriveWaitServer() = default;
    // Whether the cut still goes on. A wait begun once it was stopped (the drive's own stop
    // command, say) is the stop's, and waits as outside a cut.
    virtual bool cutGoesOn() const = 0;
    // Called again and again while the answer is awaited: polls the board's counters and lets
    // the window's events through. False once the cut was stopped meanwhile (the operator's
    // Stop, a lost board): the wait then ends without the answer, and no word is said of it.
    virtual bool serve() = 0;
};

// How long a drive's answer is awaited while a cut goes on: a drive silent in a cut stops it
// within about a second, as a trip does (a reading is due every 0.4 s).
constexpr double kCutReplySeconds = 0.5;

// The speed and ramp commands of the serial spindle drives. Speeds are rpm; the sign of a speed
// only tells the caller whether to wait, the drive runs at its magnitude.
class SpindleDrives {
public:
    virtual ~SpindleDrives() = default;
    // Sorvex: sets the speed; with wait 1 (while a program runs) waits until the drive reports
    // it. 1 reached, -1 not attained in time, 0 no wait, kDriveRefused not taken.
    virtual int32_t svSetSpindleSpeed(int32_t rpm, int16_t wait) = 0;
    // Sorvex: sets the speed without waiting and without taking it as the last speed set, as
    // constant surface speed does on every poll of a move. With confirmTurning the drive's output
    // is read after it. kDriveRefused when the drive did not take the speed or, confirming,
    // reported its output standing or did not answer the reading; else 0.
    virtual int32_t svSetSpindleSpeedNoWait(int32_t rpm, bool confirmTurning) = 0;
    // Sorvex: acceleration and deceleration times in whole seconds.
    virtual void svWriteParams12(int16_t accelSeconds, int16_t decelSeconds) = 0;
    // Sorvex: stops the spindle; with wait 1 until the drive reports it stopped.
    virtual void svStopSpindle(int16_t wait) = 0;
    // TECO 7300CV: sets the frequency for the speed; with wait, until it is within 1 rpm.
    // kDriveRefused when the drive did not answer the frequency command or refused it, else 1.
    virtual int16_t Teco7300_SetSpeed(int32_t rpm, bool wait) = 0;
    // TECO 7300CV: keeps the drive's own ramp times, which SetAccelDecel falls back to.
    virtual void Teco7300_ReadAccelTime() = 0;
    virtual void Teco7300_ReadDecelTime() = 0;
    // TECO 7300CV: ramp times in seconds; out of 0.1 to 3600 the kept drive time is used.
    virtual void Teco7300_SetAccelDecel(float accelSeconds, float decelSeconds) = 0;
    // Sorvex: the stop frame sent and the drive's port closed.
    virtual void svStopAndClose() = 0;
    // TECO 7300CV: the stop command; with waitForStop polls the speed every 100 ms, at most
    // 60 s, until it is 0 or no longer changes.
    virtual void Teco7300_StopSpindle(bool waitForStop) = 0;
    // TECO 7300CV: control back to the drive's own panel, the port closed, Teco7300CVPresent
    // cleared.
    virtual void Teco7300_CloseComm() = 0;

    // Starting and stopping through the drives, for the spindle switching.
    // Sorvex: direction 1 or 2 runs, 0 stops; with wait 1 (while a program runs) waits for the
    // speed. 1 at speed, -1 not attained in time, 0 no wait or stopped, kDriveRefused when the
    // drive did not confirm the start (or, waiting, never turned) or refused the stop.
    virtual int16_t svRunSpindle(int16_t direction, int16_t wait) = 0;
    // TECO 7300CV: direction 1 or 2 runs, 0 stops and waits; -1 when the wait for a steady speed
    // ran out, kDriveRefused when the drive never reported running or did not take the stop,
    // else 1.
    virtual int16_t Teco7300_StartSpindle(int16_t direction, bool wait) = 0;

    // While the board cuts, a box would stand over a cut that goes on: a fault the drives meet
    // meanwhile (a trip, an error reply, a drive that does not answer) is not shown at once. The
    // drive keeps its word (the first one, a notice or its reset question) and answers the
    // command as refused; a drive whose question waits is sent nothing more. Once the caller has
    // stopped the board, tellHeldFault shows that word and acts on the answer (Yes resets the
    // drive, No gives it up); the stopped cut does not go on either way. Cuts may nest: the
    // word is told when the outermost one has ended.
    // `server` (none outside the board's supervision) is what the drives' waits serve meanwhile.
    virtual void setCutUnderWay(bool cutting, DriveWaitServer* server = nullptr) {
        (void)cutting;
        (void)server;
    }
    virtual void tellHeldFault() {}
    // A word waits for the caller's stop (a command met a fault while something ran).
    virtual bool faultHeld() const { return false; }
};

// A drive command under way whose words wait for the caller's stop (`hold`: something runs,
// outside a cut, whose own hold keeps them already): counted in `count` for its lifetime,
// however it ends.
class WordsHeldScope {
public:
    WordsHeldScope(int& count, bool hold) : count_(count), held_(hold) { count_ += held_ ? 1 : 0; }
    ~WordsHeldScope() { count_ -= held_ ? 1 : 0; }
    WordsHeldScope(const WordsHeldScope&) = delete;
    WordsHeldScope& operator=(const WordsHeldScope&) = delete;

    // A start, speed or reading command run under the hold: one the drive refused
    // (kDriveRefused) leaves its word for the caller, who stops first; one taken after all says
    // whatever was said meanwhile at once (`tell`), as nothing is stopped for it.
    template <class Command, class Tell>
    static auto run(int& count, bool hold, const Command& command, const Tell& tell) {
        decltype(command()) result{};
        {
            const WordsHeldScope held(count, hold);
            result = command();
        }
        if (result != kDriveRefused)
            tell();
        return result;
    }

private:
    int& count_;
    const bool held_;
};

// A cut under way for the lifetime of this scope; at its end the drives' held word is told.
// Whatever stops the board (a "Q") does so inside the scope, so the box comes after the stop.
class DriveCutScope {
public:
    explicit DriveCutScope(SpindleDrives& drives, DriveWaitServer* server = nullptr)
        : drives_(drives) {
        drives_.setCutUnderWay(true, server);
    }
    ~DriveCutScope() {
        drives_.setCutUnderWay(false);
        drives_.tellHeldFault();
    }
    DriveCutScope(const DriveCutScope&) = delete;
    DriveCutScope& operator=(const DriveCutScope&) = delete;

private:
    SpindleDrives& drives_;
};

// No serial drive on line: every command is dropped. Test fakes build on it.
class NoSpindleDrive : public SpindleDrives {
public:
    int32_t svSetSpindleSpeed(int32_t, int16_t) override { return 0; }
    int32_t svSetSpindleSpeedNoWait(int32_t, bool) override { return 0; }
    void svWriteParams12(int16_t, int16_t) override {}
    void svStopSpindle(int16_t) override {}
    int16_t Teco7300_SetSpeed(int32_t, bool) override { return 1; }
    void Teco7300_ReadAccelTime() override {}
    void Teco7300_ReadDecelTime() override {}
    void Teco7300_SetAccelDecel(float, float) override {}
    void svStopAndClose() override {}
    void Teco7300_StopSpindle(bool) override {}
    void Teco7300_CloseComm() override {}
    int16_t svRunSpindle(int16_t, int16_t) override { return 0; }
    int16_t Teco7300_StartSpindle(int16_t, bool) override { return 1; }
};
