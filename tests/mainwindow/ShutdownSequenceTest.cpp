/*
 * Tests the exit path of ShutdownSequence: PrepareExit, QueryUnload, Unload, UnloadAllForms and
 * ShutDownAfterError. The controller, drive and window-step doubles all push their names onto one
 * shared Log in call order, so each test compares the whole sequence of steps at once. ShutdownRig
 * builds the real SetupFile and DefaultSetup over a temporary program folder, so a saved default
 * shows up as real files the test can look for. The Steps double can cancel the exit question and
 * run code at the tool question, which is how tests steer the sequence down its branches.
 */
#include "mainwindow/ShutdownSequence.h"
#include "links/ControllerLink.h"
#include "links/ControllerServices.h"
#include "links/SpindleDrive.h"
#include "platform/AppPaths.h"
#include "QuietServices.h"
#include "settings/DefaultSetup.h"
#include "settings/ErrorReporter.h"
#include "settings/SetupFile.h"
#include "SystemState.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <functional>
#include <gtest/gtest.h>
#include <QFile>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Records the controller calls the exit makes; onClose runs at the moment the port closes, so a
// test can check what already exists at that point rather than only after the whole exit.
class LoggingController final : public QuietControllerServices {
public:
    explicit LoggingController(Log& log) : log_(log) {}
    void StopJog() override { log_.push_back("StopJog"); }
    void SetDrivePower(int16_t level) override {
        log_.push_back("SetDrivePower " + std::to_string(level));
    }
    void CloseControllerPort() override {
        log_.push_back("CloseControllerPort");
        if (onClose)
            onClose();
    }
    std::function<void()> onClose;

private:
    Log& log_;
};

// Records the spindle-drive calls; a stop that waits is logged with a " wait" suffix, so the
// expected logs also show which drive's stop waits.
class LoggingDrives final : public NoSpindleDrive {
public:
    explicit LoggingDrives(Log& log) : log_(log) {}
    void svStopAndClose() override { log_.push_back("svStopAndClose"); }
    void svStopSpindle(int16_t wait) override {
        log_.push_back(wait ? "svStopSpindle wait" : "svStopSpindle");
    }
    void Teco7300_StopSpindle(bool wait) override {
        log_.push_back(wait ? "Teco7300_StopSpindle wait" : "Teco7300_StopSpindle");
    }
    void Teco7300_CloseComm() override { log_.push_back("Teco7300_CloseComm"); }

private:
    Log& log_;
};

// The exit's records and services with every step logged; the default setup is the real one
// over a throw-away program folder.
struct ShutdownRig {
    // Members are built in declaration order, so each one is declared after everything it is
    // given: paths after home, errors after state and prompts, setupFile after units, errors and
    // paths, defaults after setupFile, and exit last of all.
    TempHome home;
    AppPaths paths{home.path(), {}};
    SystemState state;
    ControllerLink link;
    SpindleDriveLink spindle;
    // The two flags handed to the exit; tests set them beforehand and read them afterwards to see
    // how a cancel or a completed unload left them.
    bool unloading = false;
    bool exitCancelled = false;
    Log log;
    ScriptedPrompts prompts;
    ErrorReporter errors{state.FileAccessed, prompts};
    RecordingUnitsLabel units;
    SetupFile setupFile{state.Settings,     state.Tools, state.Part, state.Run, state.Interpreter,
                        state.FileAccessed, units,       errors,     paths};
    DefaultSetup defaults{state.Settings, state.FileAccessed, setupFile, errors, paths};
    LoggingController controller{log};
    LoggingDrives drives{log};
    FakeFormRegistry forms;

