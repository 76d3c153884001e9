// Run > Continue goes on only from the machine as it stands at the moment it is pressed, from the
// real main window with the board simulator behind COM1 (and a drive simulator where the spindle
// has one). A run is paused by a key part-way through a feed and stopped with the pause box's
// "Stop Program"; the operator then does something to the machine or its files that no event
// names, and presses Continue:
// - the stepper turret turned in the jog window (Advance Tool Turret, Rev Lock) or on the board's
//   own panel: one box names the turret, nothing is sent;
// - the board refusing Continue's counter read: one box says the turret is not known, nothing is
//   sent; pressed again with the board answering, Continue compares as ever;
// - the electric turret turned by its lock output's button (AUX 3): one box names the turret,
//   nothing is sent; its lock output switched with the board's confirmation lost: one box says
//   the turret is not known; another AUX output changes nothing;
// - the spindle switched on by its button where the program had stopped it (M05): the spindle
//   stands when the first feed reaches the board, on the relay, the Sorvex and the TECO drive;
// - the spindle run by hand at another speed and direction and switched off again: the drive
//   turns at the program's speed and in its direction when the first feed reaches the board,
//   on the Sorvex drive, the TECO drive and the relay alone;
// - the coolant and the other outputs the program's M codes switch: as the program had them when
//   the first feed reaches the board, on and off alike;
// - the subprogram file the run stopped in rewritten on disk: one box names the file, nothing is
//   sent; the same text written again changes nothing.
//
// Each scenario prints one line, "CONTMACHINE|scenario|boxes|board commands after Continue".
#include "display/forms/frmKeyPause.h"
#include "links/forms/frmSpindleMsg.h"
#include "motion/forms/rx720Jog.h"
#include "ServedSorvex.h"
#include "ServedTeco.h"
#include "SorvexSimulator.h"
#include "StoppedRunRig.h"
#include "TypedLineWindow.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A feed along Z at X 0.5 from Z 0.05 to Z -1 (line 6), the spindle and `outputs` on before it.
QString feedProgram(const char* spindle, const char* outputs) {
    return QStringLiteral("G70\r\nG90\r\n%1\r\n%2\r\nG00 X0.5 Z0.05\r\nG01 Z-1 F20\r\n"
                          "G00 X0.6\r\nM05\r\nM02\r\n")
        .arg(QLatin1String(spindle), QLatin1String(outputs));
}

// Under way in the feed: the tool past Z -0.2.
bool inTheFeed(const std::array<int32_t, 4>& c) {
    return c[1] < zSteps(-0.2);
}

// Runs the loaded program, paused by Escape once the board is in the feed and stopped with the
// pause box's "Stop Program"; `atPause` runs just before the key.
template <class Window> void stopInTheFeed(Window& r, const std::function<void()>& atPause = {}) {
    runAndStop(r, [&](const std::array<int32_t, 4>& c) {
        if (!r.moving() || !inTheFeed(c))
            return false;
        if (atPause)
            atPause();
        return true;
    });
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(r.state.Run.Stopped.held);
}

void report(const char* scenario, const Continued& c) {
    QStringList shown;
    for (const QString& b : c.boxes)
        shown << b.section(QLatin1Char('\r'), 0, 0).simplified();
    std::printf("CONTMACHINE|%s|%s|%s\n", scenario,
                shown.join(QStringLiteral(" / ")).toLocal8Bit().constData(),
                squeezed(c.log).toLocal8Bit().constData());
    std::fflush(stdout);
}

// A refusal: one box that begins with `first`, names the line to run again from (`line`, when
// above 0), and nothing
// that moves the machine or starts the spindle sent.
template <class Window>
void expectRefused(Window& r, const Continued& c, const QString& first, int line) {
    ASSERT_EQ(c.boxes.size(), 1) << c.boxes.join('|').toStdString() << " sent "
                                 << squeezed(c.log).toStdString();
    EXPECT_TRUE(c.boxes[0].startsWith(first)) << c.boxes[0].toStdString();
    EXPECT_TRUE(c.boxes[0].contains(QStringLiteral("Continue cannot take up the stopped run.")))
        << c.boxes[0].toStdString();
    EXPECT_TRUE(
        c.boxes[0].contains(QStringLiteral("Run the program again from line ") +
                            (line > 0 ? QString::number(line) + QLatin1Char(':') : QString())))
        << c.boxes[0].toStdString();
    for (const QString& command : c.log)
        EXPECT_FALSE(motionCommand(command) || command == QLatin1String("C1,0") ||
                     command == QLatin1String("C5,0"))
            << squeezed(c.log).toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
}

