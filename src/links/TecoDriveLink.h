#pragma once

#include "links/ModbusLine.h"
#include "links/SpindleDrive.h"
#include "platform/OperatorPrompts.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <QString>
#include <vector>

class AppPaths;
class Clock;
class DriveWaitServer;
class DriveWindow;
class EventPump;
struct ControllerLink;
struct MachineSettings;
struct MachineState;
struct RunState;
struct SpindleDriveLink;

// The TECO 7300CV inverter on a Modbus RTU line (slave 1): takes the drive under serial
// control, runs it in either direction, sets its frequency from a spindle speed, reads its
// output frequency back as rpm, sets its ramps, and hands it back to its own panel on close.
// The run-time state is in SpindleDriveLink; the drive choice, line and gear are settings.
class TecoDriveLink {
public:
    struct Records {
        SpindleDriveLink& drive;
        MachineSettings& settings;
        MachineState& machine;
        const ControllerLink& controller; // the offline dialog's "stop checking" answer
        // Whose stops end the drive's waits outside a cut; none: only their bounds end them.
        const RunState* run = nullptr;
    };
    struct Services {
        ModbusLine& line;
        Clock& clock;
        EventPump& events;
        OperatorPrompts& prompts;
        DriveWindow& window;
        const AppPaths& paths;
        std::function<QString(int)> devicePathFor; // port number to device
    };
    TecoDriveLink(Records records, Services services);

    // Opens the line, checks that the drive answers twice alike and takes it under serial
    // control. baud and settings are in-out: they receive the rate and line actually used.
    bool InitComm(int16_t commPort, QString& baud, QString& settings);
    int32_t CloseComm();
    // 1, or -1 when the wait for a steady speed ran out, or kDriveRefused when, waiting, the
    // drive never reported running (after one re-opening); direction 0 or less stops and waits,
    // kDriveRefused when the drive refused the stop or did not answer it.
    // While something runs (outside a cut), a refusal's word waits for the caller to stop the
    // board and the drive and switch the outputs off: tellHeldFault then says it. Taken, the
    // command has said whatever it had to before it returns.
    int16_t StartSpindle(int16_t direction, bool wait);
    // While something runs, its words wait for the caller to switch the outputs off.
    void StopSpindle(bool waitForStop);
    // kDriveRefused when the frequency command went unanswered or was refused, else 1. Its word
    // on a refusal waits as StartSpindle's does.
    int16_t SetSpeed(int32_t rpm, bool wait);
    // The ramps: while something runs their words wait for the caller, who stops the run when
    // one is held (faultHeld).
    void SetAccelDecel(float accelSeconds, float decelSeconds);
    void ReadAccelTime();
    void ReadDecelTime();
    void SetGearRPM(int32_t rpm);
    int32_t GetRPM();
    // Where the program talks to the drive during a cut, confirmTurning has it also confirm
    // from the output frequency that the spindle still turns: an output of 0 (a drive that
    // tripped or stopped) or no answer is said in one box and answers kDriveRefused.
    // The rpm, as GetRPM, written as the target's caption; 1 or kDriveRefused.
    int16_t ShowRPM(const std::function<void(const QString&)>& setCaption,
                    bool confirmTurning = false);
    int16_t AtSpeed(bool confirmTurning = false);
    bool IsRunning();
    int32_t GetHzLimit();
    int32_t GetBaseHz();
    // Slows the drive to slowRpm once the pass is near its end: 1 slowed, 0 not yet, or
    // kDriveRefused when the drive did not take the slow-down speed.
    int16_t CheckEnd(double zAccumulated, double zTarget, int32_t slowRpm,
                     float vDistLastUpdateCycle, bool confirmTurning = false);
    // Writes the parameters of a default parameter file in the program folder, once the whole
    // file has been checked and the operator has agreed.
    void WriteDefaults(const QString& fileName);