    // The window-side steps of the exit. Each one logs its name; StopOperation also really stops
    // the run, so ProgramRunning reads 0 afterwards, and SaveDefaults writes through the real
    // DefaultSetup into the temporary folder.
    struct Steps final : ShutdownSteps {
        explicit Steps(ShutdownRig& r) : r(r) {}
        void StopOperation() override {
            r.log.push_back("StopOperation");
            r.state.Run.stop();
        }
        void CheckToolAtStart() override {
            // The cases expect running=-1 here even when the test started no run, so the value
            // logged is the one the exit itself has set before asking.
            r.log.push_back("CheckToolAtStart running=" +
                            std::to_string(r.state.Run.ProgramRunning));
            if (toolQuestion)
                toolQuestion();
        }
        void AllOutputsOff() override { r.log.push_back("AllOutputsOff"); }
        // Returning true plays a cancelled exit question; PrepareExit then returns true and stops
        // before any drive or port is closed.
        bool ConfirmExitProgram() override {
            r.log.push_back("ConfirmExitProgram");
            return cancelSave;
        }
        void SaveDefaults() override {
            r.log.push_back("SaveDefaults");
            r.defaults.SaveDefaults();
        }
        void ResetAfterStop() override { r.log.push_back("ResetAfterStop"); }
        void StorePlacement() override { r.log.push_back("StorePlacement"); }
        void SaveMRUList() override { r.log.push_back("SaveMRUList"); }
        ShutdownRig& r;
        bool cancelSave = false;
        std::function<void()> toolQuestion;
    } steps{*this};

    ShutdownSequence exit{{state.Settings, state.Machine, state.Run, link, spindle},
                          {unloading, exitCancelled},
                          controller,
                          drives,
                          steps,
                          prompts,
                          forms};

    // Looks for a file in the rig's temporary program folder, where the setup and default files
    // are written.
    bool exists(const char* name) const { return QFile::exists(home.file(name)); }
};

} // namespace

