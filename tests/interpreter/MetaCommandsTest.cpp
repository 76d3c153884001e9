#include "interpreter/MetaCommands.h"
#include "DecoderRig.h"

#include <gtest/gtest.h>

namespace {

// shown lives as long as the rig, so the parse calls of one rig act as one load: the tool question
// is asked at most once.
struct MetaRig : DecoderRig {
    MetaCommands meta{sys.Part, sys.Settings, sys.Tools, units, vars, prompts};
    bool shown = false;
    bool parse(const char* line) { return meta.ParseMetaLine(QString::fromLatin1(line), shown); }
};

// changed is the expected return: false for values matching the presets made in the loop below,
// for I.D. 0, and for MATERIAL, TESTED and DEFVAR. SIDE leaves TOP just as TOP does, RIGHT and -1
// both give ZOrigin -1, and CHUCK gives UsingChuck -1 while CHUCK OR CLAMP leaves 0.
TEST(ParseMetaCommands, PartSetupKeys) {
    struct Case {
        const char* line;
        std::function<bool(const SystemState&)> check;
        bool changed;
    } const cases[] = {
        {"/*  {PART LENGTH}:  4.5", [](auto& s) { return s.Part.PartDimZ == 4.5f; }, true},
        {"/*  {O.D.}:  1.25", [](auto& s) { return s.Part.PartXDmr == 1.25f; }, true},
        {"/*  {I.D.}:  0", [](auto& s) { return s.Part.PartIDmr == 0; }, false},
        {"/*  {X START}:  -0.5", [](auto& s) { return s.Part.XStartPos == -0.5f; }, true},
        {"/*  {Z START}:  1.5 IN", [](auto& s) { return s.Part.ZStartPos == 1.5f; }, true},
        {"/*  {X ORIGIN ZERO}:  BOTTOM ", [](auto& s) { return s.Part.ToolOrigin == "BOTTOM"; },
         true},
        {"/*  {X ORIGIN ZERO}:  SIDE", [](auto& s) { return s.Part.ToolOrigin == "TOP"; }, false},
        {"/*  {X ORIGIN ZERO}:  TOP", [](auto& s) { return s.Part.ToolOrigin == "TOP"; }, false},
        {"/*  {Z ORIGIN ZERO}:  RIGHT", [](auto& s) { return s.Part.ZOrigin == -1; }, true},
        {"/*  {Z ORIGIN ZERO}:  -1", [](auto& s) { return s.Part.ZOrigin == -1; }, true},
        {"/*  {Z ORIGIN ZERO}:  LEFT", [](auto& s) { return s.Part.ZOrigin == 1; }, false},
        {"/*  {FIXTURE}:  CHUCK", [](auto& s) { return s.Part.UsingChuck == -1; }, true},
        {"/*  {FIXTURE}:  CHUCK OR CLAMP", [](auto& s) { return s.Part.UsingChuck == 0; }, false},
        {"/*  {MATERIAL}:  BRASS", [](auto& s) { return s.Part.PartDimZ == 0; }, false},
        // The program says whether it was tested: NO marks it untested.
        {"/*  {TESTED}:  NO", [](auto& s) { return s.Part.ProgramTested == 0; }, false},
        {"/*  {TESTED}:  YES", [](auto& s) { return s.Part.ProgramTested == 1; }, false},
        {"/*  {DEFVAR}:  RADIUS, 2.5",
         [](auto& s) {
             // The first variable lands in slot 1; the next case shows that a name starting with a
             // digit, 2X, is not stored at all.
             return s.Interpreter.VarNames[1] == "RADIUS" && s.Interpreter.VarValues[1] == 2.5f;
         },
         false},
        {"/*  {DEFVAR}:  2X, 1", [](auto& s) { return s.Interpreter.VarNames[1].isEmpty(); },
         false},
    };
    // Each case gets a fresh rig; the lowercase "top" preset shows that a TOP line reports no
    // change yet still leaves the text stored in upper case.
    for (const auto& c : cases) {
        MetaRig rig;
        rig.sys.Part.ToolOrigin = QStringLiteral("top");
        rig.sys.Part.ZOrigin = 1;
        rig.sys.Part.UsingChuck = 0;
        rig.sys.Part.ProgramTested = 5; // neither answer, so each case shows its own
        EXPECT_EQ(rig.parse(c.line), c.changed) << c.line;
        EXPECT_TRUE(c.check(rig.sys)) << c.line;
    }
}

// MM scales part lengths by 25.4, so PartDimZ 2 becomes 50.8. The repeated MM returns false, and
// INCH then brings PartDimZ back to exactly 2, so the second MM did not scale it again.
TEST(ParseMetaCommands, UnitsConvertEveryTime) {
    MetaRig rig;
    rig.sys.Part.PartDimZ = 2;
    EXPECT_TRUE(rig.parse("/*  {UNITS}:  MM"));
    EXPECT_EQ(rig.sys.Settings.Units, QStringLiteral("M"));
    EXPECT_FLOAT_EQ(rig.sys.Part.PartDimZ, 50.8f);
    EXPECT_FALSE(rig.parse("/*  {UNITS}:  MM"));
    EXPECT_EQ(rig.sys.Settings.OldUnits, QStringLiteral("M"));
    EXPECT_TRUE(rig.parse("/*  {UNITS}:  INCH"));
    EXPECT_FLOAT_EQ(rig.sys.Part.PartDimZ, 2);
    // The loader's entry gathers the changes of a load.
    rig.meta.ParseMetaCommands(QStringLiteral("/*  {O.D.}:  3"), rig.shown);
    EXPECT_TRUE(rig.meta.PartSetupChanged);
}

// One Yes/No question with an empty title covers all tool lines of the rig. Names come back in
// title case, one- and two-digit numbers are read, and the check on slots 1 and 10 shows that #100
// is not cut down to a shorter number.
TEST(ParseMetaCommands, ToolLinesAfterOneQuestion) {
    MetaRig rig;
    rig.prompts.answer(AnswerYes);
    rig.parse("/*  {TOOL}:  #3, RIGHT HAND TURNING, RADIUS = 0.015, X-OFFSET = -0.25, "
              "Z-OFFSET = 1.5");
    rig.parse("/*  {TOOL}:  #12, PARTING, RADIUS = 0, X-OFFSET = 0.1, Z-OFFSET = -0.2");
    rig.parse("/*  {TOOL}:  #100, TOO FAR, RADIUS = 1, X-OFFSET = 1, Z-OFFSET = 1");
    rig.parse("/*  {TOOL}:  #7");
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.shown);
    EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(rig.prompts.boxes[0].title.isEmpty());
    const ToolTable& t = rig.sys.Tools;
    EXPECT_TRUE(t.ToolUsed[3]);
    EXPECT_EQ(t.ToolName[3], QStringLiteral("Right Hand Turning"));
    EXPECT_FLOAT_EQ(t.ToolNoseRadius[3], 0.015f);
    EXPECT_FLOAT_EQ(t.XToolOffset[3], -0.25f);
    EXPECT_FLOAT_EQ(t.ZToolOffset[3], 1.5f);
    EXPECT_FLOAT_EQ(t.ZToolOffset[12], -0.2f);
    EXPECT_FALSE(t.ToolUsed[7]); // no ", " after the number
    EXPECT_FALSE(t.ToolUsed[1] || t.ToolUsed[10]);