// Runs `act` every millisecond from the moment the board's log holds a motion command beyond its
// first `from` commands, once: what stands when the first move after Continue reaches the board.
class AtFirstMove {
public:
    template <class Window>
    AtFirstMove(Window& r, qsizetype from, std::function<void()> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this, &r, from] {
            if (seen_)
                return;
            const QStringList log = r.commandLog();
            for (qsizetype i = from; i < log.size() && !seen_; ++i)
                seen_ = motionCommand(log[i]) && !log[i].startsWith(QLatin1Char('V'));
            if (seen_)
                act_();
        });
        timer_.start(1);
    }
    bool seen() const { return seen_; }

private:
    std::function<void()> act_;
    QTimer timer_;
    bool seen_ = false;
};

// ---- the turret

// The shipped set-up with a stepper turret on axis 3, Tool #1 in use.
struct TurretWindow : BoardClockHolder, TypedLineWindow {
    TurretWindow() : TypedLineWindow(&boardClock) {
        giveAStepperTurret(*this);
        state.Machine.CurrentTool = 1;
    }
};

struct TurretCase {
    const char* name;
    const char* button; // of the jog window; nullptr: the board's own panel turns the turret
};

// Control > Jog, the jog window's `button` clicked, the turn waited for, Exit; or, without a
// button, a station's turn made on the board's own panel, which the program is not told of.
void turnTheTurret(TurretWindow& r, const char* button) {
    if (!button) {
        r.onBoard([](BoardSimulator& sim) {
            sim.panelMove({0, 0, 400, 0});
            return 0;
        });
        ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        return;
    }
    bool shown = false;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        auto* b = jog->findChild<QAbstractButton*>(QLatin1String(button));
        ASSERT_TRUE(b && b->isVisible()) << button;
        b->click();
        EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(shown) << "the jog window never opened";
}

// The feed program run and stopped in its feed, then, with `turn`, the turret turned as
// turnTheTurret turns it; Tool #1 is still the current tool.
void stopAndTurn(TurretWindow& r, bool turn, const char* button) {
    r.load(feedProgram("M03", "M09"));
    stopInTheFeed(r);
    if (::testing::Test::HasFatalFailure())
        return;
    const auto stoppedAt = r.counters();
    if (turn) {
        turnTheTurret(r, button);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_NE(r.counters()[2], stoppedAt[2]) << "the turret did not turn";
    }
    ASSERT_EQ(r.state.Machine.CurrentTool, 1);
}

class frmMainContinueTurret : public ::testing::TestWithParam<TurretCase> {};

// The turret turned by a jog window button or on the board's own panel. The tool the program
// counts as in use is still Tool #1, but the turret stands elsewhere: Continue reads the board's
// counters of every axis it drives, compares them with those the stop left and refuses with one
// box that names the turret, sending nothing.
TEST_P(frmMainContinueTurret, ATurretTurnedSinceTheStopIsNamedAndNothingIsSent) {
    const TurretCase c = GetParam();
    TurretWindow r;
    stopAndTurn(r, true, c.button);
    if (::testing::Test::HasFatalFailure())
        return;
    const auto turned = r.counters();

    const Continued cont = pressContinue(r);
    report(c.name, cont);
    expectRefused(r, cont, QStringLiteral("The Tool Turret has been turned"), 6);
    EXPECT_EQ(r.counters(), turned);
    // Pressed again, it says the same: the turret still stands where it was turned to.
    const Continued again = pressContinue(r);
    expectRefused(r, again, QStringLiteral("The Tool Turret has been turned"), 6);
}

INSTANTIATE_TEST_SUITE_P(Buttons, frmMainContinueTurret,
                         ::testing::Values(TurretCase{"TurretAdvanced", "cmdAdvanceTool"},
                                           TurretCase{"TurretLockedBack", "cmdRevLock"},
                                           TurretCase{"TurretTurnedOnTheBoardsPanel", nullptr}),
                         [](const ::testing::TestParamInfo<TurretCase>& info) {
                             return std::string(info.param.name);
                         });

