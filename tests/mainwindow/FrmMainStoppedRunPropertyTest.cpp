// Seeded cases through the real main window against the board simulator: a random program of
// feeds, rapids and arcs is run once to its end (the unstopped path), then again and stopped at a
// random moment by a random stop (the pause box from a key, the toolbar's Stop, the board's pause
// input); then the operator does a random few things before Run > Continue (opens another program,
// edits it, or edits it and takes the edit out again, moves the editor's caret with keys and
// clicks, types a line that moves or only changes the machine's state, switches the units with
// typed lines, sets a new position, homes the machine to its limits, jogs there and back in the
// jog window or switches the spindle on and off there, moves the tool to a point and back, or
// cancels a Move To Point on its way, changes the tool's offsets in the tool chest or changes
// them and puts them back, or has the spindle drive trip as it is next started, its box answered
// No; turns the stepper turret with the jog window's Advance Tool Turret or Rev Lock, runs the
// spindle by hand at another speed and switches it off or leaves it on, clicks the coolant and
// other output buttons or the AUX buttons (one of which may be an electric turret's lock output),
// has the board refuse Continue's counter read, writes the subprogram file the cut is in over on
// disk, saves the program under another name, or retracts the last move), and Continue is
// pressed, in some cases stopped again and pressed once more. Some programs switch the coolant
// on, some stop the spindle (M05) before they cut, and in some the cut is a subprogram file's,
// called with G25. The turret is a stepper on axis 3 or an electric one turned by its lock
// output. A retract done first is judged never to move the board towards the end
// of the move the stop left it on; a refusal's way back is, in some cases, followed as its box
// names it (Run > Auto Run from the line it names), and judged to offer that line and to have the
// drive as in the unstopped run and the coolant as the lines before it leave it at its
// first move; a run that ended is, in some cases, given Continue once more after the caret was
// moved, and must say there is nothing to continue. The spindle
// is turned by the Sorvex drive behind COM2. Judged: either one box that says why Continue will
// not go on (one of the reasons of what was done) and what to do, with nothing moved and the
// spindle off (only after something that made the stopped run untrue), or every point the
// resumed run commands lies on the unstopped path from where the stop left the tool, every later
// point of that path is passed in order, the run ends where the unstopped one did, and the drive
// runs forward at the speed it ran at in the unstopped run (or stands, as it stood there) when
// the first move after each Continue reaches the board, with the spindle's output, the coolant
// and the program's other outputs as in the unstopped run.
//
// CI runs a few cases; CORVANE_STOPPED_RUN_CASES sets how many for a longer run by hand, and
// CORVANE_STOPPED_RUN_SEED the first case's seed (case i draws from that seed plus i, so a case
// found failing can be run again alone).
#include "display/forms/frmKeyPause.h"
#include "links/forms/frmSpindleMsg.h"
#include "motion/forms/frmMove2Point.h"
#include "motion/forms/frmNewToolPos.h"
#include "motion/forms/rx720Jog.h"
#include "ResumedPath.h"
#include "ServedSorvex.h"
#include "SorvexSimulator.h"
#include "StoppedRunRig.h"
#include "ToolChestMenu.h"
#include "TypedLineWindow.h"
#include "TypeOneLine.h"
#include "wizards/forms/frmToolChest.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Points in the board's steps.
using resumedpath::Point;

resumedpath::Moves movesOf(const QStringList& log, Point from) {
    return resumedpath::movesOf(log, from, resumedpath::Scale{});
}

struct Program {
    QStringList lines;
    double largestRadius = 0; // inches
    // The text of SUBCUT.CNC, which the program calls with G25 for its cut; empty: the cut is the
    // program's own.
    QString subFile;
    // The program stops the spindle (M05) before its first move.
    bool spindleOff = false;
};

QString num(double v) {
    return QString::number(v, 'f', 4);
}

// Feeds, rapids and arcs (G75, centre offsets from the start) in inches, the spindle on (in some
// programs stopped again before the first move), in some programs the coolant too; in some the
// cut is a subprogram file's, called with G25.
Program randomProgram(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    Program p;
    p.lines = QStringList{"G70", "G90", "G75", "M03 S800"};
    if (unit(rng) < 0.5)
        p.lines << "M08";
    p.spindleOff = unit(rng) < 0.25;
    if (p.spindleOff)
        p.lines << "M05";
    p.lines << "G00 X0.5 Z0.05"
            << "G01 Z0 F30";
    const bool inSubFile = unit(rng) < 0.35;
    QStringList cut;
    double x = 0.5, z = 0;
    const int count = 3 + int(unit(rng) * 4);
    for (int i = 0; i < count; ++i) {
        const double kind = unit(rng);
        if (kind < 0.5) {
            x = 0.15 + unit(rng) * 0.4;
            z = -unit(rng) * 1.2;
            cut << QStringLiteral("G01 X%1 Z%2 F%3").arg(num(x), num(z), num(15 + unit(rng) * 25));
        } else if (kind < 0.65) {
            x = 0.55;
            cut << QStringLiteral("G00 X%1").arg(num(x));
        } else {
            const double r = 0.1 + unit(rng) * 0.15;
            const double toCentre = unit(rng) * 2 * kPi;
            const double cx = x + r * std::sin(toCentre), cz = z + r * std::cos(toCentre);
            const double start = std::atan2(x - cx, z - cz);
            const double sweep = (0.35 + unit(rng) * 2.0) * (unit(rng) < 0.5 ? 1 : -1);
            const double ex = cx + r * std::sin(start + sweep),
                         ez = cz + r * std::cos(start + sweep);
            const bool g02 = unit(rng) < 0.5;
            cut << QStringLiteral("%1 X%2 Z%3 I%4 K%5")
                       .arg(g02 ? "G02" : "G03", num(ex), num(ez), num(cx - x), num(cz - z));
            x = std::round(ex * 1e4) / 1e4;
            z = std::round(ez * 1e4) / 1e4;
            p.largestRadius = std::max(p.largestRadius, r);
        }
    }
    if (inSubFile) {
        p.lines << "G25 #SUBCUT";
        p.subFile = QStringLiteral("#SUBCUT\r\n") + cut.join(QStringLiteral("\r\n")) +
                    QStringLiteral("\r\nM17\r\n");
    } else {
        p.lines << cut;
    }
    p.lines << "G00 X0.6 Z0.1"
            << "M05"
            << "M02";
    return p;
}