    // No: nothing changes, now or on a later load that reuses the answer.
    MetaRig no;
    no.prompts.answer(AnswerNo);
    no.parse("/*  {TOOL}:  #3, A, RADIUS = 1, X-OFFSET = 1, Z-OFFSET = 1");
    no.parse("/*  {TOOL}:  #4, B, RADIUS = 1, X-OFFSET = 1, Z-OFFSET = 1");
    EXPECT_EQ(no.prompts.boxes.size(), 1u);
    EXPECT_FALSE(no.sys.Tools.ToolUsed[3] || no.sys.Tools.ToolUsed[4]);

    // Before any answer the question counts as No.
    MetaRig unasked;
    // The question counts as already shown but no answer was recorded, so no box appears and the
    // tool line is dropped.
    unasked.shown = true;
    unasked.parse("/*  {TOOL}:  #3, A, RADIUS = 1, X-OFFSET = 1, Z-OFFSET = 1");
    EXPECT_TRUE(unasked.prompts.boxes.empty());
    EXPECT_FALSE(unasked.sys.Tools.ToolUsed[3]);
}

TEST(ToolMetaLine, WrittenLinesReadBack) {
    MetaRig rig;
    rig.sys.Tools.ToolName[5] = QStringLiteral("Boring Bar");
    rig.sys.Tools.ToolNoseRadius[5] = 0.0312f;
    rig.sys.Tools.XToolOffset[5] = -1.25f;
    rig.sys.Tools.ZToolOffset[5] = 0.5f;
    const QString line = ToolMetaLine(rig.sys.Tools, 5);
    EXPECT_EQ(line, QStringLiteral("{TOOL}:  #5, Boring Bar, RADIUS = 0.0312, X-OFFSET = -1.25, "
                                   "Z-OFFSET = 0.5"));
    ToolTable before = rig.sys.Tools;
    rig.sys.Tools = ToolTable{};
    rig.prompts.answer(AnswerYes);
    rig.parse(("/*  " + line).toUpper().toLatin1().constData());
    EXPECT_EQ(rig.sys.Tools.ToolName[5], before.ToolName[5]);
    EXPECT_FLOAT_EQ(rig.sys.Tools.XToolOffset[5], -1.25f);
    ClearToolsUsed(rig.sys.Tools);
    EXPECT_FALSE(rig.sys.Tools.ToolUsed[5]);
}

