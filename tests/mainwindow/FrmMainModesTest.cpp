#include "display/forms/frmInteractiveCmd.h"
#include "engine/RunEngine.h"
#include "links/forms/frmSpindleMsg.h"
#include "mainwindow/forms/MainScreen.h"
#include "motion/forms/frmMove2Point.h"
#include "motion/forms/frmNewToolPos.h"
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "ServedBoard.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using Mode = ModeOptions::Mode;

QRadioButton* option(MainWindowRig& r, const char* name) {
    return r.w.findChild<QRadioButton*>(QLatin1String(name));
}

QToolButton* button(MainWindowRig& r, const char* name) {
    return r.w.findChild<QToolButton*>(QLatin1String(name));
}

// The picture in status-bar panel 4 is the named icon of the data folder.
bool machinePictureIs(MainWindowRig& r, const char* icon) {
    const QImage shown =
        r.w.findChild<QLabel*>(QStringLiteral("sbStatusBarPanel4"))->pixmap().toImage();
    return !shown.isNull() &&
           shown == QIcon(r.home.file(QLatin1String(icon))).pixmap(16, 16).toImage();
}

// Only the commands that move or switch something, without the polls.
QStringList actions(const QStringList& log) {
    QStringList out;
    for (const QString& c : log)
        if (c.startsWith(QLatin1Char('V')) || c.startsWith(QLatin1Char('M')) ||
            c.startsWith(QLatin1Char('L')) || c.startsWith(QLatin1Char('C')) ||
            c.startsWith(QLatin1Char('Q')))
            out << c;
    return out;
}

struct ModesBoard : ServedBoardWindow {
    void machineMode() {
        option(*this, "optMachineMode")->click();
        ASSERT_EQ(state.Machine.MachineMode, 1);
        clearLog();
    }
    std::array<int, 9> outputs() {
        return onBoard([](BoardSimulator& sim) { return sim.outputs(); });
    }
};

// Machine, Both and back to Graphic with the board on line: the modes' flags, the machine
// picture, the G92 offsets dropped, the drawn tool taken to the machine's position and left there.
TEST(frmMainModes, ModeSwitchWithTheBoardOnLine) {
    ModesBoard r;
    ASSERT_EQ(r.state.Machine.ControllerOnline, 4);
    ASSERT_TRUE(machinePictureIs(r, "nomach.ico"));
    MachineState& m = r.state.Machine;
    m.PlotX = 0.7f;
    m.PlotZ = -0.3f;
    m.CoordOffsetX = 0.25f;
    option(r, "optMachineMode")->click();
    EXPECT_EQ(m.MachineMode, 1);
    EXPECT_EQ(m.GraphicsMode, 0);
    EXPECT_EQ(m.CoordOffsetX, 0);
    EXPECT_TRUE(machinePictureIs(r, "mach.ico"));
    // The tool stands where the counters say.
    EXPECT_EQ(m.ProgramX, m.mxpos);
    EXPECT_EQ(m.PlotX, m.mxpos);
    EXPECT_EQ(r.label("lblCounterX"), QString::number(m.mxpos, 'f', 4));

    m.CoordOffsetZ = 0.5f;
    option(r, "optMachandGraphMode")->click();
    EXPECT_EQ(m.MachineMode, 1);
    EXPECT_EQ(m.GraphicsMode, 1);
    EXPECT_EQ(m.CoordOffsetZ, 0);
    EXPECT_TRUE(machinePictureIs(r, "mach.ico"));

    option(r, "optGraphicsMode")->click();
    EXPECT_EQ(m.MachineMode, 0);
    EXPECT_EQ(m.GraphicsMode, 1);
    EXPECT_TRUE(machinePictureIs(r, "nomach.ico"));
    EXPECT_EQ(m.TargetX, m.PlotX);
    // The controller stays on line.
    EXPECT_EQ(m.ControllerOnline, 4);
    EXPECT_TRUE(r.prompts.boxes.empty());
}