const QString kCountersNotReported =
    QStringLiteral("The controller did not report its counters when Continue asked for them");

struct RefusedReadCase {
    const char* name;
    const char* button; // the jog window's turret button clicked after the stop; nullptr: none
};

class frmMainContinueRefusedRead : public ::testing::TestWithParam<RefusedReadCase> {};

// The board answers Continue's counter read with a parameter error: it reports nothing, so
// whether the turret has turned is not known, turned or not. Continue refuses with one box that
// says so and sends nothing; the tool is still Tool #1. Pressed again with the board answering,
// it compares as ever: a turned turret is named, an unturned one lets the run go on to its end.
TEST_P(frmMainContinueRefusedRead, ACounterReadThatBringsNoReportIsNotKnown) {
    const RefusedReadCase c = GetParam();
    TurretWindow r;
    stopAndTurn(r, c.button != nullptr, c.button);
    if (::testing::Test::HasFatalFailure())
        return;
    r.onBoard([](BoardSimulator& sim) {
        sim.replyOnce(QStringLiteral("E"), QByteArray("E") + char(14));
        return 0;
    });
    const Continued refused = pressContinue(r);
    report(c.name, refused);
    expectRefused(r, refused, kCountersNotReported, 6);
    EXPECT_FALSE(r.onBoard([](BoardSimulator& sim) { return sim.replyOncePending(); }))
        << "Continue never read the counters";
    EXPECT_EQ(r.state.Machine.CurrentTool, 1);

    const Continued again = pressContinue(r);
    if (c.button) {
        expectRefused(r, again, QStringLiteral("The Tool Turret has been turned"), 6);
        return;
    }
    EXPECT_TRUE(again.boxes.isEmpty()) << again.boxes.join('|').toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << squeezed(again.log).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Reads, frmMainContinueRefusedRead,
                         ::testing::Values(RefusedReadCase{"TurretAdvanced", "cmdAdvanceTool"},
                                           RefusedReadCase{"TurretUntouched", nullptr}),
                         [](const ::testing::TestParamInfo<RefusedReadCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- the electric turret

// The shipped set-up with an electric turret of 6 stations that turns one station each time its
// lock output, AUX 3 (output 7), comes on; Tool #1 in use at station 1.
struct ElectricTurretWindow : BoardClockHolder, TypedLineWindow {
    ElectricTurretWindow() : TypedLineWindow(&boardClock) {
        MachineSettings& s = state.Settings;
        s.Axis3Type = 2;
        s.ToolsPerTurret = 6;
        s.ToolChangeLock = true;
        s.ToolChangeLockOutput = 7;
        state.Machine.CurrentTool = 1;
        onBoard([](BoardSimulator& sim) {
            sim.setTurret(7, 6, 6, 0.3, 1);
            return 0;
        });
    }
    int station() {
        return onBoard([](BoardSimulator& sim) { return sim.turretStation(); });
    }
};

struct ElectricCase {
    const char* name;
    std::vector<const char*> buttons; // clicked between the stop and Continue
    bool replyLost;                   // the board's answer to the first click's output is lost
    const char* refusal;              // how the box begins; nullptr: Continue goes on
};

class frmMainContinueElectricTurret : public ::testing::TestWithParam<ElectricCase> {};

// Output buttons clicked after the stop. The lock output's switching on turns the turret, which
// no counter of the board shows: Continue counts the switchings the board took and refuses with
// one box that names the turret (or, with the board's confirmation lost, says the turret is not
// known), sending nothing. Another output leaves the turret standing: Continue goes on to the
// program's end.
TEST_P(frmMainContinueElectricTurret, TheLockOutputsButtonTurnsTheTurret) {
    const ElectricCase c = GetParam();
    ElectricTurretWindow r;
    r.load(feedProgram("M03", "M09"));
    stopInTheFeed(r);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(r.station(), 1);
    if (c.replyLost)
        r.onBoard([](BoardSimulator& sim) {
            sim.ignoreOnce(QStringLiteral("C"), true);
            return 0;
        });
    for (const char* b : c.buttons)
        qobject_cast<QAbstractButton*>(r.widget(b))->click();
    const int station = r.station();
    const Continued cont = pressContinue(r);
    report(c.name, cont);
    if (!c.refusal) {
        EXPECT_EQ(station, 1);
        EXPECT_TRUE(cont.boxes.isEmpty()) << cont.boxes.join('|').toStdString();
        EXPECT_TRUE(r.state.Run.RunReachedEnd) << squeezed(cont.log).toStdString();
        EXPECT_EQ(r.station(), 1) << squeezed(cont.log).toStdString();
        return;
    }
    ASSERT_NE(station, 1) << "the turret did not turn";
    expectRefused(r, cont, QLatin1String(c.refusal), 6);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(r.station(), station) << squeezed(cont.log).toStdString();
    EXPECT_EQ(r.state.Machine.CurrentTool, 1);
    if (!c.replyLost) {
        EXPECT_TRUE(
            cont.boxes[0].contains(QStringLiteral("Bring the turret back to the station of Tool # "
                                                  "1, which is still the current tool. Run")))
            << cont.boxes[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, frmMainContinueElectricTurret,
    ::testing::Values(
        ElectricCase{"Aux3On", {"cmdAux3Ctrl"}, false, "The Tool Turret has been turned"},
        ElectricCase{"Aux3OnAndOff",
                     {"cmdAux3Ctrl", "cmdAux3Ctrl"},
                     false,
                     "The Tool Turret has been turned"},
        ElectricCase{"Aux3OnItsConfirmationLost",
                     {"cmdAux3Ctrl"},
                     true,
                     "The controller did not confirm every switching on of output 7"},
        ElectricCase{"Aux4On", {"cmdAux4Ctrl"}, false, nullptr}),
    [](const ::testing::TestParamInfo<ElectricCase>& info) {
        return std::string(info.param.name);
    });

// ---- the spindle's speed and direction

// The spindle as it stands: whether it turns, which way, and how fast, in the drive's words.
struct Spindle {
    bool turning = false;
    int direction = 0; // 1 forward, 2 reverse
    double hz = 0;     // the drive's output; 0 for the relay alone
};

std::string describe(const Spindle& s) {
    return (s.turning ? "turning " : "standing ") + std::to_string(s.direction) + " at " +
           std::to_string(s.hz) + " Hz";
}

// The board's outputs as the relays stand (active low): the spindle forward (1) and reverse (5).
template <class Window> Spindle relaySpindle(Window& r) {
    const auto out = r.onBoard([](BoardSimulator& sim) { return sim.outputs(); });
    Spindle s;
    s.turning = out[1] == 0 || out[5] == 0;
    s.direction = out[1] == 0 ? 1 : out[5] == 0 ? 2 : 0;
    return s;
}

struct SorvexWindow : BoardClockHolder, SorvexHolder, TypedLineWindow {
    SorvexWindow() : SorvexHolder(boardClock), TypedLineWindow(&boardClock) {
        driveTheSpindleBySorvex(*this);
    }
    bool online() const { return state.SpindleLink.SorvexOnline; }
    Spindle spindle() {
        return sorvex.onDrive([](SorvexSimulator& sim) {
            return Spindle{sim.running() && sim.outputHz() > 0, sim.direction(), sim.outputHz()};
        });
    }
};

struct TecoWindow : OwnSettingsFolder, BoardClockHolder, TecoHolder, TypedLineWindow {
    TecoWindow() : TypedLineWindow(&boardClock) { driveTheSpindleByTeco(*this, teco); }
    ~TecoWindow() { QSettings().remove(QLatin1String(kTecoPortKey)); }
    bool online() const { return state.SpindleLink.Teco7300CVPresent; }
    // Register 288 the drive's status (its run and direction bits), 292 its output in 0.01 Hz.
    Spindle spindle() {
        const uint16_t status = teco.reg(288);
        return Spindle{teco.reg(292) > 0, int(status), teco.reg(292) / 100.0};
    }
};

struct RelayWindow : BoardClockHolder, TypedLineWindow {
    RelayWindow() : TypedLineWindow(&boardClock) {}
    bool online() const { return true; }
    Spindle spindle() { return relaySpindle(*this); }
};

// The main window's spindle button: the Spindle Control box (where the spindle has a drive)
// answered with `rpm` reverse and Enter, then the button again, off.
template <class Window> void spindleByHand(Window& r, const char* rpm) {
    const MachineSettings& s = r.state.Settings;
    if (s.SerialSpindleControl == 1 || s.Teco7300CVSpindle)
        onModal<frmSpindleMsg>([rpm](frmSpindleMsg* d) {
            d->txtSpecRpm->setText(QLatin1String(rpm));
            d->Option1_1->setChecked(true);
            QTest::keyClick(d->txtSpecRpm, Qt::Key_Return);
        });
    auto* button = qobject_cast<QAbstractButton*>(r.widget("cmdSpindleCtrl"));
    button->click();
    ASSERT_NE(r.state.Machine.SpindleState, 0) << "the spindle did not start";
    button->click();
    ASSERT_EQ(r.state.Machine.SpindleState, 0) << "the spindle did not stop";
}

// The spindle run by hand between the stop and Continue, at 200 rpm (or 500) reverse, then
// switched off: when the first move after Continue reaches the board the spindle turns as it
// did in the feed before the stop, at the program's S800 forward (M04: reverse, the relay's
// other output).
template <class Window>
void spindleAsTheProgramHadIt(const char* name, const char* spindle, const char* rpm) {
    Window r;
    ASSERT_TRUE(r.online()) << "the drive was not connected";
    r.load(feedProgram(spindle, "M09"));
    Spindle inTheFeed;
    stopInTheFeed(r, [&] { inTheFeed = r.spindle(); });
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(inTheFeed.turning) << describe(inTheFeed);
    spindleByHand(r, rpm);
    if (::testing::Test::HasFatalFailure())
        return;
    std::optional<Spindle> atFeed;
    Continued c;
    {
        const AtFirstMove watch(r, r.commandLog().size(), [&] { atFeed = r.spindle(); });
        c = pressContinue(r);
    }
    report(name, c);
    EXPECT_TRUE(c.boxes.isEmpty()) << c.boxes.join('|').toStdString();
    ASSERT_TRUE(atFeed) << "nothing moved: " << squeezed(c.log).toStdString();
    EXPECT_TRUE(atFeed->turning) << describe(*atFeed);
    EXPECT_EQ(atFeed->direction, inTheFeed.direction) << describe(*atFeed);
    EXPECT_NEAR(atFeed->hz, inTheFeed.hz, 0.01) << describe(*atFeed);
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
}

TEST(frmMainContinueSpindle, TheSorvexDriveTurnsAtTheProgramsSpeedNotTheOperators) {
    spindleAsTheProgramHadIt<SorvexWindow>("Sorvex200", "M03 S800", "200");
}

TEST(frmMainContinueSpindle, TheTecoDriveTurnsAtTheProgramsSpeedNotTheOperators) {
    spindleAsTheProgramHadIt<TecoWindow>("Teco500", "M03 S800", "500");
}

TEST(frmMainContinueSpindle, TheRelayTurnsTheSpindleTheProgramsWay) {
    spindleAsTheProgramHadIt<RelayWindow>("RelayM04", "M04", "200");
}

// The program started the spindle and stopped it with M05 before the feed; after the stop the
// operator switches it on with the main window's spindle button (its Spindle Control box at
// `rpm` forward where a drive turns it) and leaves it on. When the first move after Continue
// reaches the board the spindle stands as the program had it: its output (1) off and the drive
// still.
template <class Window> void spindleOffAsTheProgramHadIt(const char* name, const char* rpm) {
    Window r;
    ASSERT_TRUE(r.online()) << "the drive was not connected";
    r.load(feedProgram("M03 S800", "M05"));
    stopInTheFeed(r);
    if (::testing::Test::HasFatalFailure())
        return;
    const MachineSettings& s = r.state.Settings;
    if (s.SerialSpindleControl == 1 || s.Teco7300CVSpindle)
        onModal<frmSpindleMsg>([rpm](frmSpindleMsg* d) {
            d->txtSpecRpm->setText(QLatin1String(rpm));
            d->Option1_0->setChecked(true);
            QTest::keyClick(d->txtSpecRpm, Qt::Key_Return);
        });
    qobject_cast<QAbstractButton*>(r.widget("cmdSpindleCtrl"))->click();
    ASSERT_NE(r.state.Machine.SpindleState, 0) << "the spindle did not start";
    ASSERT_TRUE(r.onBoard([](BoardSimulator& sim) { return sim.outputs()[1] == 0; }))
        << "output 1 is off";
    std::optional<Spindle> atFeed;
    std::optional<bool> outputOn;
    Continued c;
    {
        const AtFirstMove watch(r, r.commandLog().size(), [&] {
            atFeed = r.spindle();
            outputOn = r.onBoard([](BoardSimulator& sim) { return sim.outputs()[1] == 0; });
        });
        c = pressContinue(r);
    }
    report(name, c);
    EXPECT_TRUE(c.boxes.isEmpty()) << c.boxes.join('|').toStdString();
    ASSERT_TRUE(atFeed) << "nothing moved: " << squeezed(c.log).toStdString();
    EXPECT_FALSE(atFeed->turning) << describe(*atFeed) << ": " << squeezed(c.log).toStdString();
    EXPECT_FALSE(*outputOn) << "output 1 is on: " << squeezed(c.log).toStdString();
    EXPECT_EQ(r.state.Machine.SpindleState, 0);
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
}

TEST(frmMainContinueSpindle, TheRelaySpindleSwitchedOnAfterTheStopIsOffAgain) {
    spindleOffAsTheProgramHadIt<RelayWindow>("RelayOnAfterM05", "0");
}

TEST(frmMainContinueSpindle, TheSorvexSpindleSwitchedOnAfterTheStopIsOffAgain) {
    spindleOffAsTheProgramHadIt<SorvexWindow>("SorvexOnAfterM05", "500");
}

TEST(frmMainContinueSpindle, TheTecoSpindleSwitchedOnAfterTheStopIsOffAgain) {
    spindleOffAsTheProgramHadIt<TecoWindow>("TecoOnAfterM05", "500");
}

// ---- the outputs

struct OutputCase {
    const char* name;
    const char* outputs;              // the program's M codes before the cut
    std::vector<const char*> buttons; // clicked between the stop and Continue
};

class frmMainContinueOutputs : public ::testing::TestWithParam<OutputCase> {};

// The output a program's M code switches, or 0.
int outputOfCode(int code) {
    switch (code) {
    case 8:
    case 9:
        return 2;
    case 10:
    case 11:
        return 3;
    case 12:
    case 13:
        return 4;
    case 39:
    case 40:
        return 6;
    case 41:
    case 42:
        return 7;
    case 43:
    case 44:
        return 8;
    default:
        return 0;
    }
}

// Where Continue switched output `n` ("C<n>,...", or only `state` where given) before its
// first move, or -1.
qsizetype switchedAt(const QStringList& log, int n, const char* state = "") {
    const QString prefix = QStringLiteral("C%1,%2").arg(n).arg(QLatin1String(state));
    for (qsizetype i = 0; i < log.size() && !motionCommand(log[i]); ++i)
        if (log[i].startsWith(prefix))
            return i;
    return -1;
}

// Continue puts the outputs back before the spindle's relay (output 1) switches on, in the
// order the program's lines switched them; an output the operator switched by hand goes back
// before the spindle too.
void expectPutBackBeforeTheSpindle(const QStringList& log, const char* codes) {
    const qsizetype spindle = switchedAt(log, 1, "0");
    ASSERT_GE(spindle, 0) << "the spindle did not start: " << squeezed(log).toStdString();
    for (const int n : {2, 3, 4, 6, 7, 8}) {
        const qsizetype at = switchedAt(log, n);
        if (at >= 0) {
            EXPECT_LT(at, spindle)
                << "output " << n << " after the spindle's start: " << squeezed(log).toStdString();
        }
    }
    qsizetype last = -1;
    for (const QString& code : QString::fromLatin1(codes).split(QStringLiteral("\r\n"))) {
        const qsizetype at = switchedAt(log, outputOfCode(code.mid(1).toInt()));
        if (at < 0)
            continue;
        EXPECT_GT(at, last) << code.toStdString()
                            << " out of the program's order: " << squeezed(log).toStdString();
        last = at;
    }
}

// The outputs the program's M codes switch (coolant 2, vacuum 3, AUX 1 4, chuck 6, AUX 3 7,
// AUX 4 8), as the board has them in the feed before the stop and when the first move after
// Continue reaches it: the same, whatever the stop and the output buttons did meanwhile; and
// put back before the spindle starts, in the program's order.
TEST_P(frmMainContinueOutputs, TheOutputsStandAsTheProgramHadThemAtTheFirstFeed) {
    const OutputCase c = GetParam();
    RelayWindow r;
    r.load(feedProgram("M03", c.outputs));
    std::array<int32_t, 9> inTheFeed{};
    const auto outputs = [&r] {
        return r.onBoard([](BoardSimulator& sim) { return sim.outputs(); });
    };
    stopInTheFeed(r, [&] {
        const auto o = outputs();
        std::copy(o.begin(), o.end(), inTheFeed.begin());
    });
    if (::testing::Test::HasFatalFailure())
        return;
    for (const char* b : c.buttons)
        qobject_cast<QAbstractButton*>(r.widget(b))->click();
    std::optional<std::array<int32_t, 9>> atFeed;
    Continued cont;
    {
        const AtFirstMove watch(r, r.commandLog().size(), [&] {
            const auto o = outputs();
            atFeed.emplace();
            std::copy(o.begin(), o.end(), atFeed->begin());
        });
        cont = pressContinue(r);
    }
    report(c.name, cont);
    EXPECT_TRUE(cont.boxes.isEmpty()) << cont.boxes.join('|').toStdString();
    ASSERT_TRUE(atFeed) << "nothing moved: " << squeezed(cont.log).toStdString();
    for (const size_t n : {2u, 3u, 4u, 6u, 7u, 8u})
        EXPECT_EQ((*atFeed)[n], inTheFeed[n])
            << "output " << n << " (active low): " << squeezed(cont.log).toStdString();
    expectPutBackBeforeTheSpindle(cont.log, c.outputs);
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, frmMainContinueOutputs,
    ::testing::Values(
        // The coolant the stop switched off comes on again.
        OutputCase{"CoolantOn", "M08", {}},
        // The coolant switched on by its button where the program had it off goes off again.
        OutputCase{"CoolantOffButtonOn", "M09", {"cmdCoolantCtrl"}},
        // AUX 1 and the chuck as the program had them; the vacuum button clicked on.
        OutputCase{"Aux1AndChuck", "M12\r\nM39", {"cmdVacuumCtrl"}},
        // The chuck closed, then the vacuum, then the coolant: back in that order, not by
        // their numbers; AUX 3, switched on by its button, off before the spindle starts.
        OutputCase{"ChuckVacuumCoolantInOrder", "M39\r\nM10\r\nM08", {"cmdAux3Ctrl"}}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// The coolant switched off with the jog window of the program's M66: the program goes on
// without it, and a stop in the feed after it and Continue leave it off.
TEST(frmMainContinueOutputs, TheCoolantSwitchedInTheM66JogWindowIsTheProgramsOwn) {
    RelayWindow r;
    r.load(QStringLiteral("G70\r\nG90\r\nM03\r\nM08\r\nM66\r\nG00 X0.5 Z0.05\r\n"
                          "G01 Z-1 F20\r\nG00 X0.6\r\nM05\r\nM02\r\n"));
    bool jogged = false;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        jog->cmdCoolant->click();
        jogged = r.state.Machine.CoolantOn == 0;
        jog->cmdExit->click();
    });
    bool coolantInTheFeed = true;
    stopInTheFeed(r, [&] {
        coolantInTheFeed = r.onBoard([](BoardSimulator& sim) { return sim.outputs()[2] == 0; });
    });
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(jogged) << "the jog window did not switch the coolant off";
    ASSERT_FALSE(coolantInTheFeed) << "the coolant came on again after the jog window";
    std::optional<bool> coolantAtFeed;
    Continued c;
    {
        const AtFirstMove watch(r, r.commandLog().size(), [&] {
            coolantAtFeed = r.onBoard([](BoardSimulator& sim) { return sim.outputs()[2] == 0; });
        });
        c = pressContinue(r);
    }
    report("M66CoolantOff", c);
    EXPECT_TRUE(c.boxes.isEmpty()) << c.boxes.join('|').toStdString();
    ASSERT_TRUE(coolantAtFeed) << "nothing moved: " << squeezed(c.log).toStdString();
    EXPECT_FALSE(*coolantAtFeed) << squeezed(c.log).toStdString();
    EXPECT_EQ(switchedAt(c.log, 2), -1) << squeezed(c.log).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << r.boxTexts().join('|').toStdString();
}

// ---- the subprogram file

struct SubFileCase {
    const char* name;
    const char* rewritten; // the file's text written over it; null: its own text again
    bool refused;
};

class frmMainContinueSubprogramFile : public ::testing::TestWithParam<SubFileCase> {};

const char* const kSubcut = "#SUBCUT\r\nG01 Z-1 F20\r\nG00 X0.55\r\nM17\r\n";

// A feed inside SUBCUT.CNC, called with G25 from line 5, stopped part-way; the file is then
// written over on disk. Another text: Continue refuses with one box that names the file and
// sends nothing (the old line is not completed, the new file's lines are not run). The same
// text: the run goes on in the file and reaches the program's end.
TEST_P(frmMainContinueSubprogramFile, AFileOnTheRunsStackChangedOnDiskIsNamed) {
    const SubFileCase c = GetParam();
    RelayWindow r;
    r.write(QStringLiteral("SUBCUT.CNC"), QByteArray(kSubcut));
    r.load(QStringLiteral("G70\r\nG90\r\nM03\r\nG00 X0.5 Z0.05\r\nG25 #SUBCUT\r\nG00 X0.6\r\n"
                          "M02\r\n"));
    stopInTheFeed(r);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(r.state.Run.Stopped.held);
    r.write(QStringLiteral("SUBCUT.CNC"), QByteArray(c.rewritten ? c.rewritten : kSubcut));
    const Continued cont = pressContinue(r);
    report(c.name, cont);
    if (c.refused) {
        expectRefused(r, cont, QStringLiteral("The subprogram file SUBCUT.CNC has been changed"),
                      0);
        return;
    }
    EXPECT_TRUE(cont.boxes.isEmpty()) << cont.boxes.join('|').toStdString();
    EXPECT_EQ(cont.ends, (Ends{{4000, -6400}, {4400, -6400}, {4800, -6400}}))
        << squeezed(cont.log).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Files, frmMainContinueSubprogramFile,
    ::testing::Values(SubFileCase{"SubFileRewritten",
                                  "#SUBCUT\r\nG01 Z-1 F20\r\nG00 Z0.5\r\nM17\r\n", true},
                      SubFileCase{"SubFileWrittenAgainUnchanged", nullptr, false}),
    [](const ::testing::TestParamInfo<SubFileCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// With contouring on, the subprogram file's feeds join the block of the program's feed that
// called it, and the run waits at the file's M17 (line 5) for the block while the board still
// runs the program's line 5. Stopped there, Continue completes the program's line, the file's
// lines, and carries out the M17 again: the run returns to the line after the call (G00 X0.6)
// and reaches its end. A line of the same number in another file is not the stopped line.
TEST(frmMainContinueSubprogramFile,
     AReturnStoppedBeforeItRanReturnsWhateverLineNumbersTheFilesShare) {
    RelayWindow r;
    ASSERT_TRUE(r.state.Settings.RX720ContinuousContouring);
    r.write(QStringLiteral("SUBCUT.CNC"),
            QByteArray("#SUBCUT\r\nG01 Z-0.4 F20\r\nG01 X0.45\r\nG01 Z-0.5\r\nM17\r\n"));
    r.load(QStringLiteral("G70\r\nG90\r\nM03\r\nG00 X0.5 Z0.05\r\nG01 Z-0.3 F5\r\nG25 #SUBCUT\r\n"
                          "G00 X0.6\r\nM02\r\n"));
    stopInTheFeed(r);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_GT(r.counters()[1], zSteps(-0.3)) << "the program's line ran to its end";
    const Continued cont = pressContinue(r);
    report("ReturnStoppedInABlock", cont);
    EXPECT_TRUE(cont.boxes.isEmpty()) << cont.boxes.join('|').toStdString();
    EXPECT_EQ(cont.ends,
              (Ends{{4000, -1920}, {4000, -2560}, {3600, -2560}, {3600, -3200}, {4800, -3200}}))
        << squeezed(cont.log).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
}

} // namespace