// WriteMetaCommand inserts before the first program line but after a leading parenthesised line.
// It replaces a line with the same key only above the first G line, and adds a new key after the
// last meta line. It keeps tool lines sorted by number, ignores a line with no key, and uses the
// text's own line break.
TEST(WriteMetaCommand, PlacesInTheProgramHead) {
    struct Case {
        const char* before;
        const char* line;
        const char* after;
    } const cases[] = {
        {"", "{X START}:  1", "/*  {X START}:  1\r\n"},
        {"G00 X1\r\n", "{X START}:  1", "/*  {X START}:  1\r\nG00 X1\r\n"},
        {"(HEAD)\r\nG00 X1\r\n", "{X START}:  1", "(HEAD)\r\n/*  {X START}:  1\r\nG00 X1\r\n"},
        // The same key is replaced; one after the first G line is not seen.
        {"/*  {PART LENGTH}:  2\r\nG00 X1\r\n", "{PART LENGTH}:  3",
         "/*  {PART LENGTH}:  3\r\nG00 X1\r\n"},
        {"G00 X1\r\n/*  {PART LENGTH}:  2\r\n", "{PART LENGTH}:  3",
         "/*  {PART LENGTH}:  3\r\nG00 X1\r\n/*  {PART LENGTH}:  2\r\n"},
        // A new key goes after the last meta line.
        {"/*  {UNITS}:  INCH\r\n\r\n/*  {O.D.}:  1\r\nM03\r\n", "{I.D.}:  0.5",
         "/*  {UNITS}:  INCH\r\n\r\n/*  {O.D.}:  1\r\n/*  {I.D.}:  0.5\r\nM03\r\n"},
        // Tool lines in ascending order, after the other meta lines.
        {"/*  {UNITS}:  INCH\r\n/*  {TOOL}:  #2, A\r\n/*  {TOOL}:  #8, B\r\nG00\r\n",
         "{TOOL}:  #5, C",
         "/*  {UNITS}:  INCH\r\n/*  {TOOL}:  #2, A\r\n/*  {TOOL}:  #5, C\r\n"
         "/*  {TOOL}:  #8, B\r\nG00\r\n"},
        {"/*  {UNITS}:  INCH\r\n/*  {TOOL}:  #2, A\r\nG00\r\n", "{TOOL}:  #1, C",
         "/*  {UNITS}:  INCH\r\n/*  {TOOL}:  #1, C\r\n/*  {TOOL}:  #2, A\r\nG00\r\n"},
        {"/*  {TOOL}:  #1, A\r\nG00\r\n", "{TOOL}:  #12, C",
         "/*  {TOOL}:  #1, A\r\n/*  {TOOL}:  #12, C\r\nG00\r\n"},
        {"/*  {TOOL}:  #12, A\r\nG00\r\n", "{TOOL}:  #12, B", "/*  {TOOL}:  #12, B\r\nG00\r\n"},
        {"G00 X1", "no key", "G00 X1"},
        {"g00 x1\nm30\n", "{O.D.}:  2", "/*  {O.D.}:  2\ng00 x1\nm30\n"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.before);
        WriteMetaCommand(QString::fromLatin1(c.line), text);
        EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.before << " + " << c.line;
    }
}

// The key is matched in any case, and tool lines after G00 go too, each with its CR LF; the final
// tool line, having no line break after it, is kept.
TEST(RemoveToolMetaCommands, RemovesOnlyToolLines) {
    QString text = QStringLiteral("/*  {UNITS}:  INCH\r\n/*  {tool}:  #2, A\r\nG00\r\n"
                                  "/*  {TOOL}:  #3, B\r\n/*  {TOOL}:  #4, C");
    RemoveToolMetaCommands(text);
    EXPECT_EQ(text, QStringLiteral("/*  {UNITS}:  INCH\r\nG00\r\n/*  {TOOL}:  #4, C"));
}

} // namespace
