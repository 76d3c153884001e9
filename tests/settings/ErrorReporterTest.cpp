/*
 * Checks how ErrorReporter turns an error number, a procedure text and a description into at most
 * one message box. It also checks the helpers that pick a file error and report a data folder that
 * could not be given every default. Each Reporter bundles the FileAccessed string the reporter
 * reads, ScriptedPrompts that record boxes and return a scripted answer, and a count of shutdown
 * hook calls. The tests compare each box's text, title, buttons and icon, and whether the answer
 * ended the program.
 */
#include "settings/ErrorReporter.h"
#include "settings/ErrorNumbers.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace {
// fileAccessed and prompts are declared before reporter because members initialise in declaration
// order. The case loop sets fileAccessed after construction, so the reporter reads it when it
// reports.
struct Reporter {
    QString fileAccessed;
    ScriptedPrompts prompts;
    int shutdowns = 0;
    ErrorReporter reporter{fileAccessed, prompts};
    Reporter() {
        // Counting the hook's calls lets a test see a shutdown without ending the test process.
        reporter.setShutdownHook([this] { ++shutdowns; });
    }
};
} // namespace

// Number 5 from "DriverGet" and a selected Cancel both pass without any box.
TEST(ReportError, SilentCases) {
    Reporter r;
    r.reporter.ReportError(5, "DriverGet", "Invalid procedure call or argument");
    r.reporter.ReportError(Err::CancelSelected, "frmMain.mnuFileOpen_Click ( )",
                           "Cancel was selected.");
    EXPECT_TRUE(r.prompts.boxes.empty());
}

// Each case gives the report's inputs, the scripted answer and the box and shutdown expected.
TEST(ReportError, MessageTextsButtonsAndShutdown) {
    struct Case {
        int16_t number;
        const char* proc;
        const char* description;
        MsgAnswer answer;
        const char* text;
        MsgButtons buttons;
        MsgIcon icon;
        bool shutdown;
    } cases[] = {
        {53, "LoadDefaults ( )", "File not found", AnswerOk, "File not found: /data/fenra.def",
         MsgButtons::OkOnly, MsgIcon::Critical, false},
        {52, "x ( )", "Bad file name or number", AnswerOk, "File not found: /data/fenra.def",
         MsgButtons::OkOnly, MsgIcon::Critical, false},
        // A file that cannot be read or written is no internal error: OK alone, and the
        // program goes on.
        {62, "SetupKVP (L, a.kvs)", "Input past end of file", AnswerNo,
         "    I/O Error: Verify that ALL Anti-Virus Software is disabled!\r\n\r\n"
         "SetupKVP (L, a.kvs)\r\n\r\nError #62 :  Input past end of file",
         MsgButtons::OkOnly, MsgIcon::Information, false},
        {62, "p", "Input past end of file", AnswerNo,
         "    I/O Error: Verify that ALL Anti-Virus Software is disabled!\r\n\r\n"
         "Error #62 :  Input past end of file",
         MsgButtons::OkOnly, MsgIcon::Information, false},
        {75, "Save3 ( )", "Path/File access error", AnswerNo,
         "Save3 ( )\r\n\r\nError #75 :  Path/File access error", MsgButtons::OkOnly,
         MsgIcon::Critical, false},
        {61, "x ( )", "Disk full", AnswerNo, "x ( )\r\n\r\nError #61 :  Disk full",
         MsgButtons::OkOnly, MsgIcon::Critical, false},
        {70, "x ( )", "Permission denied", AnswerNo, "x ( )\r\n\r\nError #70 :  Permission denied",
         MsgButtons::OkOnly, MsgIcon::Critical, false},
        {76, "x ( )", "Path not found", AnswerNo, "x ( )\r\n\r\nError #76 :  Path not found",
         MsgButtons::OkOnly, MsgIcon::Critical, false},
        {57, "x ( )", "Device I/O error", AnswerNo, "x ( )\r\n\r\nError #57 :  Device I/O error",
         MsgButtons::OkOnly, MsgIcon::Critical, false},
        {55, "x ( )", "File already open", AnswerNo, "x ( )\r\n\r\nError #55 :  File already open",
         MsgButtons::OkOnly, MsgIcon::Critical, false},
        {481, "ShowToolPicture ( )", "Invalid picture", AnswerOk,
         "A problem with the format of your tool image or an error in the configuration file "
         "has been detected.\r\rCorvane will continue, but tool image display may be invalid "
         "until this error is corrected.",
         MsgButtons::OkOnly, MsgIcon::Critical, false},
        {32755, "frmMain.mnuFileSave_Click ( )", "Dialog failed", AnswerOk,
         "frmMain.mnuFileSave_Click ( )\r\n\r\nError #32755 :  Dialog failed", MsgButtons::OkOnly,
         MsgIcon::Critical, false},
        {11, "ConvertAll ( )", "Division by zero", AnswerYes,
         "ConvertAll ( )\r\n\r\nError #11 :  Division by zero\r\n\r\nAn internal error has "
         "occured!\r\nDo you want Corvane Pro to try and recover from this error ?",
         MsgButtons::YesNo, MsgIcon::Question, false},
        {6, "", "Overflow", AnswerNo,
         "Error #6 :  Overflow\r\n\r\nAn internal error has occured!\r\nDo you want Corvane Pro "
         "to try and recover from this error ?",
         MsgButtons::YesNo, MsgIcon::Question, true},
        {6, "x", "Overflow ", AnswerYes,
         "Error #6 :  Overflow\r\n\r\nAn internal error has occured!\r\nDo you want Corvane Pro "
         "to try and recover from this error ?",
         MsgButtons::YesNo, MsgIcon::Question, false},
    };
    // Numbers 53 and 52 give "File not found: " plus FileAccessed whatever the description says.
    // Number 62 adds an I/O prefix. The procedure line appears here only for texts with
    // parentheses, so "", "p" and "x" are left out. A trailing blank in "Overflow " is dropped.
    // Numbers 11 and 6 get the Yes/No recovery question.
    for (const auto& c : cases) {
        Reporter r;
        r.fileAccessed = "/data/fenra.def";
        // The answer is scripted before the report because the box takes it as soon as it is
        // shown.
        r.prompts.answer(c.answer);
        r.reporter.ReportError(c.number, QString::fromLatin1(c.proc),
                               QString::fromLatin1(c.description));
        ASSERT_EQ(r.prompts.boxes.size(), 1u) << c.number;
        const auto& box = r.prompts.boxes[0];
        EXPECT_EQ(box.text, QString::fromLatin1(c.text)) << c.number;
        // Every box, silent cases aside, has the same title.
        EXPECT_EQ(box.title, "System Message");
        EXPECT_EQ(box.buttons, c.buttons) << c.number;
        EXPECT_EQ(box.icon, c.icon) << c.number;
        // Only the No answer to the recovery question calls the hook, once; Yes and every OK-only
        // box leave the program running.
        EXPECT_EQ(r.shutdowns, c.shutdown ? 1 : 0) << c.number;
    }
}