// The drive, and the board's outputs, as they stood when the board first heard a motion command
// after the watch began.
struct DriveAtFirstMove {
    bool seen = false, running = false;
    int direction = 0;
    double hz = 0;
    std::array<int, 9> outputs{}; // 1..8, 0 = on
};

// Whether what the operator did makes the stopped run untrue (Continue must then refuse; may: it
// may refuse or go on).
enum class Untrue { No, Yes, May };

// The turret: a stepper on axis 3 (lockOutput 0), or an electric one of 6 stations that turns a
// station each time its lock output (AUX 1, AUX 3 or AUX 4) comes on, at station 1.
struct Turret {
    int lockOutput = 0;
};

// The window with the board on COM1, the Sorvex drive turning its spindle on COM2, limit
// sensors for Home To Limits clear of every program's moves (X 4.0, Z 3.5: a program's arcs,
// each at most half an inch across, walk it up to X 3.55 and Z 3.0), the turret, and the tool
// chest and machine parameters behind their menus. The drive's fault box is answered No.
struct PropertyWindow : BoardClockHolder, SorvexHolder, TypedLineWindow {
    explicit PropertyWindow(Turret turret)
        : SorvexHolder(boardClock), TypedLineWindow(&boardClock), parameters(*this, boardClock),
          chest(*this, parameters, boardClock), electricLock(turret.lockOutput) {
        driveTheSpindleBySorvex(*this);
        MachineSettings& s = state.Settings;
        s.XLimitDir = 1;
        s.ZLimitDir = 1;
        onBoard([](BoardSimulator& sim) {
            sim.setLimit(1, 0, 32000);
            sim.setLimit(3, 1, 22400);
            return 0;
        });
        prompts.onBox = [this](const ScriptedPrompts::Box& box) {
            if (spindleBox(box.text))
                prompts.answers.push_front(AnswerNo);
        };
        if (electricLock == 0) {
            giveAStepperTurret(*this);
            return;
        }
        s.Axis3Type = 2;
        s.ToolsPerTurret = 6;
        s.ToolChangeLock = true;
        s.ToolChangeLockOutput = int16_t(electricLock);
        onBoard([this](BoardSimulator& sim) {
            sim.setTurret(electricLock, 6, 6, 0.3, 1);
            return 0;
        });
    }
    // The times the electric turret has turned a station.
    int turretPulses() {
        return onBoard([](BoardSimulator& sim) { return sim.turretPulses(); });
    }
    // From now on, the drive as it stands once the board's log has a motion command beyond its
    // first `from` commands.
    std::shared_ptr<DriveAtFirstMove> watchDrive(qsizetype from) {
        auto at = std::make_shared<DriveAtFirstMove>();
        sorvex.afterService([this, at, from](SorvexSimulator& sim) {
            if (at->seen)
                return;
            std::array<int, 9> outputs{};
            const bool moved = onBoard([from, &outputs](BoardSimulator& board) {
                outputs = board.outputs();
                const QStringList& log = board.commandLog();
                for (qsizetype i = from; i < log.size(); ++i)
                    if (motionCommand(log[i]) && !log[i].startsWith(QLatin1Char('V')))
                        return true;
                return false;
            });
            if (moved)
                *at =
                    DriveAtFirstMove{true, sim.running(), sim.direction(), sim.outputHz(), outputs};
        });
        return at;
    }
    void stopWatchingDrive() { sorvex.afterService(nullptr); }

    ParametersMenu parameters;
    ToolChestMenu chest;
    // The electric turret's lock output; 0: the turret is a stepper.
    const int electricLock;
    // Set by an action whose effect on the stopped run shows only once it is done.
    std::optional<Untrue> drawnUntrue;
    // The board refuses the first counter read of the next Continue.
    bool refuseNextCounterRead = false;
};

Point board(PropertyWindow& r) {
    const auto c = r.counters();
    return {double(c[0]), double(c[1])};
}

// What the operator may do between the stop and Continue, and whether it makes the stopped run
// untrue (Continue must then refuse; may: it may refuse or go on); the reasons a refusal may
// give for it.
struct Action {
    const char* name;
    Untrue untrue;
    QStringList reasons;
    std::function<void(PropertyWindow&, std::mt19937&)> act;
};

// The editor's caret taken to the top with Ctrl+Home and down a random few lines by the keys.
QPlainTextEdit* caretDown(PropertyWindow& r, std::mt19937& rng) {
    QPlainTextEdit* editor = r.editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    const int down = std::uniform_int_distribution<int>(0, 9)(rng);
    for (int i = 0; i < down; ++i)
        QTest::keyClick(editor, Qt::Key_Down);
    return editor;
}

const QString kMoved = QStringLiteral("The tool has been moved since the program stopped");
const QString kTyped = QStringLiteral("A line has been typed in Interactive Command");
const QString kUnits = QStringLiteral("The units have been switched");
const QString kChanged = QStringLiteral("The program has been changed");
const QString kDriveOffLine = QStringLiteral("The spindle drive is off line");

