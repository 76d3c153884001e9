// Every wait of Machine mode, stopped in every way the operator or the system has, through the
// real main window with the board simulator behind COM1 (and the Sorvex drive behind COM2 where
// the spindle is the drive's): the toolbar's Stop, Esc then the pause box's Stop (in a thread
// pass, where the key aborts the pass, the threading-abort box's OK), the Cancel of
// the operation's own window, the main window's close box as a window manager sends it, and the
// system's request to end (SIGTERM). Each cell presses once the wait is under way and asks:
// - the board's "Q" within half a second of the board's time after the operator's act;
// - after Esc, the key taken by the window within half a second, and the "Q" within half a
//   second of the pause box's Stop;
// - nothing from the press on but the stop's own commands (and the pause box's hold); where
//   the wait is a loop of steps that no click breaks into, from the window's taking of the act
//   on, the step under way as the operator acted let go to its end;
// - outputs 1-8 off at the end, and the board standing;
// - after the close box or the end request, the window gone within a bound of the board's time;
// - what else its row asks (the jog window's Advance: the turret's wait ends with the stop, no
//   read of the turret after it).
// The operator's act is timed as the operator makes it, not as the window takes it: a watch
// sees the wait under way at one of the window's turns of its events, reads the board's time,
// and puts the act where the operator's hand puts it, in the window's queue (a click or a key
// the window takes at its next turn, the close box's message sent through the X server, the
// signal raised), so that a wait that lets no event through after it costs the cell its time.
// The clock of every wait is the served board's. Each cell prints one line,
// "STOPTABLE|row|way|Q +seconds|taken +seconds|commands from the press on".
#include "display/forms/frmDialogYesNo.h"
#include "display/forms/frmInteractiveCmd.h"
#include "display/forms/frmKeyPause.h"
#include "links/Rx720Link.h"
#include "LostBoard.h"
#include "motion/forms/frmMove2Point.h"
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "OperatorAct.h"
#include "OwnXServer.h"
#include "ParametersMenu.h"
#include "platform/TerminationRequest.h"
#include "ServedSorvex.h"
#include "ServedTeco.h"
#include "StoppedRunRig.h"
#include "StopWindow.h"
#include "ToolChestMenu.h"
#include "tools/forms/DiagnosticsWindowLauncher.h"
#include "tools/forms/frmDiags.h"
#include "wizards/forms/frmToolChest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <QAbstractNativeEventFilter>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Before the application object: it is to open its windows on this server.
[[maybe_unused]] const bool kServerStarted = !ownXServer().display().empty();

enum class Way { Toolbar, EscThenStop, Cancel, CloseBox, EndRequest };

const char* wayName(Way w) {
    switch (w) {
    case Way::Toolbar:
        return "ToolbarStop";
    case Way::EscThenStop:
        return "EscThenPauseBoxStop";
    case Way::Cancel:
        return "Cancel";
    case Way::CloseBox:
        return "CloseBox";
    case Way::EndRequest:
        return "EndRequest";
    }
    return "";
}

// ---- Cells that fail on today's code, each with the fault it meets. Empty this list as the
// faults are mended; CORVANE_STOP_TABLE_ALL=1 runs them all the same.
const std::map<std::string, const char*>& failingToday() {
    static const std::map<std::string, const char*> cells;
    return cells;
}

// What moves the board: a speed, a move, a threading pass, an arc or a contour block.
bool motionCommand(const QString& c) {
    static const QString letters = QStringLiteral("MTA()");
    return !c.isEmpty() && letters.contains(c.at(0));
}

// What may reach the board from the press on besides the stop's own commands: the pause box's
// hold, the end of a jog, the jog window's closing move of no length, and a load of the counters
// with what they read where the board stopped (the position taken as it stands).
bool mayFollowTheStop(const QString& command, const std::array<int32_t, 4>& stoppedAt) {
    if (command.startsWith(QLatin1Char('L'))) {
        const QStringList f = command.mid(1).split(QLatin1Char(','));
        for (qsizetype i = 0; i < f.size() && i < 4; ++i)
            if (f[i].toInt() != stoppedAt[size_t(i)])
                return false;
        return f.size() == 4;
    }
    return stopsOwnCommand(command) || command == QLatin1String("{") ||
           command.compare(QLatin1String("J0"), Qt::CaseInsensitive) == 0 ||
           command == QLatin1String("M0,0,0,0");
}

