/*
 * Runs whole programs through RunnerRig and checks how control passes through label and file
 * subprogram calls (G25 ... M17), jumps (G26, G27) and chained files (G95). It also checks how the
 * main program is brought back when a file cannot be written or read. Results are read from the
 * recorded moves, decoded lines, message box texts, editor text and program path. The main program
 * is PART.CNC in the rig's home, work.tmp is its work copy during a file subprogram, and
 * Autorun.tmp is the run copy.
 */
#include "FileSizeLimit.h"
#include "RunnerRig.h"

#include <gtest/gtest.h>
#include <QDir>
#include <unistd.h>

namespace {
QString lines(const QStringList& l) {
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// A main program that calls #S1, each #Sn calling #Sn+1, the deepest moving to X<depth>.
QString nestedCalls(int depth) {
    // For depth 2 this gives G25 #S1, M02, #S1, G25 #S2, M17, #S2, G01 X2, M17: M02 ends the main
    // program once the calls return, so the labelled bodies run only when called.
    QStringList l{"G25 #S1", "M02"};
    for (int i = 1; i <= depth; ++i) {
        l << QStringLiteral("#S%1").arg(i);
        l << (i < depth ? QStringLiteral("G25 #S%1").arg(i + 1) : QStringLiteral("G01 X%1").arg(i));
        l << QStringLiteral("M17");
    }
    return lines(l);
}
} // namespace

// L3 runs #A three times before X9. The G91 hook sets incremental mode inside the subprogram; it
// is back to 0 after the return, the call stack is empty, and the completed run leaves
// ProgramTested at 1.
TEST(Subprograms, LabelCallWithRepeatsRunsTheSubprogramEachTimeAndRestoresModes) {
    RunnerRig r;
    r.decoder.hooks["G91"] = [&] { r.sys.Machine.IncrementalMode = 1; };
    r.run(lines({"G25 #A L3", "G01 X9", "M02", "#A", "G91", "G01 X1", "M17"}));
    EXPECT_EQ(r.moves.moves, QStringList({"X1 Z0", "X1 Z0", "X1 Z0", "X9 Z0"}));
    EXPECT_EQ(r.sys.Machine.IncrementalMode, 0);
    EXPECT_EQ(r.sys.Interpreter.SubStackIndex, 0);
    EXPECT_EQ(r.sys.Part.ProgramTested, 1);
}

// Five levels of calls reach the X5 move and end at M02; a sixth call is refused at G25 #S6
// itself, with one message, no move and the program left untested.
TEST(Subprograms, FiveNestedCallsWorkAndTheSixthIsRefused) {
    RunnerRig five;
    five.run(nestedCalls(5));
    EXPECT_EQ(five.moves.moves, QStringList({"X5 Z0"}));
    EXPECT_TRUE(five.boxTexts().filter("nested").isEmpty());
    EXPECT_EQ(five.decoder.decoded.last(), "M02");

    RunnerRig six;
    six.run(nestedCalls(6));
    EXPECT_TRUE(six.moves.moves.isEmpty());
    EXPECT_EQ(six.boxTexts(), QStringList({"Error: Subs nested too deep!"}));
    EXPECT_EQ(six.decoder.decoded.last(), "G25 #S6");
    EXPECT_EQ(six.sys.Part.ProgramTested, 0);
}

// #SUB1 passes over #SUB10, whose name only begins the same way, and finds #sub1 despite its case
// and the text after the slash.
TEST(Subprograms, ALabelCallMatchesTheWholeName) {
    RunnerRig r;
    r.run(lines(
        {"G25 #SUB1", "M02", "#SUB10", "G01 X10", "M17", "#sub1 / first pass", "G01 X1", "M17"}));
    EXPECT_EQ(r.moves.moves, QStringList({"X1 Z0"}));
}

// #A finds cnc/a.cnc despite the case and runs it from its second line. After M17 the main program
// is back in the editor under PART.CNC, and work.tmp is gone.
TEST(Subprograms, FileSubprogramFromTheCncFolderReturnsToTheMainProgram) {
    RunnerRig r;
    r.writeFile("cnc/a.cnc", lines({"(skipped first line)", "G01 X7", "M17"}));
    const QString main = lines({"G25 #A", "G01 X1"});
    r.run(main);
    EXPECT_EQ(r.moves.moves, QStringList({"X7 Z0", "X1 Z0"}));
    EXPECT_FALSE(r.decoder.decoded.contains("(skipped first line)"));
    EXPECT_FALSE(r.sys.Program.SubFileLoaded);
    EXPECT_EQ(r.host.editor, main);
    EXPECT_FALSE(QFile::exists(r.home.file("work.tmp")));
    EXPECT_EQ(r.sys.Program.ProgramPath, r.home.file("PART.CNC"));
}

// With #LIB.Y the file is found beside the main program rather than in cnc, and the run starts
// after the label #Y, so the X3 under #X never runs.
TEST(Subprograms, FileDotLabelContinuesAfterTheLabelAndTheProgramFolderIsSearchedToo) {
    RunnerRig r;
    r.writeFile("LIB.CNC", lines({"#X", "G01 X3", "M17", "#Y", "G01 X4", "M17"}));
    r.run(lines({"G25 #LIB.Y", "G01 X1"}));
    EXPECT_EQ(r.moves.moves, QStringList({"X4 Z0", "X1 Z0"}));
}

TEST(Subprograms, ALabelInTheProgramWinsOverAFile) {
    RunnerRig r;
    r.writeFile("cnc/A.CNC", lines({"", "G01 X7", "M17"}));
    r.run(lines({"G25 #A", "M02", "#A", "G01 X2", "M17"}));
    EXPECT_EQ(r.moves.moves, QStringList({"X2 Z0"}));
}

// The G25 #INNER inside the file finds the label in that same file. Its M17 returns to the file's
// next line before the file's own M17 returns to the main program, giving moves X7, X8, X1.
TEST(Subprograms, LabelCallsInsideAFileReturnWithinTheFile) {
    RunnerRig r;
    r.writeFile("cnc/A.CNC", lines({"", "G25 #INNER", "G01 X8", "M17", "#INNER", "G01 X7", "M17"}));
    r.run(lines({"G25 #A", "G01 X1"}));
    EXPECT_EQ(r.moves.moves, QStringList({"X7 Z0", "X8 Z0", "X1 Z0"}));
}

// #NOPE does not match #NOP, a # found only inside parentheses counts as missing, and a bare name
// gets .CNC added before the search.
TEST(Subprograms, FailedCallsStopTheRunWithTheirMessages) {
    const struct {
        QStringList program;
        const char* message;
    } cases[] = {
        {{"G25 #B"}, "Subroutine #B and subroutine file: B.CNC not found"},
        {{"G25 #LIB.Z"}, "Subroutine #Z not found in subroutine file: LIB.CNC"},
        {{"G25 B"}, "# operator not found in subroutine call"},
        {{"M17"}, "Error: M17 Subroutine Return without G25 Subroutine Call!"},
        {{"G27 #NOPE", "#NOP"}, "Label #NOPE not found!"},
        {{"G95 (#X) NEXT"}, "# operator not found in file name."},
        {{"G95 #MISSING"}, "File MISSING.CNC not found"},
    };
    for (const auto& c : cases) {
        RunnerRig r;
        r.writeFile("cnc/LIB.CNC", lines({"#X", "M17"}));
        // Each failing line is followed by G01 X1, so an empty move list proves the run stopped at
        // the failure.
        const QString main = lines(c.program + QStringList{"G01 X1"});
        r.run(main);
        EXPECT_EQ(r.boxTexts(), QStringList({c.message})) << c.message;
        EXPECT_TRUE(r.moves.moves.isEmpty()) << c.message;
        // The stop brings the main program back.
        EXPECT_FALSE(r.sys.Program.SubFileLoaded) << c.message;
        EXPECT_EQ(r.host.editor, main) << c.message;
        EXPECT_EQ(r.sys.Program.ProgramPath, r.home.file("PART.CNC")) << c.message;
    }
}

// The main program's copy could not be written: nothing could bring it back after the
// subprogram, and an old copy of another program must never run in its place. The run stops at
// the call, before the subprogram is loaded, and says which file and why.
TEST(Subprograms, AWorkCopyThatCannotBeWrittenStopsTheRunAtTheCall) {
    const QString oldCopy = lines({"G90", "G01 X0.0 Z-2.5", "M02"});
    // The editor's lines end in LF alone, so the run copy is smaller than the work copy, which
    // ends each line in CR LF: a file-size limit between the two leaves room for the first only.
    const QString main = QStringLiteral("G01 X0.5\nG25 #GRV\nG01 X0.6\nG01 X0.7\n");
    // Expects two boxes: the write failure naming work.tmp and its cause, then the usual stop
    // summary. Only X0.5, the line before the call, moved. Neither the old copy's line nor the
    // subprogram's G00 X0.55 was decoded, and the program is left untested.
    const auto check = [&](RunnerRig& r, const char* cause) {
        const QString work = r.home.file("work.tmp");
        const QStringList boxes = r.boxTexts();
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0], "Program Stopped.\r\rCannot write " + work + ": " + cause + ".");
        EXPECT_TRUE(boxes[1].startsWith("Program Stopped.\r\n\r\nEstimated Running Time:"))
            << boxes[1].toStdString();
        EXPECT_EQ(r.moves.moves, QStringList({"X0.5 Z0"}));
        EXPECT_FALSE(r.decoder.decoded.contains("G01 X0.0 Z-2.5"));
        EXPECT_FALSE(r.decoder.decoded.contains("G00 X0.55"));
        EXPECT_FALSE(r.sys.Program.SubFileLoaded);
        EXPECT_EQ(r.host.editor, main);
        EXPECT_EQ(r.sys.Program.ProgramPath, r.home.file("PART.CNC"));
        EXPECT_EQ(r.sys.Part.ProgramTested, 0);
    };
    const auto prepare = [&](RunnerRig& r) {
        r.writeFile("cnc/GRV.CNC", lines({"G01 X0.45 F10", "G00 X0.55", "M17"}));
    };
    {
        SCOPED_TRACE("a folder in its place");
        RunnerRig r;
        prepare(r);
        // A folder named work.tmp cannot be opened as a file, which gives the access error.
        ASSERT_TRUE(QDir(r.home.path()).mkdir("work.tmp"));
        r.run(main);
        check(r, "Path/File access error");
    }
    // The superuser writes past file permissions, so this case runs only for other users.
    if (geteuid() != 0) {
        SCOPED_TRACE("an old copy that may not be written");
        RunnerRig r;
        prepare(r);
        r.writeFile("work.tmp", oldCopy);
        ASSERT_TRUE(QFile::setPermissions(r.home.file("work.tmp"), QFile::ReadOwner));
        r.run(main);
        check(r, "Permission denied");
    }
    {
        SCOPED_TRACE("no room for it");
        RunnerRig r;
        prepare(r);
        r.writeFile("work.tmp", oldCopy);
        // main is four lines of 9 characters, 36 in all; a limit of 37 bytes takes the LF run copy
        // but not the 40-byte work copy with CR LF.
        EXPECT_TRUE(underFileSizeLimit(main.size() + 1, [&] {
            r.run(main);
            check(r, "File too large");
        }));
    }
}

