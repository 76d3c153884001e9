// Nothing changes the program a run carries out, and what an operation under way refuses is
// shown as refused: Replace and Replace All of a Find/Replace window left open, L in the jog
// window of a run's M66, the tool chest's turret buttons while its own tool change turns the
// turret, the toolbar buttons and menu keys during a run and a homing, and the edit mode's menus
// during a typed line and a homing. The real main window with the simulator behind COM1, its clock
// the board's.
#include "display/forms/frmInteractiveCmd.h"
#include "mainwindow/FindReplace.h"
#include "mainwindow/forms/frmFindReplace.h"
#include "mainwindow/StartupArguments.h"
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "ParametersMenu.h"
#include "platform/SingleInstance.h"
#include "ServedBoard.h"
#include "TypeOneLine.h"
#include "ToolChestMenu.h"
#include "wizards/forms/frmToolChest.h"
#include "wizards/ToolChest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

struct HeldWindow : BoardClockHolder, ServedBoardWindow {
    HeldWindow() : ServedBoardWindow(&boardClock) { connectInMachineMode(); }
    QString shown() { return editor()->toPlainText(); }
    bool anyBox(const QString& start) {
        for (const auto& b : prompts.boxes)
            if (b.text.startsWith(start))
                return true;
        return false;
    }
    // A program whose second line is the cut (kCut), loaded; homing runs towards limit sensors
    // an inch out on X and half an inch on Z from where the board stands.
    void loadTheCutWithSensorsAhead() {
        state.Settings.XLimitDir = 1;
        state.Settings.ZLimitDir = 1;
        load(QStringLiteral("G00 X0.5 Z0.25\r\nG01 Z-0.8 F20\r\nM02\r\n"));
        const auto start = counters();
        onBoard([&start](BoardSimulator& sim) {
            sim.setLimit(2, 0, start[0] + 8000); // X M1+
            sim.setLimit(4, 1, start[1] + 3200); // Z M2+
            return 0;
        });
    }
};

// Calls `use` once, from inside the operation's wait, as soon as the board runs `move`.
struct OnceMoving {
    OnceMoving(HeldWindow& r, QString move, std::function<void()> use) {
        QObject::connect(&timer, &QTimer::timeout, [&r, move, use, this] {
            if (done || !r.onBoard([&move](BoardSimulator& sim) {
                    return sim.moving() && sim.commandLog().contains(move);
                }))
                return;
            done = true;
            use();
        });
        timer.start(2);
    }
    QTimer timer;
    bool done = false;
};

// G01 Z-0.8 from Z0.25 on 6400 steps an inch; Z-2.5 would be 17600 steps.
const QString kCut = QStringLiteral("M0,-6720,0,0");
const QString kReplacedCut = QStringLiteral("M0,-17600,0,0");

enum class Replace { This, All };

class frmMainFindReplaceLeftOpen : public ::testing::TestWithParam<Replace> {};

// Edit > Replace, Z-0.8 to become Z-2.5 (Replace This with the first found), then out of the edit
// mode with the window left open, and the run started. Pressed while the first cut runs, the
// button changes nothing and says why: the text on screen stays the text that runs, and the
// board cuts Z-0.8 twice.
TEST_P(frmMainFindReplaceLeftOpen, ReplacingDuringARunIsRefusedWithAWord) {
    const Replace which = GetParam();
    HeldWindow r;
    r.load(
        QStringLiteral("G00 X0.5 Z0.25\r\nG01 Z-0.8 F20\r\nG00 Z0.25\r\nG01 Z-0.8 F20\r\nM02\r\n"));
    r.action("mnuCncDisp")->trigger();
    r.action("mnuEditReplace")->trigger();
    frmFindReplace* find = r.w.findReplaceWindow();
    ASSERT_NE(find, nullptr);
    const auto button = [find](const char* name) {
        return find->findChild<QPushButton*>(QLatin1String(name));
    };
    QPushButton* replace = button(which == Replace::This ? "cmdReplace" : "cmdReplaceAll");
    find->findChild<QLineEdit*>(QStringLiteral("txtFindWhat"))->setText(QStringLiteral("Z-0.8"));
    find->findChild<QLineEdit*>(QStringLiteral("txtReplaceWith"))->setText(QStringLiteral("Z-2.5"));
    if (which == Replace::This)
        button("cmdFindNext")->click();
    r.action("mnuCncDisp")->trigger();
    ASSERT_FALSE(r.action("mnuCncDisp")->isChecked());
    ASSERT_TRUE(find->isVisible());
    const QString before = r.shown();
    r.prompts.boxes.clear();
    r.clearLog();

    QString afterPress;
    OnceMoving press(r, kCut, [&] {
        replace->click();
        afterPress = r.shown();
    });
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_TRUE(press.done) << "the cut was never seen";

    EXPECT_EQ(afterPress.toStdString(), before.toStdString())
        << "the text on screen changed under the run";
    EXPECT_EQ(r.shown().toStdString(), before.toStdString());
    EXPECT_TRUE(r.anyBox(QString::fromLatin1(kEditsHeldText)));
    EXPECT_FALSE(r.anyBox(QStringLiteral("Completed a total")));
    const QStringList log = r.commandLog();
    EXPECT_EQ(log.filter(kCut).size(), 2) << squeezed(log).toStdString();
    EXPECT_TRUE(log.filter(kReplacedCut).isEmpty());

    // Once the run is over the window replaces again.
    r.prompts.boxes.clear();
    if (which == Replace::This)
        button("cmdFindNext")->click();
    replace->click();
    EXPECT_TRUE(r.shown().contains(QStringLiteral("Z-2.5")));
    EXPECT_FALSE(r.anyBox(QString::fromLatin1(kEditsHeldText)));
}