// The window over the board, with a Sorvex and a TECO drive at hand for the rows that drive
// the spindle by one of them.
struct TableWindow : OwnSettingsFolder, BoardClockHolder, SorvexHolder, TecoHolder, StopWindow {
    TableWindow() : SorvexHolder(boardClock), StopWindow(&boardClock) {
        MachineSettings& s = state.Settings;
        s.FeedholdMode = 0; // a hold of the board opens the pause box
        s.SpindleSpeedPause = 0;
        s.ToolChangePause = 0;
        s.PromptReturnToStart = false;
        s.XLimitDir = 1;
        s.ZLimitDir = 1;
        state.Machine.CurrentTool = 1;
        // Once the operator has stopped, every question is answered No; a drive that does not
        // answer, or a turret that does not lock, is given up at its question whenever it
        // comes, rather than tried for ever.
        prompts.onBox = [this](const ScriptedPrompts::Box& box) {
            boxes << box.text.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
            if (box.text.startsWith(lostboard::kLostBox) && lostToldAt < 0)
                lostToldAt = boardNow();
            if (stopped || spindleBox(box.text) ||
                box.text.startsWith(QStringLiteral("Error: Timeout waiting for Tool Turret")))
                prompts.answers.push_front(AnswerNo);
        };
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    ~TableWindow() { QSettings().remove(QLatin1String(kTecoPortKey)); }
    int motionsSent() {
        const QStringList log = commandLog();
        return int(std::count_if(log.begin(), log.end(), motionCommand));
    }
    // True once `now` has held for `seconds` of the board's time without a break.
    bool heldFor(bool now, double seconds) {
        if (!now) {
            since = -1;
            return false;
        }
        const double t = boardNow();
        if (since < 0)
            since = t;
        return t - since >= seconds;
    }
    void run(const QString& text) {
        load(text);
        clearLog();
        start = counters();
        action("mnuRunAutoRun")->trigger();
    }
    // Axis 3 a stepper turret.
    void stepperTurret(int16_t tools, int32_t perStation, int32_t lock, int32_t speed) {
        setStepperTurret(state.Settings, tools, perStation, lock, speed);
    }
    // Axis 3 an electric pulse turret of 4 tools locked on output 7, waiting for its
    // in-position input 3, which the board holds on: the turret never reports in position.
    void jammedElectricTurret() {
        setElectricTurret(state.Settings);
        onBoard([](BoardSimulator& sim) {
            sim.setTurret(7, 3, 4, -1);
            return 0;
        });
    }
    // The tool an inch out on X and an inch in on Z from the start, moved by the board's own
    // panel, the program told where it went.
    void toolAwayFromStart() {
        onBoard([](BoardSimulator& sim) {
            sim.panelMove({8000, -6400, 0, 0});
            return 0;
        });
        EXPECT_TRUE(waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        state.Machine.mxpos += 1.0f;
        state.Machine.mzpos -= 1.0f;
    }
    // Axis 3 an electric pulse turret of 12 tools locked on output 7, which turns one station
    // in 0.05 s: its in-position input 3 (where it is awaited) reads clear at the first look
    // after each pulse.
    void electricTurretOf12(bool inPositionInput) {
        setElectricTurret(state.Settings);
        state.Settings.ToolsPerTurret = 12;
        state.Settings.ToolChangeWaitForInPosInput = inPositionInput;
        state.Tools.ToolCount = std::max<int16_t>(state.Tools.ToolCount, 12);
        onBoard([](BoardSimulator& sim) {
            sim.setTurret(7, 3, 12, 0.05);
            return 0;
        });
    }
    // The board's time since the first lock pulse of the turret while it still indexes (fewer
    // than its 11 pulses), nothing stopped yet; -1 otherwise. A change that lets no event
    // through between its pulses is never seen under way.
    double sinceFirstLockPulse() {
        const auto log = timedLog();
        const auto pulse = std::find_if(log.begin(), log.end(), [](const auto& t) {
            return t.command == QLatin1String("C7,0");
        });
        const auto pulses = std::count_if(log.begin(), log.end(), [](const auto& t) {
            return t.command == QLatin1String("C7,0");
        });
        return pulse == log.end() || pulses >= 11 || !notYetStopped() ? -1
                                                                       : boardNow() - pulse->at;
    }
    // Steps moved on X and Z since the operation began.
    int32_t movedSteps() {
        const auto now = counters();
        return std::abs(now[0] - start[0]) + std::abs(now[1] - start[1]);
    }
    // The electric turret's lock output pulsed and its in-position input read since ("S"),
    // nothing stopped yet: its wait is on.
    bool turretPulsed() {
        const QStringList log = commandLog();
        const qsizetype pulse = log.lastIndexOf(QStringLiteral("C7,0"));
        return pulse >= 0 && log.mid(pulse).count(QStringLiteral("S")) >= 3 &&
               !log.mid(pulse).contains(QStringLiteral("Q"));
    }
    // Nothing has stopped the board since the run began with its own "Q": the run still waits.
    bool notYetStopped() { return commandLog().count(QStringLiteral("Q")) <= 1; }
    // The TECO drive's spin-up is awaited: the last run command it had (register 257) runs it,
    // and the board has had neither the spindle's output on (which comes once the drive is at
    // its speed) nor any stop since the run began. Not the spindle's stop at the program's end,
    // whose output also falls short of the command, nor the feed after the spin-up.
    bool tecoSpinningUp() {
        int runCommand = -1;
        for (const QByteArray& request : teco.requests())
            if (request.startsWith(QByteArray("\x01\x06\x01\x01", 4)) && request.size() >= 6)
                runCommand = uint8_t(request[5]);
        return (runCommand == 9 || runCommand == 11) &&
               !commandLog().contains(QStringLiteral("C1,0")) && notYetStopped();
    }
    // The drive has the start and is awaited: nothing stopped, no box on the drive yet.
    bool sorvexAwaited() {
        return sorvexSaw("CLC") && notYetStopped() &&
               std::none_of(prompts.boxes.begin(), prompts.boxes.end(),
                            [](const auto& b) { return spindleBox(b.text); });
    }
    // Control > Diagnostics opens its window over this one; its axis test moves X towards a
    // limit half an inch out, then Z towards one a fifth of an inch in.
    void diagnosticsAtHand() {
        diagnostics = std::make_unique<DiagnosticsWindowLauncherQt>(
            state, w.engine(),
            frmDiags::Parts{boardClock, w.eventPump(), errors, prompts, paths, printers,
                            w.runDialogs(), w.interfaceLock()},
            &w);
        w.setDiagnosticsWindow(*diagnostics);
        MachineSettings& s = state.Settings;
        s.XLimitDir = 1;
        s.ZLimitDir = -1;
        s.XWillTest = 1;
        s.ZWillTest = 1;
        onBoard([](BoardSimulator& sim) {
            const auto at = sim.counters();
            sim.setLimit(1, 0, at[0] + 4000);
            sim.setLimit(2, 1, at[1] - 1600);
            return 0;
        });
    }
    // The Sorvex drive's stop frames (CLC 11), each at the served board's time it was read.
    void timeTheSorvexStops() {
        sorvex.afterService([this, seen = qsizetype(0)](SorvexSimulator& sim) mutable {
            const QStringList frames = sim.frames();
            // The frames cleared meanwhile (as Continue is pressed): counted afresh.
            if (seen > frames.size())
                seen = 0;
            for (; seen < frames.size(); ++seen)
                if (frames[seen].startsWith(QLatin1String("::01?1CLC11")))
                    sorvexStops.push_back(ServedBoardTime::seconds().load());
        });
    }
    // The drive's stop frames, each at the board's time it was read.
    std::vector<double> sorvexStopTimes() {
        // The board's clock and the served time run together: one offset between them.
        const double offset =
            onBoard([](BoardSimulator& sim) { return sim.now() - ServedBoardTime::seconds(); });
        std::vector<double> stops =
            sorvex.onDrive([this](SorvexSimulator&) { return sorvexStops; });
        for (double& at : stops)
            at += offset;
        return stops;
    }
    // The first stop frame the drive read after it had read `before` of them; -1 when none
    // came. Counted, not timed: a stop made as the act is taken is read at the act's own time,
    // which the served time, read apart from the board's, may put a hair before it.
    double sorvexStopAfter(size_t before) {
        const std::vector<double> stops = sorvexStopTimes();
        return stops.size() > before ? stops[before] : -1;
    }
    size_t sorvexStopsRead() {
        return sorvex.onDrive([this](SorvexSimulator&) { return sorvexStops.size(); });
    }
    QString sorvexStopsText() {
        QStringList times;
        for (const double stop : sorvexStopTimes())
            times << QString::number(stop, 'f', 2);
        return times.join(QLatin1Char(' '));
    }
    bool sorvexSaw(const char* text) {
        return sorvex.onDrive([text](SorvexSimulator& sim) {
            return !sim.frames().filter(QString::fromLatin1(text)).isEmpty();
        });
    }
    qsizetype tecoRequests() { return qsizetype(teco.requests().size()); }
    QStringList boxTexts() { return boxes; }
    // The board has had `command` since the operation's own begun and nothing has stopped it.
    bool boardHad(const char* command) {
        return commandLog().contains(QLatin1String(command)) && notYetStopped();
    }

    QStringList boxes;
    // The board's time as the lost board was told, if it was.
    double lostToldAt = -1;
    bool stopped = false;
    std::vector<double> sorvexStops; // under the drive's lock
    // Run > Continue was pressed; the spindle's restart after M01's Continue or the tool
    // change's Yes has begun.
    bool continuing = false;
    bool restarting = false;
    // The hand tool change's question is answered Yes (until the operator stops).
    bool toolChangeYes = false;
    // What the drives had been sent as the operator acted.
    qsizetype sorvexFramesAtPress = 0;
    size_t sorvexStopsAtPress = 0;
    qsizetype boxesAtPress = 0;
    qsizetype tecoRequestsAtPress = 0;
    std::array<int32_t, 4> start{};
    double since = -1;
    std::unique_ptr<ParametersMenu> parameters;
    std::unique_ptr<ToolChestMenu> chest;
    FakePrinterInfo printers;
    std::unique_ptr<DiagnosticsWindowLauncherQt> diagnostics;
};

// The key as the keyboard sends it: to the widget that has the focus, else to the window on top.
void pressEscape(TableWindow& r) {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeModalWidget();
    if (!target)
        target = &r.w;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier, QStringLiteral("\x1b")));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape,
                                                      Qt::NoModifier, QStringLiteral("\x1b")));
}

// The close box of `window`, its message sent through the X server as a window manager sends
// it. The board's time stands while the test sends it: until the server has the message the
// window's thread is the test's, not the program's.
bool sendCloseBox(TableWindow& r, QWidget& window) {
    return operatorActs(r, [&window] { return pressCloseBox(window); });
}

template <class W> W* modal() {
    return qobject_cast<W*>(QApplication::activeModalWidget());
}

// ---- the rows: every wait of Machine mode

const char* const kRunHasNoWindow = "a run has no window of its own";

struct Row {
    const char* name;
    // Settings and the board, before the operation.
    std::function<void(TableWindow&)> prepare{};
    // Starts the operation as the operator does; returns once its handler has returned.
    std::function<void(TableWindow&)> carryOut{};
    // The wait is under way: the moment to stop it.
    std::function<bool(TableWindow&)> underWay{};
    // Cancel of the operation's own window; null where it has none (`noCancel` says why).
    std::function<void(TableWindow&)> cancel{};
    const char* noCancel = kRunHasNoWindow;
    // Where a modal window is up the toolbar is hidden behind it.
    const char* noToolbar = nullptr;
    // A key that does not pause the wait but ends it its own way, with moves of its own before
    // the pause box: what it does instead.
    const char* keyRetracts = nullptr;
    // What else the row asks of the commands from the press on.
    std::function<void(const QStringList& after)> alsoAfter{};
    // The board does not answer as the stop comes: its "Q" waits for the reply it owes, and
    // what can be reached (the spindle drive on its own line, the run's record) is stopped at
    // once instead.
    const char* boardSilent = nullptr;
    // The wait is a loop of steps that no click breaks into (the electric turret's lock
    // pulses): an act made during a step is taken as the step ends, so what the board had
    // before the window took the act is the step under way, judged here with what the row
    // leaves; from the act's taking on, only the stop's own commands.
    std::function<void(TableWindow&, const QStringList& beforeTaken)> stepInFlight{};
};

// The spin-up rows' program: M03 waits for the drive before the feed.
void runTheSpinUp(TableWindow& r) {
    r.run(QStringLiteral("G70\r\nG90\r\nM03 S800\r\nG01 X0.45 F10\r\nM05\r\nM02\r\n"));
}

// A Sorvex drive that spins up in 60 readings of its output, so that the spin-up wait lasts.
void driveBySlowSorvex(TableWindow& r) {
    driveTheSpindleBySorvex(r);
    r.sorvex.onDrive([](SorvexSimulator& sim) {
        sim.setRamp(60);
        return 0;
    });
}

