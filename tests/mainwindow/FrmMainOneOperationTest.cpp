// One operation at a time: while a line runs on the board, typed in the Interactive Command
// window or a program's, the window's event pump stays live for Stop, Cancel and the pause, and
// every other entry it lets through is refused; nothing is started inside the line or queued on
// the board behind it. The real main window with the simulator behind COM1. The entries' table
// prints one line each, "ONEOP|placement|entry|outcome|commands after the entry", and records
// the same as a test property.
//
// The window's clock runs as fast as the served board (ten times the wall clock).
#include "display/forms/frmDiagMsg.h"
#include "display/forms/frmInteractiveCmd.h"
#include "display/forms/frmKeyPause.h"
#include "FakeStepCard.h"
#include "OnModal.h"
#include "ServedBoard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The tool is brought to X0.5 Z0.25 first; the line then feeds 0.85 in along Z at 2 in/min.
const char* const kToStart = "G00 X0.5 Z0.25";
const char* const kLine = "G01 X0.5 Z-0.6 F2";
const QString kLineMove = QStringLiteral("M0,-5440,0,0");
constexpr int32_t kLineSteps = -5440;

struct OneOperationWindow : BoardClockHolder, ServedBoardWindow {
    OneOperationWindow() : ServedBoardWindow(&boardClock) {
        connectInMachineMode();
        state.Settings.FeedholdMode = 0;
    }
    void load(const QStringList& lines) {
        const QString path =
            write(QStringLiteral("PROGRAM.CNC"),
                  (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        state.Program.ProgramPath = path;
        ASSERT_EQ(w.load2(0), 0);
        w.ShowProgramName();
    }
    // The line's own move is on its way on the board.
    bool lineMoving() {
        return onBoard([](BoardSimulator& sim) {
            return sim.moving() && sim.commandLog().contains(kLineMove);
        });
    }
    qsizetype logSize() {
        return onBoard([](BoardSimulator& sim) { return sim.commandLog().size(); });
    }
    // A typed line of its own brings the tool to the line's start; the log starts after it.
    // The counters there.
    std::array<int32_t, 4> typedToLineStart(frmInteractiveCmd* dialog) {
        dialog->txtInteractiveCmd->setText(QLatin1String(kToStart));
        dialog->cmdAccept->click();
        const std::array<int32_t, 4> at = counters();
        clearLog();
        return at;
    }
};

// The moves, velocities, loads and anything else but the polls of the move's supervision, a
// stop's own commands and the pause box's hold.
QStringList startedOnTheBoard(const QStringList& commands) {
    QStringList out;
    for (const QString& c : commands)
        if (!stopsOwnCommand(c) && c != QLatin1String("{"))
            out << c;
    return out;
}

// ---- Accept, Enter, Space and a second line while a typed line runs

enum class Press { AcceptClicked, Enter, Space, SecondLineTyped };

struct PressCase {
    const char* name;
    Press press;
};

class frmMainATypedLine : public ::testing::TestWithParam<PressCase> {};

// The line's Accept is clicked with the mouse, so the focus stays on Accept as the operator's
// would. While the line's move runs, the operator presses again. Nothing more reaches the board:
// the tool ends at the line's target, and the window takes lines again once the line is over.
TEST_P(frmMainATypedLine, TakesNoOtherLineWhileItRuns) {
    const PressCase c = GetParam();
    OneOperationWindow r;
    std::array<int32_t, 4> atLineStart{};
    QStringList afterLine;
    bool pressed = false, editableAfter = false;
    QString textAfter;
    QTimer watch;
    frmInteractiveCmd* window = nullptr;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressed || !window || !r.lineMoving())
            return;
        pressed = true;
        QWidget* focus = QApplication::focusWidget();
        switch (c.press) {
        case Press::AcceptClicked:
            QTest::mouseClick(window->cmdAccept, Qt::LeftButton);
            break;
        case Press::Enter:
            QTest::keyClick(focus ? focus : window, Qt::Key_Return);
            break;
        case Press::Space:
            QTest::keyClick(focus ? focus : window, Qt::Key_Space);
            break;
        case Press::SecondLineTyped:
            window->txtInteractiveCmd->setFocus();
            QTest::keyClick(window->txtInteractiveCmd, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(window->txtInteractiveCmd, QStringLiteral("G01 Z0.1 F3"));
            QTest::keyClick(window->txtInteractiveCmd, Qt::Key_Return);
            break;
        }
    });
    bool shown = false;
    onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
        shown = true;
        atLineStart = r.typedToLineStart(dialog);
        window = dialog;
        watch.start(2);
        dialog->txtInteractiveCmd->setText(QLatin1String(kLine));
        QTest::mouseClick(dialog->cmdAccept, Qt::LeftButton);
        watch.stop();
        ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        afterLine = r.commandLog();
        editableAfter = dialog->cmdAccept->isEnabled() && !dialog->txtInteractiveCmd->isReadOnly();
        textAfter = dialog->txtInteractiveCmd->text();
        dialog->reject();
    });
    r.action("mnuRunInterCmd")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(pressed) << "the line's move was never seen: " << squeezed(afterLine).toStdString();

    const QStringList moves = afterLine.filter(QRegularExpression(QStringLiteral("^M-?\\d")));
    EXPECT_EQ(moves, QStringList{kLineMove}) << squeezed(afterLine).toStdString();
    const auto end = r.counters();
    EXPECT_EQ(end[0], atLineStart[0]);
    EXPECT_EQ(end[1], atLineStart[1] + kLineSteps) << "the tool did not end at the line's target";
    EXPECT_TRUE(editableAfter) << "the window takes no line after the line's end";
    if (c.press == Press::SecondLineTyped) {
        EXPECT_EQ(textAfter, QLatin1String(kLine)) << "the field took keys during the line";
    }
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
}