INSTANTIATE_TEST_SUITE_P(Buttons, frmMainFindReplaceLeftOpen,
                         ::testing::Values(Replace::This, Replace::All),
                         [](const ::testing::TestParamInfo<Replace>& info) {
                             return std::string(info.param == Replace::This ? "ReplaceThis"
                                                                            : "ReplaceAll");
                         });

// The window made the active one, and the control in it that takes the keys.
QWidget* focused(QWidget* window) {
    QApplication::setActiveWindow(window);
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : window;
}

// L in the jog window of a run's M66: the run's text stays on screen while the run goes on, and
// the line with the machine's position (the board's counters, not the zero M66 shows) is added
// once the run is over, the program then counting as changed.
TEST(frmMainJogWindowOfARun, TheLoggedPositionIsAddedOnceTheRunIsOver) {
    HeldWindow r;
    const QString program = QStringLiteral("G00 X0.5 Z0.25\r\nM66\r\nG01 Z-0.2 F20\r\nM02\r\n");
    r.load(program);
    const QString before = r.shown();
    bool shown = false;
    QString inTheWindow;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        QTest::keyClick(focused(jog), Qt::Key_L);
        inTheWindow = r.shown();
        jog->cmdExit->click();
    });
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_TRUE(shown) << "M66 opened no jog window";
    EXPECT_EQ(inTheWindow.toStdString(), before.toStdString())
        << "the text on screen changed under the run";
    // The run went on to its end.
    EXPECT_FALSE(r.commandLog().filter(QStringLiteral("M0,-2880,0,0")).isEmpty())
        << squeezed(r.commandLog()).toStdString();
    EXPECT_EQ(r.shown().toStdString(),
              (before + QStringLiteral("X0.5 Z0.25   /-- Log current position\n")).toStdString());
    EXPECT_FALSE(r.state.Program.ProgramSaved);
}

// ---- the tool chest's own tool change

// Tool 3 chosen and "Write Tool Meta-Commands to Program" given: the change from tool 1 turns
// the turret two stations and the lock (8200 steps). Advance pressed while it turns is refused:
// no turn of its own reaches the board, and tool 3 is the tool once the turret stands.
TEST(frmMainToolChest, AdvanceIsRefusedWhileTheMetaCommandWriteChangesTheTool) {
    HeldWindow r;
    MachineSettings& s = r.state.Settings;
    s.ToolChangePause = 0;
    s.Axis3Type = 1;
    s.ToolsPerTurret = 8;
    s.StepsPerToolStation = 4000;
    s.StepsReverseLock = 200;
    s.Axis3TurretSpeed = 4000;
    s.Axis3TurretUnrampedSpeed = 300;
    s.Axis3TurretAccel = 10000;
    r.state.Machine.CurrentTool = 1;
    ParametersMenu parameters(r, r.boardClock);
    // With the one operation claim.
    ToolChestMenu chest(r, parameters, r.boardClock, &r.state.Run.Operation);
    r.clearLog();
    const QString turn = QStringLiteral("M0,0,8200,0");
    bool shown = false;
    frmToolChest* window = nullptr;
    OnceMoving press(r, turn, [&] { window->cmdAdvanceToolTurret->click(); });
    onModal<frmToolChest>([&](frmToolChest* w) {
        shown = true;
        window = w;
        w->optSelected[2]->click();
        w->cmdWriteToolsToProgram->click();
        EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        w->cmdCancel->click();
    });
    r.action("mnuToolsToolGeom")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(press.done) << "the turn was never seen: "
                            << squeezed(r.commandLog()).toStdString();
    const QStringList log = r.commandLog();
    const QStringList turns = log.filter(QRegularExpression(QStringLiteral("^M0,0,-?\\d+,0$")));
    // The change's own turn and its lock back, and no turn of Advance's.
    ASSERT_EQ(turns.size(), 2) << squeezed(log).toStdString();
    EXPECT_EQ(turns[0], turn);
    EXPECT_TRUE(turns[1].startsWith(QLatin1String("M0,0,-"))) << squeezed(log).toStdString();
    EXPECT_EQ(r.state.Machine.CurrentTool, 3);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
}

