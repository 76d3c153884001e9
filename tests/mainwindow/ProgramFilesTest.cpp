/*
 * Tests the program file commands (New, Open, Close, Save, Save As, recent files, dropped files,
 * the exit and discard questions, DXF import and print) against a FilesRig. Each scripted answer
 * is queued before the command and taken by the next question or file dialog. Each question asked
 * is recorded in prompts.boxes, so a test checks both what was asked and what changed. A
 * std::nullopt dialog answer stands for a cancelled dialog. The editor text and caption live in
 * rig.view, and the state the commands update lives in state.Program.
 */
#include "FileSizeLimit.h"
#include "FilesRig.h"

#include <gtest/gtest.h>

namespace {
// The discard question. The exit question uses other wording, which ConfirmExitProgram's test
// passes in.
const QString kNotSaved = QStringLiteral("Part program not saved! Save now?");

// Every save question is Yes/No/Cancel with a question icon and an empty title. Only the text
// differs between discard and exit.
void expectNotSavedQuestion(const ScriptedPrompts::Box& box, const QString& text = kNotSaved) {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(box.icon, MsgIcon::Question);
    EXPECT_EQ(box.title, "");
}
} // namespace

// No question is asked when the program is marked saved, when it is untitled with only blanks, or
// when it is AUTORUN.TMP and empty. Those last two return true yet stay unsaved. Untitled with Yes
// goes through Save As, and the result follows whether that dialog gives a file.
TEST(ConfirmDiscardProgram, Decisions) {
    struct Case {
        const char* name;
        bool saved;
        const char* title;
        const char* caption;
        const char* text;
        std::optional<MsgAnswer> answer;
        bool saveAsChooses; // the Save As dialog gives a file, else it is cancelled
        bool result;
        bool savedAfter;
    } cases[] = {
        {"saved", true, "PART1.CNC", "PART1.CNC", "G00", {}, false, true, true},
        {"untitled, blanks only", false, "", "<UNTITLED>", "   ", {}, false, true, false},
        {"autorun, empty", false, "AUTORUN.TMP", "PART1.CNC", "", {}, false, true, false},
        {"named, No", false, "PART1.CNC", "PART1.CNC", "G00", AnswerNo, false, true, false},
        {"named, Cancel", false, "PART1.CNC", "PART1.CNC", "G00", AnswerCancel, false, false,
         false},
        {"named, Yes", false, "PART1.CNC", "PART1.CNC", "G00", AnswerYes, false, true, true},
        {"untitled, Yes, Save As cancelled", false, "", "<UNTITLED>", "G00", AnswerYes, false,
         false, false},
        {"untitled, Yes, Save As chosen", false, "", "<UNTITLED>", "G00", AnswerYes, true, true,
         true},
    };
    // A fresh rig per case, so a queued answer that a case does not consume cannot reach the next
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilesRig rig;
        ProgramText& p = rig.state.Program;
        p.ProgramSaved = c.saved;
        p.ProgramTitle = QString::fromLatin1(c.title);
        // The path is set even for untitled rows, so a named Yes has a file to write to.
        p.ProgramPath = rig.home.file("part1.cnc");
        rig.view.caption = QString::fromLatin1(c.caption);
        rig.view.text = QString::fromLatin1(c.text);
        if (c.answer)
            rig.prompts.answer(*c.answer);
        if (c.saveAsChooses)
            rig.dialog.answer(rig.home.file("new.cnc"));
        EXPECT_EQ(rig.files.ConfirmDiscardProgram(), c.result);
        EXPECT_EQ(p.ProgramSaved, c.savedAfter);
        // Exactly one box when an answer was queued, none otherwise. This proves that the cases
        // without an answer never asked.
        ASSERT_EQ(rig.prompts.boxes.size(), c.answer ? 1u : 0u);
        if (c.answer)
            expectNotSavedQuestion(rig.prompts.boxes[0]);
    }
}