INSTANTIATE_TEST_SUITE_P(Presses, frmMainATypedLine,
                         ::testing::Values(PressCase{"AcceptClickedAgain", Press::AcceptClicked},
                                           PressCase{"EnterTyped", Press::Enter},
                                           PressCase{"SpaceTyped", Press::Space},
                                           PressCase{"SecondLineTyped", Press::SecondLineTyped}),
                         [](const ::testing::TestParamInfo<PressCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- the window's other entries while a line runs

enum class Placement { Typed, Program };

struct Entry {
    const char* name;
    std::function<void(OneOperationWindow&)> use;
    // Typed only: in a run toolbar button 15 is the run's own Stop.
    bool typedOnly = false;
};

void menu(OneOperationWindow& r, const char* name) {
    r.action(name)->trigger();
}
void key(OneOperationWindow& r, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(&r.w, k, mods);
}

// The operating mode options and the output buttons, clicked as the mouse would (a disabled
// one takes no click).
void clickOption(OneOperationWindow& r, const char* name) {
    r.w.findChild<QRadioButton*>(QLatin1String(name))->click();
}
void clickButton(OneOperationWindow& r, const char* name) {
    r.w.findChild<QToolButton*>(QLatin1String(name))->click();
}

const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
        {"menu Auto Run", [](auto& r) { menu(r, "mnuRunAutoRun"); }},
        {"menu Step", [](auto& r) { menu(r, "mnuRunStep"); }},
        {"menu Continue", [](auto& r) { menu(r, "mnuRunCont"); }},
        {"menu Retract Last Move", [](auto& r) { menu(r, "mnuRunRetractLastMove"); }},
        {"menu Interactive Command", [](auto& r) { menu(r, "mnuRunInterCmd"); }},
        {"menu Jog Tool", [](auto& r) { menu(r, "mnuCtrlJog"); }},
        {"menu Move To Point", [](auto& r) { menu(r, "cmdMoveTool"); }},
        {"menu Init As Start Position", [](auto& r) { menu(r, "mnuCtrlInitStrtPos"); }},
        {"menu Set New Position", [](auto& r) { menu(r, "mnuCtrlSetNewPos"); }},
        {"menu Return Tool To Start", [](auto& r) { menu(r, "mnuCtrlRetToStrt"); }},
        {"menu Home To Limits", [](auto& r) { menu(r, "mnuCtrlHomeLmts"); }},
        {"menu Reposition from Limits", [](auto& r) { menu(r, "mnuCtrlRepoFrmLmts"); }},
        {"menu Reprogram Limit Sensors", [](auto& r) { menu(r, "mnuCtrlReproLmts"); }},
        {"menu Diagnostics", [](auto& r) { menu(r, "mnuCtrlDiag"); }},
        {"menu Encoder DRO", [](auto& r) { menu(r, "mnuCtrlDRO"); }},
        {"menu Tool Chest", [](auto& r) { menu(r, "mnuToolsToolGeom"); }},
        {"menu Machine Parameters", [](auto& r) { menu(r, "mnuOptMachParam"); }},
        {"menu New", [](auto& r) { menu(r, "mnuFileNew"); }},
        {"menu Open", [](auto& r) { menu(r, "mnuFileOpen"); }},
        {"toolbar New", [](auto& r) { r.w.toolbarButton(1)->trigger(); }},
        {"toolbar Open", [](auto& r) { r.w.toolbarButton(2)->trigger(); }},
        {"toolbar Start", [](auto& r) { r.w.toolbarButton(15)->trigger(); }, true},
        {"toolbar Step-Run", [](auto& r) { r.w.toolbarButton(17)->trigger(); }},
        {"toolbar Tool Chest", [](auto& r) { r.w.toolbarButton(18)->trigger(); }},
        {"toolbar Return Tool to Start", [](auto& r) { r.w.toolbarButton(20)->trigger(); }},
        {"toolbar Init as Start Position", [](auto& r) { r.w.toolbarButton(21)->trigger(); }},
        {"key F5", [](auto& r) { key(r, Qt::Key_F5); }},
        {"key Ctrl+J", [](auto& r) { key(r, Qt::Key_J, Qt::ControlModifier); }},
        {"key Ctrl+O", [](auto& r) { key(r, Qt::Key_O, Qt::ControlModifier); }},
        {"key Ctrl+N", [](auto& r) { key(r, Qt::Key_N, Qt::ControlModifier); }},
        {"option Graphic", [](auto& r) { clickOption(r, "optGraphicsMode"); }},
        {"option Both", [](auto& r) { clickOption(r, "optMachandGraphMode"); }},
        {"button Spindle", [](auto& r) { clickButton(r, "cmdSpindleCtrl"); }},
        {"button Coolant", [](auto& r) { clickButton(r, "cmdCoolantCtrl"); }},
        {"button AUX 1", [](auto& r) { clickButton(r, "cmdAux1Ctrl"); }},
    };
    return all;
}

