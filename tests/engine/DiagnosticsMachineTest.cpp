#include "MachineRig.h"
#include "tools/DiagnosticsSession.h"

#include <gtest/gtest.h>

namespace {

class QuietView final : public DiagnosticsWindowView {
public:
    void setBusy(bool) override {}
    void resetMessages() override {}
    void showStartSpeed(const QString&) override {}
    void showResults() override {
        if (onResults)
            onResults();
    }
    std::function<void()> onResults;
};

// The diagnostics window's speed readout, shown throughout.
class RecordingSpeedView final : public DiagnosticsSpeedView {
public:
    bool diagnosticsVisible() const override { return true; }
    void ShowSpeedCaption(const QString& caption) override { captions << caption; }
    QStringList captions;
};

// The whole engine in Machine mode over the board simulator (the shipped inch set-up: 8000
// steps an inch on X, 6400 on Z), the diagnostics sent through its board links and machine
// moves. The X sensor sits half an inch out in the plus direction, the Z sensor a quarter inch
// out in the minus direction.
struct DiagnosticsMachineRig : SimulatedBoardParts {
    RecordingSpeedView speedView;
    RunEngine engine{sys, withSpeedView(ports(clock, &controllerPorts))};
    EngineDiagnosticsMachine machine{engine};
    NoDiagnosticsMessages messages;
    DiagnosticsLog log{paths, messages};
    DiagnosticsSession session{
        {sys.Settings, sys.Machine, sys.Run, sys.Interpreter, link, sys.Diagnostics},
        sys.Messages,
        {machine, log, clock, pump, errors, prompts}};
    QuietView view;

    RunEngine::Ports withSpeedView(RunEngine::Ports p) {
        p.diagnosticsView = &speedView;
        return p;
    }
    DiagnosticsMachineRig() {
        connectShippedBoard(*this, [](MachineSettings& s) {
            s.XLimitDir = 1;
            s.ZLimitDir = -1;
        });
        sim.setLimit(1, 0, 4000);
        sim.setLimit(2, 1, -1600);
        sim.clearLog();
    }
};

// Each axis stalls above its own rates: X starts unramped up to 3000 steps a second and follows
// a ramp up to 9000; Z up to 5000 and 12000. With a start of 700 and steps of 500 the unramped
// pass fails at the first speed over the start ceiling and the ramped pass at the first over
// the top one, so the run finds 80 % of the last speed below each ceiling. Yes adopts the
// lower axis's results.
TEST(DiagnosticsMachine, FindsEachAxisCeilingOnTheBoard) {
    DiagnosticsMachineRig r;
    ASSERT_EQ(r.sys.Machine.ControllerOnline, 4);
    r.sim.setStepCeiling(0, 9000, 3000);
    r.sim.setStepCeiling(1, 12000, 5000);
    r.sys.Run.SpecialOperation = 5;
    DiagnosticsBoxes b = r.session.Load();
    b.startSpeed = QStringLiteral("700");
    b.speedChange = QStringLiteral("500");
    b.xRamped = QStringLiteral("0.5");
    b.zRamped = QStringLiteral("0.5");
    r.view.onResults = [&] { r.session.Yes(); };
    r.session.Begin(b, r.view);

    const DiagnosticsState& d = r.sys.Diagnostics;
    EXPECT_EQ(d.DiagXUnrampedSpeed, 2160); // 0.8 x 2700, failing at 3200
    EXPECT_EQ(d.DiagXRampedSpeed, 6928);   // 0.8 x 8660, failing at 9160 (from 2660)
    EXPECT_EQ(d.DiagZUnrampedSpeed, 3760); // 0.8 x 4700, failing at 5200
    EXPECT_EQ(d.DiagZRampedSpeed, 9408);   // 0.8 x 11760, failing at 12260 (from 4260)
    EXPECT_EQ(r.sys.Settings.MaximumUnrampedSpeed, 2160);
    EXPECT_EQ(r.sys.Settings.MaximumSpeed, 6928);
    EXPECT_EQ(d.AcceptedMaximumSpeed, 6928);

    // The board was told of the test, the moves carried the test mark, and every test speed
    // was sent as the speed profile (with the set-up's acceleration).
    const QStringList& sent = r.sim.commandLog();
    EXPECT_TRUE(sent.contains(QStringLiteral("X1")));
    EXPECT_TRUE(sent.contains(QStringLiteral("M0,0,0,-1")));
    EXPECT_TRUE(sent.contains(QStringLiteral("F3200,3200,12000")));
    EXPECT_TRUE(sent.contains(QStringLiteral("E1")));
    // Both axes ended on their sensors, the speeds are back in force on the board.
    EXPECT_EQ(r.sim.counters()[0] - r.sim.lostSteps(0), 4000);
    EXPECT_EQ(r.sim.counters()[1] - r.sim.lostSteps(1), -1600);
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
    EXPECT_EQ(r.sys.Run.MoveMode, 0);
    EXPECT_EQ(r.sys.Diagnostics.DiagnosticsRunning, 0);
    // Move supervision showed the board's step rate against the speed in force on every poll.
    EXPECT_TRUE(r.speedView.captions.contains(QStringLiteral("Speed:  8660     FRO: 100 %")))
        << r.speedView.captions.mid(0, 20).join(QLatin1Char('|')).toStdString();
    if (HasFailure())
        ADD_FAILURE() << fileBytes(r.log.path()).toStdString();
    EXPECT_TRUE(r.boxTexts().isEmpty()) << r.boxTexts().join(QLatin1Char('|')).toStdString();
}

} // namespace