// Without a board, Machine and Both show the offline notice and fall back to Graphic.
TEST(frmMainModes, MachineModeWithoutTheBoardFallsBackToGraphic) {
    for (const char* name : {"optMachineMode", "optMachandGraphMode"}) {
        SCOPED_TRACE(name);
        MainWindowRig r;
        ASSERT_EQ(r.state.Machine.ControllerOnline, 0);
        option(r, name)->click();
        ASSERT_EQ(r.prompts.boxes.size(), 1u);
        EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Controller is OffLine"));
        EXPECT_TRUE(r.prompts.boxes[0].text.startsWith(
            QStringLiteral("This function is not available in OffLine Mode.")));
        EXPECT_TRUE(option(r, "optGraphicsMode")->isChecked());
        EXPECT_EQ(r.state.Machine.MachineMode, 0);
        EXPECT_EQ(r.state.Machine.GraphicsMode, 1);
        EXPECT_TRUE(machinePictureIs(r, "nomach.ico"));
    }
}

// The seven outputs by hand: each click sends the opposite of what the output last got, the
// board's output follows, and so do the flag and the button's tool tip. In Graphic mode nothing
// is sent.
TEST(frmMainModes, OutputButtonsSwitchTheBoardsOutputs) {
    struct Case {
        const char* button;
        int output;
        int16_t MachineState::*flag;
        const char* on;
        const char* off;
    };
    const Case cases[] = {
        {"cmdCoolantCtrl", 2, &MachineState::CoolantOn, "Coolant is ON", "Coolant is OFF"},
        {"cmdVacuumCtrl", 3, &MachineState::VacuumOn, "Vacuum is ON", "Vacuum is OFF"},
        {"cmdAux1Ctrl", 4, &MachineState::Aux1On, "AUX 1 is ON", "AUX 1 is OFF"},
        {"cmdAux2Ctrl", 5, &MachineState::Aux2On, "AUX 2 is ON", "AUX 2 is OFF"},
        {"cmdChuckCtrl", 6, &MachineState::ChuckClosed, "Chuck is CLOSED", "Chuck is OPEN"},
        {"cmdAux3Ctrl", 7, &MachineState::Aux3On, "AUX 3 is ON", "AUX 3 is OFF"},
        {"cmdAux4Ctrl", 8, &MachineState::Aux4On, "AUX 4 is ON", "AUX 4 is OFF"},
    };
    ModesBoard r;
    MachineState& m = r.state.Machine;
    r.clearLog();
    button(r, "cmdCoolantCtrl")->click();
    EXPECT_TRUE(actions(r.commandLog()).isEmpty()) << "Graphic mode sends nothing";
    EXPECT_EQ(m.CoolantOn, 0);
    r.machineMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QToolButton* b = button(r, c.button);
        b->click();
        // The RX720's outputs are on at 0.
        EXPECT_EQ(r.outputs()[size_t(c.output)], 0);
        EXPECT_EQ(m.*c.flag, 1);
        EXPECT_EQ(b->toolTip(), QLatin1String(c.on));
        EXPECT_TRUE(b->isEnabled());
        b->click();
        EXPECT_EQ(r.outputs()[size_t(c.output)], 1);
        EXPECT_EQ(m.*c.flag, 0);
        EXPECT_EQ(b->toolTip(), QLatin1String(c.off));
    }
    EXPECT_EQ(actions(r.commandLog()).size(), 14);
}

// A flag that disagrees with what its output last got: the click sends the opposite of the
// output's state, and the flag then shows what was sent rather than flipping on its own.
TEST(frmMainModes, OutputFlagFollowsTheStateSent) {
    ModesBoard r;
    r.machineMode();
    MachineState& m = r.state.Machine;
    m.OutputStates[2] = 0;
    m.CoolantOn = 1;
    button(r, "cmdCoolantCtrl")->click();
    EXPECT_EQ(r.outputs()[2], 0) << "output 2 switched on";
    EXPECT_EQ(m.OutputStates[2], 1);
    EXPECT_EQ(m.CoolantOn, 1);
    EXPECT_EQ(button(r, "cmdCoolantCtrl")->toolTip(), QStringLiteral("Coolant is ON"));

    // A program file loading: AUX sends nothing, and its flag stays.
    r.state.Program.FileLoading = true;
    r.clearLog();
    button(r, "cmdAux1Ctrl")->click();
    EXPECT_EQ(m.Aux1On, 0);
    EXPECT_TRUE(actions(r.commandLog()).isEmpty());
    r.state.Program.FileLoading = false;
}