void report(const char* placement, const char* entry, const QString& outcome,
            const QStringList& after) {
    const QString line = QStringLiteral("ONEOP|") + QLatin1String(placement) + QLatin1Char('|') +
                         QLatin1String(entry) + QLatin1Char('|') + outcome + QLatin1Char('|') +
                         (after.isEmpty() ? QStringLiteral("none") : squeezed(after));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("oneop", line.toStdString());
}

class frmMainWhileALineRuns : public ::testing::TestWithParam<std::tuple<size_t, Placement>> {};

// Each entry is used once while the line's move runs, from inside the move's supervision as the
// event pump lets it through; then the line is stopped (Cancel in the Interactive Command
// window, the toolbar's Stop in a run). The entry starts nothing: no command of its own reaches
// the board, no window opens, no box, no file dialog; the stop still acts and ends the line
// short of its target with the board at rest.
TEST_P(frmMainWhileALineRuns, EveryOtherEntryIsRefusedAndTheStopActs) {
    const auto [index, placement] = GetParam();
    const Entry& entry = entries()[index];
    const bool typed = placement == Placement::Typed;
    if (entry.typedOnly && !typed)
        GTEST_SKIP() << "in a run this is the run's own Stop";
    OneOperationWindow r;
    r.w.activateWindow();
    QApplication::setActiveWindow(&r.w);
    if (!typed)
        r.load({QLatin1String(kToStart), QLatin1String(kLine), QStringLiteral("M02")});

    frmInteractiveCmd* typedWindow = nullptr;
    bool used = false, stopped = false, paused = false;
    qsizetype atEntry = -1, atStop = -1;
    size_t boxesBefore = 0, boxesAfter = 0, fileDialogsBefore = 0, fileDialogsAfter = 0;
    QStringList opened;
    // A window the entry opened (inside the watch's tick, so another timer sees it) is recorded
    // and closed, so that the line can go on.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || top == typedWindow)
            return;
        // A key that reaches the window during a run pauses it: the run's own pause box.
        if (auto* pause = qobject_cast<frmKeyPause*>(top)) {
            if (!stopped) {
                paused = true;
                pause->cmdCont->click();
            }
            return;
        }
        if (!stopped)
            opened << QString::fromLatin1(top->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (used || (typed && !typedWindow) || !r.lineMoving())
            return;
        used = true;
        atEntry = r.logSize();
        boxesBefore = r.prompts.boxes.size();
        fileDialogsBefore = r.dialog.requests.size();
        entry.use(r);
        atStop = r.logSize();
        boxesAfter = r.prompts.boxes.size();
        fileDialogsAfter = r.dialog.requests.size();
        stopped = true;
        if (typed)
            typedWindow->cmdCancel->click();
        else
            r.w.toolbarButton(15)->trigger();
    });
    if (typed) {
        onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
            typedWindow = dialog;
            watch.start(2);
            closer.start(2);
            dialog->txtInteractiveCmd->setText(QLatin1String(kToStart));
            dialog->cmdAccept->click();
            dialog->txtInteractiveCmd->setText(QLatin1String(kLine));
            dialog->cmdAccept->click();
            if (dialog->isVisible())
                dialog->reject();
        });
        r.action("mnuRunInterCmd")->trigger();
    } else {
        watch.start(2);
        closer.start(2);
        r.action("mnuRunAutoRun")->trigger();
    }
    watch.stop();
    closer.stop();
    ASSERT_TRUE(used) << "the line's move was never seen";
    ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));

    const QStringList log = r.commandLog();
    const QStringList afterEntry = log.mid(atEntry, atStop - atEntry);
    QStringList acted;
    const QStringList started = startedOnTheBoard(afterEntry);
    if (!started.isEmpty())
        acted << QStringLiteral("board: ") + squeezed(started);
    if (!opened.isEmpty())
        acted << QStringLiteral("window: ") + opened.join(QStringLiteral(", "));
    for (size_t i = boxesBefore; i < boxesAfter; ++i)
        acted << QStringLiteral("box: ") + r.prompts.boxes[i].text.simplified();
    if (fileDialogsAfter > fileDialogsBefore)
        acted << QStringLiteral("file dialog");
    const QString outcome = !acted.isEmpty() ? acted.join(QStringLiteral("; "))
                            : paused         ? QStringLiteral("refused; the key paused the run")
                                             : QStringLiteral("refused");
    report(typed ? "typed" : "program", entry.name, outcome, afterEntry);
    EXPECT_TRUE(acted.isEmpty()) << entry.name << ": "
                                 << acted.join(QStringLiteral("; ")).toStdString();

    // The line kept the mode and the outputs it started with.
    const MachineState& m = r.state.Machine;
    EXPECT_EQ(m.MachineMode, 1);
    EXPECT_EQ(m.GraphicsMode, 0);
    EXPECT_TRUE(r.w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->isChecked());
    EXPECT_EQ(m.SpindleState, 0);
    EXPECT_EQ(m.CoolantOn, 0);
    EXPECT_EQ(m.Aux1On, 0);

    // The stop acted: nothing but its own commands after it, the line ended short of its end.
    EXPECT_TRUE(stopped);
    expectOnlyTheStopsOwnCommands(log.mid(atStop));
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
    EXPECT_EQ(log.filter(kLineMove).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, frmMainWhileALineRuns,
    ::testing::Combine(::testing::Range(size_t{0}, entries().size()),
                       ::testing::Values(Placement::Typed, Placement::Program)),
    [](const ::testing::TestParamInfo<std::tuple<size_t, Placement>>& info) {
        std::string name = entries()[std::get<0>(info.param)].name;
        std::string out;
        bool upper = true;
        for (char ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                upper = true;
                continue;
            }
            out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
            upper = false;
        }
        return out + (std::get<1>(info.param) == Placement::Typed ? "Typed" : "InARun");
    });