// `fault` once, as soon as the drive has its start command (the spin-up has begun).
void onceTheSorvexSpinUpBegins(TableWindow& r, std::function<void(SorvexSimulator&)> fault) {
    r.sorvex.afterService([done = false, fault = std::move(fault)](SorvexSimulator& sim) mutable {
        if (!done && !sim.frames().filter(QStringLiteral("CLC")).isEmpty()) {
            done = true;
            fault(sim);
        }
    });
}

const char* const kKeyAbortsThePass =
    "a key in a thread pass aborts the pass and takes the tool back to the start point";

const char* const kModalHidesToolbar = "the operation's modal window hides the toolbar";

const QString kThreadProgram = QStringLiteral(
    "G70\r\nG90\r\nM03 S300\r\nG00 X0.2375 Z0.1\r\nG33 X-0.0407 Z-0.5 K0.05 Q5\r\nG80\r\n"
    "G00 X0.3 Z0.1\r\nM05\r\nM02\r\n");

// The last motion sent is a threading pass.
bool inAPass(TableWindow& r) {
    const QStringList log = r.commandLog();
    const auto last = std::find_if(log.rbegin(), log.rend(), motionCommand);
    return last != log.rend() && last->startsWith(QLatin1Char('T'));
}

// A line typed into the Interactive Command window; the window stays up until it is over.
void typed(TableWindow& r, const char* line) {
    onModal<frmInteractiveCmd>([line](frmInteractiveCmd* dialog) {
        dialog->txtInteractiveCmd->setText(QLatin1String(line));
        dialog->cmdAccept->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    r.clearLog();
    r.start = r.counters();
    r.action("mnuRunInterCmd")->trigger();
}

void typedCancel(TableWindow&) {
    if (auto* d = modal<frmInteractiveCmd>())
        d->cmdCancel->click();
}

// The jog window, `act` done in it; its Exit once that is over.
void inJogWindow(TableWindow& r, std::function<void(rx720Jog*)> act) {
    onModal<rx720Jog>([act](rx720Jog* jog) {
        QApplication::setActiveWindow(jog);
        act(jog);
        if (jog->isVisible())
            jog->cmdExit->click();
    });
    r.clearLog();
    r.start = r.counters();
    r.action("mnuCtrlJog")->trigger();
}

// The turret's wait ends with the stop, asking the board nothing more: once the jog window has
// closed (its move of no length, then its own read of the counters), the turn's end follows at
// once, the axes' speed limits and the turret's output off, with no read of the turret between.
void turnEndsWithTheJogWindow(const QStringList& after) {
    const qsizetype closed = after.indexOf(QStringLiteral("M0,0,0,0"));
    ASSERT_GE(closed, 0) << "the jog window did not close: " << squeezed(after).toStdString();
    const qsizetype end = after.indexOf(QStringLiteral("C8,1"), closed);
    ASSERT_GE(end, 0) << "the turn did not end: " << squeezed(after).toStdString();
    const QStringList between = after.mid(closed + 1, end - closed - 1);
    EXPECT_EQ(between.count(QStringLiteral("E")), 1)
        << "the turret was read after the stop: " << squeezed(after).toStdString();
    EXPECT_EQ(std::count_if(between.begin(), between.end(), isBoardQuery), 1)
        << squeezed(after).toStdString();
}

// M06 T12 from tool 1: 11 stations of the electric turret.
const QString kTurretOf12Program = QStringLiteral("G00 X0.1\r\nM06 T12\r\nG00 Z-0.5\r\nM02\r\n");

// At most the lock pulse under way as the operator acted went out before the window took the
// act. The change did not finish: tool 1 is still the program's, the run's record says that the
// turret may stand between stations, and the turret stands where the pulses sent took it.
void oneLockPulseInFlight(TableWindow& r, const QStringList& beforeTaken) {
    EXPECT_LE(beforeTaken.count(QStringLiteral("C7,0")), 1)
        << "lock pulses went out while the act waited for the window: "
        << squeezed(beforeTaken).toStdString();
    const auto pulses = r.commandLog().count(QStringLiteral("C7,0"));
    EXPECT_LT(pulses, 11) << "the turret indexed to its end";
    const auto [station, indexed] = r.onBoard([](BoardSimulator& sim) {
        return std::make_pair(sim.turretStation(), sim.turretPulses());
    });
    EXPECT_EQ(indexed, pulses);
    EXPECT_EQ(station, 1 + pulses);
    EXPECT_EQ(r.state.Machine.CurrentTool, 1);
    EXPECT_NE(r.state.Run.Path.turretLine, 0) << "the stopped change is not on the run's record";
}

void jogExit(TableWindow&) {
    if (auto* jog = modal<rx720Jog>())
        jog->cmdExit->click();
}

// ---- Continue's steps and the spindle's restarts

// Coolant before the spindle, then a feed of an inch on Z at 10 a minute (6 s on the board).
const QString kContinueProgram =
    QStringLiteral("G70\r\nG90\r\nM08\r\nM03 S800\r\nG01 X0.45 Z-1 F10\r\nG00 X0.6\r\nM05\r\n"
                   "M02\r\n");

// The run stopped a tenth of an inch into its feed (Esc, the pause box's Stop), then Run >
// Continue as the operator presses it; `beforeContinue` readies what the row waits in.
void stoppedThenContinued(TableWindow& r, const std::function<void()>& beforeContinue = {}) {
    r.load(kContinueProgram);
    const int32_t z = r.counters()[1];
    runAndStop(r, [z](const std::array<int32_t, 4>& at) { return z - at[1] > 640; });
    if (::testing::Test::HasFatalFailure())
        return;
    r.sorvex.clearFrames();
    r.clearLog();
    r.start = r.counters();
    if (beforeContinue)
        beforeContinue();
    r.continuing = true;
    r.action("mnuRunCont")->trigger();
}

// The spindle on the Sorvex drive, its stop frames timed.
void driveBySorvexTimingItsStops(TableWindow& r) {
    driveTheSpindleBySorvex(r);
    r.timeTheSorvexStops();
}

// Continue pressed after a stop, `fault` set on the board as it is pressed.
std::function<void(TableWindow&)> continuedInto(std::function<void(BoardSimulator&)> fault) {
    return [fault = std::move(fault)](TableWindow& r) {
        stoppedThenContinued(r, [&r, &fault] {
            r.onBoard([&fault](BoardSimulator& sim) {
                fault(sim);
                return 0;
            });
        });
    };
}

// Continue's read of the counters awaited a while, nothing moved yet.
bool continuesReadAwaited(TableWindow& r) {
    return r.heldFor(r.continuing && r.boardHad("E") && r.motionsSent() == 0, 0.2);
}

// The spindle and coolant stopped for M01 (or a hand tool change) and started again once the
// operator goes on: the drive's direction, its run command and its spin-up, then the relay.
const QString kM01Program =
    QStringLiteral("G70\r\nG90\r\nM03 S800\r\nM08\r\nM01\r\nG01 X0.45 F10\r\nM05\r\nM02\r\n");
const QString kHandToolChangeProgram =
    QStringLiteral("G70\r\nG90\r\nM03 S800\r\nM08\r\nM06 T2\r\nG01 X0.45 F10\r\nM05\r\nM02\r\n");

// M01's box (frmDiagMsg, whose header's names clash with this test's) answered Continue.
void restartAfterM01(TableWindow& r) {
    onModal<QDialog>([&r](QDialog* box) {
        auto* cont = box->findChild<QPushButton*>(QStringLiteral("cmdCont"));
        ASSERT_EQ(box->objectName(), QStringLiteral("frmDiagMsg"));
        ASSERT_NE(cont, nullptr);
        r.sorvex.clearFrames();
        r.clearLog();
        r.restarting = true;
        cont->click();
    });
    r.run(kM01Program);
}

// The spindle's restart under way `seconds` of the board's time after the operator's box went.
std::function<bool(TableWindow&)> restartedFor(double seconds) {
    return [seconds](TableWindow& r) {
        return r.heldFor(r.restarting && !QApplication::activeModalWidget(), seconds);
    };
}

// A slow drive's spin-up after the restart's run command, under way for 0.3 s.
bool spinningUpAgain(TableWindow& r) {
    return r.heldFor(r.restarting && !QApplication::activeModalWidget() && r.sorvexSaw("CLC10") &&
                         r.notYetStopped(),
                     0.3);
}

void handToolChange(TableWindow& r) {
    r.state.Settings.ToolChangePause = 1;
    r.toolChangeYes = true;
}

QWidget* focused(QWidget* w) {
    return QApplication::focusWidget() ? QApplication::focusWidget() : w;
}

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"Feed", {},
         [](TableWindow& r) { r.run(QStringLiteral("G01 Z-1.5 F5\r\nG00 X0.6\r\nM02\r\n")); },
         [](TableWindow& r) { return r.start[1] - r.counters()[1] > 320; }},
        // The board falls silent halfway through the feed, the spindle on the Sorvex drive,
        // and answers again a second later: the poll sent meanwhile is never answered, and its
        // read lasts its 5 s. Esc there is taken as the pause box's Stop: the box's hold could
        // not reach the board.
        {"SilentBoardInAFeed",
         [](TableWindow& r) {
             driveTheSpindleBySorvex(r);
             r.timeTheSorvexStops();
             r.onBoard([](BoardSimulator& sim) {
                 sim.silenceHalfWayThrough(QStringLiteral("M"), 1.0);
                 return 0;
             });
         },
         [](TableWindow& r) {
             r.run(QStringLiteral("G70\r\nG90\r\nM03 S800\r\nG01 Z-1.5 F5\r\nG00 X0.6\r\n"
                                  "M05\r\nM02\r\n"));
         },
         [](TableWindow& r) {
             return r.heldFor(r.onBoard([](BoardSimulator& sim) { return sim.silent(); }), 0.2);
         },
         {}, kRunHasNoWindow, nullptr, nullptr, {},
         "the board owes the reply to a poll it never answers"},
        {"Arc", {},
         [](TableWindow& r) {
             r.run(QStringLiteral("G70\r\nG90\r\nG75\r\nG00 X0 Z0.05\r\nG01 Z0 F20\r\n"
                                  "G03 X0.25 Z-0.25 I0 K-0.25 F2\r\nG00 X0.55\r\nM02\r\n"));
         },
         [](TableWindow& r) {
             return r.heldFor(r.motionsSent() >= 3 && r.moving(), 0.3);
         }},
        {"SurfaceSpeedContour", {},
         [](TableWindow& r) {
             r.run(QStringLiteral("G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\nG96 S200\r\n"
                                  "G01 X0.5 Z0 F10\r\nG01 Z-0.2 F5\r\nG01 X0.45 Z-0.3 F3\r\n"
                                  "G01 Z-0.5 F8\r\nG01 X0.55 Z-0.6 F4\r\nG00 X0.6\r\nM05\r\n"
                                  "M02\r\n"));
         },
         [](TableWindow& r) { return r.heldFor(r.motionsSent() >= 3 && r.moving(), 0.3); }},
        {"ThreadBeforeTheIndex",
         [](TableWindow& r) {
             r.state.Settings.ThreadingStartRpm = 300;
             r.onBoard([](BoardSimulator& sim) {
                 sim.holdIndex(true);
                 return 0;
             });
         },
         [](TableWindow& r) { r.run(kThreadProgram); },
         [](TableWindow& r) { return r.heldFor(inAPass(r), 0.3); }, {}, kRunHasNoWindow, nullptr,
         kKeyAbortsThePass},
        {"ThreadMidPass",
         [](TableWindow& r) { r.state.Settings.ThreadingStartRpm = 300; },
         [](TableWindow& r) { r.run(kThreadProgram); },
         [](TableWindow& r) {
             return r.heldFor(inAPass(r) && r.state.Run.ThreadingMove != 0 && r.moving(), 0.3);
         },
         {}, kRunHasNoWindow, nullptr, kKeyAbortsThePass},
        // The board falls silent halfway through the pass, the spindle on the Sorvex drive, and
        // answers again a second later, the poll sent meanwhile never answered. Esc there is no
        // abort of the pass: neither its stop nor its way back could reach the board, and the
        // way back would move the tool once the board answers. It is a stop, as in any wait.
        {"SilentBoardInAPass",
         [](TableWindow& r) {
             r.state.Settings.ThreadingStartRpm = 300;
             driveBySorvexTimingItsStops(r);
             r.onBoard([](BoardSimulator& sim) {
                 sim.silenceHalfWayThrough(QStringLiteral("T"), 1.0);
                 return 0;
             });
         },
         [](TableWindow& r) { r.run(kThreadProgram); },
         [](TableWindow& r) {
             return r.heldFor(r.state.Run.ThreadingMove != 0 &&
                                  r.onBoard([](BoardSimulator& sim) { return sim.silent(); }),
                              0.2);
         },
         {}, kRunHasNoWindow, nullptr, nullptr, {},
         "the board owes the reply to a poll it never answers"},
        {"RoughingCycleG81", {},
         [](TableWindow& r) {
             r.run(QStringLiteral("G70\r\nG90\r\nG00 X0.5 Z0.05\r\nM03 S800\r\n"
                                  "G81 X-0.1 Z-1 I0.025 F5\r\nG80\r\nM05\r\nM02\r\n"));
         },
         [](TableWindow& r) { return r.heldFor(r.motionsSent() >= 2 && r.moving(), 0.5); }},
        {"GroovingCycleG82", {},
         [](TableWindow& r) {
             r.run(QStringLiteral("G70\r\nG90\r\nG00 X1 Z0\r\nM03 S800\r\nG01 F2\r\n"
                                  "G82 X-0.1 Z-0.5 K0.125\r\nG80\r\nM05\r\nM02\r\n"));
         },
         [](TableWindow& r) { return r.heldFor(r.motionsSent() >= 2 && r.moving(), 0.5); }},
        {"DwellG04", {},
         [](TableWindow& r) {
             r.run(QStringLiteral("G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\n"
                                  "G01 X0.5 Z0 F10\r\nG04 D6\r\nG01 Z-0.5 F5\r\nG00 X0.6\r\n"
                                  "M05\r\nM02\r\n"));
         },
         [](TableWindow& r) {
             return r.heldFor(r.w.panelText(1) == QLatin1String("Waiting for dwell expiration!"),
                              0.5);
         }},
        // The spindle's relay switched on, with a delay of 6 s after output 1 on, pressed well
        // inside it (a delay that lets no event through is never pressed in).
        {"SpindleRelayDelay", [](TableWindow& r) { r.state.Settings.DelayAfterOn[1] = 6.0f; },
         runTheSpinUp,
         [](TableWindow& r) {
             const auto log = r.timedLog();
             const auto on = std::find_if(log.rbegin(), log.rend(), [](const auto& t) {
                 return t.command == QLatin1String("C1,0");
             });
             return r.heldFor(on != log.rend() && r.boardNow() - on->at < 5.0 &&
                                  r.notYetStopped(),
                              0.3);
         }},
        // The Sorvex drive spins up in 60 readings of its output: the spin-up wait lasts.
        {"SpinUpDriveAnswering", driveBySlowSorvex, runTheSpinUp,
         [](TableWindow& r) { return r.heldFor(r.sorvexAwaited(), 0.8); }},
        // Its reply 2 s late once the spin-up has begun.
        {"SpinUpDriveLate",
         [](TableWindow& r) {
             driveBySlowSorvex(r);
             onceTheSorvexSpinUpBegins(r, [](SorvexSimulator& sim) {
                 sim.delayNextReply("SMR", 2.0);
             });
         },
         runTheSpinUp, [](TableWindow& r) { return r.heldFor(r.sorvexAwaited(), 0.8); }},
        // Silent once the spin-up has begun.
        {"SpinUpDriveSilent",
         [](TableWindow& r) {
             driveBySlowSorvex(r);
             onceTheSorvexSpinUpBegins(r, [](SorvexSimulator& sim) {
                 sim.injectFault(SorvexSimulator::Fault::Silent);
             });
         },
         runTheSpinUp, [](TableWindow& r) { return r.heldFor(r.sorvexAwaited(), 0.8); }},
        // The TECO drive has the run command and answers, its output climbing to the speed in
        // 20 readings: the spin-up wait, its output still short of the command.
        {"SpinUpTecoAnswering",
         [](TableWindow& r) {
             driveTheSpindleByTeco(r, r.teco);
             r.teco.setRamp(20);
         },
         runTheSpinUp,
         [](TableWindow& r) {
             return r.heldFor(r.tecoSpinningUp() && r.teco.reg(292) < r.teco.reg(258), 0.3);
         }},
        // Its next reply 2 s late once it has the run command.
        {"SpinUpTecoLate", [](TableWindow& r) { driveTheSpindleByTeco(r, r.teco); },
         runTheSpinUp,
         [](TableWindow& r) {
             const bool told = r.tecoSpinningUp();
             if (told && r.since < 0)
                 r.teco.delayNextReply(2.0);
             return r.heldFor(told, 0.8);
         }},
        // Silent once it has the run command.
        {"SpinUpTecoSilent", [](TableWindow& r) { driveTheSpindleByTeco(r, r.teco); },
         runTheSpinUp,
         [](TableWindow& r) {
             const bool told = r.tecoSpinningUp();
             if (told && r.since < 0)
                 r.teco.injectFault(TecoSimulator::Fault::Silent);
             return r.heldFor(told, 0.8);
         }},
        // No external signal: M95 waits for it.
        {"ExternalSignalM95", {},
         [](TableWindow& r) { r.run(QStringLiteral("G00 Z-0.25\r\nM95\r\nG00 X0.5\r\nM02\r\n")); },
         [](TableWindow& r) { return r.heldFor(r.motionsSent() >= 1 && !r.moving(), 0.5); }},
        // Continue's read of the board's counters, before it compares the turret and axis 4.
        {"ContinueCounterRead",
         {},
         [](TableWindow& r) { stoppedThenContinued(r); },
         [](TableWindow& r) { return r.continuing && r.boardHad("E") && r.motionsSent() == 0; }},
        // The same read, the board silent from it on for good, the spindle on the Sorvex drive:
        // a stop taken while the read awaits its reply ends Continue there.
        {"ContinueCounterReadSilentBoard", driveBySorvexTimingItsStops,
         continuedInto([](BoardSimulator& sim) { sim.silenceFrom(1); }), continuesReadAwaited,
         {}, kRunHasNoWindow, nullptr, nullptr, {},
         "the board owes the reply to Continue's read of its counters and never answers again"},
        // The board misses that read alone and answers what follows.
        {"ContinueCounterReadUnanswered", driveBySorvexTimingItsStops,
         continuedInto([](BoardSimulator& sim) { sim.ignoreOnce(QStringLiteral("E")); }),
         continuesReadAwaited, {}, kRunHasNoWindow, nullptr, nullptr, {},
         "the board owes the reply to Continue's read of its counters"},
        // The program's speed sent to the drive before its start, the reply 2 s late.
        {"ContinueSorvexSpeedLate", [](TableWindow& r) { driveTheSpindleBySorvex(r); },
         [](TableWindow& r) {
             stoppedThenContinued(r, [&r] {
                 r.sorvex.onDrive([](SorvexSimulator& sim) {
                     sim.delayNextReply("FVW", 2.0);
                     return 0;
                 });
             });
         },
         [](TableWindow& r) {
             return r.heldFor(r.continuing && r.sorvexSaw("FVW") && r.notYetStopped(), 0.3);
         }},
        {"ContinueTecoSpeedLate", [](TableWindow& r) { driveTheSpindleByTeco(r, r.teco); },
         [](TableWindow& r) {
             stoppedThenContinued(r, [&r] {
                 r.tecoRequestsAtPress = r.tecoRequests();
                 r.teco.delayNextReply(2.0);
             });
         },
         [](TableWindow& r) {
             return r.heldFor(r.continuing && r.tecoRequests() > r.tecoRequestsAtPress &&
                                  r.notYetStopped(),
                              0.3);
         }},
        {"ContinueSpinUp", driveBySlowSorvex, [](TableWindow& r) { stoppedThenContinued(r); },
         [](TableWindow& r) { return r.heldFor(r.continuing && r.sorvexAwaited(), 0.8); }},
        // The relay's settle after the spindle's output, no delay of the output's own.
        {"ContinueRelaySettle", [](TableWindow& r) { r.state.Settings.DelayAfterOn[1] = 0.0f; },
         [](TableWindow& r) { stoppedThenContinued(r); },
         [](TableWindow& r) { return r.heldFor(r.continuing && r.boardHad("C1,0"), 0.3); }},
        // The coolant put back, with a delay of 5 s after it.
        {"ContinueOutputDelay", [](TableWindow& r) { r.state.Settings.DelayAfterOn[2] = 5.0f; },
         [](TableWindow& r) { stoppedThenContinued(r); },
         [](TableWindow& r) { return r.heldFor(r.continuing && r.boardHad("C2,0"), 0.3); }},
        // The stopped feed completed from where the board stands.
        {"ContinueCompletionFeed",
         {},
         [](TableWindow& r) { stoppedThenContinued(r); },
         [](TableWindow& r) {
             return r.heldFor(r.continuing && r.motionsSent() >= 1 && r.moving(), 0.3);
         }},
        // M01's Continue, the Sorvex drive turning the spindle: pressed at once, in the gap
        // after the drive's direction frame, and in a slow drive's spin-up.
        {"M01SpindleRestartFrames", [](TableWindow& r) { driveTheSpindleBySorvex(r); },
         restartAfterM01, restartedFor(0.0)},
        {"M01SpindleRestartSpinUp", driveBySlowSorvex, restartAfterM01, spinningUpAgain},
        // The hand tool change's Yes, the same.
        {"ToolChangeSpindleRestartFrames",
         [](TableWindow& r) {
             driveTheSpindleBySorvex(r);
             handToolChange(r);
         },
         [](TableWindow& r) { r.run(kHandToolChangeProgram); }, restartedFor(0.0)},
        {"ToolChangeSpindleRestartSpinUp",
         [](TableWindow& r) {
             driveBySlowSorvex(r);
             handToolChange(r);
         },
         [](TableWindow& r) { r.run(kHandToolChangeProgram); }, spinningUpAgain},
        // Input 2 off: M97 waits for it.
        {"InputWaitM97", {},
         [](TableWindow& r) {
             r.run(QStringLiteral("G90\r\nG00 Z-0.25\r\nM97 I2\r\nG00 X0.5\r\nM02\r\n"));
         },
         [](TableWindow& r) { return r.heldFor(r.motionsSent() >= 1 && !r.moving(), 0.5); }},
        {"StepperTurretInARun",
         [](TableWindow& r) { r.stepperTurret(8, 4000, 0, 1000); },
         [](TableWindow& r) { r.run(QStringLiteral("G00 X0.1\r\nM06 T3\r\nG00 Z-0.5\r\nM02\r\n")); },
         [](TableWindow& r) { return r.counters()[2] - r.start[2] >= 400; }},
        {"ElectricTurretInARun",
         [](TableWindow& r) { r.jammedElectricTurret(); },
         [](TableWindow& r) {
             r.run(QStringLiteral("G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM06 T2\r\nG00 X0.6\r\n"
                                  "G00 Z0.3\r\nM05\r\nM02\r\n"));
         },
         [](TableWindow& r) { return r.heldFor(r.turretPulsed(), 0.5); }},
        // M06 T12 from tool 1 on a 12-station electric turret: 11 lock pulses, each with the
        // window frozen for its 0.15 s, the turret in position at the first look after each;
        // stopped 0.2 s after the first pulse. With the in-position input and without it.
        {"ElectricTurretPulses", [](TableWindow& r) { r.electricTurretOf12(true); },
         [](TableWindow& r) { r.run(kTurretOf12Program); },
         [](TableWindow& r) { return r.sinceFirstLockPulse() >= 0.2; }, {}, kRunHasNoWindow,
         nullptr, nullptr, {}, nullptr, oneLockPulseInFlight},
        {"ElectricTurretPulsesNoInput", [](TableWindow& r) { r.electricTurretOf12(false); },
         [](TableWindow& r) { r.run(kTurretOf12Program); },
         [](TableWindow& r) { return r.sinceFirstLockPulse() >= 0.2; }, {}, kRunHasNoWindow,
         nullptr, nullptr, {}, nullptr, oneLockPulseInFlight},
        // The board's pause input pressed at 160 of the turn's 440 steps and held.
        {"TurretHeldByThePauseInput",
         [](TableWindow& r) {
             r.stepperTurret(4, 400, 40, 40);
             r.onBoard([](BoardSimulator& sim) {
                 sim.pressPauseAt(2, sim.counters()[2] + 160, -1);
                 return 0;
             });
         },
         [](TableWindow& r) { r.run(QStringLiteral("M06 T2\r\nM02\r\n")); },
         [](TableWindow& r) {
             const auto [pressed, now] = r.onBoard([](BoardSimulator& sim) {
                 return std::make_pair(sim.pausePressedAt(), sim.now());
             });
             return pressed >= 0 && now - pressed >= 0.5;
         }},
        // The board keeps the feed pending with its counters standing and no hold of its own:
        // the held-move wait, bounded at 20 s.
        {"HeldMoveWait",
         [](TableWindow& r) {
             r.onBoard([](BoardSimulator& sim) {
                 sim.standStill();
                 return 0;
             });
         },
         [](TableWindow& r) { r.run(QStringLiteral("G01 X0.6 F20\r\nM02\r\n")); },
         [](TableWindow& r) { return r.heldFor(r.motionsSent() >= 1, 1.0); }},
        {"TypedStepperTurret",
         [](TableWindow& r) { r.stepperTurret(8, 4000, 0, 1000); },
         [](TableWindow& r) { typed(r, "M06 T3"); },
         [](TableWindow& r) { return r.counters()[2] - r.start[2] >= 400; }, typedCancel, nullptr,
         kModalHidesToolbar},
        // A turn of 440 steps with its move back into the lock to follow: nothing of the
        // lock-back may go out after the stop.
        {"TypedStepperTurretReverseLock",
         [](TableWindow& r) { r.stepperTurret(4, 400, 40, 40); },
         [](TableWindow& r) { typed(r, "M06 T2"); },
         [](TableWindow& r) { return r.counters()[2] - r.start[2] >= 40; }, typedCancel, nullptr,
         kModalHidesToolbar},
        {"TypedElectricTurret",
         [](TableWindow& r) { r.jammedElectricTurret(); },
         [](TableWindow& r) { typed(r, "M06 T2"); },
         [](TableWindow& r) { return r.heldFor(r.turretPulsed(), 0.5); },
         typedCancel, nullptr, kModalHidesToolbar},
        {"ToolChestAdvance",
         [](TableWindow& r) {
             r.stepperTurret(4, 400, 40, 40);
             r.parameters = std::make_unique<ParametersMenu>(r, r.boardClock);
             r.chest = std::make_unique<ToolChestMenu>(r, *r.parameters, r.boardClock,
                                                       &r.state.Run.Operation);
         },
         [](TableWindow& r) {
             onModal<frmToolChest>([](frmToolChest* window) {
                 window->cmdAdvanceToolTurret->click();
                 if (window->isVisible())
                     window->cmdCancel->click();
             });
             r.clearLog();
             r.start = r.counters();
             r.action("mnuToolsToolGeom")->trigger();
         },
         [](TableWindow& r) { return r.counters()[2] - r.start[2] >= 40; },
         [](TableWindow&) {
             if (auto* window = modal<frmToolChest>())
                 window->cmdCancel->click();
         },
         nullptr, kModalHidesToolbar},
        {"JogWindowAdvance",
         [](TableWindow& r) { r.stepperTurret(4, 400, 40, 40); },
         [](TableWindow& r) { inJogWindow(r, [](rx720Jog* jog) { jog->cmdAdvanceTool->click(); }); },
         [](TableWindow& r) { return r.counters()[2] - r.start[2] >= 40; }, jogExit, nullptr,
         kModalHidesToolbar, nullptr, turnEndsWithTheJogWindow},
        {"HomingXLeg", {},
         [](TableWindow& r) {
             r.clearLog();
             r.start = r.counters();
             r.action("mnuCtrlHomeLmts")->trigger();
         },
         [](TableWindow& r) { return r.counters()[0] - r.start[0] > 800; }, {},
         "homing has no window of its own"},
        // The X limit met an inch out: the Z leg follows.
        {"HomingZLeg",
         [](TableWindow& r) {
             r.onBoard([](BoardSimulator& sim) {
                 sim.setLimit(2, 0, sim.counters()[0] + 8000);
                 return 0;
             });
         },
         [](TableWindow& r) {
             r.clearLog();
             r.start = r.counters();
             r.action("mnuCtrlHomeLmts")->trigger();
         },
         [](TableWindow& r) { return r.counters()[1] - r.start[1] > 800; }, {},
         "homing has no window of its own"},
        {"RepositionFromLimits", {},
         [](TableWindow& r) {
             r.clearLog();
             r.start = r.counters();
             r.action("mnuCtrlRepoFrmLmts")->trigger();
         },
         [](TableWindow& r) { return r.counters()[0] - r.start[0] > 800; }, {},
         "Reposition from Limits has no window of its own"},
        // (A return's leg is under way while the board still moves: one a loaded machine let
        // end before the window's turn is no wait.)
        {"ReturnToolToStart", [](TableWindow& r) { r.toolAwayFromStart(); },
         [](TableWindow& r) {
             r.clearLog();
             r.start = r.counters();
             r.action("mnuCtrlRetToStrt")->trigger();
         },
         [](TableWindow& r) { return r.movedSteps() > 800 && r.moving(); }, {},
         "Return Tool To Start has no window of its own"},
        // 2 inches at 10 a minute: 12 s on the board.
        {"MoveToPoint", {},
         [](TableWindow& r) {
             onModal<frmMove2Point>([](frmMove2Point* window) {
                 acceptTwoInchesAtTen(window);
                 if (window->isVisible())
                     window->cmdCancel->click();
             });
             r.clearLog();
             r.start = r.counters();
             r.action("cmdMoveTool")->trigger();
         },
         [](TableWindow& r) { return r.movedSteps() > 800; },
         [](TableWindow&) {
             if (auto* window = modal<frmMove2Point>())
                 window->cmdCancel->click();
         },
         nullptr, kModalHidesToolbar},
        // X+ held on the keypad, free form, until the window goes.
        {"HeldJog", {},
         [](TableWindow& r) {
             inJogWindow(r, [](rx720Jog* jog) {
                 jog->optFreeForm->setChecked(true);
                 QTest::keyPress(focused(jog), Qt::Key_2, Qt::KeypadModifier);
                 if (jog->isVisible())
                     QTest::keyRelease(focused(jog), Qt::Key_2, Qt::KeypadModifier);
             });
         },
         [](TableWindow& r) { return r.movedSteps() > 800; }, jogExit, nullptr,
         kModalHidesToolbar},
        // A measured jog of 2 inches of X+ at a feed of 10 a minute (12 s on the board), the
        // window's Exit and the other stops pressed 0.3 s into it.
        {"MeasuredJog", {},
         [](TableWindow& r) {
             inJogWindow(r, [](rx720Jog* jog) {
                 jog->optMM[1]->setChecked(true);
                 jog->txtMeasuredMove[1]->setText(QStringLiteral("2"));
                 jog->optM2P_Feed->setChecked(true);
                 jog->txtM2P_feedrate->setText(QStringLiteral("10"));
                 QTest::mousePress(jog->Xplus, Qt::LeftButton);
                 if (jog->isVisible())
                     QTest::mouseRelease(jog->Xplus, Qt::LeftButton);
             });
         },
         [](TableWindow& r) { return r.heldFor(r.movedSteps() > 0 && r.moving(), 0.3); },
         jogExit, nullptr, kModalHidesToolbar},
        // Begin in Diagnostics: its Exit is disabled while the test moves the machine, so the
        // window's own close box is its Cancel. Its Exit once the test is over.
        {"DiagnosticsAxisTest", [](TableWindow& r) { r.diagnosticsAtHand(); },
         [](TableWindow& r) {
             onModal<frmDiags>([](frmDiags* window) {
                 window->findChild<QPushButton*>(QStringLiteral("cmdBegin"))->click();
                 auto* exit = window->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
                 if (window->isVisible() && exit->isEnabled())
                     exit->click();
             });
             r.clearLog();
             r.start = r.counters();
             r.action("mnuCtrlDiag")->trigger();
         },
         [](TableWindow& r) {
             return modal<frmDiags>() && std::abs(r.counters()[0] - r.start[0]) > 400;
         },
         [](TableWindow& r) {
             if (auto* window = modal<frmDiags>()) {
                 EXPECT_TRUE(sendCloseBox(r, *window)) << "the close could not be sent";
             }
         },
         nullptr, kModalHidesToolbar},
        {"JogWindowReturnToStart", [](TableWindow& r) { r.toolAwayFromStart(); },
         [](TableWindow& r) {
             inJogWindow(r, [](rx720Jog* jog) { jog->cmdReturnToStart->click(); });
         },
         [](TableWindow& r) { return r.movedSteps() > 800 && r.moving(); }, jogExit, nullptr,
         kModalHidesToolbar},
    };
    return table;
}

