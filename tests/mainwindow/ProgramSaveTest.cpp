/*
 * Exercises the loader's save paths through LoaderRig, which pairs the loader with fakes for the
 * editor view, the file commands and the message boxes, and a temporary home for the files it
 * writes. SmartSave picks between asking Save As and writing in place, and the tests check that
 * choice by title, caption and in-place code. They also check how the runner's own copies are
 * written. Save2 and SaveCurrentProgram are checked for what they write, reload and mark as saved,
 * and what a failed write leaves behind.
 */
#include "LoaderRig.h"

#include <gtest/gtest.h>

using SaveAs = ProgramFileCommands::SaveAsResult;

// With in-place code 0, Save As is asked unless title and caption name the same program. Row
// "PART1.CNC"/"PART1.CNC"/0 writes p.cnc, reloads once and skips Save As. Row
// "AUTORUN.TMP"/"PART1.CNC" asks Save As at 0 but writes in place at 2. Titles "", "<untitled>"
// and " UNTITLED.TMP " all count as untitled.
TEST(SmartSave, DecidesBetweenSaveAsAndSavingInPlace) {
    struct Case {
        const char* title;
        const char* caption;
        int16_t inPlace;
        SaveAs answer;
        int saveAsCalls;
        bool written;
        bool savedAfter;
        int reloads;
        bool reported; // what SmartSave returns: the text was really written
    } cases[] = {
        // A cancelled Save As leaves the program unsaved, so its text is offered again.
        {"", "<UNTITLED>", 0, SaveAs::Cancelled, 1, false, false, 0, false},
        {"<untitled>", "<UNTITLED>", 0, SaveAs::Saved, 1, false, true, 0, true},
        {" UNTITLED.TMP ", "<UNTITLED>", 0, SaveAs::Cancelled, 1, false, false, 0, false},
        {"AUTORUN.TMP", "PART1.CNC", 0, SaveAs::Cancelled, 1, false, false, 0, false},
        {"PART1.CNC", "", 0, SaveAs::Cancelled, 1, false, false, 0, false},
        {"PART1.CNC", "PART1.CNC", 0, SaveAs::Cancelled, 0, true, true, 1, true},
        {"AUTORUN.TMP", "PART1.CNC", 2, SaveAs::Cancelled, 0, true, true, 1, true},
        // The runner's copy without a title writes nothing and counts as saved, not written.
        {"", "", 1, SaveAs::Cancelled, 0, false, true, 0, false},
        {"", "<UNTITLED>", 0, SaveAs::Failed, 1, false, false, 0, false},
    };
    for (const Case& c : cases) {
        // The loop runs every row in one test, so each failure is tagged with its row's title,
        // caption and code.
        SCOPED_TRACE(std::string(c.title) + " / " + c.caption + " / " + std::to_string(c.inPlace));
        // A fresh rig per row starts the call counts at zero and the home with no p.cnc in it.
        LoaderRig rig;
        ProgramText& p = rig.state.Program;
        // "written" is read as whether this file exists afterwards.
        p.ProgramPath = rig.home.file("p.cnc");
        p.ProgramTitle = QString::fromLatin1(c.title);
        // Starting unsaved lets savedAfter show whether the call set the mark.
        p.ProgramSaved = false;
        rig.view.caption = QString::fromLatin1(c.caption);
        rig.view.text = QStringLiteral("G00 X1\r\nM02\r\n");
        rig.commands.saveAsAnswer = c.answer;
        EXPECT_EQ(rig.loader.SmartSave(c.inPlace), c.reported);
        EXPECT_EQ(rig.commands.saveAsCalls, c.saveAsCalls);
        EXPECT_EQ(QFile::exists(p.ProgramPath), c.written);
        EXPECT_EQ(p.ProgramSaved, c.savedAfter);
        EXPECT_EQ(rig.commands.openCalls, c.reloads);
        // No row, not even a cancelled or failed Save As, may raise a message box.
        EXPECT_TRUE(rig.prompts.boxes.empty());
    }
}

