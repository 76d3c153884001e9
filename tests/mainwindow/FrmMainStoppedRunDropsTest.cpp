// What the operator does to the machine between a stop and Run > Continue, from the real main
// window with the simulator behind COM1 (the shipped inch set-up). A run is stopped with the
// pause box's "Stop Program" part-way through a straight feed along Z; then the operator homes,
// sets the position, changes the tool or its offsets, zeroes an axis or switches the units,
// each through the window's own menus, dialogs and keys, and presses Continue. Each of these
// leaves the stopped line's end somewhere other than where the program put it (most could even
// put the tool back on the stopped line's path, where Continue would cut on in a frame the
// program never set), so Continue refuses with one box that says what happened and how to run
// the program again, and sends nothing to the board. So does a machine parameter the stopped
// path, its tool or its spindle were worked out with, changed in the machine parameters dialog
// or by a setup file loaded there, and accepted. What leaves the machine as it was (a dialog
// opened and cancelled, the machine parameters accepted unchanged or changed only in what moves
// nothing) lets Continue complete the stopped line and go on to the unstopped run's end.
#include "display/forms/frmDialogYesNo.h"
#include "display/forms/frmKeyPause.h"
#include "motion/forms/rx720Jog.h"
#include "parameters/forms/machParam.h"
#include "ParametersMenu.h"
#include "StoppedRunRig.h"
#include "TestPaths.h"
#include "ToolChestMenu.h"
#include "TypedLineWindow.h"
#include "wizards/forms/frmSetToolOffsets.h"
#include "wizards/forms/frmToolChest.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The served board's window with Machine Parameters and the tool chest on the Options menu.
struct DropWindow : TypedLineWindow {
    ParametersMenu parameters{*this, servedBoardClock};
    ToolChestMenu chest{*this, parameters, servedBoardClock, &state.Run.Operation};
};

// Auto Run of the loaded program, paused by the Escape key once the tool is past Z 0, and
// stopped with the pause box's "Stop Program", which holds the stopped run.
void runAndStop(DropWindow& r) {
    ::runAndStop(r, [](const std::array<int32_t, 4>& c) { return c[1] < -0.05 * kZStepsPerInch; });
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(r.state.Run.Stopped.held);
}

// The stopped feed: line 5 along Z at X 0.5 from Z 0.25 to Z -0.5. Init As Start Position puts
// the counters on its first point and a zeroed Z on one of its middle points.
const char* const kProgram = "G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM03 S800\r\nG01 Z-0.5 F30\r\n"
                             "G00 X0.6\r\nG00 Z0.3\r\nM05\r\nM02\r\n";
constexpr int kStoppedLine = 5;
// The unstopped run of the program from anywhere in line 5: its end, then lines 6 and 7.
const Ends kRest{{4000, -3200}, {4800, -3200}, {4800, 1920}};

// Continue refused with exactly one box: `why`, then how to run the program again from the
// stopped line with the Run menu's entries as they are; nothing goes to the board that moves an
// axis or switches the spindle, and the program can be run again.
void expectRefused(DropWindow& r, const Continued& c, const QString& why) {
    ASSERT_EQ(c.boxes.size(), 1u) << c.boxes.join(QStringLiteral(" | ")).toStdString() << " sent "
                                  << squeezed(c.log).toStdString();
    const QString line = QString::number(kStoppedLine);
    EXPECT_EQ(c.boxes.front().toStdString(),
              (why +
               QStringLiteral(" since the program stopped, so Continue cannot take up the "
                              "stopped run.\r\n\r\nRun the program again from line ") +
               line +
               QStringLiteral(": take the check mark off Run > Run from 1st line if it has "
                              "one, choose Run > Auto Run and enter ") +
               line + QStringLiteral(" in \"Run From Line #\"."))
                  .toStdString());
    EXPECT_EQ(r.prompts.boxes.back().title, QStringLiteral("System Message"));
    for (const QString& command : c.log)
        EXPECT_FALSE(motionCommand(command) || command == QLatin1String("C1,0"))
            << squeezed(c.log).toStdString();
    EXPECT_TRUE(c.ends.empty()) << squeezed(c.log).toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
}