// ---- what an operation under way refuses is shown disabled

enum class Under { Run, Homing };

class frmMainEntriesDuringAnOperation : public ::testing::TestWithParam<Under> {};

// Seen from inside the operation while the board moves: every toolbar button but Pause and Stop
// is disabled, and so are F5 and the other menu keys that would start something; once it is over
// they are enabled again. The homing, which has no window over the toolbar, turns Start into its
// Stop and gives Start back after.
TEST_P(frmMainEntriesDuringAnOperation, AreShownDisabledAndComeBackAfter) {
    const Under under = GetParam();
    HeldWindow r;
    r.loadTheCutWithSensorsAhead();
    struct Entry {
        const char* name;
        QAction* action;
    };
    std::vector<Entry> entries;
    // The toolbar's buttons go by their tooltips.
    for (int i : {1, 2, 3, 4, 10, 11, 17, 18, 20, 21, 25})
        entries.push_back({nullptr, r.w.toolbarButton(i)});
    for (const char* key : {"mnuRunAutoRun", "mnuFileNew", "mnuFileOpen", "mnuCtrlJog"})
        entries.push_back({key, r.action(key)});
    for (const Entry& e : entries)
        ASSERT_TRUE(e.action->isEnabled())
            << (e.name ? e.name : "") << " " << e.action->toolTip().toStdString();

    QStringList enabledDuring;
    bool pauseEnabled = false, stopEnabled = false;
    QString stopCaption;
    const auto look = [&] {
        for (const Entry& e : entries)
            if (e.action->isEnabled())
                enabledDuring << (e.name ? QLatin1String(e.name) : e.action->toolTip());
        pauseEnabled = r.w.toolbarButton(16)->isEnabled();
        stopEnabled = r.w.toolbarButton(15)->isEnabled();
        stopCaption = r.w.toolbarButton(15)->text();
    };
    std::unique_ptr<OnceMoving> watch;
    if (under == Under::Run) {
        watch = std::make_unique<OnceMoving>(r, kCut, look);
        r.action("mnuRunAutoRun")->trigger();
    } else {
        // The homing's first leg runs towards the X sensor.
        QTimer timer;
        bool seen = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!seen && r.moving() && r.state.Run.Operation.underWay()) {
                seen = true;
                look();
            }
        });
        timer.start(2);
        r.action("mnuCtrlHomeLmts")->trigger();
        ASSERT_TRUE(seen) << "the homing was never seen moving: "
                          << squeezed(r.commandLog()).toStdString();
    }
    if (watch) {
        ASSERT_TRUE(watch->done) << "the cut was never seen";
    }
    EXPECT_TRUE(enabledDuring.isEmpty()) << enabledDuring.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(pauseEnabled);
    EXPECT_TRUE(stopEnabled) << "the Stop was disabled";
    EXPECT_EQ(stopCaption.toStdString(), "Stop Execution");
    if (under == Under::Homing) {
        EXPECT_EQ(r.w.toolbarButton(15)->text().toStdString(), "Start Execution");
        EXPECT_TRUE(r.w.toolbarButton(15)->isEnabled()) << "Start stayed disabled after";
    }
    for (const Entry& e : entries)
        EXPECT_TRUE(e.action->isEnabled()) << "still disabled after: " << (e.name ? e.name : "")
                                           << " " << e.action->toolTip().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Operations, frmMainEntriesDuringAnOperation,
                         ::testing::Values(Under::Run, Under::Homing),
                         [](const ::testing::TestParamInfo<Under>& info) {
                             return std::string(info.param == Under::Run ? "Run" : "Homing");
                         });

// ---- the edit mode's window during an operation

enum class InEditMode { TypedLine, Homing };

class frmMainEditModeDuringAnOperation : public ::testing::TestWithParam<InEditMode> {};