// The relay spindle from Graphic mode: the Machine-mode question; Cancel leaves everything, OK
// switches to Machine mode and starts the spindle on output 1; a second click stops it.
TEST(frmMainModes, SpindleButtonAsksForMachineModeThenSwitchesOutputOne) {
    ModesBoard r;
    MachineState& m = r.state.Machine;
    r.clearLog();
    r.prompts.answer(AnswerCancel);
    button(r, "cmdSpindleCtrl")->click();
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text,
              QStringLiteral("This feature requires Machine Mode.  Turn on Machine Mode?"));
    EXPECT_EQ(m.MachineMode, 0);
    EXPECT_EQ(m.SpindleState, 0);
    EXPECT_TRUE(actions(r.commandLog()).isEmpty());

    r.prompts.answer(AnswerOk);
    button(r, "cmdSpindleCtrl")->click();
    EXPECT_TRUE(option(r, "optMachineMode")->isChecked());
    EXPECT_EQ(m.MachineMode, 1);
    EXPECT_TRUE(machinePictureIs(r, "mach.ico"));
    EXPECT_EQ(m.SpindleState, 1);
    EXPECT_EQ(r.outputs()[1], 0);
    EXPECT_EQ(button(r, "cmdSpindleCtrl")->toolTip(), QStringLiteral("Spindle is ON"));
    // The shield check reads the spindle's own mark, which only a spindle command sets.
    EXPECT_FALSE(r.w.spindleButtonOn());
    m.SpindleButtonOn = true;
    EXPECT_TRUE(r.w.spindleButtonOn());

    button(r, "cmdSpindleCtrl")->click();
    EXPECT_EQ(m.SpindleState, 0);
    EXPECT_EQ(r.outputs()[1], 1);
    EXPECT_EQ(button(r, "cmdSpindleCtrl")->toolTip(), QStringLiteral("Spindle is OFF"));
}

// In spindle pulse mode AUX 2 starts the spindle counter-clockwise and AUX 1, 3 and 4 stop it,
// leaving their own outputs alone.
TEST(frmMainModes, PulseModeAuxButtonsStartAndStopTheSpindle) {
    ModesBoard r;
    r.machineMode();
    r.state.Settings.SpindlePulseMode = 1;
    MachineState& m = r.state.Machine;
    const auto before = r.outputs();
    for (const char* stop : {"cmdAux1Ctrl", "cmdAux3Ctrl", "cmdAux4Ctrl"}) {
        SCOPED_TRACE(stop);
        button(r, "cmdAux2Ctrl")->click();
        EXPECT_EQ(m.SpindleState, 2);
        EXPECT_EQ(button(r, "cmdSpindleCtrl")->toolTip(), QStringLiteral("Spindle is ON"));
        m.SpindleSpeed = 800;
        button(r, stop)->click();
        EXPECT_EQ(m.SpindleState, 0);
        EXPECT_EQ(m.SpindleSpeed, 0);
        EXPECT_EQ(m.Aux1On + m.Aux3On + m.Aux4On, 0);
        for (int n : {4, 7, 8})
            EXPECT_EQ(r.outputs()[size_t(n)], before[size_t(n)]) << "output " << n;
    }
}

// A serial drive: the spindle button asks for speed and direction first. Cancel starts nothing;
// OK with Reverse switches output 1 on and leaves the spindle running in reverse.
TEST(frmMainModes, SerialSpindleAsksForTheSpeedFirst) {
    ModesBoard r;
    r.machineMode();
    r.state.Settings.SerialSpindleControl = 1;
    MachineState& m = r.state.Machine;
    onModal<frmSpindleMsg>([](frmSpindleMsg* dialog) { dialog->cmdCancel->click(); });
    button(r, "cmdSpindleCtrl")->click();
    EXPECT_EQ(m.SpindleState, 0);
    EXPECT_TRUE(actions(r.commandLog()).isEmpty());

    onModal<frmSpindleMsg>([](frmSpindleMsg* dialog) {
        dialog->Option1_1->setChecked(true);
        dialog->cmdOK->click();
    });
    button(r, "cmdSpindleCtrl")->click();
    EXPECT_EQ(m.SpindleState, 2);
    EXPECT_EQ(r.outputs()[1], 0);
    EXPECT_EQ(button(r, "cmdSpindleCtrl")->toolTip(), QStringLiteral("Spindle is ON"));
    // Stopped at once, without the dialog.
    button(r, "cmdSpindleCtrl")->click();
    EXPECT_EQ(m.SpindleState, 0);
    EXPECT_EQ(r.outputs()[1], 1);
    EXPECT_EQ(actions(r.commandLog()), (QStringList{"C1,0", "C1,1"}));
}