// Options > Tool Chest, `edit` done to its rows, then Accept (or Cancel).
void toolChest(DropWindow& r, const std::function<void(frmToolChest*)>& edit, bool accept) {
    bool shown = false;
    onModal<frmToolChest>([&](frmToolChest* chest) {
        shown = true;
        edit(chest);
        QTest::mouseClick(accept ? chest->cmdAccept : chest->cmdCancel, Qt::LeftButton);
    });
    r.action("mnuToolsToolGeom")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Options > Machine Parameters, `edit` done to the dialog, then `button`: Accept, or Cancel
// ("cmdGlobalCancel").
void machineParameters(DropWindow& r, const std::function<void(machParam*)>& edit,
                       const char* button = "cmdGlobalApply") {
    bool shown = false;
    onModal<machParam>([&](machParam* dialog) {
        shown = true;
        edit(dialog);
        dialog->findChild<QPushButton*>(QLatin1String(button))->click();
    });
    r.action("mnuOptMachParam")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Ctrl+J, `keys` pressed in the jog window (a dialog they open is handled by `dialog`), then the
// window's Exit.
void inJogWindow(DropWindow& r, const std::function<void(rx720Jog*)>& keys) {
    bool shown = false;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        QApplication::setActiveWindow(jog);
        keys(jog);
        jog->cmdExit->click();
    });
    QApplication::setActiveWindow(&r.w);
    QTest::keyClick(&r.w, Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(shown);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
}

void jogKey(rx720Jog* jog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : jog, key, modifiers);
}

// Ctrl+X or Ctrl+Z in the jog window where the tool stands, Tool #1 given the position as its
// offset in the touch-off dialog (OK), or the dialog cancelled.
void touchOff(DropWindow& r, Qt::Key axis, bool ok) {
    bool offered = false;
    inJogWindow(r, [&](rx720Jog* jog) {
        onModal<frmSetToolOffsets>([&](frmSetToolOffsets* dialog) {
            offered = true;
            dialog->txtToolNum->setText(QStringLiteral("1"));
            (ok ? dialog->cmdOK : dialog->cmdCancel)->click();
        });
        jogKey(jog, axis, Qt::ControlModifier);
    });
    EXPECT_TRUE(offered);
}

// A control of the machine parameters dialog: a box given `text`, or an option or check box
// clicked (`text` nullptr).
struct Field {
    const char* control;
    const char* text = nullptr;
};
void setField(machParam* dialog, const Field& f) {
    if (f.text) {
        auto* box = dialog->findChild<QLineEdit*>(QLatin1String(f.control));
        ASSERT_NE(box, nullptr) << f.control;
        ASSERT_TRUE(box->isEnabled()) << f.control;
        box->setText(QLatin1String(f.text));
        return;
    }
    auto* button = dialog->findChild<QAbstractButton*>(QLatin1String(f.control));
    ASSERT_NE(button, nullptr) << f.control;
    ASSERT_TRUE(button->isEnabled()) << f.control;
    button->click();
}
// Options > Machine Parameters with `fields` set, then `button`.
std::function<void(DropWindow&)> parametersSet(std::vector<Field> fields,
                                               const char* button = "cmdGlobalApply") {
    return [fields, button](DropWindow& r) {
        machineParameters(
            r,
            [&fields](machParam* dialog) {
                for (const Field& f : fields)
                    setField(dialog, f);
            },
            button);
    };
}