// The file is created, then the path is pointed into a folder that does not exist. The Yes
// therefore attempts a save that fails, and the discard is refused like a Cancel, with the error
// as a second box.
TEST(ConfirmDiscardProgram, FailedSaveCountsAsCancel) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00\r\n"));
    p.ProgramPath = rig.home.file("no-folder/part1.cnc");
    p.ProgramSaved = false;
    rig.prompts.answer(AnswerYes); // save now
    EXPECT_FALSE(rig.files.ConfirmDiscardProgram());
    EXPECT_FALSE(p.ProgramSaved);
    ASSERT_EQ(rig.prompts.boxes.size(), 2u);
    EXPECT_EQ(rig.prompts.boxes[1].text, "Cannot save " + p.ProgramPath + ": Path not found.");
}

// An <UNTITLED> caption with text is treated as unsaved even with ProgramSaved set. Cancel leaves
// the text, the tool marks and the line status, which a completed New resets to "0".
TEST(NewCommand, AsksForUnnamedTextAndCancelChangesNothing) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    rig.view.caption = QStringLiteral("<UNTITLED>");
    rig.view.text = QStringLiteral("G00 X1\r\n");
    p.ProgramSaved = true; // never edited, yet unnamed text counts as unsaved
    rig.markToolsUsed();
    rig.prompts.answer(AnswerCancel);
    rig.files.New();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    expectNotSavedQuestion(rig.prompts.boxes[0]);
    EXPECT_EQ(rig.view.text, "G00 X1\r\n");
    EXPECT_TRUE(rig.anyToolUsed());
    EXPECT_EQ(rig.commandView.lineStat, "7");

    // Yes whose Save As is cancelled keeps the program too.
    rig.prompts.answer(AnswerYes);
    rig.files.New();
    EXPECT_EQ(rig.view.text, "G00 X1\r\n");
    EXPECT_EQ(rig.dialog.requests.size(), 1u);
    EXPECT_FALSE(p.ProgramSaved);
}

// load2(0) fills the line list first, so the test can show that New's No clears the line count
// too, unlike Close.
TEST(NewCommand, NoEmptiesTheProgram) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00\r\nM02\r\n"));
    ASSERT_EQ(rig.loader.load2(0), 0);
    p.ProgramSaved = false;
    // Set so the test can check that New also clears the file dialog's remembered name.
    rig.files.dialogState().FileName = p.ProgramPath;
    rig.markToolsUsed();
    rig.prompts.answer(AnswerNo);
    rig.files.New();
    EXPECT_EQ(rig.view.text, "");
    EXPECT_EQ(p.ProgramPath, "");
    EXPECT_EQ(p.ProgramTitle, "");
    EXPECT_EQ(rig.view.caption, "<UNTITLED>");
    EXPECT_EQ(rig.commandView.lineStat, "0");
    EXPECT_EQ(p.ProgramLineCount, 0);
    EXPECT_TRUE(p.ProgramSaved);
    EXPECT_FALSE(rig.anyToolUsed());
    EXPECT_EQ(rig.files.dialogState().FileName, "");
    // A single redraw of the picture, no restore.
    EXPECT_EQ(rig.commandView.pictureCalls, std::vector<QString>{"redraw"});

    // A saved program is replaced without a question.
    rig.prompts.boxes.clear();
    rig.files.New();
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

// Open starts in the home folder's cnc subfolder when there is one. The title is upper-cased while
// ShortFileName keeps the file's own case. The file goes to the top of the recent list (index 1).
TEST(OpenCommand, OpensTheChosenFileFromTheCncFolder) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    QDir(rig.home.path()).mkdir(QStringLiteral("cnc"));
    const QString chosen = rig.write(QStringLiteral("cnc/Part1.cnc"), "G00 X1\r\nM02\r\n");
    rig.markToolsUsed();
    rig.dialog.answer(chosen);
    rig.files.Open();

    ASSERT_EQ(rig.dialog.requests.size(), 1u);
    const FileDialogRequest& r = rig.dialog.requests[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.filter, "CNC Files (*.cnc)|*.cnc|All Files (*.*)|*.*");
    EXPECT_EQ(r.initialFolder, rig.home.file("cnc"));
    EXPECT_EQ(rig.view.text, "G00 X1\r\nM02\r\n");
    EXPECT_EQ(p.ProgramPath, chosen);
    EXPECT_EQ(p.ProgramTitle, "PART1.CNC");
    EXPECT_EQ(rig.view.caption, "PART1.CNC");
    EXPECT_EQ(p.ShortFileName, "Part1.cnc");
    EXPECT_TRUE(p.ProgramSaved);
    EXPECT_EQ(p.LineEdited, 0);
    EXPECT_EQ(rig.commandView.lineStat, "0");
    EXPECT_FALSE(rig.anyToolUsed());
    EXPECT_EQ(p.RecentFiles[1], chosen);
    // Open restores the picture with loading=1. The recent-file and dropped-file routes pass
    // loading=0.
    EXPECT_EQ(rig.commandView.pictureCalls, std::vector<QString>{"restore loading=1"});
    rig.expectOpenedAt(1);
    EXPECT_FALSE(p.FileLoading);
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