// The pause acts during a run's line: the pause button opens the pause box, whose Continue lets
// the line go on to its target; nothing else reaches the board meanwhile.
TEST(frmMainDuringARunsLine, ThePauseActs) {
    OneOperationWindow r;
    r.load({QLatin1String(kToStart), QLatin1String(kLine), QStringLiteral("M02")});
    bool paused = false, continued = false;
    QTimer watch;
    // The pause box opens inside the watch's own tick: another timer answers it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<frmKeyPause*>(QApplication::activeModalWidget())) {
            continued = true;
            box->cmdCont->click();
        }
    });
    answer.start(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (paused || !r.lineMoving())
            return;
        paused = true;
        r.w.toolbarButton(16)->trigger();
    });
    watch.start(2);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();
    EXPECT_TRUE(paused);
    EXPECT_TRUE(continued) << "the pause box never opened";
    const QStringList log = r.commandLog();
    EXPECT_EQ(log.filter(kLineMove).size(), 1) << squeezed(log).toStdString();
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
}

// The pause acts during a typed line as during a run's: the Interactive Command window's own
// Pause button or the Pause key pressed in it (the toolbar cannot be reached past that window;
// its Pause is triggered from code) holds the board and opens the pause box. Continue lets the
// line go on to its target; Stop Program ends the line where the board stands, nothing more
// reaching the board, and the window takes lines again.
enum class PauseBy { WindowButton, PauseKey, Toolbar };
enum class PauseAnswer { Continue, Stop };