// The interface lock leaves the window alone in the edit mode. An operation started in it (a
// typed line, a homing from the Control menu) moving the board: every Edit menu entry is shown
// disabled and chosen does nothing (the program text, its selection and the editor's font stay;
// no Find/Replace window opens); the menus, the editor and the edit mode's switch button are
// disabled as the lock disables them outside the edit mode. Once the operation is over each is
// as it was before it, the edit mode still on.
TEST_P(frmMainEditModeDuringAnOperation, EntriesAreHeldAndPutBackAsFound) {
    const InEditMode under = GetParam();
    static const char* const kEdit[] = {"mnuEditUndo",        "mnuEditCut",       "mnuEditCopy",
                                        "mnuEditPaste",       "mnuEditDelete",    "mnuEditFind",
                                        "mnuEditFindAgain",   "mnuEditReplace",   "mnuEditEnlargeFont",
                                        "mnuEditReduceFont"};
    static const char* const kMenus[] = {"mnufile",    "mnuView",    "mnuRun",  "mnuControl",
                                         "mnuWizards", "mnuOptions", "mnuHelp", "mnuEdit"};
    HeldWindow r;
    r.state.Settings.XLimitDir = 1;
    r.state.Settings.ZLimitDir = 1;
    r.load(QStringLiteral("G00 X0.1\r\nG01 Z-0.2 F20\r\n"));
    const auto start = r.counters();
    r.onBoard([&start](BoardSimulator& sim) {
        sim.setLimit(2, 0, start[0] + 8000); // X M1+
        sim.setLimit(4, 1, start[1] + 3200); // Z M2+
        return 0;
    });
    r.action("mnuCncDisp")->trigger();
    ASSERT_TRUE(r.action("mnuCncDisp")->isChecked());
    QPlainTextEdit* editor = r.editor();
    editor->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("M03"));
    const double fontSize = editor->font().pointSizeF();
    // Every control looked at, by what tells whether it is enabled.
    std::vector<std::pair<QString, std::function<bool()>>> controls;
    for (const char* name : kEdit)
        controls.emplace_back(QLatin1String(name),
                              [&r, name] { return r.action(name)->isEnabled(); });
    for (const char* name : kMenus)
        controls.emplace_back(QLatin1String(name), [&r, name] {
            return r.w.findChild<QMenu*>(QLatin1String(name))->menuAction()->isEnabled();
        });
    for (const char* name : {"CncDisp", "cmdFullScreenEdit"})
        controls.emplace_back(QLatin1String(name),
                              [&r, name] { return r.widget(name)->isEnabled(); });
    for (int i : {6, 7, 8})
        controls.emplace_back(QStringLiteral("toolbar %1").arg(i),
                              [&r, i] { return r.w.toolbarButton(i)->isEnabled(); });
    std::vector<bool> before;
    for (const auto& c : controls)
        before.push_back(c.second());
    for (const auto& c : controls)
        ASSERT_TRUE(c.second()) << c.first.toStdString();

    QStringList enabledDuring;
    QString textBeforeChoosing, textAfterChoosing;
    double fontAfterChoosing = 0;
    bool findShown = false;
    bool seen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (seen || !r.state.Run.Operation.underWay() || !r.moving())
            return;
        seen = true;
        for (const auto& c : controls)
            if (c.second())
                enabledDuring << c.first;
        textBeforeChoosing = r.shown();
        for (const char* name : kEdit)
            r.action(name)->trigger();
        textAfterChoosing = r.shown();
        fontAfterChoosing = editor->font().pointSizeF();
        findShown = r.w.findReplaceWindow() && r.w.findReplaceWindow()->isVisible();
    });
    look.start(2);
    if (under == InEditMode::TypedLine) {
        ASSERT_TRUE(typeOneLine(r, QStringLiteral("G01 X0.6 F20")));
    } else {
        r.action("mnuCtrlHomeLmts")->trigger();
    }
    look.stop();
    ASSERT_TRUE(seen) << "the operation was never seen moving: "
                      << squeezed(r.commandLog()).toStdString();
    EXPECT_TRUE(enabledDuring.isEmpty()) << enabledDuring.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(textAfterChoosing.toStdString(), textBeforeChoosing.toStdString());
    EXPECT_EQ(fontAfterChoosing, fontSize);
    EXPECT_FALSE(findShown);
    EXPECT_EQ(r.state.Run.Operation.current(), OperationKind::None);
    EXPECT_TRUE(r.action("mnuCncDisp")->isChecked());
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i].second(), before[i]) << "after: " << controls[i].first.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Operations, frmMainEditModeDuringAnOperation,
                         ::testing::Values(InEditMode::TypedLine, InEditMode::Homing),
                         [](const ::testing::TestParamInfo<InEditMode>& info) {
                             return std::string(info.param == InEditMode::TypedLine ? "TypedLine"
                                                                                    : "Homing");
                         });