void typeInEditor(PropertyWindow& r) {
    r.editor()->setFocus();
    QTest::keyClick(r.editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(r.editor(), QStringLiteral("G00 X1"));
}

void moveToPoint(PropertyWindow& r, double x, bool cancelOnItsWay) {
    const auto start = r.counters();
    frmMove2Point* window = nullptr;
    bool cancelled = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (cancelled || !window || std::abs(r.counters()[0] - start[0]) < 200)
            return;
        cancelled = true;
        window->cmdCancel->click();
    });
    onModal<frmMove2Point>([&](frmMove2Point* w) {
        w->txtXdist->setText(num(x));
        w->optM2P_Feed->setChecked(true);
        w->txtM2P_feedrate->setText(QStringLiteral("20"));
        window = cancelOnItsWay ? w : nullptr;
        w->cmdAccept->click();
        window = nullptr;
        if (w->isVisible())
            w->cmdCancel->click();
    });
    watch.start(2);
    r.action("cmdMoveTool")->trigger();
    watch.stop();
}

// Control > Jog: a measured jog of 0.05 in away along one axis by its arrow, then the same
// distance back by the other arrow, then Exit.
void jogThereAndBack(PropertyWindow& r, std::mt19937& rng) {
    const bool alongX = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
    const auto before = r.counters();
    bool shown = false;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        jog->txtMeasuredMove[1]->setText(QStringLiteral("0.05"));
        jog->optMM[1]->setChecked(true);
        for (QToolButton* arrow :
             {alongX ? jog->Xminus : jog->Zminus, alongX ? jog->Xplus : jog->Zplus}) {
            QTest::mousePress(arrow, Qt::LeftButton);
            QTest::mouseRelease(arrow, Qt::LeftButton);
            EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        }
        jog->optFreeForm->setChecked(true);
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(shown) << "the jog window never opened";
    const auto after = r.counters();
    ASSERT_EQ(after[0], before[0]) << "the jog did not come back";
    ASSERT_EQ(after[1], before[1]) << "the jog did not come back";
}

// Control > Jog: the spindle switched on by the window's Spindle button at 800 rpm and off
// again, then Exit.
void spindleOnAndOff(PropertyWindow& r, std::mt19937&) {
    bool shown = false;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        // A spindle left on by an earlier action is switched off first: no speed is asked then.
        if (r.state.Machine.SpindleState != 0)
            jog->cmdSpindle->click();
        // A drive given up already is not asked for a speed: the window says it is off line.
        onModal<frmSpindleMsg>([](frmSpindleMsg* d) {
            d->txtSpecRpm->setText(QStringLiteral("800"));
            d->cmdOK->click();
            if (d->isVisible())
                d->cmdCancel->click();
        });
        jog->cmdSpindle->click();
        if (r.state.Machine.SpindleState != 0)
            jog->cmdSpindle->click();
        EXPECT_EQ(r.state.Machine.SpindleState, 0);
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(shown) << "the jog window never opened";
}

// Options > Tool Chest: the X and Z offsets of the tool in use typed in and accepted; with
// `putBack`, the chest is opened again and the texts it first showed are typed back.
void changeOffsets(PropertyWindow& r, bool putBack) {
    const size_t row = size_t(std::max<int16_t>(r.state.Machine.CurrentTool, 1) - 1);
    QString shownX, shownZ;
    bool shown = false;
    onModal<frmToolChest>([&](frmToolChest* w) {
        shown = true;
        shownX = w->txtXOffset[row]->text();
        shownZ = w->txtZOffset[row]->text();
        w->txtXOffset[row]->setText(QStringLiteral("0.0125"));
        w->txtZOffset[row]->setText(QStringLiteral("-0.0250"));
        w->cmdAccept->click();
    });
    r.action("mnuToolsToolGeom")->trigger();
    ASSERT_TRUE(shown) << "the tool chest never opened";
    if (!putBack)
        return;
    shown = false;
    onModal<frmToolChest>([&](frmToolChest* w) {
        shown = true;
        w->txtXOffset[row]->setText(shownX);
        w->txtZOffset[row]->setText(shownZ);
        w->cmdAccept->click();
    });
    r.action("mnuToolsToolGeom")->trigger();
    ASSERT_TRUE(shown) << "the tool chest never opened again";
}