TEST(ReportError, FileNotFoundWithNoFileRecorded) {
    Reporter r;
    // With no file recorded the text ends at the colon.
    r.reporter.ReportError(53, "frmMain.Form_Load ( )");
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text, "File not found: ");
}

// A program file that could not be written is reported by what the writer found, else by what
// its path shows.
TEST(ProgramWriteError, TheWritersCauseFirstThenThePath) {
    // A real home folder is used so that programWriteError can look at whether a path's folder
    // exists.
    TempHome home;
    const QString inHome = home.file("part.cnc");
    const struct {
        const char* what;
        QString path;
        WriteFailure why;
        int16_t number;
        const char* description;
    } cases[] = {
        {"no room", inHome, WriteFailure::NoSpace, Err::DiskFull, "Disk full"},
        {"past the size limit", inHome, WriteFailure::TooLarge, Err::DiskFull, "File too large"},
        {"no folder", home.file("none/part.cnc"), WriteFailure::Other, Err::PathNotFound,
         "Path not found"},
        {"no name", QString(), WriteFailure::Other, Err::PathFileAccessError,
         "Path/File access error"},
        {"a writable folder", inHome, WriteFailure::Other, Err::PathFileAccessError,
         "Path/File access error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The writer's cause is checked first: NoSpace and TooLarge both give the disk-full
        // number, told apart only by the description. Other falls back to the path: a missing
        // folder gives path not found, while an empty path or a writable folder gives the access
        // error.
        const FileError e = programWriteError(c.path, c.why);
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(e.description, QLatin1String(c.description));
    }
}

// The start-up box of a data folder that could not be given every default: one box, the file,
// the cause, and that the next start tries again.
TEST(ReportSeedFailure, NamesTheFileItsCauseAndTheNextStart) {
    TempHome home;
    Reporter r;
    // One OK box reads "Cannot save <path>: <cause>." and then, after two bare carriage returns,
    // says the next start tries again; no shutdown follows.
    r.reporter.ReportSeedFailure(home.file("fenra.def"), WriteFailure::NoSpace);
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text,
              "Cannot save " + home.file("fenra.def") +
                  ": Disk full.\r\rNot every default file could be copied into the data folder; "
                  "the next start tries again.");
    EXPECT_EQ(r.prompts.boxes[0].title, "System Message");
    EXPECT_EQ(r.shutdowns, 0);
}

// A first start into a full folder: the file the seed could not write and what the program
// starts without come in one box, not two; a seed that left nothing missing still tells its
// failure once.
TEST(ReportSeedFailure, AFailedSeedAndWhatItLeftOutAreOneBox) {
    TempHome home;
    Reporter r;
    // The failed save opens the box, and the missing names and the unloaded setup follow in the
    // same box rather than a second one.
    r.reporter.ReportSeedShortfall(home.path(), {QStringLiteral("fenra.def")},
                                   {home.file("fenra.def")}, true, false, home.file("fenra.def"),
                                   WriteFailure::NoSpace);
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    const QString& text = r.prompts.boxes[0].text;
    EXPECT_TRUE(text.startsWith("Cannot save " + home.file("fenra.def") + ": Disk full.\r\r"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("without these default files: fenra.def.")));
    EXPECT_TRUE(text.contains(QLatin1String("The machine setup was not loaded")));

    // The recorded boxes are cleared so the second count is the second call's alone.
    r.prompts.boxes.clear();
    // With nothing reported missing, the failed write of another file still gives one box naming
    // that file.
    r.reporter.ReportSeedShortfall(home.path(), {}, {}, false, false, home.file("kvorn.mru"),
                                   WriteFailure::NoSpace);
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_TRUE(r.prompts.boxes[0].text.startsWith("Cannot save " + home.file("kvorn.mru")));
}