struct Cell {
    size_t row;
    Way way;
};

std::string cellName(const Cell& c) {
    return std::string(rows()[c.row].name) + "_" + wayName(c.way);
}

// Every cell that applies: a run's toolbar is there, an operation's window hides it; Cancel only
// where the operation has a window of its own.
std::vector<Cell> cells() {
    std::vector<Cell> out;
    for (size_t i = 0; i < rows().size(); ++i)
        for (Way w : {Way::Toolbar, Way::EscThenStop, Way::Cancel, Way::CloseBox, Way::EndRequest}) {
            if (w == Way::Toolbar && rows()[i].noToolbar)
                continue;
            if (w == Way::Cancel && !rows()[i].cancel)
                continue;
            out.push_back({i, w});
        }
    return out;
}

class frmMainStopTable : public ::testing::TestWithParam<Cell> {};

TEST_P(frmMainStopTable, TheBoardStopsAtOnceAndNothingActsAfter) {
    const Cell c = GetParam();
    const Row& row = rows()[c.row];
    const std::string name = cellName(c);
    const auto failing = failingToday().find(name);
    if (failing != failingToday().end() && !std::getenv("CORVANE_STOP_TABLE_ALL"))
        GTEST_SKIP() << failing->second;
    ASSERT_TRUE(kServerStarted) << "Xvfb did not start";
    TableWindow r;
    if (row.prepare)
        row.prepare(r);
    const bool ends = c.way == Way::CloseBox || c.way == Way::EndRequest;

    size_t pressedAt = 0;
    // The operator's act (the board's time as it was made), and the press that stops: the
    // pause box's Stop where Esc opened one, else the act itself.
    double pressTime = -1, stopTime = -1;
    // When the window took the act: the click or the key reached its widget, the close or the
    // end request reached the program.
    double takenAt = -1;
    // The board's log as the window took the act.
    size_t takenLog = 0;
    const auto tookTheAct = [&] {
        takenAt = r.boardNow();
        takenLog = r.timedLog().size();
    };
    bool pauseStopped = false, rescued = false;
    QString abortBox; // the threading-abort box's caption line, where one came
    // Only a stop sent once the close or the end request reached the program counts as its own.
    size_t arrivedAt = 0;
    const auto taken = [&] {
        if (takenAt < 0) {
            tookTheAct();
            arrivedAt = takenLog;
        }
    };
    // The close box arrives as the window system's message, which the window acts on as its
    // close event or, while a modal window is up, from its event loop.
    struct Arrival final : QObject, QAbstractNativeEventFilter {
        explicit Arrival(QWidget& window) : window(window) {}
        QWidget& window;
        std::function<void()> arrived;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Close && arrived)
                std::exchange(arrived, nullptr)();
            return false;
        }
        // Qt's own messages go to windows of its own: only one to the main window counts.
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
            if (!arrived || type != "xcb_generic_event_t")
                return false;
            const auto* event = static_cast<xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                reinterpret_cast<const xcb_client_message_event_t*>(event)->window ==
                    static_cast<xcb_window_t>(window.internalWinId()))
                std::exchange(arrived, nullptr)();
            return false;
        }
        ~Arrival() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    } arrival{r.w};
    // Esc as the window takes it: at a window's next turn of its events.
    struct KeyArrival final : QObject {
        std::function<void()> arrived;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && arrived)
                std::exchange(arrived, nullptr)();
            return false;
        }
    } keyArrival;
    // What the operator's hand puts in the window's queue; it goes with the cell's locals.
    QObject queued;
    const auto inQueue = [&](std::function<void()> act) {
        QMetaObject::invokeMethod(&queued, std::move(act), Qt::QueuedConnection);
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The tool change's own question (a turret that did not lock): the operator does not go
        // on without the turret.
        if (auto* question = modal<frmDialogYesNo>()) {
            // The hand tool change's question, answered Yes: the spindle starts again.
            if (r.toolChangeYes && !r.stopped) {
                r.sorvex.clearFrames();
                r.clearLog();
                r.restarting = true;
                question->cmdYes->click();
                return;
            }
            question->cmdNo->click();
            return;
        }
        if (pressTime < 0) {
            if (!row.underWay(r))
                return;
            pressedAt = r.timedLog().size();
            r.sorvexFramesAtPress = r.sorvex.frames().size();
            r.sorvexStopsAtPress = r.sorvexStopsRead();
            r.boxesAtPress = r.boxes.size();
            r.tecoRequestsAtPress = r.tecoRequests();
            r.stopped = true;
            // The board's time as the operator acts, before the window has any chance to turn
            // its events.
            pressTime = r.boardNow();
            stopTime = pressTime;
            switch (c.way) {
            case Way::Toolbar:
                inQueue([&] {
                    tookTheAct();
                    r.pressToolbarStop();
                });
                break;
            case Way::EscThenStop:
                keyArrival.arrived = tookTheAct;
                QCoreApplication::instance()->installEventFilter(&keyArrival);
                pressEscape(r);
                break;
            case Way::Cancel:
                inQueue([&] {
                    tookTheAct();
                    row.cancel(r);
                });
                break;
            case Way::CloseBox:
                arrivedAt = SIZE_MAX;
                arrival.arrived = taken;
                r.w.installEventFilter(&arrival);
                QCoreApplication::instance()->installNativeEventFilter(&arrival);
                EXPECT_TRUE(sendCloseBox(r, r.w)) << "the close could not be sent";
                break;
            case Way::EndRequest:
                arrivedAt = SIZE_MAX;
                r.endRequestArrived = taken;
                std::raise(SIGTERM);
                break;
            }
            return;
        }
        // The pause box that Esc opens is answered by its Stop, timed as the operator presses
        // it.
        if (auto* box = modal<frmKeyPause>(); box && c.way == Way::EscThenStop && !pauseStopped) {
            pauseStopped = true;
            stopTime = r.boardNow();
            inQueue([box = QPointer<frmKeyPause>(box)] {
                if (box)
                    box->cmdStop->click();
            });
            return;
        }
        // A key in a thread pass opens the threading-abort box once the tool is back: its OK is
        // the only way on, and it ends the run.
        if (auto* box = modal<frmKeyAbort>(); box && c.way == Way::EscThenStop && !pauseStopped) {
            pauseStopped = true;
            abortBox = box->Label1->text();
            stopTime = r.boardNow();
            inQueue([box = QPointer<frmKeyAbort>(box)] {
                if (box)
                    box->cmdStop->click();
            });
            return;
        }
        // A press that was lost: 45 s of the board's time on (150 s where a key takes the tool
        // back first), the operation is ended by hand
        // (its window's Cancel, the board's own stop) so that the cell fails rather than hangs.
        // Where the lost press was the Cancel itself, pressed again it would be lost again: the
        // operation is stopped on the run's record instead, as the exit's stop does it (the
        // diagnostics session ended, the run stopped), once, and ends by itself; the window
        // then goes by its own Exit.
        if (r.boardNow() - pressTime > (row.keyRetracts ? 150 : 45)) {
            const bool first = !rescued;
            rescued = true;
            r.onBoard([](BoardSimulator& sim) {
                sim.stopMotion();
                sim.holdIndex(false);
                sim.holdFeed(false);
                return 0;
            });
            if (auto* box = modal<frmKeyPause>()) {
                box->cmdStop->click();
            } else if (c.way == Way::Cancel) {
                if (first) {
                    r.state.Run.DiagSessionActive = 0;
                    r.state.Run.stop();
                }
            } else if (row.cancel && QApplication::activeModalWidget()) {
                row.cancel(r);
            } else if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                d->reject();
            }
        }
    });
    watch.start(2);
    row.carryOut(r);
    // The exit comes after the operation's handler has returned.
    bool gone = !r.w.isVisible();
    double goneAt = gone ? r.boardNow() : -1;
    if (ends && !gone && pressTime >= 0) {
        gone = QTest::qWaitFor(
                   [&] {
                       if (!r.w.isVisible())
                           return true;
                       return pressTime >= 0 && r.boardNow() - pressTime > 60;
                   },
                   300000) &&
               !r.w.isVisible();
        goneAt = r.boardNow();
    }
    watch.stop();
    // The operator acts from the window's turns: a wait that turns none (frozen, or a loop that
    // never lets the window's events through) is never seen under way, and fails here.
    ASSERT_GE(pressTime, 0)
        << "the wait was never seen under way: either it never began, or it let no window event "
           "through while it lasted: "
        << squeezed(r.commandLog()).toStdString();

    const auto timed = r.timedLog();
    QStringList after;
    double qAt = -1;
    qsizetype q = -1;
    for (size_t i = pressedAt; i < timed.size(); ++i) {
        if (q < 0 && i >= arrivedAt && timed[i].command == QLatin1String("Q") &&
            timed[i].at >= stopTime) {
            qAt = timed[i].at;
            q = after.size();
        }
        after << timed[i].command;
    }
    const QString line =
        QStringLiteral("STOPTABLE|%1|%2|%3|%4|%5")
            .arg(QLatin1String(row.name), QLatin1String(wayName(c.way)),
                 q < 0 ? QStringLiteral("no Q")
                       : QStringLiteral("Q +%1 s%2")
                             .arg(qAt - stopTime, 0, 'f', 2)
                             .arg(pauseStopped ? QStringLiteral(" (box's Stop %1 s after Esc)")
                                                     .arg(stopTime - pressTime, 0, 'f', 2)
                                               : QString()),
                 takenAt < 0 ? QStringLiteral("never taken")
                             : QStringLiteral("taken +%1 s").arg(takenAt - pressTime, 0, 'f', 2),
                 squeezed(after));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("stoptable", line.toStdString());

    if (row.alsoAfter)
        row.alsoAfter(after);
    EXPECT_FALSE(rescued) << "the stop was lost; the operation was ended by hand";
    // The window takes what the operator did at its next turn of its events: a wait that lets
    // none through keeps the operator waiting.
    ASSERT_GE(takenAt, 0) << wayName(c.way)
                          << " never reached the program: " << squeezed(after).toStdString();
    EXPECT_LE(takenAt - pressTime, 0.5) << wayName(c.way) << " reached the program "
                                        << takenAt - pressTime << " s after the operator's act";
    ASSERT_GE(q, 0) << "no stop reached the board: " << squeezed(after).toStdString()
                    << " boxes: " << r.boxes.join('|').toStdString();
    if (row.boardSilent) {
        // The drive is stopped at once (the run's record is ended before it), timed from the
        // operator's act whatever it was: a pause cannot reach the board. The board gets its
        // "Q" as soon as the read of the reply it owes (to the last command before the press)
        // is over, at its limit.
        const double driveAt = r.sorvexStopAfter(r.sorvexStopsAtPress);
        ASSERT_GE(driveAt, 0) << "the drive was never stopped: " << row.boardSilent;
        EXPECT_LE(driveAt - pressTime, 0.5)
            << "the drive was stopped " << driveAt - pressTime << " s after the act at "
            << pressTime << " (its stops at " << r.sorvexStopsText().toStdString()
            << "): " << row.boardSilent;
        ASSERT_GT(pressedAt, size_t(0)) << "nothing was owed: " << row.boardSilent;
        const double owedAt = timed[pressedAt - 1].at;
        EXPECT_LE(qAt - owedAt, Rx720Link::kNoByteLimit + 0.5)
            << squeezed(after).toStdString();
        // A board that never answers again is told lost once the stop has gone out.
        if (r.lostToldAt >= 0) {
            EXPECT_GE(r.lostToldAt, qAt) << "the lost board was told before its stop";
            EXPECT_GE(r.lostToldAt, driveAt) << "the lost board was told before the drive stop";
        }
        // Nothing is asked, compared or found at fault after the stop: only the run's end and,
        // where the board never answers again, its loss are told (the exit asks its own).
        for (const QString& box : r.boxes.mid(r.boxesAtPress)) {
            EXPECT_TRUE(ends || box.startsWith(lostboard::kLostBox) ||
                        box.startsWith(QStringLiteral("Program Stopped.")))
                << "told after the stop: " << box.toStdString();
        }
        // (Only the pause box's hold and its reading of the board may go before it.)
        for (qsizetype i = 0; i < q; ++i)
            EXPECT_TRUE(after[i] == QLatin1String("{") || isBoardQuery(after[i]))
                << "the board was sent " << after[i].toStdString()
                << " before its stop: " << squeezed(after).toStdString();
    } else {
        EXPECT_LE(qAt - stopTime, 0.5) << squeezed(after).toStdString();
    }
    // What went out before the window took the act is the step under way, judged by its row.
    size_t judgedFrom = pressedAt;
    if (row.stepInFlight) {
        judgedFrom = std::max(pressedAt, takenLog);
        QStringList beforeTaken;
        for (size_t i = pressedAt; i < judgedFrom; ++i)
            beforeTaken << timed[i].command;
        row.stepInFlight(r, beforeTaken);
    }
    const auto stoppedAt = r.counters();
    // A key that ends the wait its own way: its moves come before the pause box, and are
    // judged by where they leave the tool.
    const bool keyRetracts = c.way == Way::EscThenStop && row.keyRetracts;
    for (size_t i = judgedFrom; i < timed.size(); ++i) {
        if (!keyRetracts || timed[i].at >= stopTime) {
            EXPECT_TRUE(mayFollowTheStop(timed[i].command, stoppedAt))
                << timed[i].command.toStdString() << " in " << squeezed(after).toStdString();
        }
    }
    if (keyRetracts) {
        EXPECT_TRUE(pauseStopped) << "no threading-abort box after the key";
        EXPECT_EQ(abortBox, QStringLiteral(" <THREADING ABORTED>")) << row.keyRetracts;
        // The key's own "Q" cancels the pass before anything else goes out, timed from the key.
        const auto keyQ =
            std::find_if(timed.begin() + std::ptrdiff_t(pressedAt), timed.end(), [](const auto& t) {
                return t.command == QLatin1String("Q") || motionCommand(t.command);
            });
        if (keyQ == timed.end()) {
            ADD_FAILURE() << "nothing after the key: " << squeezed(after).toStdString();
        } else {
            EXPECT_EQ(keyQ->command, QStringLiteral("Q")) << squeezed(after).toStdString();
            EXPECT_LE(keyQ->at - pressTime, 0.5) << squeezed(after).toStdString();
        }
        EXPECT_EQ(stoppedAt[0], r.start[0]) << row.keyRetracts;
        EXPECT_EQ(stoppedAt[1], r.start[1]) << row.keyRetracts;
    }
    // Nor does a drive get its speed (parameter 025) or its run command from the press on. (A
    // threading cycle puts the drive's ramps, parameters 001 and 002, back however it ended.)
    const QStringList framesAfter = r.sorvex.frames().mid(r.sorvexFramesAtPress);
    for (const QString& frame : framesAfter) {
        EXPECT_FALSE(frame.contains(QLatin1String("CLC10")) ||
                     frame.contains(QLatin1String("FVW025")))
            << "the Sorvex drive was sent " << frame.toStdString() << " after the press: "
            << framesAfter.join(QLatin1Char(' ')).toStdString();
    }
    const std::vector<QByteArray> tecoAfter = r.teco.requests();
    for (size_t i = size_t(r.tecoRequestsAtPress); i < tecoAfter.size(); ++i) {
        const QByteArray& q = tecoAfter[i];
        const bool runCommand = q.startsWith(QByteArray("\x01\x06\x01\x01", 4)) && q.size() >= 6 &&
                                (uint8_t(q[5]) == 9 || uint8_t(q[5]) == 11);
        EXPECT_FALSE(runCommand) << "the TECO drive was started after the press";
    }
    const auto outputs = r.onBoard([](BoardSimulator& sim) { return sim.outputs(); });
    for (int output = 1; output <= 8; ++output)
        EXPECT_NE(outputs[size_t(output)], 0) << "output " << output << " was left on";
    EXPECT_FALSE(r.moving()) << "the board goes on after the stop";
    if (ends) {
        EXPECT_TRUE(gone) << "the program did not end: " << r.boxes.join('|').toStdString();
        EXPECT_LE(goneAt - pressTime, 20.0) << "the exit took " << goneAt - pressTime << " s";
    } else {
        EXPECT_EQ(r.state.Run.ProgramRunning, 0);
        EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    }
}