// Each case sets the mode, the drive flags and whether the controller link is in use, then
// compares the full log. For example, Machine mode with RX720InUse 1 gives StopJog, the tool
// question, AllOutputsOff, SetDrivePower 0, ConfirmExitProgram, and CloseControllerPort last. A
// Sorvex drive that is online but not the serial spindle control falls through to the TECO drive,
// whose stop waits. Drives are closed only after ConfirmExitProgram.
TEST(PrepareExit, MachineIsMadeSafeInOrderForEachModeAndDrive) {
    struct Case {
        const char* name;
        int16_t machineMode;
        bool sorvexOnline;
        int16_t serialSpindleControl;
        bool tecoSpindle;
        bool tecoPresent;
        int32_t rx720InUse;
        bool toolQuestionLeavesMachineMode; // the answer switched to Graphic mode
        Log expected;
    };
    const Case cases[] = {
        {"Graphic mode, no drive, no link",
         0,
         false,
         0,
         false,
         false,
         0,
         false,
         {"StopJog", "SetDrivePower 0", "ConfirmExitProgram"}},
        {"Machine mode asks the tool question, then outputs off",
         1,
         false,
         0,
         false,
         false,
         1,
         false,
         {"StopJog", "CheckToolAtStart running=-1", "AllOutputsOff", "SetDrivePower 0",
          "ConfirmExitProgram", "CloseControllerPort"}},
        {"outputs stay when the answer left Machine mode",
         1,
         false,
         0,
         false,
         false,
         0,
         true,
         {"StopJog", "CheckToolAtStart running=-1", "SetDrivePower 0", "ConfirmExitProgram"}},
        {"Sorvex drive on line",
         0,
         true,
         1,
         false,
         false,
         0,
         false,
         {"StopJog", "svStopSpindle", "SetDrivePower 0", "ConfirmExitProgram", "svStopAndClose"}},
        {"Sorvex on line but not the spindle control: TECO instead",
         0,
         true,
         0,
         true,
         true,
         0,
         false,
         {"StopJog", "Teco7300_StopSpindle wait", "SetDrivePower 0", "ConfirmExitProgram",
          "Teco7300_CloseComm"}},
        {"TECO chosen but not present",
         0,
         false,
         0,
         true,
         false,
         0,
         false,
         {"StopJog", "SetDrivePower 0", "ConfirmExitProgram"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShutdownRig rig;
        rig.state.Machine.MachineMode = c.machineMode;
        rig.spindle.SorvexOnline = c.sorvexOnline;
        rig.spindle.Teco7300CVPresent = c.tecoPresent;
        rig.state.Settings.SerialSpindleControl = c.serialSpindleControl;
        rig.state.Settings.Teco7300CVSpindle = c.tecoSpindle;
        rig.link.RX720InUse = c.rx720InUse;
        // The answer to the tool question leaves Machine mode, and the expected log then has no
        // AllOutputsOff, so the outputs are switched off only if Machine mode still holds after
        // the question.
        if (c.toolQuestionLeavesMachineMode)
            rig.steps.toolQuestion = [&] { rig.state.Machine.MachineMode = 0; };

        EXPECT_FALSE(rig.exit.PrepareExit());
        EXPECT_EQ(rig.log, c.expected);
        EXPECT_EQ(rig.state.Run.ProgramRunning, 0);
        // For the TECO cases the drive is marked absent once it has been closed; for every other
        // case this holds trivially.
        EXPECT_FALSE(rig.spindle.Teco7300CVPresent && c.tecoSpindle);
        EXPECT_FALSE(rig.exitCancelled);
        // No box is expected because ParametersChanged is never set here, so the exit never asks
        // about saving settings.
        EXPECT_TRUE(rig.prompts.boxes.empty());
    }
}

// Whatever operation is still under way is stopped before anything else, in Graphic mode as in
// Machine mode: a run, a typed line, an operation holding the claim (homing, a move) or lending
// it to its window (the jog window inside a run's M66), a manual operation. An idle window has
// nothing to stop.
TEST(PrepareExit, AnOperationUnderWayIsStoppedFirstInEveryMode) {
    const struct Case {
        const char* name;
        std::function<void(RunState&)> set;
    } cases[] = {
        {"a run", [](RunState& run) { run.ProgramRunning = -1; }},
        {"a typed line", [](RunState& run) { run.beginTypedLine(); }},
        {"the jog window", [](RunState& run) { run.SpecialOperation = 6; }},
    };
    for (const int16_t mode : {int16_t{0}, int16_t{1}}) {
        for (const Case& c : cases) {
            // Every kind of busy state is checked in both modes, so StopOperation must come before
            // StopJog whether or not the machine is in Machine mode.
            SCOPED_TRACE(std::string(c.name) + (mode ? " in Machine mode" : " in Graphic mode"));
            ShutdownRig rig;
            rig.state.Machine.MachineMode = mode;
            c.set(rig.state.Run);
            EXPECT_FALSE(rig.exit.PrepareExit());
            ASSERT_GE(rig.log.size(), 2u);
            EXPECT_EQ(rig.log[0], "StopOperation");
            EXPECT_EQ(rig.log[1], "StopJog");
            EXPECT_EQ(rig.state.Run.ProgramRunning, 0);
        }
    }
    // An operation that holds the claim with nothing else set (between its moves).
    for (const OperationKind kind : {OperationKind::Homing, OperationKind::Move}) {
        ShutdownRig rig;
        // The claim is declared after the rig, so it is released before the rig's run state is
        // destroyed at the end of the loop body.
        const OperationClaim claim(rig.state.Run.Operation, kind);
        EXPECT_FALSE(rig.exit.PrepareExit());
        EXPECT_EQ(rig.log.front(), "StopOperation");
    }
    {
        ShutdownRig rig;
        const OperationClaim run(rig.state.Run.Operation, OperationKind::ProgramRun);
        // The lend is declared after the claim it lends, so it is undone before the claim is
        // released.
        const OperationLend lent(rig.state.Run.Operation);
        EXPECT_FALSE(rig.exit.PrepareExit());
        EXPECT_EQ(rig.log.front(), "StopOperation");
    }
    // With nothing under way there is no StopOperation, and StopJog is the first step.
    ShutdownRig idle;
    EXPECT_FALSE(idle.exit.PrepareExit());
    EXPECT_EQ(idle.log.front(), "StopJog");
}

// Cancelling the exit question returns true, sets exitCancelled and clears unloading. The spindle
// has been stopped but its drive is not closed, and the settings question never came, because it
// follows ConfirmExitProgram.
TEST(PrepareExit, CancelledSaveQuestionKeepsTheMachineSafeAndAsksAgain) {
    ShutdownRig rig;
    rig.state.Machine.MachineMode = 1;
    rig.state.Settings.SerialSpindleControl = 1;
    rig.spindle.SorvexOnline = true;
    rig.link.RX720InUse = 1;
    rig.state.Settings.ParametersChanged = -1;
    rig.steps.cancelSave = true;
    rig.unloading = true;

    EXPECT_TRUE(rig.exit.PrepareExit());
    EXPECT_EQ(rig.log, (Log{"StopJog", "CheckToolAtStart running=-1", "AllOutputsOff",
                            "svStopSpindle", "SetDrivePower 0", "ConfirmExitProgram"}));
    EXPECT_TRUE(rig.exitCancelled);
    EXPECT_FALSE(rig.unloading);
    // The spindle is stopped but its drive stays on line; the settings were not asked about.
    EXPECT_TRUE(rig.spindle.SorvexOnline);
    EXPECT_EQ(rig.state.Settings.ParametersChanged, -1);
    EXPECT_TRUE(rig.prompts.boxes.empty());

    rig.log.clear();
    rig.steps.cancelSave = false;
    // ParametersChanged is still -1, so the second attempt now raises the settings box; this
    // queues No for it, and the log shows ResetAfterStop followed by closing the drive and the
    // port.
    rig.prompts.answer(AnswerNo);
    EXPECT_FALSE(rig.exit.QueryUnload());
    EXPECT_FALSE(rig.exitCancelled);
    EXPECT_EQ(rig.log, (Log{"StopJog", "CheckToolAtStart running=-1", "AllOutputsOff",
                            "svStopSpindle", "SetDrivePower 0", "ConfirmExitProgram",
                            "ResetAfterStop", "svStopAndClose", "CloseControllerPort"}));
    EXPECT_FALSE(rig.spindle.SorvexOnline);
}

// ParametersChanged set to -1 raises a Yes/No/Cancel box after ConfirmExitProgram. Yes saves the
// defaults and clears the flag to 0; No logs ResetAfterStop and leaves the flag at -1; Cancel
// makes PrepareExit return true with the port left open.
TEST(AskSaveDefaults, ChangedSettingsAtExit) {
    struct Case {
        const char* name;
        MsgAnswer answer;
        bool cancelled;
        bool written;
        int16_t changedAfter;
        Log expected;
    };
    const Case cases[] = {
        {"Yes writes before the port closes",
         AnswerYes,
         false,
         true,
         0,
         {"StopJog", "SetDrivePower 0", "ConfirmExitProgram", "SaveDefaults",
          "CloseControllerPort"}},
        {"No writes nothing",
         AnswerNo,
         false,
         false,
         -1,
         {"StopJog", "SetDrivePower 0", "ConfirmExitProgram", "ResetAfterStop",
          "CloseControllerPort"}},
        {"Cancel keeps the program running",
         AnswerCancel,
         true,
         false,
         -1,
         {"StopJog", "SetDrivePower 0", "ConfirmExitProgram"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShutdownRig rig;
        rig.state.Settings.SetupFileName = QStringLiteral("lathe.kvs");
        rig.state.Settings.ParametersChanged = -1;
        rig.link.RX720InUse = 1;
        bool writtenWhenPortClosed = false;
        // Captures whether both files were already on disk when the port closed, which shows that
        // saving comes before closing and not only somewhere before the end of the test.
        rig.controller.onClose = [&] {
            writtenWhenPortClosed = rig.exists("lathe.kvs") && rig.exists("fenra.def");
        };
        rig.prompts.answer(c.answer);

        EXPECT_EQ(rig.exit.PrepareExit(), c.cancelled);
        EXPECT_EQ(rig.log, c.expected);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        const ScriptedPrompts::Box& box = rig.prompts.boxes[0];
        EXPECT_EQ(box.text, "  System parameters have changed!  Save as default? ");
        EXPECT_EQ(box.buttons, MsgButtons::YesNoCancel);
        // An empty title is what the test expects for the box.
        EXPECT_EQ(box.title, ""); // the program's own title
        EXPECT_EQ(rig.state.Settings.ParametersChanged, c.changedAfter);
        EXPECT_EQ(rig.exists("lathe.kvs"), c.written);
        EXPECT_EQ(rig.exists("fenra.def"), c.written);
        EXPECT_EQ(writtenWhenPortClosed, c.written);
        EXPECT_EQ(rig.exitCancelled, c.cancelled);
    }
}

// Forms are loaded in this order, and the walk unloads from the last one loaded, skipping frmMain.
// Each unload re-enters UnloadAllForms, and unloading frmFindReplace also removes the form at
// index 0, frmSplash. frmSplash still appears only once in the list and there are exactly three
// nested calls, so the walk does not unload a form that is already gone.
TEST(UnloadAllForms, LastLoadedFirstSkippingTheMainWindowAndReentry) {
    ShutdownRig rig;
    for (const char* name : {"frmSplash", "frmMain", "frmFindReplace", "CommLog"})
        rig.forms.load(QString::fromLatin1(name));
    int nestedCalls = 0;
    rig.forms.onUnload = [&](const QString& name) {
        // A window's own unload asks for the walk again, and one takes another with it.
        ++nestedCalls;
        rig.exit.UnloadAllForms(QStringLiteral(" "));
        if (name == "frmFindReplace")
            rig.forms.unloadForm(0);
    };

    rig.exit.UnloadAllForms();
    EXPECT_EQ(rig.forms.unloaded, (std::vector<QString>{"CommLog", "frmFindReplace", "frmSplash"}));
    EXPECT_EQ(rig.forms.counts, 1); // the nested calls returned before counting
    EXPECT_EQ(nestedCalls, 3);

    // The guard is down again afterwards.
    rig.forms.onUnload = {};
    rig.forms.load(QStringLiteral("frmAbout"));
    rig.exit.UnloadAllForms();
    EXPECT_EQ(rig.forms.unloaded.back(), "frmAbout");
    EXPECT_EQ(rig.forms.formCount(), 1);
}

// A cancelled QueryUnload returns true, leaves unloading false and closes no windows. Once it is
// not cancelled it sets unloading and unloads every form but frmMain. Unload then stores the
// window placement and the recent-file list and clears unloading.
TEST(QueryUnload, FlagsAndOtherWindowsOnlyWhenNotCancelled) {
    ShutdownRig rig;
    rig.forms.load(QStringLiteral("frmMain"));
    rig.forms.load(QStringLiteral("frmFindReplace"));
    rig.steps.cancelSave = true;
    EXPECT_TRUE(rig.exit.QueryUnload());
    EXPECT_FALSE(rig.unloading);
    EXPECT_TRUE(rig.exitCancelled);
    EXPECT_TRUE(rig.forms.unloaded.empty());

    rig.steps.cancelSave = false;
    EXPECT_FALSE(rig.exit.QueryUnload());
    EXPECT_TRUE(rig.unloading);
    EXPECT_FALSE(rig.exitCancelled);
    EXPECT_EQ(rig.forms.unloaded, std::vector<QString>{"frmFindReplace"});

    rig.log.clear();
    rig.exit.Unload();
    EXPECT_EQ(rig.log, (Log{"StorePlacement", "SaveMRUList"}));
    EXPECT_FALSE(rig.unloading);
}

// The other windows are unloaded before the exit checks, whether or not the exit is then
// cancelled. The window placement and the recent-file list are stored only when the exit goes
// ahead.
TEST(ShutDownAfterError, StoresNothingOfTheWindowWhenTheExitIsCancelled) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "not cancelled");
        ShutdownRig rig;
        rig.forms.load(QStringLiteral("frmMain"));
        rig.forms.load(QStringLiteral("CommLog"));
        rig.steps.cancelSave = cancel;
        rig.exit.ShutDownAfterError();
        // The other windows go before the checks are asked.
        EXPECT_EQ(rig.forms.unloaded, std::vector<QString>{"CommLog"});
        const Log checks{"StopJog", "SetDrivePower 0", "ConfirmExitProgram"};
        Log expected = checks;
        if (!cancel) {
            expected.push_back("StorePlacement");
            expected.push_back("SaveMRUList");
        }
        EXPECT_EQ(rig.log, expected);
    }
}