const std::vector<Action>& actions() {
    static const std::vector<Action> all{
        {"open another program",
         Untrue::Yes,
         {QStringLiteral("A program has been opened"), kChanged},
         [](PropertyWindow& r, std::mt19937&) {
             const QString other =
                 r.write(QStringLiteral("OTHER.CNC"), "G70\r\nG90\r\nG00 X0.55 Z0.1\r\nM02\r\n");
             r.prompts.answer(AnswerNo);
             r.dialog.answer(other);
             r.action("mnuFileOpen")->trigger();
             r.prompts.answers.clear();
         }},
        {"edit the program",
         Untrue::Yes,
         {kChanged},
         [](PropertyWindow& r, std::mt19937&) { typeInEditor(r); }},
        {"edit and take it out again",
         Untrue::No,
         {},
         [](PropertyWindow& r, std::mt19937&) {
             const QString ran = r.w.editorText();
             typeInEditor(r);
             for (int i = 0; i < 6; ++i)
                 QTest::keyClick(r.editor(), Qt::Key_Backspace);
             EXPECT_EQ(r.w.editorText(), ran);
         }},
        {"caret keys and a click",
         Untrue::No,
         {},
         [](PropertyWindow& r, std::mt19937& rng) {
             QPlainTextEdit* editor = caretDown(r, rng);
             const QRect area = editor->viewport()->rect();
             QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(area.width() / 3, area.height() / 4));
         }},
        {"a typed line",
         Untrue::Yes,
         {kTyped, kUnits},
         [](PropertyWindow& r, std::mt19937& rng) {
             static const char* const lines[] = {"G90", "G91", "G92 X0 Z0", "G70",
                                                 "G71", "F20", "M05",       "G00 X0.6"};
             const size_t i = std::uniform_int_distribution<size_t>(0, 7)(rng);
             ASSERT_TRUE(typeOneLine(r, QLatin1String(lines[i])));
         }},
        {"typed G71, some times G70 after it",
         Untrue::Yes,
         {kTyped, kUnits},
         [](PropertyWindow& r, std::mt19937& rng) {
             QStringList lines{QStringLiteral("G71")};
             if (std::uniform_int_distribution<int>(0, 1)(rng) == 0)
                 lines << QStringLiteral("G70");
             r.typeLines(lines);
         }},
        {"set new position",
         Untrue::May,
         {QStringLiteral("The position has been set with Control > Set New Position"), kMoved},
         [](PropertyWindow& r, std::mt19937& rng) {
             const bool same = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
             onModal<frmNewToolPos>([same](frmNewToolPos* window) {
                 if (!same) {
                     window->txtNewToolXPos->setText(QStringLiteral("0.5"));
                     window->txtNewToolZPos->setText(QStringLiteral("-0.1"));
                 }
                 window->cmdAccept->click();
             });
             r.action("mnuCtrlSetNewPos")->trigger();
         }},
        {"home to limits",
         Untrue::Yes,
         {QStringLiteral("The machine has been homed with Control > Home To Limits")},
         [](PropertyWindow& r, std::mt19937&) {
             // The simulator's sensors close as an axis passes them: a homing that starts where
             // an earlier one left the tool, on them, passes none and is stopped by its bound.
             const auto before = r.counters();
             const bool onTheSensors = before[0] == 32000 || before[1] == 22400;
             r.action("mnuCtrlHomeLmts")->trigger();
             if (onTheSensors)
                 return;
             EXPECT_EQ(r.counters()[0], 32000) << r.boxTexts().join('|').toStdString();
             EXPECT_EQ(r.counters()[1], 22400) << r.boxTexts().join('|').toStdString();
         }},
        {"jog there and back", Untrue::No, {}, jogThereAndBack},
        {"the spindle on and off in the jog window", Untrue::No, {}, spindleOnAndOff},
        {"move to a point and back",
         Untrue::No,
         {},
         [](PropertyWindow& r, std::mt19937&) {
             moveToPoint(r, 0.1, false);
             moveToPoint(r, -0.1, false);
         }},
        {"move to a point cancelled",
         Untrue::May,
         {kMoved},
         [](PropertyWindow& r, std::mt19937&) { moveToPoint(r, 0.5, true); }},
        {"the tool's offsets changed",
         Untrue::Yes,
         {QStringLiteral("The tool offsets have been changed")},
         [](PropertyWindow& r, std::mt19937&) { changeOffsets(r, false); }},
        {"the tool's offsets changed and put back",
         Untrue::No,
         {},
         [](PropertyWindow& r, std::mt19937&) { changeOffsets(r, true); }},
        {"the drive trips at its next start, its box answered No",
         Untrue::Yes,
         {kDriveOffLine},
         [](PropertyWindow& r, std::mt19937&) {
             r.sorvex.onDrive([](SorvexSimulator& sim) {
                 sim.injectFault(SorvexSimulator::Fault::Error, 22, 1, QByteArray("CLC"));
                 return 0;
             });
         }},
    };
    return all;
}

// ---- What stands on the machine and on disk after the stop: the turret, the drive's speed, the
// outputs and the subprogram file. Continue compares them with the stop's, or puts them back as
// the program had them.

const QString kTurretTurned = QStringLiteral("The Tool Turret has been turned");
// The outputs a program's M codes switch: coolant, vacuum, AUX 1, chuck, AUX 3, AUX 4.
constexpr std::array<size_t, 6> kProgramsOutputs{2, 3, 4, 6, 7, 8};
const QString kSubFileChanged = QStringLiteral("The subprogram file SUBCUT.CNC has been changed");

// Control > Jog: one turret button clicked, the turn waited for, then Exit. An electric turret
// has no such buttons: nothing is done.
void turretButton(PropertyWindow& r, const char* name) {
    if (r.electricLock != 0) {
        r.drawnUntrue = Untrue::No;
        return;
    }
    bool shown = false;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        auto* button = jog->findChild<QAbstractButton*>(QLatin1String(name));
        EXPECT_TRUE(button && button->isVisible()) << name;
        if (button)
            button->click();
        EXPECT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(shown) << "the jog window never opened";
}

// The main window's spindle button: Spindle Control at 200 or 500 rpm, forward or reverse,
// Enter, then, unless `leftOn`, the button again, off. A spindle left on by an earlier action is
// switched off first.
void spindleButton(PropertyWindow& r, std::mt19937& rng, bool leftOn) {
    const bool reverse = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
    const QString rpm = std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? QStringLiteral("200")
                                                                           : QStringLiteral("500");
    auto* button = qobject_cast<QAbstractButton*>(r.widget("cmdSpindleCtrl"));
    if (r.state.Machine.SpindleState != 0)
        button->click();
    // A drive given up already is not asked for a speed: the button says it is off line.
    onModal<frmSpindleMsg>([&](frmSpindleMsg* d) {
        d->txtSpecRpm->setText(rpm);
        (reverse ? d->Option1_1 : d->Option1_0)->setChecked(true);
        QTest::keyClick(d->txtSpecRpm, Qt::Key_Return);
        if (d->isVisible())
            d->cmdCancel->click();
    });
    button->click();
    if (!leftOn && r.state.Machine.SpindleState != 0)
        button->click();
    if (!leftOn) {
        EXPECT_EQ(r.state.Machine.SpindleState, 0);
    }
}