// A file the run reads could not be read when its turn came (another program removed it): the
// run stops there rather than going on with the lines it has, which belong to another program,
// and the main program is back in the editor.
TEST(Subprograms, AFileTheRunCannotReadStopsTheRun) {
    // The subprogram runs from its second line, so its only move is G00 X0.55; the moves of each
    // case end just before the removed file was needed.
    const QString main = lines({"G01 X0.5", "G25 #GRV", "G01 X0.6", "G95 #NEXT", "G01 X0.7"});
    const struct {
        const char* what;
        const char* gone; // removed just as it is read
        QStringList moves;
    } cases[] = {
        {"the subprogram file", "cnc/GRV.CNC", {"X0.5 Z0"}},
        {"the work copy at the return", "work.tmp", {"X0.5 Z0", "X0.55 Z0"}},
        {"the chained file", "NEXT.CNC", {"X0.5 Z0", "X0.55 Z0", "X0.6 Z0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerRig r;
        r.writeFile("cnc/GRV.CNC", lines({"G01 X0.45 F10", "G00 X0.55", "M17"}));
        r.writeFile("NEXT.CNC", lines({"G01 X2"}));
        const QString gone = r.home.file(QLatin1String(c.gone));
        // beforeLoad is called with each path the run is about to read, so removing the file there
        // makes it vanish between the choice and the read.
        r.host.beforeLoad = [&](const QString& path) {
            if (path == gone)
                QFile::remove(path);
        };
        r.run(main);
        ASSERT_FALSE(r.boxTexts().isEmpty());
        EXPECT_EQ(r.boxTexts().first(),
                  "Program Stopped.\r\rCannot read " + gone + ": File not found.");
        EXPECT_EQ(r.moves.moves, c.moves);
        EXPECT_FALSE(r.sys.Program.SubFileLoaded);
        EXPECT_EQ(r.host.editor, main);
        // ProgramLines holds the program from index 1, so entries 1 to ProgramLineCount must equal
        // main's lines; trimming drops the final CR LF so the split has no empty last entry.
        EXPECT_EQ(r.sys.Program.ProgramLines.mid(1, r.sys.Program.ProgramLineCount),
                  main.trimmed().split("\r\n"));
        EXPECT_EQ(r.sys.Program.ProgramPath, r.home.file("PART.CNC"));
    }
}

// Another program removes the run copy or puts something else in its place while a
// subprogram or a chained file runs, and the main program's work copy with it: however the run
// then ends, the editor and the line list hold the operator's program again under its own
// name and saved mark, and nothing is written to his file.
TEST(Subprograms, TheOperatorsProgramComesBackWhateverBecameOfTheRunCopy) {
    // The subprogram's first line, (GRV), is skipped, and its M00 opens the stop window where the
    // damage is done. The M17 return then finds no work copy to go back to, so its moves end at
    // X0.45, like those of M02 and M30. A chained file runs from its first line, so its X2 and X3
    // are seen.
    const QString main = lines({"G01 X0.5", "G25 #GRV", "G01 X0.6", "G95 #NEXT", "G01 X0.7"});
    const struct Ending {
        const char* what;
        QStringList sub;  // cnc/GRV.CNC, which runs from its second line
        QStringList next; // NEXT.CNC
        bool stop;        // Stop in the M00 window
        QStringList moves;
    } endings[] = {
        {"M17 return",
         {"(GRV)", "G01 X0.45 F10", "M00", "M17"},
         {"G01 X2"},
         false,
         {"X0.5 Z0", "X0.45 Z0"}},
        {"M02 in the subprogram",
         {"(GRV)", "G01 X0.45", "M00", "M02"},
         {"G01 X2"},
         false,
         {"X0.5 Z0", "X0.45 Z0"}},
        {"M30 in the subprogram",
         {"(GRV)", "G01 X0.45", "M00", "M30"},
         {"G01 X2"},
         false,
         {"X0.5 Z0", "X0.45 Z0"}},
        {"Stop in the subprogram",
         {"(GRV)", "G01 X0.45", "M00", "G01 X3", "M17"},
         {"G01 X2"},
         true,
         {"X0.5 Z0", "X0.45 Z0"}},
        {"end of the chained file",
         {"(GRV)", "G01 X0.45", "M17"},
         {"G01 X2", "M00", "G01 X3"},
         false,
         {"X0.5 Z0", "X0.45 Z0", "X0.6 Z0", "X2 Z0", "X3 Z0"}},
        {"M02 in the chained file",
         {"(GRV)", "G01 X0.45", "M17"},
         {"G01 X2", "M00", "M02", "G01 X3"},
         false,
         {"X0.5 Z0", "X0.45 Z0", "X0.6 Z0", "X2 Z0"}},
        {"Stop in the chained file",
         {"(GRV)", "G01 X0.45", "M17"},
         {"G01 X2", "M00", "G01 X3"},
         true,
         {"X0.5 Z0", "X0.45 Z0", "X0.6 Z0", "X2 Z0"}},
    };
    enum class Damage { Removed, Folder, OtherText };
    const struct {
        const char* what;
        Damage damage;
    } damages[] = {{"removed", Damage::Removed},
                   {"a folder in its place", Damage::Folder},
                   {"another program's text in its place", Damage::OtherText}};
    for (const Ending& e : endings) {
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(e.what) + ", run copy " + d.what);
            RunnerRig r;
            r.writeFile("cnc/GRV.CNC", lines(e.sub));
            r.writeFile("NEXT.CNC", lines(e.next));
            const QString runCopy = r.home.file("Autorun.tmp");
            const QString part = r.home.file("PART.CNC");
            // Marked unsaved so that the check below shows the run gives back this mark rather
            // than setting its own.
            r.sys.Program.ProgramSaved = false;
            // At the M00 stop: the work copy goes too, so that the end of the run has only
            // the run copy, or what stands in its place, to take the main program from.
            r.dialogs.onStopWindow = [&] {
                QFile::remove(r.home.file("work.tmp"));
                QFile::remove(runCopy);
                if (d.damage == Damage::Folder)
                    ASSERT_TRUE(QDir(r.home.path()).mkdir("Autorun.tmp"));
                else if (d.damage == Damage::OtherText)
                    r.writeFile("Autorun.tmp", lines({"G01 X9", "G01 X8"}));
            };
            // One choice for the single M00 window; its first member picks Stop as the ending
            // asks.
            r.dialogs.stopChoices = {{e.stop, false}};

            r.run(main);

            EXPECT_EQ(r.dialogs.stopWindows.size(), 1);
            EXPECT_EQ(r.moves.moves, e.moves);
            EXPECT_FALSE(r.sys.Program.SubFileLoaded);
            EXPECT_EQ(r.host.editor, main);
            EXPECT_EQ(r.sys.Program.ProgramLines.mid(1, r.sys.Program.ProgramLineCount),
                      main.trimmed().split("\r\n"));
            EXPECT_EQ(r.sys.Program.ProgramPath, part);
            EXPECT_FALSE(r.sys.Program.ProgramSaved);
            EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
            // PART.CNC is never created, so nothing was written to the operator's file, and no
            // message names the run copy.
            EXPECT_FALSE(QFile::exists(part));
            EXPECT_TRUE(r.boxTexts().filter("Autorun.tmp", Qt::CaseInsensitive).isEmpty())
                << r.boxTexts().join('|').toStdString();
        }
    }
}