// With "Track External Control Panel", a move made on the board's own panel while the window
// idles in Graphic mode takes it to Machine mode and shows the counters until they stand still.
// A tick that comes while one runs sends nothing.
TEST(frmMainModes, PanelTrackingFollowsTheBoardsOwnMoves) {
    ModesBoard r;
    MachineState& m = r.state.Machine;
    r.clearLog();
    r.w.Timer1_Timer();
    EXPECT_TRUE(r.commandLog().isEmpty()) << "tracking is off";

    r.state.Settings.TrackExternalControls = true;
    r.w.Timer1_Timer();
    EXPECT_FALSE(r.commandLog().isEmpty());
    EXPECT_EQ(m.MachineMode, 0) << "nothing moved";

    const auto start = r.counters();
    r.onBoard([](BoardSimulator& sim) {
        sim.panelMove({4000, -1600, 0, 0});
        return 0;
    });
    // The tick comes once the counters have left the start, wherever the move has got to by then.
    ASSERT_TRUE(r.waitOnBoard([&](BoardSimulator& sim) { return sim.counters() != start; }));
    r.clearLog();
    // Another tick comes while this one runs: when this one takes the window to Machine mode.
    int nestedCommands = -1;
    QObject::connect(option(r, "optMachineMode"), &QRadioButton::toggled, &r.w, [&](bool on) {
        if (!on || nestedCommands >= 0)
            return;
        const qsizetype before = r.commandLog().size();
        r.w.Timer1_Timer();
        nestedCommands = int(r.commandLog().size() - before);
    });
    r.w.Timer1_Timer();
    EXPECT_EQ(nestedCommands, 0);
    EXPECT_TRUE(option(r, "optMachineMode")->isChecked());
    EXPECT_EQ(m.MachineMode, 1);
    const auto end = r.counters();
    EXPECT_EQ(end[0], start[0] + 4000);
    EXPECT_EQ(end[1], start[1] - 1600);
    EXPECT_EQ(r.label("lblCounterX"), QString::number(end[0] / 8000.0, 'f', 4));
    EXPECT_EQ(r.label("lblCounterZ"), QString::number(end[1] / 6400.0, 'f', 4));
    EXPECT_EQ(m.ProgramX, m.mxpos);
    EXPECT_EQ(r.w.LastCounterFields[0], QString::number(end[0]));

    // The machine parameters open: no polls.
    r.clearLog();
    r.state.Run.SpecialOperation = 1;
    r.w.Timer1_Timer();
    EXPECT_TRUE(r.commandLog().isEmpty());
}