// One to three clicks, each on a button drawn from `buttons`. An electric turret's lock output
// among them turns the turret when it comes on, which makes the stopped run untrue.
template <size_t N>
void clickSome(PropertyWindow& r, std::mt19937& rng, const std::array<const char*, N>& buttons) {
    const int pulses = r.turretPulses();
    const int clicks = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int i = 0; i < clicks; ++i)
        qobject_cast<QAbstractButton*>(
            r.widget(buttons[std::uniform_int_distribution<size_t>(0, N - 1)(rng)]))
            ->click();
    if (r.turretPulses() != pulses)
        r.drawnUntrue = Untrue::Yes;
}

// The output buttons the program's M codes also switch.
void outputButtons(PropertyWindow& r, std::mt19937& rng) {
    clickSome(r, rng,
              std::array{"cmdCoolantCtrl", "cmdVacuumCtrl", "cmdAux1Ctrl", "cmdChuckCtrl",
                         "cmdAux3Ctrl", "cmdAux4Ctrl"});
}

// The four AUX buttons (AUX 2 is the spindle's reverse output).
void auxButtons(PropertyWindow& r, std::mt19937& rng) {
    clickSome(r, rng, std::array{"cmdAux1Ctrl", "cmdAux2Ctrl", "cmdAux3Ctrl", "cmdAux4Ctrl"});
}

const QString kCountersNotReported =
    QStringLiteral("The controller did not report its counters when Continue asked for them");

// SUBCUT.CNC written over on disk: with another cut when the run stopped in it (Continue must
// refuse), else with its own text again (a file the run has not yet called, or has left, is read
// as it stands when the run calls it: the unstopped run's text keeps its path).
void rewriteSubprogramFile(PropertyWindow& r, std::mt19937&) {
    const QString path = r.home.file(QStringLiteral("SUBCUT.CNC"));
    if (!QFile::exists(path))
        return;
    const bool stoppedInIt = !r.state.Run.Path.subFile.isEmpty();
    const QByteArray own = r.read(path);
    r.write(QStringLiteral("SUBCUT.CNC"),
            stoppedInIt ? QByteArray("#SUBCUT\r\nG00 Z0.5\r\nG01 X0.3 F20\r\nM17\r\n") : own);
    if (stoppedInIt)
        r.drawnUntrue = Untrue::Yes;
}

const std::vector<Action>& machineActions() {
    static const std::vector<Action> all{
        {"the turret advanced in the jog window",
         Untrue::Yes,
         {kTurretTurned},
         [](PropertyWindow& r, std::mt19937&) { turretButton(r, "cmdAdvanceTool"); }},
        {"the turret's Rev Lock in the jog window",
         Untrue::Yes,
         {kTurretTurned},
         [](PropertyWindow& r, std::mt19937&) { turretButton(r, "cmdRevLock"); }},
        {"Spindle Control at another speed, on and off",
         Untrue::No,
         {},
         [](PropertyWindow& r, std::mt19937& rng) { spindleButton(r, rng, false); }},
        {"Spindle Control at another speed, left on",
         Untrue::No,
         {},
         [](PropertyWindow& r, std::mt19937& rng) { spindleButton(r, rng, true); }},
        {"output buttons", Untrue::No, {kTurretTurned}, outputButtons},
        {"AUX buttons", Untrue::No, {kTurretTurned}, auxButtons},
        {"the board refuses Continue's counter read",
         Untrue::Yes,
         {kCountersNotReported},
         [](PropertyWindow& r, std::mt19937&) { r.refuseNextCounterRead = true; }},
        {"the subprogram file rewritten on disk",
         Untrue::No,
         {kSubFileChanged},
         rewriteSubprogramFile},
    };
    return all;
}

// ---- The ways back after a stop, drawn besides the actions above: File > Save As under another
// name; Run > Retract Last Move, judged never to move the board towards the end of the move the
// stop left it on; the way back a refusal names, followed as the box names it; Continue after a
// run that ended, with the caret moved.

// Where the stop left the board: the unstopped path and the segment of it the board stood on,
// how far off the path the board may stand, and whether the next retract is the first thing done
// since the stop (only then is the board still on that segment).
struct StoppedOn {
    resumedpath::Path path;
    size_t segment = 0;
    double tol = 0;
    bool firstDone = false;
    Point segmentEnd() const { return path.points[segment + 1]; }
};
StoppedOn& stoppedOn() {
    static StoppedOn s;
    return s;
}

