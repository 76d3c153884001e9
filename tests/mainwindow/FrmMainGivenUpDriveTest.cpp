// A Sorvex drive given up over a fault (its box answered No), from the real main window with the
// board simulator behind COM1 and the drive simulator behind COM2. Giving the drive up is the
// session's: the operator's set-up still names the drive. The Machine Parameters' Serial Spindle
// tab shows it, a set-up saved meanwhile stores it for the next start, nothing talks to the drive
// while it is given up, and Accept brings it back on line.
//
// Each scenario prints one line, "GIVENUP|scenario|boxes|frames the drive heard".
#include "links/forms/frmSpindleMsg.h"
#include "OnModal.h"
#include "parameters/forms/machParam.h"
#include "ParametersMenu.h"
#include "ServedBoard.h"
#include "ServedSorvex.h"
#include "SorvexSimulator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <string>

namespace {

using Fault = SorvexSimulator::Fault;

const QString kProgram = QStringLiteral("G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\n"
                                        "G01 X0.45 Z-0.5 F10\r\nG00 X0.55\r\nM05\r\nM02\r\n");
const QString kSetupName = QStringLiteral("givenup.kvs");
const QString kSaveQuestion =
    QStringLiteral("  System parameters have changed!  Save as default? ");

struct GivenUpWindow : BoardClockHolder, SorvexHolder, ServedBoardWindow {
    GivenUpWindow() : SorvexHolder(boardClock), ServedBoardWindow(&boardClock) {
        connectInMachineMode();
        driveTheSpindleBySorvex(*this);
        MachineSettings& s = state.Settings;
        s.FeedholdMode = 0;
        s.SpindleSpeedPause = 0;
        s.PromptReturnToStart = false;
        s.SetupFileName = kSetupName;
        // The drive's question is answered No, the exit's save question Yes and its tool
        // question No; every other box as by default.
        prompts.onBox = [this](const ScriptedPrompts::Box& box) {
            if (spindleBox(box.text))
                prompts.answers.push_front(AnswerNo);
            else if (box.text == kSaveQuestion)
                prompts.answers.push_front(AnswerYes);
            else if (box.text.startsWith(QStringLiteral("Tool not at start.")))
                prompts.answers.push_front(AnswerNo);
        };
        // The exit saves through the same setup file as the dialog.
        w.setDefaultSetup(parameters.defaults);
        load(kProgram);
        state.Part.ProgramTested = 1;
    }
    // The drive trips (error 22) on its next start command once it has been given the speed:
    // from the M03 of a run, or from the spindle button with the speed its box asks for.
    void tripAtTheStart() {
        sorvex.clearFrames();
        sorvex.afterService([done = false](SorvexSimulator& sim) mutable {
            if (done)
                return;
            for (const QString& f : sim.frames())
                done = done || f.startsWith(QLatin1String("::01?1FVW025"));
            if (done)
                sim.injectFault(Fault::Error, 22, 1, QByteArray("CLC"));
        });
    }
    void pressSpindleButton(const QString& rpm) {
        onModal<frmSpindleMsg>([rpm](frmSpindleMsg* d) {
            d->txtSpecRpm->setText(rpm);
            d->cmdOK->click();
        });
        qobject_cast<QAbstractButton*>(widget("cmdSpindleCtrl"))->click();
    }
    // Options > Machine Parameters, the Serial Spindle tab clicked: which drive it shows; then
    // `press` is clicked (Accept, Save or Cancel). Accept also connects the board again; on a
    // machine busy enough that its probes pass unanswered, the operator gives it again.
    QString serialSpindleTab(const char* press) {
        QString shown;
        const bool again = QLatin1String(press) != QLatin1String("cmdGlobalCancel");
        for (int i = 0; i < 3 && (i == 0 || (again && state.Link.RX720InUse == 0)); ++i) {
            bool opened = false;
            onModal<machParam>([&](machParam* dialog) {
                opened = true;
                QTabBar* bar = dialog->tabs()->tabBar();
                for (int t = 0; t < bar->count(); ++t)
                    if (bar->tabText(t) == QLatin1String("Serial Spindle"))
                        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                                          bar->tabRect(t).center());
                for (const char* name : {"optNoSerialSpindle", "optSV150", "opt7300CV"}) {
                    auto* option = dialog->findChild<QRadioButton*>(QLatin1String(name));
                    if (option && option->isVisible() && option->isChecked())
                        shown = option->text();
                }
                QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(press)),
                                  Qt::LeftButton);
            });
            action("mnuOptMachParam")->trigger();
            EXPECT_TRUE(opened);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
        return shown;
    }
    // The saved set-up as the next start reads it.
    MachineSettings savedSetup() {
        SystemState next;
        RecordingUnitsLabel label;
        SetupFile file(next.Settings, next.Tools, next.Part, next.Run, next.Interpreter,
                       next.FileAccessed, label, errors, paths);
        file.SetupKVP(QStringLiteral("L"), kSetupName, QString());
        return next.Settings;
    }
    void report(const std::string& scenario, const QStringList& boxes, const QStringList& frames) {
        QStringList shown;
        for (const QString& b : boxes)
            shown << b.section(QLatin1Char('\n'), 0, 0).simplified();
        std::printf("GIVENUP|%s|%s|%s\n", scenario.c_str(),
                    shown.join(QStringLiteral(" / ")).toLocal8Bit().constData(),
                    frames.join(QLatin1Char(' ')).toLocal8Bit().constData());
        std::fflush(stdout);
    }

    ParametersMenu parameters{*this, boardClock};
};

