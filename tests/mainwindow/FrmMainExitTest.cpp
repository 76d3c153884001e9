/*
 * Tests the main window's ways of ending: the File menu's Exit, close(), the shutdown after a
 * reported error, and a termination signal. Each test builds a MainWindowRig and queues answers on
 * its scripted prompts before the step that asks. It then checks the recorded boxes, the window's
 * visibility and exit flags, and the files left in the rig's home folder. Answers are taken in the
 * order queued, so the queue must match the order in which questions come. A written KVORN.MRU and
 * a stored window placement are the signs that an exit went all the way through.
 */
#include "MainWindowRig.h"
#include "platform/TerminationRequest.h"
#include "settings/DefaultSetup.h"
#include "settings/SetupFile.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QTest>

namespace {
// Syncs first so that values written through another settings object are read back. A "Top" key
// means the window placement was saved, which these tests expect only from a finished exit.
bool placementStored(MainWindowRig& rig) {
    rig.placement.sync();
    return rig.placement.contains("Top");
}

// Every way of ending asks this same question about an unsaved program, with three buttons.
void expectSaveQuestion(const ScriptedPrompts::Box& box) {
    EXPECT_EQ(box.text, "Part Program not saved! Do you wish to Save now?");
    EXPECT_EQ(box.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(box.title, ""); // the program's own title
}
} // namespace

TEST(ExitCommand, CancelKeepsProgramAndWindowAndTheNextExitAsksAgain) {
    MainWindowRig rig;
    rig.w.show();
    QTest::keyClicks(rig.editor(), QStringLiteral("G00 X1")); // no name of its own

    // Cancel must leave everything in place: no exit flags left set, no recent-files file, and no
    // placement written.
    rig.prompts.answer(AnswerCancel);
    rig.action("mnuFileExit")->trigger();
    EXPECT_TRUE(rig.w.isVisible());
    EXPECT_TRUE(rig.w.ExitCancelled);
    EXPECT_FALSE(rig.w.mblnUnloading);
    EXPECT_EQ(rig.editor()->toPlainText(), "G00 X1");
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    expectSaveQuestion(rig.prompts.boxes[0]);
    EXPECT_FALSE(QFile::exists(rig.home.file("KVORN.MRU")));
    EXPECT_FALSE(placementStored(rig));

    // A Yes whose Save As is cancelled saved nothing, so the program stays as a Cancel would.
    rig.prompts.answer(AnswerYes);
    rig.action("mnuFileExit")->trigger();
    EXPECT_TRUE(rig.w.isVisible());
    EXPECT_EQ(rig.dialog.requests.size(), 1u);
    EXPECT_EQ(rig.editor()->toPlainText(), "G00 X1");

    // Gives the recent list one entry, so the file written on exit can be checked against one
    // CRLF-ended line.
    rig.state.Program.RecentFiles[1] = QStringLiteral("/cnc/a.cnc");
    rig.prompts.answer(AnswerNo);
    rig.action("mnuFileExit")->trigger();
    EXPECT_EQ(rig.prompts.boxes.size(), 3u);
    EXPECT_FALSE(rig.w.isVisible());
    EXPECT_FALSE(rig.w.ExitCancelled);
    EXPECT_FALSE(rig.w.mblnUnloading);
    EXPECT_EQ(rig.read(rig.home.file("KVORN.MRU")), "/cnc/a.cnc\r\n");
    EXPECT_TRUE(placementStored(rig));
}

// Close empties the title. Text set by the program leaves ProgramSaved true, yet a program without
// a name is still asked about.
TEST(ExitCommand, UnnamedTextAsksEvenWhenNeverEdited) {
    MainWindowRig rig;
    rig.w.show();
    rig.action("mnuFileClose")->trigger();
    EXPECT_TRUE(rig.state.Program.ProgramTitle.isEmpty());
    rig.w.setEditorText(QStringLiteral("G00 X1\r\n")); // put there by the program, no edit
    EXPECT_TRUE(rig.state.Program.ProgramSaved);
    rig.prompts.answer(AnswerNo);
    // Answering No lets close() accept the event and return true.
    EXPECT_TRUE(rig.w.close());
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    expectSaveQuestion(rig.prompts.boxes[0]);
}

TEST(ExitCommand, ChangedSettingsAreSavedAsDefaultAndMachineModeAsksForTheTool) {
    MainWindowRig rig;
    RecordingUnitsLabel units;
    // A real SetupFile and DefaultSetup over the rig's state, so that saving as default writes
    // real files into the home folder.
    SetupFile setupFile{rig.state.Settings,
                        rig.state.Tools,
                        rig.state.Part,
                        rig.state.Run,
                        rig.state.Interpreter,
                        rig.state.FileAccessed,
                        units,
                        rig.errors,
                        rig.paths};
    DefaultSetup defaults{rig.state.Settings, rig.state.FileAccessed, setupFile, rig.errors,
                          rig.paths};
    rig.w.setDefaultSetup(defaults);
    rig.w.show();
    rig.state.Settings.SetupFileName = QStringLiteral("lathe.kvs");
    // Any nonzero value marks the settings as changed; Cancel must leave the -1 as it is.
    rig.state.Settings.ParametersChanged = -1;

    // Graphic mode: the settings question is the only one.
    rig.prompts.answer(AnswerCancel);
    EXPECT_FALSE(rig.w.close());
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "  System parameters have changed!  Save as default? ");
    EXPECT_EQ(rig.state.Settings.ParametersChanged, -1);
    EXPECT_FALSE(QFile::exists(rig.home.file("lathe.kvs")));