// With code 2 the text goes to the path byte for byte. The line list holds the lines without their
// CRLF, and SilentReload is back to 0.
TEST(SmartSave, RunnerCopyIsWrittenAndReadBackIntoEditorAndLineList) {
    LoaderRig rig;
    ProgramText& p = rig.state.Program;
    p.ProgramPath = rig.home.file("Autorun.tmp");
    p.ProgramTitle = QStringLiteral("AUTORUN.TMP");
    rig.view.caption = QStringLiteral("PART1.CNC");
    rig.view.text = QStringLiteral("G00 X1\r\nG01 Z-1 F5\r\nM02\r\n");
    rig.loader.SmartSave(2);
    EXPECT_EQ(rig.read("Autorun.tmp"), "G00 X1\r\nG01 Z-1 F5\r\nM02\r\n");
    EXPECT_EQ(rig.lines(), (QStringList{"G00 X1", "G01 Z-1 F5", "M02"}));
    EXPECT_EQ(p.SilentReload, 0);
    // The run copy keeps the name of the user's program in the window.
    EXPECT_EQ(rig.view.caption, "PART1.CNC");
    EXPECT_TRUE(p.ProgramSaved);
}

// The run's own copies are not the operator's saves: they are written without a question.
TEST(SmartSave, RunnerCopiesAskNothingAboutTheCharacterSet) {
    for (const int16_t inPlace : {1, 2}) {
        SCOPED_TRACE(inPlace);
        LoaderRig rig;
        ProgramText& p = rig.state.Program;
        p.ProgramPath = rig.home.file("Autorun.tmp");
        p.ProgramTitle = QStringLiteral("AUTORUN.TMP");
        rig.view.caption = QStringLiteral("PART1.CNC");
        // A character the file's character set cannot hold is written as '?'.
        rig.view.text = QString::fromUtf8("(\u0416)\r\nM02\r\n");
        EXPECT_TRUE(rig.loader.SmartSave(inPlace));
        EXPECT_TRUE(rig.prompts.boxes.empty());
        EXPECT_EQ(rig.read("Autorun.tmp"), "(?)\r\nM02\r\n");
    }
}

TEST(SaveCurrentProgram, SaveCommandWritesWithoutReloading) {
    LoaderRig rig;
    ProgramText& p = rig.state.Program;
    p.ProgramPath = rig.home.file("part1.cnc");
    p.ProgramTitle = QStringLiteral("PART1.CNC");
    p.NoReloadAfterSave = true;
    p.ProgramSaved = false;
    rig.view.text = QStringLiteral("G00\r\nG01 X\u00e9\r\n");
    EXPECT_EQ(rig.loader.SaveCurrentProgram(0), ProgramLoader::SaveOutcome::Saved);
    EXPECT_EQ(rig.read("part1.cnc"), "G00\r\nG01 X\xe9\r\n");
    EXPECT_EQ(rig.commands.openCalls, 0);
    EXPECT_TRUE(p.ProgramSaved);
    EXPECT_EQ(p.ProgramTitle, "part1.cnc");
}

TEST(SaveCurrentProgram, FailedWriteKeepsTheEditorAndTheUnsavedMark) {
    LoaderRig rig;
    ProgramText& p = rig.state.Program;
    // The folder does not exist, so the write fails.
    p.ProgramPath = rig.home.file("no-such-folder/part1.cnc");
    p.ProgramTitle = QStringLiteral("PART1.CNC");
    p.ProgramSaved = false;
    rig.view.caption = QStringLiteral("PART1.CNC");
    rig.view.text = QStringLiteral("G00 X1\r\n");
    rig.loader.SmartSave(0);
    EXPECT_FALSE(p.ProgramSaved);
    EXPECT_EQ(rig.commands.openCalls, 0);
    EXPECT_EQ(p.SilentReload, 0);
    // The editor keeps its text after the failure.
    EXPECT_EQ(rig.view.text, "G00 X1\r\n");
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "Cannot save " + p.ProgramPath + ": Path not found.");
    EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::OkOnly);
}

// The text has no final CRLF, yet both lines reach the line list. The editor text stays as it was,
// and the title becomes the upper-cased file name.
TEST(Save2, ReloadOneReadsOnlyTheLineList) {
    LoaderRig rig;
    ProgramText& p = rig.state.Program;
    p.ProgramPath = rig.home.file("untitled.tmp");
    rig.view.text = QStringLiteral("G00\r\nM02");
    EXPECT_TRUE(rig.loader.Save2(1));
    EXPECT_EQ(p.ProgramTitle, "UNTITLED.TMP"); // the reload shows the name
    EXPECT_EQ(rig.lines(), (QStringList{"G00", "M02"}));
    EXPECT_EQ(rig.view.text, "G00\r\nM02");
}