TEST(OpenCommand, CancelKeepsTheProgramAndALaterSaveWritesTheCurrentFile) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    const QString first = rig.write(QStringLiteral("first.cnc"), "G00\r\n");
    rig.dialog.answer(first);
    rig.files.Open();
    rig.write(QStringLiteral("other.cnc"), "G01\r\n");

    // A cancelled dialog leaves the first file in place. The next Save still writes to it, never
    // to the file the dialog had last been able to offer.
    rig.dialog.answer(std::nullopt);
    rig.files.Open();
    EXPECT_EQ(p.ProgramPath, first);
    EXPECT_EQ(rig.view.caption, "FIRST.CNC");
    EXPECT_EQ(rig.dialog.requests[1].fileName, first); // the dialog offers the last choice

    rig.view.text = QStringLiteral("G00 X2\r\n");
    p.ProgramSaved = false;
    rig.files.Save();
    EXPECT_EQ(rig.read(first), "G00 X2\r\n");
    EXPECT_EQ(rig.read(rig.home.file("other.cnc")), "G01\r\n");
}

// Cancel at the save question stops the command before any file dialog.
TEST(OpenCommand, UnsavedProgramAnsweredCancelShowsNoDialog) {
    FilesRig rig;
    rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00\r\n"));
    rig.state.Program.ProgramSaved = false;
    rig.prompts.answer(AnswerCancel);
    rig.files.Open();
    EXPECT_TRUE(rig.dialog.requests.empty());
    EXPECT_EQ(rig.commandView.lineStat, "7");
}

// A chosen untitled.tmp shows <UNTITLED> but leaves ProgramTitle as it was. OpenProgramFile
// instead sets the title to <UNTITLED>.
TEST(OpenCommand, UntitledTmpShowsUntitledAndKeepsTheTitle) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    p.ProgramTitle = QStringLiteral("OLD.CNC");
    const QString chosen = rig.write(QStringLiteral("untitled.tmp"), "G00\r\n");
    rig.dialog.answer(chosen);
    rig.files.Open();
    EXPECT_EQ(rig.view.caption, "<UNTITLED>");
    EXPECT_EQ(p.ProgramTitle, "OLD.CNC");
    EXPECT_EQ(p.ProgramPath, chosen);
    // Without a CNC folder the dialog starts in the program folder.
    EXPECT_EQ(rig.dialog.requests[0].initialFolder, rig.home.path());
}

// A file that no longer exists is reported by path. Path, text, caption and recent list stay
// untouched.
TEST(OpenCommand, MissingFileIsReportedAndChangesNothing) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00\r\n"));
    const QString missing = rig.home.file("gone.cnc");
    rig.dialog.answer(missing);
    rig.files.Open();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "File not found: " + missing);
    EXPECT_EQ(p.ProgramPath, rig.home.file("part1.cnc"));
    EXPECT_EQ(rig.view.text, "G00\r\n");
    EXPECT_EQ(rig.view.caption, "PART1.CNC");
    EXPECT_EQ(p.RecentFiles[1], "");
}