struct Restart {
    const char* name;
    const QString* program;
    const char* goOn; // the box's button that lets the run go on
    bool handToolChange;
};

class frmMainSpindleRestart : public ::testing::TestWithParam<Restart> {};

// The toolbar's Stop pressed the moment the drive reads the direction frame of the spindle's
// restart after M01's Continue or the hand tool change's Yes, put in the window's queue from the
// drive's side, not at one of the window's turns: it is taken before the drive's run command
// goes, and neither the drive nor the spindle's relay is switched on after it.
TEST_P(frmMainSpindleRestart, AStopMadeAfterTheDirectionFrameIsTakenBeforeTheRunCommand) {
    const Restart c = GetParam();
    ASSERT_TRUE(kServerStarted) << "Xvfb did not start";
    TableWindow r;
    driveTheSpindleBySorvex(r);
    if (c.handToolChange)
        r.state.Settings.ToolChangePause = 1;
    std::atomic<bool> armed{false}, pressed{false};
    QObject queued;
    r.sorvex.afterService([&](SorvexSimulator& sim) {
        if (!armed || pressed || sim.frames().filter(QStringLiteral("CLC2")).isEmpty())
            return;
        pressed = true;
        QMetaObject::invokeMethod(
            &queued, [&r] { r.pressToolbarStop(); }, Qt::QueuedConnection);
    });
    onModal<QDialog>([&](QDialog* box) {
        auto* goOn = box->findChild<QPushButton*>(QLatin1String(c.goOn));
        ASSERT_NE(goOn, nullptr) << box->objectName().toStdString();
        r.sorvex.clearFrames();
        r.clearLog();
        armed = true;
        goOn->click();
    });
    r.run(*c.program);
    r.sorvex.afterService(nullptr);
    ASSERT_TRUE(pressed) << "the restart sent no direction frame";
    const QStringList frames = r.sorvex.frames();
    const QStringList log = r.commandLog();
    EXPECT_TRUE(frames.filter(QStringLiteral("CLC10")).isEmpty())
        << "the drive was started: " << frames.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("C1,0"))) << squeezed(log).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Q"))) << squeezed(log).toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, frmMainSpindleRestart,
    ::testing::Values(Restart{"M01", &kM01Program, "cmdCont", false},
                      Restart{"HandToolChange", &kHandToolChangeProgram, "cmdYes", true}),
    [](const ::testing::TestParamInfo<Restart>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Cells, frmMainStopTable, ::testing::ValuesIn(cells()),
                         [](const ::testing::TestParamInfo<Cell>& info) {
                             return cellName(info.param);
                         });

} // namespace