    // Machine mode with the tool away from the start: the tool question comes first.
    rig.state.Machine.MachineMode = 1;
    rig.state.Machine.mxpos = 1.0f;
    rig.prompts.answer(AnswerNo);  // no return to the start
    rig.prompts.answer(AnswerYes); // save as default
    EXPECT_TRUE(rig.w.close());
    ASSERT_EQ(rig.prompts.boxes.size(), 3u);
    EXPECT_EQ(rig.prompts.boxes[1].text, "Tool not at start. Auto return to start?");
    EXPECT_EQ(rig.state.Run.ProgramRunning, 0);
    EXPECT_EQ(rig.state.Settings.ParametersChanged, 0);
    EXPECT_TRUE(rig.read(rig.home.file("lathe.kvs")).contains("units ="));
    // The default file holds two CRLF-ended lines, the second being the setup file's name.
    EXPECT_EQ(rig.read(rig.home.file("fenra.def")), "2.0\r\nlathe.kvs\r\n");
}

TEST(ErrorShutDown, EndsTheProgramEvenWhenTheExitIsCancelled) {
    // Runs once with the save question cancelled and once with it answered. The shutdown hook must
    // run exactly once either way, while the recent files and placement are written only when the
    // exit was not cancelled.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "not cancelled");
        MainWindowRig rig;
        int ended = 0;
        rig.w.registerShutdownHook(rig.errors, [&] { ++ended; });
        rig.w.show();
        // Another top-level window that must be hidden before the save question comes.
        QWidget other;
        other.setObjectName(QStringLiteral("frmAbout"));
        other.show();
        QTest::keyClicks(rig.editor(), QStringLiteral("G00 X1"));

        // The first box is the error report's offer of recovery; the second is the save question.
        rig.prompts.answer(AnswerNo); // no recovery
        rig.prompts.answer(cancel ? AnswerCancel : AnswerNo);
        rig.errors.ReportError(5, QStringLiteral("frmMain.Test ( )"), QStringLiteral("broken"));

        EXPECT_EQ(ended, 1);
        ASSERT_EQ(rig.prompts.boxes.size(), 2u);
        expectSaveQuestion(rig.prompts.boxes[1]);
        EXPECT_FALSE(other.isVisible()); // the other windows went first
        EXPECT_EQ(QFile::exists(rig.home.file("KVORN.MRU")), !cancel);
        EXPECT_EQ(placementStored(rig), !cancel);
    }
}

TEST(SystemRequest, TerminationSignalClosesTheWindowLikeExit) {
    MainWindowRig rig;
    TerminationRequest termination;
    // The window's slot is connected before the counting lambda, and Qt calls slots in connection
    // order. So once the counter reaches 1, the window has already had the request.
    QObject::connect(&termination, &TerminationRequest::requested, &rig.w,
                     &frmMain::closeOnSystemRequest);
    rig.w.show();

    // Ignored while an exit is under way: once the request has reached the window (the
    // window's own slot runs first), it still stands.
    int delivered = 0;
    QObject::connect(&termination, &TerminationRequest::requested, [&delivered] { ++delivered; });
    // While mblnUnloading is set, the request is dropped: no prompt, and the window stays open.
    rig.w.mblnUnloading = true;
    std::raise(SIGTERM);
    // The signal is delivered on a later turn of the event loop, so the test waits instead of
    // checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered == 1; }, 60000));
    EXPECT_TRUE(rig.w.isVisible());
    EXPECT_TRUE(rig.prompts.boxes.empty());

    rig.w.mblnUnloading = false;
    QTest::keyClicks(rig.editor(), QStringLiteral("G00 X1"));
    rig.prompts.answer(AnswerCancel);
    std::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.prompts.boxes.empty(); }, 60000));
    EXPECT_TRUE(rig.w.isVisible());

    // The third request, with No queued, closes the window and writes the recent files as Exit
    // does.
    rig.prompts.answer(AnswerNo);
    std::raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.w.isVisible(); }, 60000));
    EXPECT_TRUE(QFile::exists(rig.home.file("KVORN.MRU")));
}