TEST(OpenCommand, AFileThatFailsToLoadDoesNotGoToTheTopOfTheRecentFiles) {
    // The file is there when it is chosen and gone when the load reads it.
    for (const bool recent : {false, true}) {
        SCOPED_TRACE(recent ? "recent file" : "Open");
        FilesRig rig;
        ProgramText& p = rig.state.Program;
        const QString kept = rig.write(QStringLiteral("kept.cnc"), "G00\r\n");
        const QString vanishing = rig.write(QStringLiteral("vanishing.cnc"), "G01\r\n");
        p.RecentFiles[1] = kept;
        p.RecentFiles[2] = vanishing;
        // The hook runs when the load takes the rig's lock, after the file was chosen. The load
        // therefore finds the file gone. Both the menu and the recent-file route must leave the
        // recent order as it was.
        rig.lock.onLock = [&] { QFile::remove(vanishing); };
        if (recent) {
            rig.files.OpenRecent(2);
        } else {
            rig.dialog.answer(vanishing);
            rig.files.Open();
        }
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(p.RecentFiles[1], kept);
        EXPECT_EQ(p.RecentFiles[2], vanishing);
        EXPECT_NE(p.ProgramPath, vanishing);
    }
}

// Close clears the tool marks before its question, so even a Cancel clears them.
TEST(CloseCommand, EmptiesTheEditorButKeepsTheLineList) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00\r\nM02\r\n"));
    ASSERT_EQ(rig.loader.load2(0), 0);
    p.ProgramSaved = false;
    rig.markToolsUsed();
    rig.prompts.answer(AnswerCancel);
    rig.files.Close();
    EXPECT_EQ(rig.view.text, "G00\r\nM02\r\n");
    EXPECT_FALSE(rig.anyToolUsed()); // cleared even on Cancel

    // The No empties the editor and name, but ProgramLineCount stays 2 and ProgramSaved stays
    // false. New, by contrast, sets both.
    rig.prompts.answer(AnswerNo);
    rig.files.Close();
    EXPECT_EQ(rig.view.text, "");
    EXPECT_EQ(p.ProgramPath, "");
    EXPECT_EQ(p.ProgramTitle, "");
    EXPECT_EQ(rig.view.caption, "<UNTITLED>");
    EXPECT_EQ(rig.commandView.lineStat, "0");
    EXPECT_EQ(p.ProgramLineCount, 2);
    EXPECT_FALSE(p.ProgramSaved);
}

// Saving a named program writes the editor text in place. The empty lock call list shows no load
// ran afterwards, and focus goes back to the editor once.
TEST(SaveCommand, NamedProgramIsWrittenInPlaceAndNotReloaded) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00\r\n"));
    rig.view.text = QStringLiteral("G00 X5\r\n");
    p.ProgramSaved = false;
    rig.files.Save();
    EXPECT_EQ(rig.read(p.ProgramPath), "G00 X5\r\n");
    EXPECT_TRUE(p.ProgramSaved);
    EXPECT_FALSE(p.NoReloadAfterSave);
    EXPECT_TRUE(rig.lock.calls.empty()); // no load ran
    EXPECT_EQ(rig.commandView.focusCalls, 1);
}

// These titles have no file of their own, so Save opens a save dialog whose filter offers only CNC
// files.
TEST(SaveCommand, ProgramsWithoutAFileOfTheirOwnGoToSaveAs) {
    for (const char* title : {"AUTORUN.TMP", "UNTITLED.TMP", "<UNTITLED>"}) {
        SCOPED_TRACE(title);
        FilesRig rig;
        rig.named(QString::fromLatin1(title), QStringLiteral("G00\r\n"));
        rig.files.Save();
        ASSERT_EQ(rig.dialog.requests.size(), 1u);
        EXPECT_TRUE(rig.dialog.requests[0].save);
        EXPECT_EQ(rig.dialog.requests[0].filter, "CNC Files (*.cnc)|*.cnc");
    }
}

// Save As keeps the typed case in ProgramTitle (Shaft.cnc) but upper-cases the caption
// (SHAFT.CNC).
TEST(SaveAsCommand, WritesRenamesAndAddsToRecentFiles) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    rig.view.caption = QStringLiteral("<UNTITLED>");
    rig.view.text = QStringLiteral("G00 X1\r\n");
    p.ProgramSaved = false;
    const QString target = rig.home.file("Shaft.cnc");
    rig.dialog.answer(target);
    EXPECT_EQ(rig.files.SaveAs(), ProgramFileCommands::SaveAsResult::Saved);
    EXPECT_EQ(rig.read(target), "G00 X1\r\n");
    EXPECT_EQ(p.ProgramPath, target);
    EXPECT_EQ(p.ProgramTitle, "Shaft.cnc");
    EXPECT_EQ(rig.view.caption, "SHAFT.CNC");
    EXPECT_EQ(p.RecentFiles[1], target);
    EXPECT_TRUE(p.ProgramSaved);
    EXPECT_EQ(rig.commandView.focusCalls, 1);
}

