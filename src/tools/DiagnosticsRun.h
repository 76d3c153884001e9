#pragma once

#include "settings/DiagnosticsState.h"
#include "settings/ErrorNumbers.h"

#include <cstdint>
#include <functional>
#include <QString>

class AppPaths;
class Clock;
class ErrorReporter;
class EventPump;
class RunEngine;
class OperatorPrompts;
struct ControllerLink;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct RunState;

// What the axis speed tests need of the machine: single controller commands, the machine move
// to the target with its supervision, and the short board operations around a test.
class DiagnosticsMachine {
public:
    virtual ~DiagnosticsMachine() = default;
    virtual void DriverSend(const QString& command, bool allowEvents) = 0;
    // Reads the reply, which must begin with the letter given.
    virtual void DriverGet(const QString& expected) = 0;
    // A rapid move to the target, followed to its end.
    virtual void MachineMove() = 0;
    virtual void StopJog() = 0;
    virtual void QueryStopReason(const QString& query) = 0;
    virtual void chkRX_Count(const QString& mode) = 0;
    virtual void SetDrivePower(int16_t level) = 0;
    virtual void SetEncoderWindow(int16_t autoFix) = 0;
    virtual void EncoderMaybe() = 0;
    virtual void SendSpeedLimits() = 0;
    virtual void ResetAfterStop() = 0;
    virtual void UpdatePositionCounters() = 0;
    virtual void MovePenTo() = 0;
};

// The same over the run engine's board links and move execution.
class EngineDiagnosticsMachine final : public DiagnosticsMachine {
public:
    explicit EngineDiagnosticsMachine(RunEngine& engine) : engine_(engine) {}
    void DriverSend(const QString& command, bool allowEvents) override;
    void DriverGet(const QString& expected) override;
    void MachineMove() override;
    void StopJog() override;
    void QueryStopReason(const QString& query) override;
    void chkRX_Count(const QString& mode) override;
    void SetDrivePower(int16_t level) override;
    void SetEncoderWindow(int16_t autoFix) override;
    void EncoderMaybe() override;
    void SendSpeedLimits() override;
    void ResetAfterStop() override;
    void UpdatePositionCounters() override;
    void MovePenTo() override;

private:
    RunEngine& engine_;
};

// The diagnostics window's message box, which shows every log entry as it is written.
class DiagnosticsMessages {
public:
    virtual ~DiagnosticsMessages() = default;
    // Appends CR LF and the text, the caret at the end.
    virtual void appendMessage(const QString& text) = 0;
};

class NoDiagnosticsMessages final : public DiagnosticsMessages {
public:
    void appendMessage(const QString&) override {}
};

// "diag.log" in the data folder and the message box: each entry goes to both.
class DiagnosticsLog {
public:
    static constexpr const char* kFileName = kDiagnosticsLogFile;
    DiagnosticsLog(const AppPaths& paths, DiagnosticsMessages& messages);
    QString path() const { return path_; }
    // Replaces the last log by an empty one; false when it cannot be written.
    bool clear() const;
    // Appends the entry and CR LF to the file, then to the message box. False (and the box
    // unchanged) when the file cannot be written.
    bool WriteDiagLog(const QString& text);
    // The file's lines, each as written.
    QStringList lines() const;

private:
    QString path_;
    DiagnosticsMessages& messages_;
};

// A failure of one statement of the tests: the error number, with its standard description.
struct DiagnosticsFailure {
    int16_t number;
    QString description() const { return errorDescription(number); }
};

// The number texts of the log.
// The number with a leading blank when not negative and no zero before the point (" .0123").
QString DiagSignedBlank(double value);
// Inches (or millimetres) per minute of a step rate, to one decimal, halves to even; fails as a
// division by zero without steps per inch.
double DiagUnitsPerMinute(int32_t stepRate, int16_t stepsInRev, float screwPitch);

// The result of a pass whose test failed at failingSpeed: 80 % of the speed below it, to the
// nearest whole number (halves to even); an unramped result on the RX720 is at least 700.
int32_t DiagPassResult(int32_t failingSpeed, int32_t increment, bool unramped, bool rx720);

// The results table written after every axis run.
QString DiagResultsTable(const MachineSettings& settings, const DiagnosticsState& diag);

// One axis's test: homing onto its limit sensor, then the unramped and the ramped pass with
// rising speeds, each step judged by the position counted at the sensor. Every step goes to the
// log. The arguments are the settings and results the run reads and changes in place.
class DiagnosticsRun {
public:
    struct Records {
        MachineSettings& settings;
        MachineState& machine;
        RunState& run;
        InterpreterState& interp;
        ControllerLink& link;
        DiagnosticsState& diag;
    };
    struct Services {
        DiagnosticsMachine& machine;
        DiagnosticsLog& log;
        Clock& clock;
        EventPump& pump;
        ErrorReporter& errors;
        OperatorPrompts& prompts;
    };
    struct Axis {
        QString name; // "X" or "Z"
        int32_t& startSpeed;
        int32_t& speedIncrement;
        int32_t& acceleration;
        float& unrampedDistance;
        float& rampedDistance;
        int16_t& limitDirection;
        int32_t& unrampedResult;
        float& allowedError;
        int32_t& rampedResult;
        int16_t& aborted;
    };
    DiagnosticsRun(Records records, Services services) : r_(records), s_(services) {}

    void RunDiags(Axis axis);

    // Reports of one failing statement before the run gives it up.
    static constexpr int kAttempts = 3;
    static constexpr int32_t kTopSpeed = 150000;

private:
    void HomeAndTimeMove(const Axis& a, int16_t pass, int32_t safeSpeed, int32_t testSpeed);
    void progressCheck(const Axis& a, bool timedMove, int32_t testSpeed, int32_t samples);
    void axisResultsEntry(const Axis& a);
    float GetAxisPosition(const QString& axis, bool readFirst);
    QString stamp() const;
    void log(const QString& text);
    void sendProfile(const QString& profile, const QString& reply);
    // Runs one statement; a failure is reported and the statement tried again, and after
    // kAttempts reports the run is stopped with a message. False when it did not succeed.
    bool attempt(const std::function<void()>& statement);
    void setTarget(const Axis& a, float axisTarget);

    Records r_;
    Services s_;
    bool gaveUp_ = false;
};