// Move To Point: a relative rapid, then an absolute feed, then Cancel; the speeds it changed
// are back when it closes.
TEST(frmMainModes, MoveToPointRelativeRapidAndAbsoluteFeed) {
    ModesBoard r;
    r.machineMode();
    MachineState& m = r.state.Machine;
    const float feedBefore = m.FeedSpeed;
    const int32_t unrampedBefore = r.state.Settings.MaximumUnrampedSpeed;
    const auto start = r.counters();
    QStringList first, second;
    std::array<int32_t, 4> afterFirst{};
    QString absoluteX;
    onModal<frmMove2Point>([&](frmMove2Point* w) {
        EXPECT_TRUE(w->optRelative->isChecked());
        EXPECT_EQ(w->txtXdist->text(), QStringLiteral("0"));
        w->txtXdist->setText(QStringLiteral("0.5"));
        w->cmdAccept->click();
        first = actions(r.commandLog());
        afterFirst = r.counters();
        r.clearLog();

        w->optAbsolute->click();
        absoluteX = w->txtXdist->text();
        w->txtZdist->setText(QStringLiteral("-0.25"));
        w->txtM2P_feedrate->setText(QStringLiteral("30"));
        EXPECT_TRUE(w->optM2P_Feed->isChecked());
        w->cmdAccept->click();
        second = actions(r.commandLog());
        EXPECT_EQ(r.state.Run.SpecialOperation, 1);
        w->cmdCancel->click();
    });
    r.action("cmdMoveTool")->trigger();
    // Relative: X by half an inch, 4000 steps at the top speed.
    EXPECT_EQ(first, (QStringList{"V4000", "V4000", "M4000,0,0,0"}));
    EXPECT_EQ(afterFirst[0], start[0] + 4000);
    EXPECT_EQ(afterFirst[1], start[1]);
    EXPECT_EQ(absoluteX, QString::number(afterFirst[0] / 8000.0));
    // Absolute: Z to -0.25 at 30 per minute, 3200 Z steps a second.
    const int32_t dz = -1600 - afterFirst[1];
    EXPECT_EQ(second, (QStringList{"V3200", "V3200", QStringLiteral("M0,%1,0,0").arg(dz)}));
    EXPECT_EQ(r.counters()[1], -1600);
    EXPECT_EQ(r.label("lblCounterZ"), QStringLiteral("-0.2500"));
    EXPECT_EQ(r.w.MoveToPointMode, MoveToPoint::Absolute);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(m.FeedSpeed, feedBefore);
    EXPECT_EQ(r.state.Settings.MaximumUnrampedSpeed, unrampedBefore);
    EXPECT_TRUE(r.prompts.boxes.empty());

    // Both points were ended by the board's word, and the operation gave everything back: a
    // typed line and Return Tool To Start then act.
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
    r.clearLog();
    bool typed = false;
    onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
        typed = true;
        dialog->txtInteractiveCmd->setText(QStringLiteral("G00 X0.6"));
        dialog->cmdAccept->click();
        dialog->reject();
    });
    r.action("mnuRunInterCmd")->trigger();
    ASSERT_TRUE(typed);
    EXPECT_EQ(r.counters()[0], 4800) << squeezed(r.commandLog()).toStdString();
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
    r.clearLog();
    r.action("mnuCtrlRetToStrt")->trigger();
    EXPECT_FALSE(actions(r.commandLog()).isEmpty()) << squeezed(r.commandLog()).toStdString();
    EXPECT_EQ(r.counters(), start) << squeezed(r.commandLog()).toStdString();
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_TRUE(r.prompts.boxes.empty()) << r.prompts.boxes.front().text.toStdString();
}

// After the move the counters are followed until they stand still: as many still polls as after
// a jog at the jog window's feed (7 before any, 3 above one per minute; the jog window raises
// its feed to at least 5 when it opens).
TEST(frmMainModes, MoveToPointWaitsForStandstillAsAfterTheJogWindowsFeed) {
    ModesBoard r;
    r.machineMode();
    // The counter polls after the move's end ("$" answered) up to the board's word that no
    // move is pending ("$" again).
    auto pollsAfterTheMove = [&](const char* dx) {
        r.clearLog();
        onModal<frmMove2Point>([&](frmMove2Point* w) {
            w->optRelative->click();
            w->txtXdist->setText(QString::fromLatin1(dx));
            w->cmdAccept->click();
            w->cmdCancel->click();
        });
        r.action("cmdMoveTool")->trigger();
        const QStringList log = r.commandLog();
        const qsizetype last = log.lastIndexOf(QStringLiteral("$"));
        const qsizetype before = log.lastIndexOf(QStringLiteral("$"), last - 1);
        return log.mid(before + 1, last - before - 1).count(QStringLiteral("E"));
    };
    const qsizetype beforeAnyJog = pollsAfterTheMove("0.1");
    QString jogFeed;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        jogFeed = jog->txtM2P_feedrate->text();
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    EXPECT_EQ(jogFeed, QStringLiteral("5"));
    const qsizetype afterTheJogWindow = pollsAfterTheMove("-0.1");
    EXPECT_EQ(beforeAnyJog - afterTheJogWindow, 4) << beforeAnyJog << " " << afterTheJogWindow;
}