// Three refusals: an empty editor shows no dialog, No to the overwrite question returns Cancelled,
// and a write into a missing folder returns Failed. Each leaves name, title and file as they were.
TEST(SaveAsCommand, EmptyEditorOverwriteNoAndFailedWriteKeepTheProgram) {
    {
        SCOPED_TRACE("empty editor");
        FilesRig rig;
        rig.files.SaveAs();
        EXPECT_TRUE(rig.dialog.requests.empty());
    }
    {
        SCOPED_TRACE("existing file, No");
        FilesRig rig;
        ProgramText& p = rig.state.Program;
        rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00\r\n"));
        const QString other = rig.write(QStringLiteral("other.cnc"), "OLD\r\n");
        rig.dialog.answer(other);
        rig.prompts.answer(AnswerNo);
        EXPECT_EQ(rig.files.SaveAs(), ProgramFileCommands::SaveAsResult::Cancelled);
        EXPECT_EQ(rig.prompts.boxes[0].text, "File already exists! Overwrite?");
        EXPECT_EQ(rig.read(other), "OLD\r\n");
        EXPECT_EQ(p.ProgramPath, rig.home.file("part1.cnc"));
        EXPECT_EQ(p.ProgramTitle, "PART1.CNC");
    }
    {
        SCOPED_TRACE("failed write");
        FilesRig rig;
        ProgramText& p = rig.state.Program;
        rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00\r\n"));
        p.ProgramSaved = false;
        rig.dialog.answer(rig.home.file("no-folder/x.cnc"));
        EXPECT_EQ(rig.files.SaveAs(), ProgramFileCommands::SaveAsResult::Failed);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.prompts.boxes[0].text,
                  "Cannot save " + rig.home.file("no-folder/x.cnc") + ": Path not found.");
        EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::OkOnly);
        EXPECT_EQ(p.ProgramPath, rig.home.file("part1.cnc"));
        EXPECT_EQ(p.ProgramTitle, "PART1.CNC");
        EXPECT_EQ(rig.view.caption, "PART1.CNC");
        EXPECT_FALSE(p.ProgramSaved);
        EXPECT_EQ(p.RecentFiles[1], "");
    }
}

// Entry 2 moves to index 1 and the old first entry drops to 2. The tool prompt is rearmed. The
// dialog state and FileAccessed follow the opened file and its folder.
TEST(RecentFileCommand, OpensTheEntryAndMovesItToTheTop) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    QDir(rig.home.path()).mkdir(QStringLiteral("jobs"));
    const QString a = rig.write(QStringLiteral("a.cnc"), "G00\r\n");
    const QString b = rig.write(QStringLiteral("jobs/b.cnc"), "G01 X1\r\n");
    p.RecentFiles[1] = a;
    p.RecentFiles[2] = b;
    rig.loader.ToolPromptShown = true;
    rig.markToolsUsed();
    rig.files.OpenRecent(2);
    EXPECT_EQ(rig.view.text, "G01 X1\r\n");
    EXPECT_EQ(p.ProgramPath, b);
    EXPECT_EQ(p.ProgramTitle, "B.CNC");
    EXPECT_EQ(rig.view.caption, "B.CNC");
    EXPECT_EQ(p.RecentFiles[1], b);
    EXPECT_EQ(p.RecentFiles[2], a);
    EXPECT_FALSE(rig.loader.ToolPromptShown); // the tool question comes again
    EXPECT_EQ(rig.files.dialogState().InitDir, rig.home.file("jobs"));
    EXPECT_EQ(rig.files.dialogState().FileName, b);
    EXPECT_EQ(rig.state.FileAccessed, b);
    EXPECT_FALSE(rig.anyToolUsed());
    EXPECT_EQ(rig.commandView.pictureCalls, std::vector<QString>{"restore loading=0"});
    rig.expectOpenedAt(1);
}