std::string pauseByName(PauseBy by) {
    switch (by) {
    case PauseBy::WindowButton:
        return "WindowButton";
    case PauseBy::PauseKey:
        return "PauseKey";
    case PauseBy::Toolbar:
        break;
    }
    return "Toolbar";
}

class frmMainDuringATypedLine : public ::testing::TestWithParam<std::tuple<PauseBy, PauseAnswer>> {
};

TEST_P(frmMainDuringATypedLine, ThePauseActs) {
    const PauseBy by = std::get<0>(GetParam());
    const PauseAnswer answer = std::get<1>(GetParam());
    OneOperationWindow r;
    bool paused = false, answered = false, editableAfter = false;
    qsizetype atAnswer = -1;
    std::array<int32_t, 4> atLineStart{};
    frmInteractiveCmd* window = nullptr;
    // The pause box opens inside the watch's own tick: another timer answers it.
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<frmKeyPause*>(QApplication::activeModalWidget());
        if (!box || answered)
            return;
        answered = true;
        atAnswer = r.logSize();
        (answer == PauseAnswer::Continue ? box->cmdCont : box->cmdStop)->click();
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (paused || !window || !r.lineMoving())
            return;
        paused = true;
        switch (by) {
        case PauseBy::WindowButton:
            EXPECT_TRUE(window->cmdPause->isEnabled());
            window->cmdPause->click();
            break;
        case PauseBy::PauseKey:
            // Where the operator's key lands: the command field, which keeps the focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                            Qt::Key_Pause);
            break;
        case PauseBy::Toolbar:
            r.w.toolbarButton(16)->trigger();
            break;
        }
    });
    bool shown = false;
    onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
        shown = true;
        atLineStart = r.typedToLineStart(dialog);
        window = dialog;
        watch.start(2);
        answering.start(2);
        dialog->txtInteractiveCmd->setText(QLatin1String(kLine));
        dialog->cmdAccept->click();
        watch.stop();
        answering.stop();
        EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        editableAfter = dialog->cmdAccept->isEnabled() && !dialog->txtInteractiveCmd->isReadOnly();
        dialog->reject();
    });
    r.action("mnuRunInterCmd")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(paused) << "the line's move was never seen";
    for (const auto& box : r.prompts.boxes)
        ADD_FAILURE() << "box: " << box.text.toStdString();
    ASSERT_TRUE(answered) << "the pause box never opened";

    const QStringList log = r.commandLog();
    EXPECT_TRUE(log.mid(0, atAnswer).contains(QStringLiteral("{")))
        << "the board was not held: " << squeezed(log).toStdString();
    EXPECT_EQ(log.filter(kLineMove).size(), 1) << squeezed(log).toStdString();
    const auto end = r.counters();
    EXPECT_EQ(end[0], atLineStart[0]);
    const MachineState& m = r.state.Machine;
    if (answer == PauseAnswer::Continue) {
        EXPECT_EQ(end[1], atLineStart[1] + kLineSteps) << "the line did not reach its target";
    } else {
        expectOnlyTheStopsOwnCommands(log.mid(atAnswer));
        EXPECT_GT(end[1], atLineStart[1] + kLineSteps) << "the line ran to its end";
        // The next line starts where the board stands.
        EXPECT_FLOAT_EQ(m.ProgramZ, m.mzpos);
        EXPECT_GT(m.mzpos, -0.6f);
    }
    EXPECT_TRUE(editableAfter) << "the window takes no line after the pause";
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, frmMainDuringATypedLine,
    ::testing::Combine(::testing::Values(PauseBy::WindowButton, PauseBy::PauseKey,
                                         PauseBy::Toolbar),
                       ::testing::Values(PauseAnswer::Continue, PauseAnswer::Stop)),
    [](const ::testing::TestParamInfo<std::tuple<PauseBy, PauseAnswer>>& info) {
        return pauseByName(std::get<0>(info.param)) +
               (std::get<1>(info.param) == PauseAnswer::Continue ? "Continue" : "Stop");
    });