// The word on a drive off line, as a run's M03 meets it.
bool driveOffLineBox(const QString& text) {
    return text.startsWith(QStringLiteral("The spindle drive is off line")) &&
           text.contains(QStringLiteral("The program is stopped."));
}

// How the drive was given up: at the M03 of a run, or at the spindle button.
struct GiveUpCase {
    const char* name;
    bool button;
};

class frmMainGivenUpDrive : public ::testing::TestWithParam<GiveUpCase> {
protected:
    // The drive trips at its start and its box is answered No; the drive is then reset (it
    // answers again), as the operator would before bringing it back.
    static void giveUp(GivenUpWindow& r, const GiveUpCase& c) {
        ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
        r.tripAtTheStart();
        const size_t before = r.prompts.boxes.size();
        if (c.button)
            r.pressSpindleButton(QStringLiteral("800"));
        else
            r.action("mnuRunAutoRun")->trigger();
        r.sorvex.afterService(nullptr);
        bool asked = false;
        for (const QString& b : r.prompts.textsFrom(before))
            asked = asked || spindleBox(b);
        ASSERT_TRUE(asked) << "the drive's box never came: "
                           << r.prompts.textsFrom(before).join('|').toStdString();
        ASSERT_FALSE(r.state.SpindleLink.SorvexOnline);
        ASSERT_EQ(r.state.Run.ProgramRunning, 0);
        ASSERT_EQ(r.state.Machine.SpindleState, 0);
        r.sorvex.onDrive([](SorvexSimulator& sim) {
            sim.injectFault(Fault::None);
            return 0;
        });
    }
};