// A missing recent file gets its own message format with an exclamation icon. The tool marks are
// cleared even though nothing opens.
TEST(RecentFileCommand, DeletedFileAndCancelLeaveTheProgram) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00\r\n"));
    const QString gone = rig.home.file("gone.cnc");
    p.RecentFiles[1] = gone;
    rig.markToolsUsed();
    rig.files.OpenRecent(1);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "frmMain.mnuFileMRU ( ) - " + gone + " : File not found");
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(rig.prompts.boxes[0].title, "");
    EXPECT_EQ(rig.view.text, "G00\r\n");
    EXPECT_FALSE(rig.anyToolUsed());

    p.RecentFiles[1] = rig.write(QStringLiteral("b.cnc"), "G01\r\n");
    p.ProgramSaved = false;
    rig.markToolsUsed();
    rig.prompts.answer(AnswerCancel);
    rig.files.OpenRecent(1);
    EXPECT_EQ(rig.view.text, "G00\r\n");
    // The tool marks are cleared before the save question, so the Cancel does not bring them back.
    EXPECT_FALSE(rig.anyToolUsed()); // cleared before the question
    rig.prompts.boxes.clear();
    // Indices 0 and 5 ask and report nothing, although the program is still unsaved.
    rig.files.OpenRecent(0);
    rig.files.OpenRecent(5);
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

// OpenProgramFile skips the save question and the recent list and returns 0 on success. It points
// the dialog at the file's folder.
TEST(OpenProgramFile, NoQuestionNoRecentEntryAndTheDialogStartsAtTheFile) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00\r\n"));
    p.ProgramSaved = false;
    QDir(rig.home.path()).mkdir(QStringLiteral("a-long-folder-name"));
    const QString dropped =
        rig.write(QStringLiteral("a-long-folder-name/untitled.tmp"), "G01 Z1\r\n");
    EXPECT_EQ(rig.files.OpenProgramFile(dropped), 0);
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_EQ(rig.view.text, "G01 Z1\r\n");
    EXPECT_EQ(rig.view.caption, "<UNTITLED>");
    EXPECT_EQ(p.ProgramTitle, "<UNTITLED>");
    EXPECT_EQ(p.RecentFiles[1], "");
    EXPECT_FALSE(p.ProgramSaved); // the callers set it
    EXPECT_EQ(rig.files.dialogState().InitDir, rig.home.file("a-long-folder-name"));
    EXPECT_EQ(rig.files.dialogState().FileName, dropped);
    EXPECT_EQ(rig.commandView.pictureCalls, std::vector<QString>{"restore loading=0"});

    // A missing file returns Err::FileNotFound and keeps the previous path and short name.
    EXPECT_EQ(rig.files.OpenProgramFile(rig.home.file("gone.cnc")), Err::FileNotFound);
    EXPECT_EQ(p.ProgramPath, dropped);
    EXPECT_EQ(p.ShortFileName, "untitled.tmp");
}