// ---- a plug-in card

struct StepCardHolder {
    FakeStepCard card;
};

// The main window over a plug-in card whose driver answers (the card at address 768), in
// Machine mode.
struct PlugInCardWindow : StepCardHolder, MainWindowRig {
    PlugInCardWindow() : MainWindowRig(false, nullptr, &card) {
        loadShippedSetup();
        state.Settings.CardType = QStringLiteral("strobel plus");
        state.Settings.CardAddress = 768;
        startWindow();
        w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->click();
    }
};

// The interface lock disables a plug-in card's mode options only while a file loads. Clicked
// while a typed M00 waits in its box, neither they nor the output buttons change anything: the
// next typed line goes to the card in Machine mode, with no output switched.
TEST(frmMainOnAPlugInCard, TheModeOptionsAndOutputButtonsAreRefusedDuringATypedLine) {
    PlugInCardWindow r;
    ASSERT_NE(r.state.Machine.ControllerOnline, 0) << "the card was not found";
    ASSERT_EQ(r.state.Machine.MachineMode, 1);
    r.card.lines.clear();
    bool clicked = false, optionsEnabled = false;
    qsizetype atClicks = -1, afterClicks = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<frmDiagMsg*>(QApplication::activeModalWidget());
        if (!box || clicked)
            return;
        clicked = true;
        optionsEnabled =
            r.w.findChild<QRadioButton*>(QStringLiteral("optGraphicsMode"))->isEnabled();
        atClicks = r.card.lines.size();
        for (const char* option : {"optGraphicsMode", "optMachandGraphMode"})
            r.w.findChild<QRadioButton*>(QLatin1String(option))->click();
        for (const char* button : {"cmdCoolantCtrl", "cmdSpindleCtrl", "cmdAux1Ctrl"})
            r.w.findChild<QToolButton*>(QLatin1String(button))->click();
        afterClicks = r.card.lines.size();
        box->cmdCont->click();
    });
    watch.start(2);
    onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
        for (const char* line : {"M00", "G00 X0.7"}) {
            dialog->txtInteractiveCmd->setText(QLatin1String(line));
            dialog->cmdAccept->click();
        }
        dialog->reject();
    });
    r.action("mnuRunInterCmd")->trigger();
    watch.stop();
    ASSERT_TRUE(clicked) << "the M00 box never opened";
    EXPECT_TRUE(optionsEnabled) << "the options were disabled: nothing was tried";
    const QStringList byClicks = r.card.lines.mid(atClicks, afterClicks - atClicks);
    EXPECT_TRUE(byClicks.isEmpty())
        << "the clicks reached the card: " << squeezed(byClicks).toStdString();
    const MachineState& m = r.state.Machine;
    EXPECT_EQ(m.MachineMode, 1);
    EXPECT_EQ(m.GraphicsMode, 0);
    EXPECT_TRUE(r.w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->isChecked());
    EXPECT_EQ(m.CoolantOn, 0);
    EXPECT_EQ(m.SpindleState, 0);
    // The next line's move reached the card.
    EXPECT_FALSE(r.card.lines.mid(afterClicks)
                     .filter(QRegularExpression(QStringLiteral("^m-?\\d+,")))
                     .isEmpty())
        << squeezed(r.card.lines).toStdString();
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
}

} // namespace
