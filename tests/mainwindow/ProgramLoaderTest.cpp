/*
 * Exercises the program loader against files that LoaderRig writes into a scratch home. load2
 * reads the file named by ProgramPath into a line list indexed from 1, and ProgramLineCount gives
 * its length. Unless display is skipped, it also replaces the editor text. A first line holding
 * only one digit from 0 to 3 is a header that sets the file's form and ProgramTested. Lines
 * starting with a slash are also handed, upper-cased, to the meta reader. Each case builds a fresh
 * rig, so no line list, lock log or flag carries from one case to the next.
 */
#include "LoaderRig.h"
#include "mainwindow/ProgramFileReader.h"
#include "settings/ErrorNumbers.h"
#include "settings/TextCodec.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
// One table row: the raw file bytes, the skipDispLoad argument and the state expected after load2.
struct LoadCase {
    const char* label;
    QByteArray file;
    // Nonzero fills only the line list and leaves the editor untouched, which the "<kept>" marker
    // detects.
    int16_t skipDispLoad;
    QStringList lines;
    QString editor;       // expected editor text ("<kept>" when the editor must not change)
    int16_t testedBefore; // ProgramTested before the load
    int16_t testedAfter;
};
} // namespace

TEST(load2, LegacyHeadersLineEndsAndFirstLines) {
    const QString kept = QStringLiteral("<kept>");
    // Headers 0 and 1 skip the following line and split the rest into comma fields, with a quoted
    // field running at most to its line end. Headers 2 and 3 take lines as they stand.
    // ProgramTested ends as 1 after headers 1 and 3 and as 0 after headers 0 and 2. In these rows
    // a file without a header leaves it as it was. A header may carry blanks, but "5" or "1G00" is
    // program text.
    const LoadCase cases[] = {
        {"header 2",
         "2\r\nG00 X1\r\nG01 Z2\r\n",
         0,
         {"G00 X1", "G01 Z2"},
         "G00 X1\r\nG01 Z2\r\n",
         1,
         0},
        {"header 3", "3\r\nG00 X1\r\n", 0, {"G00 X1"}, "G00 X1\r\n", 0, 1},
        {"header 1 reads fields; the editor shows them a line each",
         "1\r\n12/05/99\r\nA, B\r\n\"C,D\" ,E\r\n",
         0,
         {"A", "B", "C,D", "E"},
         "A\r\nB\r\nC,D\r\nE\r\n",
         0,
         1},
        {"header 0 the same", "0\r\nx\r\nA,B\r\n", 0, {"A", "B"}, "A\r\nB\r\n", 1, 0},
        {"a quoted field ends with its line",
         "1\r\nx\r\n\"G00 X1\r\nG01 Z2\",M02\r\n",
         0,
         {"G00 X1", "G01 Z2\"", "M02"},
         "G00 X1\r\nG01 Z2\"\r\nM02\r\n",
         0,
         1},
        {"header 1 with nothing after it", "1", 0, {}, "", 0, 1},
        {"header with blanks and LF", " 2 \nG00\n", 0, {"G00"}, "G00\n", 1, 0},
        {"digit 5 is a program line", "5\r\nG00\r\n", 0, {"5", "G00"}, "5\r\nG00\r\n", 1, 1},
        {"line starting with a digit",
         "1G00 X1\r\nG01\r\n",
         0,
         {"1G00 X1", "G01"},
         "1G00 X1\r\nG01\r\n",
         1,
         1},
        {"empty first line is kept", "\r\nG00\r\n", 0, {"", "G00"}, "\r\nG00\r\n", 1, 1},
        {"indented first line",
         "  G00 X1 \r\n  G00 X1 \r\n\r\nM02",
         0,
         {"  G00 X1 ", "G00 X1", "", "M02"},
         "  G00 X1 \r\n  G00 X1 \r\n\r\nM02",
         1,
         1},
        {"lone CR", "A\rB\r", 0, {"A", "B"}, "A\rB\r", 1, 1},
        {"bare LF", "A\nB\nC", 0, {"A", "B", "C"}, "A\nB\nC", 1, 1},
        {"empty file", "", 0, {}, "", 1, 1},
        {"line list only", "2\r\nG00\r\n", 1, {"G00"}, kept, 1, 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        LoaderRig rig;
        // Seeding the editor lets each row tell "replaced with empty text" apart from "not
        // touched".
        rig.view.text = kept;
        rig.state.Part.ProgramTested = c.testedBefore;
        rig.state.Program.ProgramPath = rig.write("p.cnc", c.file);
        EXPECT_EQ(rig.loader.load2(c.skipDispLoad), 0);
        EXPECT_EQ(rig.lines(), c.lines);
        EXPECT_EQ(rig.view.text, c.editor);
        EXPECT_EQ(rig.state.Part.ProgramTested, c.testedAfter);
        // FileAccessed records the path read, so a later error report can name it.
        EXPECT_EQ(rig.state.FileAccessed, rig.state.Program.ProgramPath);
    }
}

// Whatever the file's form, the editor shows the program the line list holds: saving the
// editor unchanged and reading it back runs the same lines and shows the same text.
TEST(load2, EditorAndLineListHoldTheSameProgramThroughAnUnchangedSave) {
    // The inputs mix headers, comma fields, quotes cut by a line end, lone CR ends and
    // indentation. The editor must still hold exactly one line per list entry.
    const QByteArray files[] = {
        "1\r\n12/05/99\r\nG00 X1, Z2\r\n\"G01 X1,Z2\" ,M02\r\n",
        "0\r\nx\r\nA,\r\nB\r\n",
        "1\r\nx\r\n\"G00 X1\r\nG01 Z2\",M02\r\n",
        "1\rx\rA\rB,C\r",
        "2\r\nG00 X1\r\n  G01 Z2  \r\n",
        "3\r\nG00 X1\r\n",
        "  G00 X1\r\n\r\nM02",
    };
    for (const QByteArray& file : files) {
        SCOPED_TRACE(file.toStdString());
        LoaderRig rig;
        rig.state.Program.ProgramPath = rig.write("p.cnc", file);
        rig.state.Program.ProgramTitle = QStringLiteral("p.cnc");
        ASSERT_EQ(rig.loader.load2(0), 0);
        const QStringList lines = rig.lines();
        const QString shown = rig.view.text;
        EXPECT_EQ(splitTextLines(shown).size(), lines.size());

        // Keeps Save2 from reading the file back itself, so the checks below see only what the
        // explicit load2 produces from the saved file.
        rig.state.Program.NoReloadAfterSave = true;
        ASSERT_TRUE(rig.loader.Save2(1));
        EXPECT_EQ(rig.lines(), lines);
        ASSERT_EQ(rig.loader.load2(0), 0);
        EXPECT_EQ(rig.view.text, shown);
        EXPECT_EQ(rig.lines(), lines);
    }
}

// An empty file drops the old list altogether instead of keeping 50 stale entries. The capacity
// goes back to the starting value of 10.
TEST(load2, EmptyFileLeavesTheListWithoutStorage) {
    LoaderRig rig;
    rig.state.Program.ProgramLines = QStringList(50, QStringLiteral("old"));
    rig.state.Program.ProgramLineCount = 49;
    rig.state.Program.ProgramPath = rig.write("e.cnc", "");
    rig.loader.load2(0);
    EXPECT_EQ(rig.state.Program.ProgramLineCount, 0);
    EXPECT_TRUE(rig.state.Program.ProgramLines.isEmpty());
    EXPECT_EQ(rig.state.Program.ProgramLineCapacity, 10);
}

// Only a slash in the first column counts as a meta command. The reader gets the whole line
// upper-cased, trailing blank included.
TEST(load2, MetaCommandLinesGoUpperCasedToTheReader) {
    LoaderRig rig;
    rig.state.Program.ProgramPath =
        rig.write("m.cnc", "/units: inch\r\nG00\r\n/tool: 1,Turn \r\n  /not meta\r\n");
    rig.loader.load2(0);
    EXPECT_EQ(rig.meta.lines, (std::vector<QString>{"/UNITS: INCH", "/TOOL: 1,TURN "}));
    EXPECT_TRUE(rig.loader.ToolPromptShown);
    // The list keeps the original case but trims blanks at both ends, so "  /not meta" is stored
    // unindented and never reaches the meta reader.
    EXPECT_EQ(rig.lines(), (QStringList{"/units: inch", "G00", "/tool: 1,Turn", "/not meta"}));
}

// load2 takes the lock with a loading status built from ShortFileName. It restores the status
// panel, the editor selection and the busy flag afterwards. It also copies Units into OldUnits and
// sets the caption from the upper-cased title.
TEST(load2, LocksWhileLoadingAndPutsEverythingBack) {
    LoaderRig rig;
    rig.status.panels[2] = QStringLiteral("STATUS: Idle");
    rig.state.Program.ShortFileName = QStringLiteral("PART1.cnc");
    rig.state.Program.ProgramTitle = QStringLiteral("part1.cnc");
    rig.state.Settings.Units = QStringLiteral("m");
    rig.state.Settings.OldUnits = QStringLiteral("i");
    rig.state.Program.ProgramPath = rig.write("part1.cnc", "G00\r\n");
    rig.view.text = QStringLiteral("xxxxxxxx");
    rig.view.selStart = 3;
    EXPECT_EQ(rig.loader.load2(0), 0);
    EXPECT_EQ(rig.lock.calls,
              (std::vector<QString>{"lock loading=1 status=STATUS: Loading file: PART1.cnc",
                                    "unlock loading=0"}));
    EXPECT_EQ(rig.status.panels[2], "STATUS: Idle");
    EXPECT_FALSE(rig.state.Program.FileLoading);
    EXPECT_FALSE(rig.view.busy);
    EXPECT_EQ(rig.view.fontName, "Arial");
    EXPECT_EQ(rig.view.selStart, 3);
    EXPECT_EQ(rig.state.Settings.OldUnits, "m");
    EXPECT_EQ(rig.view.caption, "PART1.CNC");
}

// With SubFileLoaded set, the load replaces the lines but keeps the main program's caption and its
// ProgramTested flag, even though header 2 would otherwise clear that flag.
TEST(load2, SubprogramLoadLeavesNameAndTestedFlagAlone) {
    LoaderRig rig;
    rig.state.Program.SubFileLoaded = true;
    rig.state.Program.ProgramTitle = QStringLiteral("MAIN.CNC");
    rig.view.caption = QStringLiteral("MAIN.CNC");
    rig.state.Part.ProgramTested = 1;
    rig.state.Program.ProgramPath = rig.write("sub.cnc", "2\r\nG00\r\n");
    rig.loader.load2(1);
    EXPECT_EQ(rig.state.Part.ProgramTested, 1);
    EXPECT_EQ(rig.view.caption, "MAIN.CNC");
    EXPECT_EQ(rig.lines(), QStringList{"G00"});
}

// A first load makes old.cnc current, and then the editor gets an edit that was never saved.
TEST(load2, FailedReadChangesNothingAndStillUnlocks) {
    LoaderRig rig;
    rig.state.Program.ProgramPath = rig.write("old.cnc", "G00\r\n");
    rig.loader.load2(0);
    rig.view.text = QStringLiteral("unsaved edit");
    rig.lock.calls.clear();

    const QString missing = rig.home.file("missing.cnc");
    // The read error is returned and FileAccessed names the missing file, but ProgramPath, the
    // editor and the list keep the earlier program.
    EXPECT_EQ(rig.loader.loadFile(missing, 0), Err::FileNotFound);
    EXPECT_EQ(rig.state.FileAccessed, missing);
    EXPECT_EQ(rig.state.Program.ProgramPath, rig.home.file("old.cnc"));
    EXPECT_EQ(rig.view.text, "unsaved edit");
    EXPECT_EQ(rig.lines(), QStringList{"G00"});
    // The lock is released even on the failure path, so a second attempt with another file loads
    // normally.
    EXPECT_EQ(rig.lock.calls.size(), 2u);
    EXPECT_FALSE(rig.state.Program.FileLoading);

    const QString other = rig.write("new.cnc", "G01\r\n");
    EXPECT_EQ(rig.loader.loadFile(other, 0), 0);
    EXPECT_EQ(rig.state.Program.ProgramPath, other);
    EXPECT_EQ(rig.lines(), QStringList{"G01"});
}

// With no path set, load2 still locks and unlocks, returns 0 and reads nothing.
TEST(load2, EmptyPathReadsNothing) {
    LoaderRig rig;
    rig.view.text = QStringLiteral("text");
    EXPECT_EQ(rig.loader.load2(0), 0);
    EXPECT_EQ(rig.view.text, "text");
    EXPECT_EQ(rig.lock.calls.size(), 2u);
}

// Growth sets the capacity to the line count plus 80 whenever fewer than 41 places would be left.
// The list size is always capacity plus 1, for the unused index 0.
TEST(AddProgramLine, GrowsByEightyWhenFewerThanFortyOnePlacesAreLeft) {
    LoaderRig rig;
    ProgramText& p = rig.state.Program;
    p.ProgramLines.clear();
    p.ProgramLineCapacity = 10;
    // Count 1 against capacity 10 leaves 9 places, so the capacity becomes 1 + 80 = 81.
    rig.loader.AddProgramLine(p.ProgramLineCapacity);
    EXPECT_EQ(p.ProgramLineCapacity, 81);
    EXPECT_EQ(p.ProgramLines.size(), 82);
    while (p.ProgramLineCount < 40)
        rig.loader.AddProgramLine(p.ProgramLineCapacity);
    EXPECT_EQ(p.ProgramLineCapacity, 81);
    // At count 41, 81 - 41 = 40 places are fewer than 41, so the capacity becomes 41 + 80 = 121.
    rig.loader.AddProgramLine(p.ProgramLineCapacity);
    EXPECT_EQ(p.ProgramLineCount, 41);
    EXPECT_EQ(p.ProgramLineCapacity, 121);
    EXPECT_EQ(p.ProgramLines.size(), 122);
}

// With the growth rule, 500 lines leave at least 41 spare places, and the last line sits at index
// 500 because the list starts at 1.
TEST(load2, LongProgramKeepsEveryLine) {
    LoaderRig rig;
    QByteArray file;
    for (int i = 1; i <= 500; ++i)
        file += "N" + QByteArray::number(i) + "\r\n";
    rig.state.Program.ProgramPath = rig.write("long.cnc", file);
    rig.loader.load2(1);
    ASSERT_EQ(rig.state.Program.ProgramLineCount, 500);
    EXPECT_EQ(rig.state.Program.ProgramLines[500], "N500");
    EXPECT_GE(rig.state.Program.ProgramLineCapacity, 540);
}

// Loading the same file again keeps the line list built last time only while nothing changed it.
TEST(load2, TheSameFileLoadedAgainRefillsALineListChangedMeanwhile) {
    // Each change breaks the match between the list and the file in a different way: an edited
    // entry, an added line, a cleared program or a cut count.
    const std::function<void(LoaderRig&)> changes[] = {
        [](LoaderRig& r) { r.state.Program.ProgramLines[2] = QStringLiteral("EDITED"); },
        [](LoaderRig& r) { r.loader.AddProgramLine(r.state.Program.ProgramLineCapacity); },
        [](LoaderRig& r) {
            r.loader.NewProgram(r.state.Program.LineEdited, r.state.Program.ProgramLineCapacity);
        },
        [](LoaderRig& r) { r.state.Program.ProgramLineCount = 1; },
    };
    for (const auto& change : changes) {
        LoaderRig rig;
        ProgramText& p = rig.state.Program;
        p.ProgramPath = rig.write("part.cnc", "G00 X1\r\nG01 Z2\r\nM02\r\n");
        ASSERT_EQ(rig.loader.load2(1), 0);
        change(rig);
        ASSERT_EQ(rig.loader.load2(1), 0);
        EXPECT_EQ(p.ProgramLineCount, 3);
        EXPECT_EQ(p.ProgramLineCapacity, 81);
        ASSERT_EQ(p.ProgramLines.size(), 82);
        EXPECT_EQ(p.ProgramLines[2], "G01 Z2");
        EXPECT_EQ(p.ProgramLines[3], "M02");
        EXPECT_TRUE(p.ProgramLines[4].isEmpty());
    }
}

// NewProgram resets the count, the capacity (10, list size 11), the title, the saved and tested
// flags and the run modes, and clears the command dialog once.
TEST(NewProgram, EmptiesTheProgram) {
    LoaderRig rig;
    ProgramText& p = rig.state.Program;
    rig.state.Run.ProgramEnded = 1;
    rig.state.Machine.IncrementalMode = 1;
    rig.state.Machine.ArcCenterMode = 0;
    p.ProgramLineCount = 7;
    p.ProgramTitle = QStringLiteral("X.CNC");
    p.ProgramSaved = false;
    p.LineEdited = 1;
    rig.state.Part.ProgramTested = 1;
    rig.loader.NewProgram(p.LineEdited, p.ProgramLineCapacity);
    EXPECT_EQ(p.LineEdited, 0);
    EXPECT_EQ(p.ProgramLineCount, 0);
    EXPECT_EQ(p.ProgramLines.size(), 11);
    EXPECT_EQ(p.ProgramLineCapacity, 10);
    EXPECT_TRUE(p.ProgramTitle.isEmpty());
    EXPECT_TRUE(p.ProgramSaved);
    EXPECT_EQ(rig.state.Part.ProgramTested, 0);
    EXPECT_EQ(rig.state.Run.ProgramEnded, 0);
    EXPECT_EQ(rig.state.Machine.IncrementalMode, 0);
    EXPECT_EQ(rig.state.Machine.ArcCenterMode, 1);
    EXPECT_EQ(rig.commands.dialogClears, 1);
}

// Directories are cut at either separator. A name ending in dxf loses everything from its first
// dot, as "drawing.v2.dxf" shows. Other extensions stay, and a DXF with no dot stays whole.
TEST(ExtractFilename, NamePartOfAPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\DXF\\PART.DXF", "PART"},
        {"C:\\CNC\\PART1.cnc", "PART1.cnc"},
        {"PART1.cnc", "PART1.cnc"},
        {"/home/op/cnc/part2.cnc", "part2.cnc"},
        {"/home/op/drawing.v2.dxf", "drawing"},
        {"C:\\PARTDXF", "PARTDXF"},
        {"", ""},
    };
    LoaderRig rig;
    // One rig serves every path, which also shows that each call overwrites ShortFileName, even
    // with an empty path.
    for (const auto& [path, name] : cases) {
        rig.loader.ExtractFilename(QString::fromLatin1(path));
        EXPECT_EQ(rig.state.Program.ShortFileName, QString::fromLatin1(name)) << path;
    }
}