// ConfirmExitProgram returns true when the exit is to be called off. An empty caption counts as
// unsaved even with ProgramSaved set. Yes on an untitled program whose Save As is cancelled also
// calls it off.
TEST(ConfirmExitProgram, SaveQuestionOfAnExit) {
    struct Case {
        const char* name;
        const char* title;
        const char* caption;
        bool saved;
        std::optional<MsgAnswer> answer;
        bool cancelled;
    } cases[] = {
        {"saved", "PART1.CNC", "PART1.CNC", true, {}, false},
        {"unnamed text counts as unsaved", "PART1.CNC", "", true, AnswerNo, false},
        {"Cancel", "PART1.CNC", "PART1.CNC", false, AnswerCancel, true},
        {"Yes, Save As cancelled", "", "<UNTITLED>", false, AnswerYes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilesRig rig;
        ProgramText& p = rig.state.Program;
        p.ProgramTitle = QString::fromLatin1(c.title);
        rig.view.caption = QString::fromLatin1(c.caption);
        rig.view.text = QStringLiteral("G00\r\n");
        p.ProgramSaved = c.saved;
        if (c.answer)
            rig.prompts.answer(*c.answer);
        EXPECT_EQ(rig.files.ConfirmExitProgram(), c.cancelled);
        ASSERT_EQ(rig.prompts.boxes.size(), c.answer ? 1u : 0u);
        if (c.answer)
            expectNotSavedQuestion(
                rig.prompts.boxes[0],
                QStringLiteral("Part Program not saved! Do you wish to Save now?"));
    }
}

// The default launcher's DXF import raises nothing. Error 364 is passed over silently. Any other
// error is shown with its number and text under an OK/Cancel box.
TEST(ImportDxf, ErrorsOtherThanASelfClosingWindowAreShown) {
    FilesRig rig;
    rig.files.ImportDxf();
    rig.launchers.dxf = {364, QStringLiteral("Object was unloaded")};
    rig.files.ImportDxf();
    EXPECT_TRUE(rig.prompts.boxes.empty());
    rig.launchers.dxf = {7, QStringLiteral("Out of memory")};
    rig.files.ImportDxf();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "Error #7\r\nOut of memory");
    EXPECT_EQ(rig.prompts.boxes[0].title, "DXF Import Error");
    EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
    rig.files.Print();
    EXPECT_EQ(rig.launchers.printCalls, 1);

    // Launchers that are unavailable explain themselves with one box per command.
    UnavailableWindowLaunchers unavailable(rig.prompts);
    rig.files.setLaunchers(unavailable);
    rig.files.ImportDxf();
    rig.files.Print();
    ASSERT_EQ(rig.prompts.boxes.size(), 3u);
    EXPECT_EQ(rig.prompts.boxes[1].text, "The DXF import is not available.");
    EXPECT_EQ(rig.prompts.boxes[2].text, "Printing is not available.");
}

namespace {
// About 10,000 characters of program.
QString longProgram() {
    QString text;
    for (int i = 0; i < 500; ++i)
        text += QStringLiteral("G01 X1.2345 Z-%1\r\n").arg(i, 4, 10, QLatin1Char('0'));
    return text;
}
} // namespace

// With this Qt a buffered save past a full disk cut the program and marked it saved.
TEST(SaveCommand, SaveThatDoesNotFitIsReportedAndKeepsTheOldFileAndTheUnsavedMark) {
    // The save runs under a 4096-byte file size limit, so the write cannot fit. The error names
    // the system's cause. ProgramSaved stays false, so a later discard still asks.
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00 X0\r\nM02\r\n"));
    rig.view.text = longProgram();
    ASSERT_GT(rig.view.text.size(), 9000);
    p.ProgramSaved = false;
    EXPECT_TRUE(underFileSizeLimit(4096, [&] {
        rig.files.Save();
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        // The cause as the system gave it, not a guess from the folder.
        EXPECT_EQ(rig.prompts.boxes[0].text, "Cannot save " + p.ProgramPath + ": File too large.");
        EXPECT_FALSE(p.ProgramSaved);
        // So the next command that would drop the text still asks.
        rig.prompts.answer(AnswerCancel);
        EXPECT_FALSE(rig.files.ConfirmDiscardProgram());
    }));
    // After the limit is lifted, the old two-line file is intact.
    EXPECT_EQ(rig.read(p.ProgramPath), "G00 X0\r\nM02\r\n");
}

// A Save As that does not fit returns Failed, keeps the old path and leaves no target file behind.
TEST(SaveAsCommand, SaveAsThatDoesNotFitIsReportedAndKeepsTheOldName) {
    FilesRig rig;
    ProgramText& p = rig.state.Program;
    rig.named(QStringLiteral("part1.cnc"), QStringLiteral("G00 X0\r\n"));
    rig.view.text = longProgram();
    p.ProgramSaved = false;
    const QString target = rig.home.file("Shaft.cnc");
    rig.dialog.answer(target);
    EXPECT_TRUE(underFileSizeLimit(4096, [&] {
        EXPECT_EQ(rig.files.SaveAs(), ProgramFileCommands::SaveAsResult::Failed);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        // Not "Permission denied": the folder may be written, the file did not fit.
        EXPECT_EQ(rig.prompts.boxes[0].text, "Cannot save " + target + ": File too large.");
        EXPECT_EQ(p.ProgramPath, rig.home.file("part1.cnc"));
        EXPECT_FALSE(p.ProgramSaved);
    }));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(rig.read(rig.home.file("part1.cnc")), "G00 X0\r\n");
}