double apart(const Point& a, const Point& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

void saveAsAnotherName(PropertyWindow& r, std::mt19937& rng) {
    const QString renamed = r.home.file(
        QStringLiteral("RENAMED%1.CNC").arg(std::uniform_int_distribution<int>(1, 99)(rng)));
    r.dialog.answer(renamed);
    r.action("mnuFileSaveAs")->trigger();
    ASSERT_EQ(r.state.Program.ProgramPath, renamed);
}

void retractLastMove(PropertyWindow& r, std::mt19937&) {
    const StoppedOn& s = stoppedOn();
    const Point from = board(r);
    const qsizetype logFrom = r.commandLog().size();
    const size_t boxesFrom = r.prompts.boxes.size();
    r.action("mnuRunRetractLastMove")->trigger();
    ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    const QStringList log = r.commandLog().mid(logFrom);
    const size_t boxes = r.prompts.boxes.size() - boxesFrom;
    // A refusal, when the tool was moved off the last move since, is one box.
    EXPECT_LE(boxes, 1u) << r.boxTexts().join('|').toStdString();
    if (!s.firstDone)
        return;
    EXPECT_EQ(boxes, 0u) << r.boxTexts().join('|').toStdString();
    // Back along the moves the board made: every point on the path it cut up to the stop, never
    // towards the end of the move it stopped in, and the last where the board began a move
    // (one of the path's points, no later than the stop's segment).
    Point at = from;
    for (const Point& e : movesOf(log, from).ends()) {
        EXPECT_GE(apart(e, s.segmentEnd()), apart(at, s.segmentEnd()) - s.tol)
            << "the retract moves towards the end of the move it stopped in, to X " << e.x << " Z "
            << e.z << ": " << squeezed(log).toStdString();
        const std::optional<size_t> on = s.path.segmentAt(e, s.tol);
        EXPECT_TRUE(on && *on <= s.segment)
            << "the retract leaves the path the board cut, to X " << e.x << " Z " << e.z << ": "
            << squeezed(log).toStdString();
        at = e;
    }
    bool begun = false;
    for (size_t i = 0; i <= s.segment; ++i)
        begun = begun || apart(at, s.path.points[i]) <= s.tol;
    EXPECT_TRUE(begun) << "the retract ends at X " << at.x << " Z " << at.z
                       << ", where the board began no move: " << squeezed(log).toStdString();
}

const std::vector<Action>& wayBackActions() {
    static const std::vector<Action> all{
        {"save as another name", Untrue::No, {}, saveAsAnotherName},
        {"retract last move", Untrue::May, {kMoved}, retractLastMove},
    };
    return all;
}

// What is drawn between the stop and Continue.
const std::vector<Action>& drawnActions() {
    static const std::vector<Action> all = [] {
        std::vector<Action> a = actions();
        a.insert(a.end(), machineActions().begin(), machineActions().end());
        a.insert(a.end(), wayBackActions().begin(), wayBackActions().end());
        return a;
    }();
    return all;
}

// The coolant as the program's lines before `line` leave it: the last of M08 and M09.
bool coolantBefore(const QStringList& lines, int line) {
    bool on = false;
    static const QRegularExpression word(QStringLiteral("M0?(8|9)(?!\\d)"));
    for (int i = 0; i + 1 < line && i < lines.size(); ++i)
        for (auto m = word.globalMatch(lines[i].toUpper()); m.hasNext();)
            on = m.next().captured(1) == QLatin1String("8");
    return on;
}

// The refusal's way back, done as its box says: the check mark taken off Run > Run from 1st line
// if it has one, Run > Auto Run, the line it names entered in "Run From Line #". The window
// offers that line; the drive turns as in the unstopped run and the coolant is as the lines
// before it leave it when the first move reaches the board; the run ends.
void followTheWayBack(PropertyWindow& r, const Program& program, const QString& box,
                      const DriveAtFirstMove& programDrive) {
    const std::optional<int> named = lineToRunAgain(box);
    if (!named)
        return; // the drive off line: its own way back
    const int line = *named;
    SCOPED_TRACE("the way back from line " + std::to_string(line));
    const qsizetype logFrom = r.commandLog().size();
    const auto first = r.watchDrive(logFrom);
    const std::optional<QString> offered = runFromLineAsNamed(r, line);
    r.stopWatchingDrive();
    ASSERT_TRUE(offered) << "the Run From Line window never opened";
    EXPECT_EQ(*offered, QString::number(line));
    const QStringList log = r.commandLog().mid(logFrom);
    std::printf("WAY-BACK|line %d|offered %s|%s\n", line, offered->toLocal8Bit().constData(),
                r.state.Run.RunReachedEnd ? "ran to the end" : "stopped");
    std::fflush(stdout);
    if (!first->seen)
        return; // nothing moved: the drive, given up, refused the start
    EXPECT_EQ(first->running, programDrive.running)
        << "the drive at the first move: " << squeezed(log).toStdString();
    if (programDrive.running) {
        EXPECT_EQ(first->direction, programDrive.direction);
        EXPECT_NEAR(first->hz, programDrive.hz, 0.01);
    }
    EXPECT_EQ(first->outputs[1], programDrive.outputs[1])
        << "the spindle's output at the first move: " << squeezed(log).toStdString();
    EXPECT_EQ(first->outputs[2] == 0, coolantBefore(program.lines, line))
        << "the coolant at the first move: " << squeezed(log).toStdString();
}

// Continue once the run is over, the editor's caret moved first: one box that says there is
// nothing to continue, and nothing reaches the board.
void continueAfterTheEnd(PropertyWindow& r, std::mt19937& rng) {
    caretDown(r, rng);
    const qsizetype logFrom = r.commandLog().size();
    const size_t boxesFrom = r.prompts.boxes.size();
    r.action("mnuRunCont")->trigger();
    const QStringList log = r.commandLog().mid(logFrom);
    ASSERT_EQ(r.prompts.boxes.size(), boxesFrom + 1) << r.boxTexts().join('|').toStdString();
    EXPECT_EQ(r.prompts.boxes.back().text,
              QStringLiteral("No program has been stopped: nothing to Continue."));
    EXPECT_TRUE(log.isEmpty()) << squeezed(log).toStdString();
}

// ---- end of the ways back

enum class Stop { Key, Toolbar, BoardInput };

// Runs `start` and stops what it runs once the board has been given `moves` moves and is
// moving, by `how`; whether a stop came.
bool stopDuring(PropertyWindow& r, Stop how, size_t moves, const std::function<void()>& start) {
    bool asked = false, stopped = false;
    const qsizetype logStart = r.commandLog().size();
    const auto tick = [&] {
        if (asked || !r.moving() || movesOf(r.commandLog().mid(logStart), {}).moves.size() < moves)
            return;
        asked = true;
        switch (how) {
        case Stop::Key:
            QCoreApplication::postEvent(&r.w,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier, QStringLiteral("\x1b")));
            break;
        case Stop::Toolbar:
            if (r.w.toolbarButton(15)->toolTip() == QLatin1String("Stop Execution")) {
                stopped = true;
                r.w.toolbarButton(15)->trigger();
            } else {
                asked = false;
            }
            break;
        case Stop::BoardInput:
            r.onBoard([](BoardSimulator& sim) {
                sim.holdFeed(true);
                return 0;
            });
            break;
        }
    };
    stopAtThePauseBox(stopped, tick, start);
    r.onBoard([](BoardSimulator& sim) {
        sim.holdFeed(false);
        return 0;
    });
    return stopped;
}