// A point the board holds halfway (held, with no pause input reported) is not reached: Accept
// returns, and the next point may be given, only once the board has finished the move after
// the release, and the position shown is the board's.
TEST(frmMainModes, MoveToPointHeldByTheBoardEndsWhereTheBoardFinishesIt) {
    ModesBoard r;
    r.machineMode();
    const auto start = r.counters();
    bool movingAtReturn = true;
    std::array<int32_t, 4> atReturn{};
    double heldAt = -1, releasedAt = -1, returnedAt = -1;
    float xShown = 0;
    onModal<frmMove2Point>([&](frmMove2Point* w) {
        w->txtXdist->setText(QStringLiteral("0.5"));
        // The hold once the board has moved 2000 steps; the release 15 s of its time later, past
        // the count's wait for a start and within the bound a move held without a hold of the
        // board's own is given.
        auto* board = new QTimer(w);
        QObject::connect(board, &QTimer::timeout, w, [&] {
            r.onBoard([&](BoardSimulator& sim) {
                if (heldAt < 0 && sim.counters()[0] >= start[0] + 2000) {
                    sim.holdFeed(true);
                    sim.setFlag(50, 0);
                    heldAt = sim.now();
                } else if (heldAt >= 0 && releasedAt < 0 && sim.now() >= heldAt + 15.0) {
                    sim.holdFeed(false);
                    releasedAt = sim.now();
                }
            });
        });
        board->start(0);
        w->cmdAccept->click();
        r.onBoard([&](BoardSimulator& sim) {
            movingAtReturn = sim.moving();
            atReturn = sim.counters();
            returnedAt = sim.now();
            if (releasedAt < 0)
                sim.holdFeed(false);
        });
        board->stop();
        xShown = r.state.Machine.mxpos;
        w->cmdCancel->click();
    });
    r.action("cmdMoveTool")->trigger();
    ASSERT_GE(heldAt, 0.0) << "the board was never held";
    EXPECT_GE(releasedAt, 0.0) << "Accept returned while the board held the move";
    EXPECT_GE(returnedAt, releasedAt);
    EXPECT_FALSE(movingAtReturn);
    EXPECT_EQ(atReturn[0], start[0] + 4000);
    EXPECT_FLOAT_EQ(xShown * 8000.0f, float(atReturn[0]));
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
}

// The run's modal windows, recorded: only the pause box is asked for here.
struct RecordingDialogs final : RunDialogs {
    void ShowKeyPause() override { ++pauses; }
    StopChoice ShowStopWindow(const QString&, const QString&, bool) override { return {}; }
    void ShowJogWindow(bool) override {}
    void ShowKeyAbort() override {}
    int pauses = 0;
};

// A key while the tool moves opens the pause box and reaches no control; Cancel meanwhile stops
// the board ("Q") short of the point.
TEST(frmMainModes, MoveToPointPausedByAKeyAndCancelledDuringTheMove) {
    ModesBoard r;
    r.machineMode();
    RecordingDialogs dialogs;
    r.w.setRunDialogs(&dialogs);
    const auto start = r.counters();
    QString xAfterKey;
    onModal<frmMove2Point>([&](frmMove2Point* w) {
        w->txtXdist->setText(QStringLiteral("5"));
        // Once the board moves: the key, and Cancel at the next turn of the event loop.
        auto* during = new QTimer(w);
        QObject::connect(during, &QTimer::timeout, w, [&, w, during] {
            if (xAfterKey.isNull()) {
                if (r.onBoard([](BoardSimulator& sim) { return sim.moving(); })) {
                    QTest::keyClick(w->txtXdist, Qt::Key_7);
                    xAfterKey = w->txtXdist->text();
                }
                return;
            }
            during->stop();
            w->cmdCancel->click();
        });
        during->start(0);
        w->cmdAccept->click();
        // A move that ran its course unseen still leaves the window closed; the checks fail then.
        if (during->isActive()) {
            during->stop();
            w->cmdCancel->click();
        }
    });
    r.action("cmdMoveTool")->trigger();
    EXPECT_EQ(dialogs.pauses, 1);
    EXPECT_EQ(r.state.Run.PauseSource, 0);
    EXPECT_EQ(xAfterKey, QStringLiteral("5"));
    EXPECT_TRUE(actions(r.commandLog()).contains(QStringLiteral("Q")));
    const auto end = r.counters();
    EXPECT_GT(end[0], start[0]);
    EXPECT_LT(end[0], start[0] + 40000);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
}