TEST(SaveCommands, TextOutsideWindows1252IsSavedOnlyWhenTheOperatorAgrees) {
    const QString text = QString::fromUtf8("G00 X1\r\n(\u03A9 ROUGH)\r\n(\u0416)\r\nM02\r\n");
    const QString question =
        QString::fromUtf8("Line 2 holds characters that a program file cannot store. They will "
                          "be saved as \"?\".\r\r(\u03A9 ROUGH)\r\rSave anyway?");
    struct Case {
        const char* name;
        bool saveAs;
        MsgAnswer answer;
        bool written;
    } cases[] = {
        {"Save, No", false, AnswerNo, false},
        {"Save, Yes", false, AnswerYes, true},
        {"Save As, No", true, AnswerNo, false},
        {"Save As, Yes", true, AnswerYes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilesRig rig;
        ProgramText& p = rig.state.Program;
        rig.named(QStringLiteral("part1.cnc"), QStringLiteral("OLD\r\n"));
        rig.view.text = text;
        p.ProgramSaved = false;
        const QString target = c.saveAs ? rig.home.file("new.cnc") : p.ProgramPath;
        if (c.saveAs)
            rig.dialog.answer(target);
        rig.prompts.answer(c.answer);
        if (c.saveAs)
            rig.files.SaveAs();
        else
            rig.files.Save();
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        const ScriptedPrompts::Box& box = rig.prompts.boxes[0];
        EXPECT_EQ(box.text, question);
        EXPECT_EQ(box.buttons, MsgButtons::YesNo);
        EXPECT_EQ(box.icon, MsgIcon::Exclamation);
        EXPECT_EQ(box.title, "System Message");
        // Button 2, the No, is the default.
        EXPECT_EQ(box.defaultButton, 2);
        EXPECT_EQ(p.ProgramSaved, c.written);
        // A No is asked before the Save As dialog, so no file is chosen for nothing.
        EXPECT_EQ(rig.dialog.requests.size(), c.saveAs && c.written ? 1u : 0u);
        if (c.written)
            EXPECT_EQ(rig.read(target), "G00 X1\r\n(? ROUGH)\r\n(?)\r\nM02\r\n");
        else if (c.saveAs)
            EXPECT_FALSE(QFile::exists(target));
        else
            EXPECT_EQ(rig.read(target), "OLD\r\n");
    }
}

// Ø and € exist in Windows-1252, so they are written as single bytes 0xD8 and 0x80 without a
// question.
TEST(SaveCommands, AStorableTextAndTheSaveQuestionsAskOnlyWhatTheyMust) {
    {
        SCOPED_TRACE("every character storable");
        FilesRig rig;
        rig.named(QStringLiteral("part1.cnc"), QStringLiteral("OLD\r\n"));
        rig.view.text = QString::fromUtf8("(\u00D8 25 \u20AC)\r\n");
        rig.state.Program.ProgramSaved = false;
        rig.files.Save();
        EXPECT_TRUE(rig.prompts.boxes.empty());
        EXPECT_EQ(rig.read(rig.state.Program.ProgramPath), "(\xD8 25 \x80)\r\n");
    }
    {
        // Yes to the exit question, then No to the character warning: nothing is written and
        // ConfirmExitProgram returns true, so the program keeps running.
        SCOPED_TRACE("exit question: Yes, then No to the character warning keeps running");
        FilesRig rig;
        rig.named(QStringLiteral("part1.cnc"), QStringLiteral("OLD\r\n"));
        rig.view.text = QString::fromUtf8("(\u0416)\r\n");
        rig.state.Program.ProgramSaved = false;
        rig.prompts.answer(AnswerYes);
        rig.prompts.answer(AnswerNo);
        EXPECT_TRUE(rig.files.ConfirmExitProgram());
        EXPECT_EQ(rig.prompts.boxes.size(), 2u);
        EXPECT_EQ(rig.read(rig.state.Program.ProgramPath), "OLD\r\n");
    }
}