// The title is upper-cased. An empty or untitled.tmp title becomes UNTITLED.TMP with the caption
// "<UNTITLED>". AUTORUN.TMP changes the title but keeps the earlier caption.
TEST(ShowProgramName, CaptionAndTooltipName) {
    struct Case {
        const char* title;
        const char* captionBefore;
        const char* titleAfter;
        const char* captionAfter;
    } cases[] = {
        {"part1.cnc", "", "PART1.CNC", "PART1.CNC"},
        {"", "OLD.CNC", "UNTITLED.TMP", "<UNTITLED>"},
        {"untitled.tmp", "OLD.CNC", "UNTITLED.TMP", "<UNTITLED>"},
        {"Autorun.tmp", "PART1.CNC", "AUTORUN.TMP", "PART1.CNC"},
    };
    for (const Case& c : cases) {
        LoaderRig rig;
        rig.state.Program.ProgramTitle = QString::fromLatin1(c.title);
        rig.view.caption = QString::fromLatin1(c.captionBefore);
        rig.loader.ShowProgramName();
        EXPECT_EQ(rig.state.Program.ProgramTitle, c.titleAfter) << c.title;
        EXPECT_EQ(rig.view.caption, c.captionAfter) << c.title;
    }
}

// With header 0 the second line is skipped. An opening quote that never closes takes the rest of
// the file, commas included, as one field.
TEST(ParseProgramFile, QuotedFieldWithoutClosingQuoteEndsTheFile) {
    const ParsedProgram p = parseProgramFile(QStringLiteral("0\r\nskip\r\n\"A,B"));
    EXPECT_EQ(p.headerDigit, 0);
    EXPECT_EQ(p.lines, QStringList{"A,B"});
}