// G27 #FWD skips to X3, G26 #BACK goes back to X2, and G27 #END skips to X4; jumps leave the call
// stack empty.
TEST(Jumps, G27AndG26JumpForwardsAndBackwards) {
    RunnerRig r;
    r.run(lines({"G27 #FWD", "G01 X1", "#BACK", "G01 X2", "G27 #END", "#FWD", "G01 X3", "G26 #BACK",
                 "#END", "G01 X4"}));
    EXPECT_EQ(r.moves.moves, QStringList({"X3 Z0", "X2 Z0", "X4 Z0"}));
    EXPECT_EQ(r.sys.Interpreter.SubStackIndex, 0);
}

// The current directory is moved to the temp folder, so next.cnc can only be found beside
// jobs/MAIN.CNC. The text after the slash is ignored, G01 X9 after the G95 never runs, and
// ProgramPath still names MAIN.CNC afterwards.
TEST(Chaining, G95ContinuesWithTheFileNextToTheRunningProgram) {
    RunnerRig r;
    r.writeFile("jobs/next.cnc", lines({"G01 X2", "G01 X3"}));
    r.sys.Program.ProgramPath = r.home.file("jobs/MAIN.CNC");
    // The current directory is saved here and set back after the run, so later tests see the one
    // they started with.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath());
    r.run(lines({"G01 X1", "G95 #NEXT / to the finish", "G01 X9"}));
    QDir::setCurrent(cwd);
    EXPECT_EQ(r.moves.moves, QStringList({"X1 Z0", "X2 Z0", "X3 Z0"}));
    EXPECT_TRUE(r.sys.Interpreter.ChainFileFound);
    EXPECT_EQ(r.sys.Program.ProgramPath, r.home.file("jobs/MAIN.CNC"));
}