// Set New Position: the boxes show the machine position; Accept loads the typed one into the
// counters without a move, minus signs and all, and the window shows it.
TEST(frmMainModes, SetNewToolPositionLoadsTheCounters) {
    ModesBoard r;
    r.machineMode();
    const QString atStart = QString::number(r.state.Machine.mxpos, 'f', 4);
    QString shownX;
    onModal<frmNewToolPos>([&](frmNewToolPos* w) {
        shownX = w->txtNewToolXPos->text();
        w->txtNewToolXPos->setText(QStringLiteral("1.25"));
        w->txtNewToolZPos->setText(QStringLiteral("-0.5"));
        w->cmdAccept->click();
    });
    r.action("mnuCtrlSetNewPos")->trigger();
    ASSERT_TRUE(
        r.waitOnBoard([](BoardSimulator& sim) { return !actions(sim.commandLog()).isEmpty(); }));
    EXPECT_EQ(shownX, atStart);
    EXPECT_EQ(actions(r.commandLog()), (QStringList{"L10000,-3200,0,0"}));
    EXPECT_EQ(r.counters()[0], 10000);
    EXPECT_EQ(r.counters()[1], -3200);
    EXPECT_EQ(r.state.Machine.mxpos, 1.25f);
    EXPECT_EQ(r.state.Machine.ProgramZ, -0.5f);
    EXPECT_EQ(r.label("lblCounterX"), QStringLiteral("1.2500"));
    EXPECT_EQ(r.label("lblCounterZ"), QStringLiteral("-0.5000"));

    // Cancel changes nothing.
    r.clearLog();
    onModal<frmNewToolPos>([](frmNewToolPos* w) {
        w->txtNewToolXPos->setText(QStringLiteral("3"));
        w->cmdCancel->click();
    });
    r.action("mnuCtrlSetNewPos")->trigger();
    EXPECT_TRUE(actions(r.commandLog()).isEmpty());
    EXPECT_EQ(r.state.Machine.mxpos, 1.25f);
}

// A point or a position typed with a decimal comma would go to its whole part (X 0 for
// "0,5"), one with a blank inside to its digits joined (X 15 for "1 5"): Move To Point and Set
// New Position name the box, keep the window open and send nothing to the board.
TEST(frmMainModes, MoveToPointAndSetNewPositionNameABoxThatIsNoNumber) {
    for (const char* typed : {"0,5", "1 5"}) {
        SCOPED_TRACE(typed);
        ModesBoard r;
        r.machineMode();
        const auto start = r.counters();
        const QString tail = QStringLiteral(" is required and must be numeric: \"") +
                             QLatin1String(typed) +
                             QStringLiteral("\" is not a number (the decimal point is \".\").");
        QStringList shown;
        QStringList sent;
        bool stayedOpen = true;
        // Types the text into one box and accepts (the boxes shown and, given `sentTo`, what
        // reached the board kept), then puts the box back as it was.
        const auto tryInBox = [&](QWidget* window, QLineEdit* box, QWidget* accept,
                                  QStringList* sentTo) {
            const QString before = box->text();
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(typed));
            r.prompts.boxes.clear();
            QTest::mouseClick(accept, Qt::LeftButton);
            for (const auto& b : r.prompts.boxes)
                shown << b.text;
            if (sentTo)
                *sentTo << actions(r.commandLog());
            stayedOpen = stayedOpen && window->isVisible();
            box->selectAll();
            QTest::keyClicks(box, before);
        };
        onModal<frmMove2Point>([&](frmMove2Point* w) {
            w->optM2P_Feed->click();
            for (QLineEdit* box : {w->txtXdist, w->txtZdist, w->txtM2P_feedrate})
                tryInBox(w, box, w->cmdAccept, &sent);
            w->cmdCancel->click();
        });
        r.action("cmdMoveTool")->trigger();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("X") + tail, QStringLiteral("Z") + tail,
                                      QStringLiteral("FeedRate") + tail}));
        EXPECT_TRUE(sent.isEmpty()) << sent.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(r.counters(), start);

        r.prompts.boxes.clear();
        r.clearLog();
        const float x = r.state.Machine.mxpos;
        shown.clear();
        onModal<frmNewToolPos>([&](frmNewToolPos* w) {
            for (QLineEdit* box : {w->txtNewToolXPos, w->txtNewToolZPos})
                tryInBox(w, box, w->cmdAccept, nullptr);
            w->cmdCancel->click();
        });
        r.action("mnuCtrlSetNewPos")->trigger();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("X-Position") + tail,
                                      QStringLiteral("Z-Position") + tail}));
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(actions(r.commandLog()).isEmpty());
        EXPECT_EQ(r.state.Machine.mxpos, x);
        EXPECT_EQ(r.counters(), start);
    }
}

} // namespace