// ---- a second start while an operation is under way

enum class Second { Run, Homing, TypedLine };

class frmMainSecondStart : public ::testing::TestWithParam<Second> {};

// A second start hands a file over through the running copy's socket while its run, homing or
// typed line moves the board. During the run and the homing the file is refused, with the
// reason; during the typed line it waits for the Interactive Command window to close. Either way
// the second start says so in a box (it may have no terminal), and a file that waited opens once
// the window is closed.
TEST_P(frmMainSecondStart, SaysInABoxWhatBecameOfItsFile) {
    const Second under = GetParam();
    HeldWindow r;
    r.loadTheCutWithSensorsAhead();
    const QString name = QStringLiteral("held-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(std::chrono::steady_clock::now().time_since_epoch().count());
    SingleInstance running(name);
    ASSERT_TRUE(running.tryBecomePrimary());
    ASSERT_TRUE(running.listen(r.w));
    const QString file = r.write(QStringLiteral("SECOND.CNC"), "G00 X0.6\r\nM02\r\n");

    HandOverAnswer answer;
    bool answered = false, handing = false;
    // Handed over from the second start's own thread; the running copy answers from inside the
    // operation, whose event pump lets the socket's events through.
    const auto handOver = [&] {
        if (handing)
            return;
        handing = true;
        auto sent = std::async(std::launch::async,
                               [&] { return SingleInstance::sendToPrimary(file, name, 60000); });
        const QDeadlineTimer lastResort(120000);
        while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               !lastResort.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        answer = sent.get();
        answered = true;
    };
    if (under == Second::Run) {
        OnceMoving watch(r, kCut, handOver);
        r.action("mnuRunAutoRun")->trigger();
    } else if (under == Second::TypedLine) {
        OnceMoving watch(r, kCut, handOver);
        onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
            for (const char* line : {"G00 X0.5 Z0.25", "G01 Z-0.8 F20"}) {
                dialog->txtInteractiveCmd->setText(QLatin1String(line));
                dialog->cmdAccept->click();
            }
            dialog->reject();
        });
        r.action("mnuRunInterCmd")->trigger();
    } else {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!answered && r.moving() && r.state.Run.Operation.underWay())
                handOver();
        });
        timer.start(2);
        r.action("mnuCtrlHomeLmts")->trigger();
    }
    ASSERT_TRUE(answered) << "the operation was never seen moving";

    ScriptedPrompts second;
    const int code = tellHandOverOutcome(file, answer, second);
    ASSERT_EQ(second.boxes.size(), 1u);
    if (under != Second::TypedLine) {
        EXPECT_FALSE(answer.taken);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(second.boxes[0].text.toStdString(),
                  (file + QStringLiteral(" was not opened: ") +
                   (under == Second::Run ? QStringLiteral("a program is running.")
                                         : QStringLiteral("a machine operation is under way.")))
                      .toStdString());
        EXPECT_NE(r.state.Program.ProgramPath, file);
    } else {
        EXPECT_TRUE(answer.taken);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(second.boxes[0].text.toStdString(),
                  (file + QStringLiteral(" opens once the operation under way has ended."))
                      .toStdString());
        // The typed lines joined the program, so the operator is asked first whether to save
        // it, which the box above announced; the answer here is No.
        r.prompts.onBox = [&r](const ScriptedPrompts::Box& box) {
            if (box.text.startsWith(QLatin1String("Part program not saved!")))
                r.prompts.answers.push_front(AnswerNo);
        };
        // Once the window waits for the operator again, the file opens.
        const QDeadlineTimer lastResort(60000);
        while (r.state.Program.ProgramPath != file && !lastResort.hasExpired()) {
            QEventLoop idle;
            QTimer::singleShot(5, &idle, &QEventLoop::quit);
            idle.exec();
        }
        QStringList boxes;
        for (const auto& b : r.prompts.boxes)
            boxes << b.text;
        EXPECT_EQ(r.state.Program.ProgramPath.toStdString(), file.toStdString())
            << boxes.join(QLatin1Char('|')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, frmMainSecondStart,
                         ::testing::Values(Second::Run, Second::Homing, Second::TypedLine),
                         [](const ::testing::TestParamInfo<Second>& info) {
                             return std::string(info.param == Second::Run      ? "Run"
                                                : info.param == Second::Homing ? "Homing"
                                                                               : "TypedLine");
                         });

} // namespace