// "lathe2.kvs" in the data folder: the shipped set-up on the served board's port, with the line
// `from` made `to`.
void writeSetupFile(DropWindow& r, const char* from, const char* to) {
    QFile shipped(testpaths::in(testpaths::defaultsDir, "/rx720lathe.kvs"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray bytes = shipped.readAll();
    for (const auto& [line, made] : {std::pair{"rx720 com port = 0", "rx720 com port = 1"},
                                     std::pair{from, to}}) {
        ASSERT_TRUE(bytes.contains(line)) << line;
        bytes.replace(line, made);
    }
    r.write(QStringLiteral("lathe2.kvs"), bytes);
}
// The setup panel of the machine parameters dialog: "lathe2.kvs" written as the shipped set-up
// with `from` made `to`, loaded, then the panel's `extra` button clicked when there is one, then
// `button`.
std::function<void(DropWindow&)> setupFileLoaded(const char* from, const char* to,
                                                 const char* extra,
                                                 const char* button = "cmdGlobalApply") {
    return [=](DropWindow& r) {
        writeSetupFile(r, from, to);
        if (::testing::Test::HasFatalFailure())
            return;
        const QString current = r.state.Settings.SetupFileName;
        machineParameters(
            r,
            [extra](machParam* dialog) {
                auto* files = dialog->findChild<QListWidget*>(QStringLiteral("flbSelMSU"));
                const QList<QListWidgetItem*> found =
                    files->findItems(QStringLiteral("lathe2.kvs"), Qt::MatchFixedString);
                ASSERT_EQ(found.size(), 1);
                files->setCurrentItem(found.front());
                dialog->findChild<QPushButton*>(QStringLiteral("cmdLoad"))->click();
                if (extra)
                    dialog->findChild<QPushButton*>(QLatin1String(extra))->click();
            },
            button);
        ASSERT_EQ(r.state.Settings.SetupFileName,
                  qstrcmp(button, "cmdGlobalApply") == 0 ? QStringLiteral("lathe2.kvs") : current);
    };
}

void homingSensors(DropWindow& r) {
    r.state.Settings.XLimitDir = 1;
    r.state.Settings.ZLimitDir = 1;
    r.onBoard([](BoardSimulator& sim) {
        sim.setLimit(1, 0, 4800); // X at 0.6
        sim.setLimit(3, 1, 2240); // Z at 0.35
        return 0;
    });
}

struct DropCase {
    const char* name;
    std::function<void(DropWindow&)> act;
    // What Continue's box names; nullptr: the machine is as the stop left it, and Continue goes
    // on to the unstopped run's end.
    const char* why;
};

const std::vector<DropCase>& dropCases() {
    static const std::vector<DropCase> cases{
        {"HomeToLimits",
         [](DropWindow& r) {
             homingSensors(r);
             r.action("mnuCtrlHomeLmts")->trigger();
         },
         "The machine has been homed with Control > Home To Limits"},
        {"RepositionFromLimits",
         [](DropWindow& r) {
             homingSensors(r);
             r.action("mnuCtrlRepoFrmLmts")->trigger();
         },
         "The position has been set with Control > Reposition from Limits"},
        {"ReprogramLimitSensors",
         [](DropWindow& r) {
             homingSensors(r);
             r.action("mnuCtrlReproLmts")->trigger();
         },
         "The machine has been homed with Control > Reprogram Limit Sensors"},
        {"InitAsStartPosition", [](DropWindow& r) { r.action("mnuCtrlInitStrtPos")->trigger(); },
         "The position has been set with Control > Init As Start Position"},
        {"InitAsStartPositionFromTheToolbar", [](DropWindow& r) { r.w.Toolbar1_ButtonClick(21); },
         "The position has been set with Control > Init As Start Position"},
        {"ToolChestOffsetOfTheToolInUse",
         [](DropWindow& r) {
             toolChest(
                 r,
                 [](frmToolChest* chest) { chest->txtXOffset[0]->setText(QStringLiteral("0.02")); },
                 true);
         },
         "The tool offsets have been changed"},
        {"ToolChestOffsetOfAnotherTool",
         [](DropWindow& r) {
             toolChest(
                 r,
                 [](frmToolChest* chest) {
                     chest->txtZOffset[2]->setText(QStringLiteral("-0.125"));
                 },
                 true);
         },
         "The tool offsets have been changed"},
        {"ToolChestAnotherToolSelected",
         [](DropWindow& r) {
             // The hand tool change's window: the new tool is in.
             onModal<frmDialogYesNo>([](frmDialogYesNo* change) { change->cmdYes->click(); });
             toolChest(
                 r, [](frmToolChest* chest) { chest->optSelected[1]->setChecked(true); }, true);
             ASSERT_EQ(r.state.Machine.CurrentTool, 2);
         },
         "The tool has been changed"},
        {"JogWindowTouchOffX", [](DropWindow& r) { touchOff(r, Qt::Key_X, true); },
         "The tool offsets have been changed"},
        {"JogWindowTouchOffZ", [](DropWindow& r) { touchOff(r, Qt::Key_Z, true); },
         "The tool offsets have been changed"},
        {"JogWindowZeroesZ",
         [](DropWindow& r) {
             inJogWindow(r, [](rx720Jog* jog) { jogKey(jog, Qt::Key_Z); });
             ASSERT_EQ(r.counters()[1], 0);
         },
         "The Z position has been zeroed in the jog window"},
        {"JogWindowZeroesX",
         [](DropWindow& r) {
             inJogWindow(r, [](rx720Jog* jog) { jogKey(jog, Qt::Key_X); });
             ASSERT_EQ(r.counters()[0], 0);
         },
         "The X position has been zeroed in the jog window"},
        {"UnitsSwitchedToMillimetres",
         [](DropWindow& r) {
             machineParameters(r, [](machParam* dialog) {
                 dialog->findChild<QRadioButton*>(QStringLiteral("optUnitsMetric"))->click();
             });
             ASSERT_EQ(r.state.Settings.Units, QStringLiteral("M"));
         },
         "The units have been switched"},
        {"UnitsSwitchedToMillimetresAndBack",
         [](DropWindow& r) {
             for (const char* units : {"optUnitsMetric", "optUnitsInch"})
                 machineParameters(r, [units](machParam* dialog) {
                     dialog->findChild<QRadioButton*>(QLatin1String(units))->click();
                 });
             ASSERT_EQ(r.state.Settings.Units, QStringLiteral("I"));
         },
         "The units have been switched"},
        // The machine parameters the stopped path and its resume were worked out with, changed
        // and accepted.
        {"ParametersXStepsPerRevolution", parametersSet({{"txtXLSPR", "800"}}),
         "The machine parameters have been changed"},
        {"ParametersZScrewPitch", parametersSet({{"txtZLSP", "20"}}),
         "The machine parameters have been changed"},
        {"ParametersZPolarityReversed", parametersSet({{"optZAPrev"}}),
         "The machine parameters have been changed"},
        {"ParametersXBacklash", parametersSet({{"txtXbacklash", "0.004"}}),
         "The machine parameters have been changed"},
        {"ParametersXLimitSensor", parametersSet({{"optXplus"}, {"txtXlimit", "0.6"}}),
         "The machine parameters have been changed"},
        {"ParametersTurretFitted",
         parametersSet({{"optAxis3turret"},
                        {"txtToolsPerTurret", "6"},
                        {"txtStepsPerToolStation", "5840"}}),
         "The machine parameters have been changed"},
        {"ParametersSpindleOnAxis4", parametersSet({{"optAxis4spindle"}}),
         "The machine parameters have been changed"},
        {"ParametersXStepsChangedAndBack",
         [](DropWindow& r) {
             for (const char* steps : {"800", "400"})
                 parametersSet({{"txtXLSPR", steps}})(r);
             ASSERT_EQ(r.state.Settings.XStepsInRev, 400);
         },
         "The machine parameters have been changed"},
        {"SetupFileLoaded", setupFileLoaded("z polarity = 1", "z polarity = -1", nullptr),
         "The machine parameters have been changed"},
        // What leaves the machine as the stop left it.
        {"ToolChestCancelled",
         [](DropWindow& r) {
             toolChest(
                 r,
                 [](frmToolChest* chest) {
                     chest->txtXOffset[0]->setText(QStringLiteral("0.02"));
                     chest->optSelected[1]->setChecked(true);
                 },
                 false);
         },
         nullptr},
        {"ToolChestAcceptedUnchanged",
         [](DropWindow& r) {
             toolChest(
                 r, [](frmToolChest*) {}, true);
         },
         nullptr},
        {"TouchOffCancelled", [](DropWindow& r) { touchOff(r, Qt::Key_X, false); }, nullptr},
        {"MachineParametersAcceptedUnchanged",
         [](DropWindow& r) { machineParameters(r, [](machParam*) {}); }, nullptr},
        {"ParametersThatMoveNothing",
         parametersSet({{"txtFastJS", "2500"}, {"txtOutputName1", "Mist"}, {"txtJogTapSteps", "2"}}),
         nullptr},
        {"ParametersChangedThenCancelled",
         parametersSet({{"txtXLSPR", "800"}, {"optZAPrev"}}, "cmdGlobalCancel"), nullptr},
        {"SetupFileLoadedWithTheSameMachine",
         setupFileLoaded("x steps in rev = 400", "x steps in rev = 400", nullptr), nullptr},
        {"SetupFileLoadedSetAsDefaultThenCancelled",
         setupFileLoaded("z polarity = 1", "z polarity = -1", "cmdSetDefaults",
                         "cmdGlobalCancel"),
         nullptr},
    };
    return cases;
}

class frmMainStoppedRunDrops : public ::testing::TestWithParam<size_t> {};

// Each way the operator changes the machine after the stop, through the window, makes Continue
// refuse with a box naming it and send nothing; the ways that change nothing leave Continue to
// complete the stopped line and go on.
TEST_P(frmMainStoppedRunDrops, ContinueRefusesWhatChangedTheMachineAndSendsNothing) {
    const DropCase& c = dropCases()[GetParam()];
    {
        DropWindow r;
        r.load(QString::fromLatin1(kProgram));
        runAndStop(r);
        if (HasFatalFailure())
            return;
        const size_t boxesBefore = r.prompts.boxes.size();
        // The jog window's question whether to write the tool lines into the program is
        // answered No: the program stays as it ran.
        r.prompts.onBox = [&r](const ScriptedPrompts::Box& box) {
            if (box.text.contains(QStringLiteral("Tool Meta-Commands")))
                r.prompts.answers.push_front(AnswerNo);
        };
        c.act(r);
        if (HasFatalFailure())
            return;
        r.prompts.onBox = nullptr;
        QStringList during;
        for (size_t i = boxesBefore; i < r.prompts.boxes.size(); ++i)
            during << r.prompts.boxes[i].text;
        ASSERT_FALSE(r.moving());
        const Continued done = pressContinue(r);
        if (c.why) {
            expectRefused(r, done, QLatin1String(c.why));
            if (HasFailure())
                ADD_FAILURE() << "boxes before Continue: "
                              << during.join(QStringLiteral(" | ")).toStdString();
            return;
        }
        EXPECT_EQ(done.ends, kRest)
            << squeezed(done.log).toStdString() << " boxes " << done.boxes.join('|').toStdString();
        EXPECT_TRUE(r.state.Run.RunReachedEnd) << done.boxes.join('|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, frmMainStoppedRunDrops,
                         ::testing::Range(size_t{0}, dropCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(dropCases()[info.param].name);
                         });

} // namespace