// While given up: the tab shows the Sorvex drive (and Cancel leaves it given up); a run's M03
// stops the run with the word on a drive off line and the spindle button switches the spindle
// output alone, neither sending the drive a frame. Accept, with the tab as it opened, brings the
// drive back: on line, and a run turns it and reaches its end.
TEST_P(frmMainGivenUpDrive, TheSetupKeepsTheDriveAndAcceptBringsItBack) {
    const GiveUpCase c = GetParam();
    GivenUpWindow r;
    giveUp(r, c);
    if (HasFatalFailure())
        return;

    EXPECT_EQ(r.serialSpindleTab("cmdGlobalCancel").toStdString(), "Sorvex150");
    EXPECT_FALSE(r.state.SpindleLink.SorvexOnline);

    // A run: stopped at its M03, the drive told nothing.
    r.sorvex.clearFrames();
    size_t before = r.prompts.boxes.size();
    r.action("mnuRunAutoRun")->trigger();
    QStringList boxes = r.prompts.textsFrom(before);
    r.report(std::string(c.name) + "ThenM03", boxes, r.sorvex.frames());
    bool told = false;
    for (const QString& b : boxes)
        told = told || driveOffLineBox(b);
    EXPECT_TRUE(told) << boxes.join('|').toStdString();
    EXPECT_TRUE(r.sorvex.frames().isEmpty()) << r.sorvex.frames().join(' ').toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_FALSE(r.state.Run.RunReachedEnd);

    // The spindle button, on and off: the drive told nothing.
    r.sorvex.clearFrames();
    before = r.prompts.boxes.size();
    qobject_cast<QAbstractButton*>(r.widget("cmdSpindleCtrl"))->click();
    if (r.state.Machine.SpindleState != 0)
        qobject_cast<QAbstractButton*>(r.widget("cmdSpindleCtrl"))->click();
    r.report(std::string(c.name) + "ThenButton", r.prompts.textsFrom(before), r.sorvex.frames());
    EXPECT_TRUE(r.sorvex.frames().isEmpty()) << r.sorvex.frames().join(' ').toStdString();
    EXPECT_EQ(r.state.Machine.SpindleState, 0);
    EXPECT_FALSE(r.state.SpindleLink.SorvexOnline);

    // Accept, nothing changed on the page: the drive is back on line.
    r.sorvex.clearFrames();
    before = r.prompts.boxes.size();
    EXPECT_EQ(r.serialSpindleTab("cmdGlobalApply").toStdString(), "Sorvex150");
    r.report(std::string(c.name) + "ThenAccept", r.prompts.textsFrom(before), r.sorvex.frames());
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "Accept left the drive off line";
    EXPECT_EQ(r.state.Settings.SerialSpindleControl, 1);
    EXPECT_FALSE(r.sorvex.frames().isEmpty());

    // A run turns the drive at the program's speed and reaches its end.
    r.sorvex.clearFrames();
    before = r.prompts.boxes.size();
    r.action("mnuRunAutoRun")->trigger();
    boxes = r.prompts.textsFrom(before);
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << boxes.join('|').toStdString();
    bool ran = false;
    for (const QString& f : r.sorvex.frames())
        ran = ran || f.startsWith(QLatin1String("::01?1CLC21"));
    EXPECT_TRUE(ran) << r.sorvex.frames().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, frmMainGivenUpDrive,
                         ::testing::Values(GiveUpCase{"AtTheRunsM03", false},
                                           GiveUpCase{"AtTheSpindleButton", true}),
                         [](const ::testing::TestParamInfo<GiveUpCase>& info) {
                             return std::string(info.param.name);
                         });

// How the operator saves the set-up while the drive is given up.
struct SaveCase {
    const char* name;
    bool exit; // File > Exit with Yes to the save question, else the parameters' Save
};

class frmMainGivenUpDriveSaved : public ::testing::TestWithParam<SaveCase> {};

// An Accept earlier in the session has changed the parameters; the drive is then given up at a
// run's M03. The set-up saved, at the exit or with the parameters' Save, names the Sorvex drive
// for the next start.
TEST_P(frmMainGivenUpDriveSaved, TheSavedSetupNamesTheDrive) {
    const SaveCase c = GetParam();
    GivenUpWindow r;
    EXPECT_EQ(r.serialSpindleTab("cmdGlobalApply").toStdString(), "Sorvex150");
    ASSERT_NE(r.state.Settings.ParametersChanged, 0);
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    r.tripAtTheStart();
    r.action("mnuRunAutoRun")->trigger();
    r.sorvex.afterService(nullptr);
    ASSERT_FALSE(r.state.SpindleLink.SorvexOnline) << "the drive was not given up";
    ASSERT_FALSE(QFile::exists(r.parameters.setupFile.setupFilePath(kSetupName, QString())));

    const size_t before = r.prompts.boxes.size();
    if (c.exit) {
        r.action("mnuFileExit")->trigger();
        EXPECT_TRUE(r.prompts.textsFrom(before).contains(kSaveQuestion))
            << r.prompts.textsFrom(before).join('|').toStdString();
    } else {
        EXPECT_EQ(r.serialSpindleTab("cmdGlobalSave").toStdString(), "Sorvex150");
    }
    r.report(c.name, r.prompts.textsFrom(before), {});
    ASSERT_TRUE(QFile::exists(r.parameters.setupFile.setupFilePath(kSetupName, QString())))
        << r.prompts.textsFrom(before).join('|').toStdString();
    const MachineSettings saved = r.savedSetup();
    EXPECT_EQ(saved.SerialSpindleControl, 1);
    EXPECT_FALSE(saved.Teco7300CVSpindle);
}

INSTANTIATE_TEST_SUITE_P(Ways, frmMainGivenUpDriveSaved,
                         ::testing::Values(SaveCase{"AtTheExit", true},
                                           SaveCase{"WithTheParametersSave", false}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