int caseCount() {
    if (const char* n = std::getenv("CORVANE_STOPPED_RUN_CASES"))
        return std::max(1, std::atoi(n));
    return 3;
}

uint32_t firstSeed() {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("CORVANE_STOPPED_RUN_SEED", &ok);
    return ok ? static_cast<uint32_t>(v) : 20261216u;
}

// A box by which Continue refuses: a stopped run it will not take up, or the drive off line.
bool refusalText(const QString& text) {
    return text.contains(QStringLiteral("Run the program again from line")) ||
           text.startsWith(kDriveOffLine);
}

void oneCase(int index, uint32_t seed) {
    std::mt19937 rng(seed);
    const Program program = randomProgram(rng);
    const QString text = program.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    SCOPED_TRACE("case " + std::to_string(index) + ", seed " + std::to_string(seed) + ": " +
                 program.lines.join(QStringLiteral(" | ")).toStdString() + " / SUBCUT.CNC: " +
                 QString(program.subFile)
                     .replace(QStringLiteral("\r\n"), QStringLiteral(" | "))
                     .toStdString());

    // The unstopped run, and the drive as it stood at the run's first move, after M03 S800.
    // The turret: a stepper, or an electric turret on AUX 1, AUX 3 or AUX 4.
    static constexpr std::array<int, 4> kLocks{0, 4, 7, 8};
    const Turret turret{kLocks[std::uniform_int_distribution<size_t>(0, kLocks.size() - 1)(rng)]};
    SCOPED_TRACE("turret lock output " + std::to_string(turret.lockOutput));
    resumedpath::Path path;
    Point pathEnd;
    DriveAtFirstMove programDrive;
    {
        PropertyWindow whole(turret);
        ASSERT_TRUE(whole.state.SpindleLink.SorvexOnline) << "the drive was not connected";
        if (!program.subFile.isEmpty())
            whole.write(QStringLiteral("SUBCUT.CNC"), program.subFile.toLatin1());
        whole.load(text);
        whole.state.Part.ProgramTested = 1;
        const Point start = board(whole);
        const auto drive = whole.watchDrive(whole.commandLog().size());
        whole.action("mnuRunAutoRun")->trigger();
        whole.stopWatchingDrive();
        ASSERT_TRUE(whole.state.Run.RunReachedEnd) << whole.boxTexts().join('|').toStdString();
        path.points.push_back(start);
        for (const Point& p : movesOf(whole.commandLog(), start).ends())
            path.points.push_back(p);
        pathEnd = board(whole);
        programDrive = *drive;
        ASSERT_TRUE(programDrive.seen);
        ASSERT_EQ(programDrive.running && programDrive.hz > 0, !program.spindleOff)
            << "the drive at the unstopped run's first move";
    }
    ASSERT_GE(path.points.size(), 3u);
    const double tol = 2.0 + program.largestRadius * kXStepsPerInch * (1 - std::cos(kPi / 72));

    // The stopped run.
    PropertyWindow r(turret);
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    if (!program.subFile.isEmpty())
        r.write(QStringLiteral("SUBCUT.CNC"), program.subFile.toLatin1());
    r.load(text);
    r.state.Part.ProgramTested = 1;
    const Point start = board(r);
    const auto how = Stop(std::uniform_int_distribution<int>(0, 2)(rng));
    const size_t after = std::uniform_int_distribution<size_t>(1, path.points.size() - 2)(rng);
    const bool stopped = stopDuring(r, how, after, [&r] { r.action("mnuRunAutoRun")->trigger(); });
    if (!stopped || r.state.Run.RunReachedEnd)
        return; // the run ended before its stop: nothing to continue
    ASSERT_FALSE(r.moving());
    const resumedpath::Moves sent = movesOf(r.commandLog(), start);
    std::optional<size_t> on = path.segmentAt(board(r), tol, sent.firstUnderWay);
    ASSERT_TRUE(on) << "the stop left the board off the path";
    stoppedOn() = StoppedOn{path, *on, tol, false};

    // What the operator does meanwhile.
    std::vector<std::string> done;
    QStringList reasons;
    Untrue untrue = Untrue::No;
    const int count = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int i = 0; i < count; ++i) {
        const Action& a = drawnActions()[std::uniform_int_distribution<size_t>(
            0, drawnActions().size() - 1)(rng)];
        stoppedOn().firstDone = done.empty();
        done.push_back(a.name);
        reasons << a.reasons;
        a.act(r, rng);
        if (::testing::Test::HasFatalFailure())
            return;
        const Untrue made = r.drawnUntrue.value_or(a.untrue);
        r.drawnUntrue.reset();
        const auto rank = [](Untrue u) { return u == Untrue::Yes ? 2 : u == Untrue::May ? 1 : 0; };
        if (rank(made) > rank(untrue))
            untrue = made;
    }
    QString did;
    for (const std::string& d : done)
        did += QString::fromStdString(d) + QStringLiteral("; ");
    SCOPED_TRACE("after the stop: " + did.toStdString());

    // Continue, stopped again in some cases and pressed once more.
    struct Pressed {
        Point from;
        QStringList log;
        QStringList boxes;
        bool refused = false;
        DriveAtFirstMove drive;
    };
    const auto press = [&r](bool stopAgain, std::mt19937& g) {
        Pressed p;
        p.from = board(r);
        const qsizetype logFrom = r.commandLog().size();
        const size_t boxesFrom = r.prompts.boxes.size();
        const auto drive = r.watchDrive(logFrom);
        if (std::exchange(r.refuseNextCounterRead, false))
            r.onBoard([](BoardSimulator& sim) {
                sim.replyOnce(QStringLiteral("E"), QByteArray("E") + char(14));
                return 0;
            });
        if (stopAgain)
            stopDuring(r, Stop(std::uniform_int_distribution<int>(0, 2)(g)),
                       std::uniform_int_distribution<size_t>(1, 4)(g),
                       [&r] { r.action("mnuRunCont")->trigger(); });
        else
            r.action("mnuRunCont")->trigger();
        r.stopWatchingDrive();
        // A refusal before the counter read leaves the board's refusal for no later read.
        r.onBoard([](BoardSimulator& sim) {
            sim.replyOnce(QString(), QByteArray());
            return 0;
        });
        p.drive = *drive;
        p.log = r.commandLog().mid(logFrom);
        // The drive's own fault box, answered No, is the drive's word, not Continue's.
        for (size_t i = boxesFrom; i < r.prompts.boxes.size(); ++i)
            if (!spindleBox(r.prompts.boxes[i].text))
                p.boxes << r.prompts.boxes[i].text;
        p.refused = !p.boxes.isEmpty() && refusalText(p.boxes.front());
        return p;
    };
    const bool twice = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
    std::vector<Pressed> presses{press(twice, rng)};
    if (twice && !presses[0].refused && !r.state.Run.RunReachedEnd)
        presses.push_back(press(false, rng));
    const Pressed& first = presses.front();
    std::printf("STOPPED-RUN|case %d|seed %u|stop %d after %zu moves|%s|%s%s\n", index, seed,
                int(how), after, did.toLocal8Bit().constData(),
                first.refused
                    ? first.boxes.front().section(QLatin1Char('\r'), 0, 0).toLocal8Bit().constData()
                    : "went on",
                presses.size() > 1 ? " (stopped again, continued)" : "");
    std::fflush(stdout);

    if (untrue == Untrue::Yes) {
        EXPECT_TRUE(first.refused) << "Continue went on: " << first.boxes.join('|').toStdString()
                                   << " " << squeezed(first.log).toStdString();
    }
    if (untrue == Untrue::No) {
        EXPECT_FALSE(first.refused) << first.boxes.front().toStdString();
    }
    if (first.refused) {
        EXPECT_EQ(first.boxes.size(), 1) << first.boxes.join('|').toStdString();
        // It names why: one of the reasons of what was done.
        bool named = false;
        for (const QString& why : reasons)
            named = named || first.boxes.front().startsWith(why);
        EXPECT_TRUE(named) << first.boxes.front().toStdString();
        for (const QString& c : first.log)
            EXPECT_FALSE(motionCommand(c) || c == QLatin1String("C1,0"))
                << squeezed(first.log).toStdString();
        EXPECT_EQ(r.state.Run.ProgramRunning, 0);
        EXPECT_TRUE(r.onBoard([](BoardSimulator& sim) { return sim.outputs()[1] != 0; }))
            << "the spindle output is on";
        if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
            followTheWayBack(r, program, first.boxes.front(), programDrive);
            if (r.state.Run.RunReachedEnd)
                continueAfterTheEnd(r, rng);
        }
        return;
    }

    // On the unstopped path from where the stop left the tool, every later point passed in
    // order, to the same end; the drive turning forward at the program's speed as the first move
    // after each Continue reaches the board.
    std::vector<Point> resumed;
    for (const Pressed& p : presses) {
        EXPECT_FALSE(p.refused) << p.boxes.front().toStdString();
        const std::vector<Point> ends = movesOf(p.log, p.from).ends();
        for (const resumedpath::Stray& s :
             resumedpath::straysFrom(path, *on, p.from, ends, tol, tol))
            ADD_FAILURE() << "move " << s.move
                          << (s.middle ? " leaves the path" : " ends off the path") << " at X "
                          << s.to.x << " Z " << s.to.z << ": " << squeezed(p.log).toStdString();
        resumed.push_back(p.from);
        resumed.insert(resumed.end(), ends.begin(), ends.end());
        if (!ends.empty()) {
            EXPECT_TRUE(p.drive.seen);
            EXPECT_EQ(p.drive.running, programDrive.running) << "the drive at the first move";
            if (programDrive.running) {
                EXPECT_EQ(p.drive.direction, programDrive.direction);
                EXPECT_NEAR(p.drive.hz, programDrive.hz, 0.01);
            }
            EXPECT_EQ(p.drive.outputs[1], programDrive.outputs[1])
                << "the spindle's output (0 = on) at the first move";
            // The coolant and the program's other outputs as the unstopped run had them.
            for (const size_t n : kProgramsOutputs)
                EXPECT_EQ(p.drive.outputs[n], programDrive.outputs[n])
                    << "output " << n << " (0 = on) at the first move";
        }
    }
    const std::optional<Point> missed = resumedpath::firstPointNotPassed(path, *on, resumed, tol);
    ASSERT_FALSE(missed) << "the unstopped run's point X " << missed->x << " Z " << missed->z
                         << " is never passed: " << squeezed(presses.back().log).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << presses.back().boxes.join('|').toStdString();
    EXPECT_NEAR(board(r).x, pathEnd.x, 1.01);
    EXPECT_NEAR(board(r).z, pathEnd.z, 1.01);
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 0)
        continueAfterTheEnd(r, rng);
}

TEST(frmMainStoppedRunProperty, OperatorActionsBetweenStopAndContinue) {
    const uint32_t seed = firstSeed();
    const int cases = caseCount();
    for (int i = 0; i < cases; ++i) {
        oneCase(i, seed + uint32_t(i));
        if (HasFatalFailure())
            return;
    }
}

} // namespace
