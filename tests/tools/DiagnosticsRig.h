#pragma once

#include "platform/AppPaths.h"
#include "settings/ErrorReporter.h"
#include "SystemState.h"
#include "TempHome.h"
#include "TestDoubles.h"
#include "tools/DiagnosticsSession.h"

#include <algorithm>
#include <cmath>
#include <vector>

// One axis (X) against its limit sensor in the plus direction: a move reaches its target unless
// the sensor is in the way. Above its ceilings the axis stalls for the whole move while the
// position counted goes on, so the sensor is met at another count. The move's time and top
// speed come from the speeds in force.
class SensorMachine final : public DiagnosticsMachine {
public:
    SensorMachine(SystemState& sys, FakeClock& clock) : sys_(sys), clock_(clock) {}

    float sensor = 0.5f;      // program units
    int32_t startCeiling = 0; // the unramped speed the axis still starts at; 0 none
    int32_t topCeiling = 0;   // the top speed it still follows; 0 none
    float actual = 0;         // where the axis really is
    int moves = 0;
    std::vector<float> targets;   // of the moves, program units
    QStringList calls;            // everything but the moves, in order
    std::function<void()> onMove; // after each move

    void DriverSend(const QString& command, bool) override { calls << command; }
    void DriverGet(const QString& expected) override { calls << QStringLiteral("<") + expected; }
    void MachineMove() override {
        ++moves;
        MachineState& m = sys_.Machine;
        const MachineSettings& s = sys_.Settings;
        const float counted = m.mxpos;
        const float lost = counted - actual;
        const float d = (m.TargetX - m.CoordOffsetX) - counted;
        const bool stalls = (topCeiling > 0 && s.MaximumSpeed > topCeiling) ||
                            (startCeiling > 0 && s.MaximumUnrampedSpeed > startCeiling);
        if (stalls) {
            m.mxpos = counted + d;
        } else if (actual < sensor && actual + d >= sensor) {
            actual = sensor;
            m.mxpos = sensor + lost;
        } else {
            actual += d;
            m.mxpos = counted + d;
        }
        targets.push_back(m.TargetX - m.CoordOffsetX);
        DiagnosticsState& diag = sys_.Diagnostics;
        diag.PeakStepRate = std::max(diag.PeakStepRate, s.MaximumSpeed / 10);
        diag.SpeedSampleCount += 2;
        clock_.advance(std::fabs(m.mxpos - counted) * 8000.0 / s.MaximumSpeed);
        if (onMove)
            onMove();
    }
    void StopJog() override { calls << QStringLiteral("StopJog"); }
    void QueryStopReason(const QString&) override { sys_.Link.CommandResponse = "/1"; }
    void chkRX_Count(const QString&) override {}
    void SetDrivePower(int16_t level) override {
        calls << QStringLiteral("power ") + QString::number(level);
    }
    void SetEncoderWindow(int16_t) override { calls << QStringLiteral("encoder window"); }
    void EncoderMaybe() override { calls << QStringLiteral("EncoderMaybe"); }
    void SendSpeedLimits() override { calls << QStringLiteral("SendSpeedLimits"); }
    void ResetAfterStop() override { calls << QStringLiteral("ResetAfterStop"); }
    void UpdatePositionCounters() override {}
    void MovePenTo() override { calls << QStringLiteral("MovePenTo"); }

private:
    SystemState& sys_;
    FakeClock& clock_;
};

class RecordingDiagnosticsView final : public DiagnosticsWindowView {
public:
    void setBusy(bool busy) override { busyChanges << busy; }
    void resetMessages() override { ++resets; }
    void showResults() override {
        ++results;
        if (onResults)
            onResults();
    }
    void showStartSpeed(const QString& text) override { startSpeeds << text; }
    QList<bool> busyChanges;
    QStringList startSpeeds;
    int resets = 0;
    int results = 0;
    std::function<void()> onResults;
};

class RecordingMessages final : public DiagnosticsMessages {
public:
    void appendMessage(const QString& text) override { texts << text; }
    QStringList texts;
};

// The records of an RX720 inch machine (8000 steps an inch on X, 6400 on Z), the sensor
// machine, and the diagnostics session over them in a temporary data folder.
struct DiagnosticsRig {
    TempHome home;
    SystemState sys;
    FakeClock clock;
    CountingEventPump pump;
    ScriptedPrompts prompts;
    ErrorReporter errors{sys.FileAccessed, prompts};
    AppPaths paths{home.path(), {}};
    SensorMachine machine{sys, clock};
    RecordingMessages messages;
    DiagnosticsLog log{paths, messages};
    DiagnosticsSession session{
        {sys.Settings, sys.Machine, sys.Run, sys.Interpreter, sys.Link, sys.Diagnostics},
        sys.Messages,
        {machine, log, clock, pump, errors, prompts}};
    RecordingDiagnosticsView view;

    DiagnosticsRig() {
        MachineSettings& s = sys.Settings;
        s.CardType = QStringLiteral("rx720");
        s.Units = QStringLiteral("i");
        s.UnitsScale = 1;
        s.MachineScale = 1;
        s.XStepsInRev = 200;
        s.XScrewPitch = 40;
        s.ZStepsInRev = 200;
        s.ZScrewPitch = 32;
        s.XLimitDir = 1;
        s.ZLimitDir = 0;
        s.MaximumUnrampedSpeed = 1000;
        s.MaximumSpeed = 4000;
        sys.Link.RX720InUse = 1;
        clock.wallStart = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 0));
    }
    DiagnosticsBoxes boxes() {
        DiagnosticsBoxes b = session.Load();
        b.zAxis = false;
        return b;
    }
    QString logText() const { return fileBytes(home.file(QStringLiteral("diag.log"))); }
};