    // The frequency command for a speed, in 0.01 Hz, and the speed it gives after the drive's
    // limit; nullopt when the gear or base frequency is 0 (no speed can be worked out).
    struct SpeedCommand {
        uint16_t frequency;
        int32_t rpm;
    };
    std::optional<SpeedCommand> speedCommand(int32_t rpm) const;

    // A cut under way keeps this link's boxes until it has ended and the caller has stopped the
    // board (see SpindleDrives::setCutUnderWay); tellHeldFault then shows the kept one, as it
    // shows the word of a start or speed refused while something ran.
    // While a cut goes on, every exchange with the drive serves `server` meanwhile and ends at
    // once when the cut was stopped; an answer is awaited kCutReplySeconds at most.
    void setCutUnderWay(bool cutting, DriveWaitServer* server = nullptr);
    void tellHeldFault();
    bool faultHeld() const { return held_.has_value(); }

private:
    // A program, a typed line or an operation runs: the drive's waits keep the window live.
    bool running() const;
    // A start or speed command; its boxes wait while something runs (see StartSpindle).
    int16_t stopsFirst(const std::function<int16_t()>& command);
    // For the command under way: its words wait for the caller (something runs, outside a cut),
    // and stop waiting however the command ends.
    // Something runs, outside a cut (whose own hold keeps the words already).
    bool holdsWords() const;
    WordsHeldScope wordsHeld();
    int16_t setSpeed(int32_t rpm, bool wait);
    int16_t startSpindle(int16_t direction, bool wait);
    // True when the drive took the stop command.
    bool stopSpindle(bool waitForStop);
    // The gap the drive's protocol needs between two exchanges: nothing breaks into it.
    void gap(int ms);
    // One exchange on the line: outside a cut as it is, during one serving the cut.
    ModbusLine::Exchange exchange(const QByteArray& request);
    ModbusLine::Exchange awaitAnswer(const QByteArray& request);
    // Function 6; an exception in the reply is shown unless detection runs.
    // True when the drive answered the write and did not refuse it.
    bool writeRegister(uint16_t reg, int64_t value);
    // Function 3 for one register; nullopt when no valid reply came.
    std::optional<uint16_t> readRegister(uint16_t reg);
    void sendFailed();
    // Every box this link shows goes through here, so that a refusal can tell whether the
    // operator already heard of the fault behind it. `then` acts on the answer. During a cut,
    // and in a command whose words wait for the caller's stop, the box waits (the first one
    // only) and the answer given now is its last button's: no retry, no Yes.
    MsgAnswer ask(const QString& text, MsgButtons buttons, MsgIcon icon,
                  const QString& title = QString(),
                  const std::function<void(MsgAnswer)>& then = {});
    // Says why a start or speed command is refused, once: nothing when this command's own
    // boxes (a drive exception, a port error, the re-opening's question) have told already.
    void refused(int boxesBefore, const QString& why);
    void caption(const QString& text);
    // The rpm of an output frequency read (0 when none was read) shown and kept as the speed.
    int32_t showOutput(std::optional<uint16_t> hz);
    // 1 when the output frequency read shows the spindle turning, else kDriveRefused, told once.
    int16_t turning(std::optional<uint16_t> hz, int boxesBefore);
    bool openLine(int16_t commPort, const QString& rate, const QString& line);

    Records r_;
    Services s_;
    int boxesShown_ = 0;
    struct HeldWord {
        QString text;
        MsgButtons buttons;
        MsgIcon icon;
        QString title;
        std::function<void(MsgAnswer)> then;
    };
    std::optional<HeldWord> held_;
    int cutDepth_ = 0;
    // Start and speed commands under way whose words wait for the caller's stop.
    int stopFirst_ = 0;
    std::vector<DriveWaitServer*> servers_;
    // The last exchange's wait was ended by the cut's stop: no answer, and no word of it.
    bool waitCut_ = false;
    // The drive left a stop command unanswered while nothing ran; forgotten at its next answer,
    // the next start, or an exchange while something runs.
    bool stopUnanswered_ = false;
    ModbusLine::Outcome lastOutcome_ = ModbusLine::Outcome::NoReply;
};