// folder starts as "unchanged" to show that each case writes it. Any extension is replaced, text
// from an underscore on is dropped, and spaces are trimmed. The path with its last backslash goes
// to folder. CNC given without a dot leaves an existing extension alone and adds ".CNC" otherwise.
TEST(Chaining, AddDefaultExtension) {
    const struct {
        const char* name;
        const char* extension;
        const char* file;
        const char* folder;
    } cases[] = {
        {"SUB1", ".CNC", "SUB1.CNC", ""},
        {"PART.TXT", ".CNC", "PART.CNC", ""},
        {"ROUGH_2", ".CNC", "ROUGH.CNC", ""},
        {"  C:\\JOBS\\SUB1 ", ".CNC", "SUB1.CNC", "C:\\JOBS\\"},
        {"PART.TXT", "CNC", "PART.TXT", ""},
        {"SUB-1&2", "CNC", "SUB-1&2.CNC", ""},
    };
    for (const auto& c : cases) {
        QString folder = "unchanged";
        EXPECT_EQ(SubprogramFlow::AddDefaultExtension(folder, c.name, c.extension), c.file)
            << c.name;
        EXPECT_EQ(folder, c.folder) << c.name;
    }
}

TEST(Jumps, ProgramsLongerThan32767LinesCallAndJump) {
    RunnerRig r;
    QStringList l{"G25 #FAR", "G01 X1", "M02"};
    for (int i = 0; i < 40000; ++i)
        l << "G04";
    l << "#FAR"
      << "G01 X5"
      << "M17";
    r.run(lines(l));
    EXPECT_EQ(r.moves.moves, QStringList({"X5 Z0", "X1 Z0"}));
    EXPECT_EQ(r.sys.Part.ProgramTested, 1);
}
