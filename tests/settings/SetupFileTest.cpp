/*
 * Exercises SetupKVP's save mode "S" and load mode "L" against the throw-away program folder a
 * SetupBench gives. Saved bytes are compared with the hand-written fixture, and loaded files are
 * checked through the records they fill, the message boxes they raise and the units labels they
 * record. Every test builds its own bench, so no records, files or reports carry from one test to
 * the next. The last tests call readSetupValue directly for truth values and follow how the Sorvex
 * drive's given-up state travels between a save and a load.
 */
#include "FileSizeLimit.h"
#include "settings/ErrorNumbers.h"
#include "settings/SetupValues.h"
#include "SetupBench.h"
#include "TestPaths.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <QDir>
#include <QFileInfo>

namespace {
// Reads a file from the tests' fixtures folder by name. It uses EXPECT rather than ASSERT because
// gtest's ASSERT macros only work in functions returning void. A file that fails to open yields
// empty bytes, so the comparison that uses them fails as well.
QByteArray fixture(const char* name) {
    QFile f(testpaths::in(testpaths::fixturesDir, "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}
} // namespace

TEST(SetupFileWrite, MatchesTheHandWrittenFileByteForByte) {
    SetupBench b;
    fillSampleRecords(b.state, b.paths.dataFolder());
    // Set to changed first so the save can be seen clearing the mark back to 0.
    b.state.Settings.ParametersChanged = -1;

    // An empty folder argument puts the file in the data folder, which is where readBytes looks
    // for it.
    b.setupFile.SetupKVP("S", "sample.kvs", "");

    EXPECT_EQ(b.readBytes("sample.kvs"), fixture("sample.kvs"));
    EXPECT_EQ(b.state.Settings.ParametersChanged, 0);
    // A save leaves SetupOutputNumber at 8, the state ReaderCases starts each load from.
    EXPECT_EQ(b.state.Settings.SetupOutputNumber, 8);
    // Each SetupKVP call records the units label exactly once; FolderAndModeRules counts five
    // labels after five calls.
    EXPECT_EQ(b.unitLabels, QStringList{"IN"});
    EXPECT_TRUE(b.prompts.boxes.empty());
}

TEST(SetupFileRead, RoundTripKeepsEveryStoredValue) {
    SetupBench b;
    b.writeBytes("sample.kvs", fixture("sample.kvs"));
    // Both fields start opposite to what the fixture holds, so the load has to change them
    // visibly.
    b.state.Settings.ParametersChanged = -1;
    b.state.Run.SkipComments = 0;

    b.setupFile.SetupKVP("L", "sample.kvs", "");

    EXPECT_TRUE(b.prompts.boxes.empty()) << b.reports().join("\n").toStdString();
    EXPECT_EQ(b.state.FileAccessed, b.dataFile("sample.kvs"));
    const MachineSettings& s = b.state.Settings;
    const ToolTable& t = b.state.Tools;
    EXPECT_EQ(s.ParametersChanged, 0);
    // Tool 2's expected name carries the text of the maximum speed key with 99999, yet
    // MaximumSpeed comes out 6000. Text inside a name value is therefore never read as a key of
    // its own.
    EXPECT_EQ(s.MaximumSpeed, 6000); // not the value hidden in tool 2's name
    EXPECT_EQ(s.BoardMaxRate, 150000);
    EXPECT_EQ(s.UnitsScale, 1.0f);
    EXPECT_EQ(s.Axis3Type, 1);
    EXPECT_EQ(s.SerialSpindleCommSettings, "N");
    EXPECT_EQ(s.ZBacklash, 0.0025f);
    EXPECT_EQ(s.JogResolution4, 0.0001);
    EXPECT_TRUE(s.UnidirectionalTurret);
    EXPECT_FALSE(s.UseChords);
    EXPECT_EQ(b.state.Part.ZOrigin, 1);
    EXPECT_EQ(t.ToolCount, 3);
    EXPECT_EQ(t.ToolName[2], "Part-off 1/8\", carbide, maximum speed =99999");
    EXPECT_EQ(t.ToolName[3], QString::fromUtf8("Boring bar \u00f86"));
    // The expected picture names cover three forms: a bare name and a relative one, both under the
    // data folder, and an absolute path kept exactly as written.
    EXPECT_EQ(t.ToolPictureFilename[1], b.dataFile("default.gif"));
    EXPECT_EQ(t.ToolPictureFilename[2], b.dataFile("tools/partoff.gif"));
    EXPECT_EQ(t.ToolPictureFilename[3], "/opt/pictures/bore.gif");
    EXPECT_EQ(b.state.Interpreter.MaxDepthPerPassUnits, 0.05f);
    EXPECT_EQ(b.state.Run.SkipComments, -1);
    EXPECT_EQ(b.unitLabels, QStringList{"IN"});

    // What was read writes back to the same bytes, the comm settings now as their one letter.
    b.setupFile.SetupKVP("S", "again.kvs", "");
    // The load must keep every value the save needs, or this second save would differ from the
    // fixture.
    EXPECT_EQ(b.readBytes("again.kvs"), fixture("sample.kvs"));
}

// Each case writes its text to case.kvs on a fresh bench and loads it. It then runs the check and
// expects exactly the listed reports, in order, each one beginning with the call's label.
TEST(SetupFileRead, ReaderCases) {
    struct Case {
        const char* name;
        QByteArray text;
        std::function<void(const SystemState&)> check;
        QStringList reportsContain; // one entry per report expected
    };
    // Builds a checker from the expected card type and rate; both are captured by value, so the
    // checker outlives this lambda's call.
    const auto card = [](const char* type, int32_t rate) {
        return [=](const SystemState& s) {
            EXPECT_EQ(s.Settings.CardType, type);
            EXPECT_EQ(s.Settings.BoardMaxRate, rate);
        };
    };
    // Every report a load raises starts with the mode and file name it was called with.
    const QString label = "SetupKVP (L, case.kvs)";
    const Case cases[] = {
        {"key case and blanks", "  CARD TYPE   = RX720 \r\n", card("rx720", 150000), {}},
        {"two blanks inside a key", "card  type =rx720\r\n", card("", 32760), {}},
        {"a blank in the value", "card type =RX 720\r\n", card("rx 720", 32760), {}},
        {"z origin words",
         "z origin = LEFT\r\n",
         [](const SystemState& s) { EXPECT_EQ(s.Part.ZOrigin, 1); },
         {}},
        {"z origin right",
         "z origin =right\r\n",
         [](const SystemState& s) { EXPECT_EQ(s.Part.ZOrigin, -1); },
         {}},
        {"z origin zero",
         "z origin =0\r\n",
         [](const SystemState& s) { EXPECT_EQ(s.Part.ZOrigin, -1); },
         {}},
        {"shared tap-steps key, last wins",
         "tapsteps =10\r\njog tap steps =20\r\n",
         [](const SystemState& s) { EXPECT_EQ(s.Settings.JogTapSteps, 20); },
         {}},
        {"shared tap-steps key, other order",
         "jog tap steps =20\r\ntapsteps =10\r\n",
         [](const SystemState& s) { EXPECT_EQ(s.Settings.JogTapSteps, 10); },
         {}},
        {"Windows-1252 byte in a tool name",
         "tool number =1\r\ntool name =Bar \xf8\x80 X\r\n",
         [](const SystemState& s) {
             // Undecoded bytes are taken as Windows-1252, where 0xF8 is ø and 0x80 is the euro
             // sign.
             EXPECT_EQ(s.Tools.ToolName[1], QString::fromUtf8("Bar \u00f8\u20ac X"));
         },
         {}},
        {"quoted name with a comma",
         "tool number =1\r\n  \"tool name =a, \"\"b\"\"\" junk\r\n",
         [](const SystemState& s) { EXPECT_EQ(s.Tools.ToolName[1], "a, \"b\""); },
         {}},
        {"an unquoted comma ends the value",
         "tool number =1\r\ntool name =a, chords per circle =9",
         [](const SystemState& s) {
             // The comma cut the name short, and the text after it was read as a further key,
             // setting ChordsPerCircle.
             EXPECT_EQ(s.Tools.ToolName[1], "a");
             EXPECT_EQ(s.Settings.ChordsPerCircle, 9);
         },
         {}},
        {"int16 overflow keeps the old value",
         "x steps in rev =32768\r\nz steps in rev =-32768",
         [](const SystemState& s) {
             // 32768 is one above the int16 maximum, so the read reports Overflow and the 200 set
             // before the load stays. -32768 still fits.
             EXPECT_EQ(s.Settings.XStepsInRev, 200);
             EXPECT_EQ(s.Settings.ZStepsInRev, -32768);
         },
         {label + "\r\n\r\nError #6 :  Overflow"}},
        {"int32 overflow",
         "maximum speed =2147483648\r\nslow jog speed =2.5",
         [](const SystemState& s) {
             // 2147483648 is one above the int32 maximum, so the 5000 set before the load is kept.
             EXPECT_EQ(s.Settings.MaximumSpeed, 5000);
             // A fraction given to a whole-number field is not kept: 2.5 gives 2.
             EXPECT_EQ(s.Settings.SlowJogSpeed, 2);
         },
         {"Error #6 :  Overflow"}},
        {"bool forms",
         "use chords =maybe\r\ntool change lock =-1\r\nunidirectional turret =TRUE",
         [](const SystemState& s) {
             // "maybe" is a type mismatch, so UseChords keeps the true set before the load; that
             // mismatch is the case's only report.
             EXPECT_TRUE(s.Settings.UseChords);
             EXPECT_TRUE(s.Settings.ToolChangeLock);
             EXPECT_TRUE(s.Settings.UnidirectionalTurret);
         },
         {"Error #13 :  Type mismatch"}},
        {"flags only for 1",
         "x encoder active =-1\r\nz encoder active = 1 \r\nfeedhold mode =True",
         [](const SystemState& s) {
             // These flags become 1 only for the text 1, blanks around it allowed; -1 and True
             // both give 0.
             EXPECT_EQ(s.Settings.XEncoderActive, 0);
             EXPECT_EQ(s.Settings.ZEncoderActive, 1);
             EXPECT_EQ(s.Settings.FeedholdMode, 0);
         },
         {}},
        {"depth per pass limit",
         "max depth per pass =30.5\r\n",
         [](const SystemState& s) {
             // Above 30 the settings copy is held at 1.01, while the interpreter's copy keeps the
             // value as written.
             EXPECT_EQ(s.Settings.MaxDepthPerPass, 1.01f);
             EXPECT_EQ(s.Interpreter.MaxDepthPerPassUnits, 30.5f); // the cycles get it unlimited
         },
         {}},
        {"depth per pass of 30 stays",
         "max depth per pass =30\r\n",
         [](const SystemState& s) { EXPECT_EQ(s.Settings.MaxDepthPerPass, 30.0f); },
         {}},
        {"numbers",
         "card address =&H300\r\nx screw pitch = 1 2.5x\r\nmachine scale =abc",
         [](const SystemState& s) {
             // &H marks hexadecimal, so &H300 is 0x300.
             EXPECT_EQ(s.Settings.CardAddress, 0x300);
             // " 1 2.5x" gives 12.5: the blank inside the number is passed over and the trailing
             // letter ignored.
             EXPECT_EQ(s.Settings.XScrewPitch, 12.5f);
             // Text that is no number gives 0, and no report is raised.
             EXPECT_EQ(s.Settings.MachineScale, 0.0f);
         },
         {}},
        {"equals inside a value, lines without one",
         "oem name =a=b\r\nno key here\r\n",
         [](const SystemState& s) { EXPECT_EQ(s.Settings.OemName, "a=b"); },
         {}},
        {"measured jog keys",
         "measured jog move3 =0.25\r\nmeasured jog move7 =9\r\n"
         "measured jog move 1 =9\r\n",
         [](const SystemState& s) {
             // "move3" fills the third entry, index 2. "move7" falls outside the six entries, and
             // "move 1" with a blank matches no key; neither raises a report.
             EXPECT_EQ(s.Settings.MeasuredJogMove, (std::array<float, 6>{0, 0, 0.25f, 0, 0, 0}));
         },
         {}},
        {"output values before any output number go to output 0",
         "output name =Early\r\noutput number =2\r\noutput name =Coolant Pump\r\n"
         "delay after off =1.5\r\noutput number =9\r\ndelay after on =4\r\n",
         [](const SystemState& s) {
             // A name given before any output number lands on output 0, not on the 8 the bench
             // started with, and names are lower-cased.
             EXPECT_EQ(s.Settings.OutputName[0], "early");
             EXPECT_EQ(s.Settings.OutputName[8], "");
             EXPECT_EQ(s.Settings.OutputName[2], "coolant pump");
             EXPECT_EQ(s.Settings.DelayAfterOff[2], 1.5f);
             // Output 9 is out of range, so one value given for it raises the single Subscript out
             // of range report. SetupOutputNumber itself still ends at 9.
             EXPECT_EQ(s.Settings.SetupOutputNumber, 9);
         },
         {"Error #9 :  Subscript out of range"}},
        {"axis types",
         "axis #3 type = Electric Pulse Turret\r\naxis #4 type =lathe\r\n",
         [](const SystemState& s) {
             // Axis type text is matched word by word to a number; the text for an unknown type
             // gives 0 and is also kept as written.
             EXPECT_EQ(s.Settings.Axis3Type, 2);
             EXPECT_EQ(s.Settings.Axis4Type, 0);
             EXPECT_EQ(s.Settings.Axis4TypeText, "lathe");
         },
         {}},
        {"values fixed after reading",
         "default tool =-3\r\nx distance =0\r\nx polarity =0\r\nz polarity =0\r\n",
         [](const SystemState& s) {
             // After the whole file is read, a negative default tool becomes 0, zero distances
             // become 0.1 and zero polarities become -1 for X and 1 for Z.
             EXPECT_EQ(s.Tools.DefaultTool, 0);
             EXPECT_EQ(s.Settings.XDistance, 0.1f);
             // ZDistance comes out 0.1 although the file names no z distance.
             EXPECT_EQ(s.Settings.ZDistance, 0.1f);
             EXPECT_EQ(s.Settings.XPolarity, -1);
             EXPECT_EQ(s.Settings.ZPolarity, 1);
         },
         {}},
        {"comm settings cut at the comma",
         "serial spindle comm settings =E,7,1\r\n",
         [](const SystemState& s) { EXPECT_EQ(s.Settings.SerialSpindleCommSettings, "E"); },
         {}},
        {"millimetre units",
         "units = M\r\n",
         [](const SystemState& s) {
             // The units letter is stored lower-cased, and millimetres scale by 1/25.4.
             EXPECT_EQ(s.Settings.Units, "m");
             EXPECT_EQ(s.Settings.UnitsScale, 1.0f / 25.4f);
         },
         {}},
        {"tool number out of range",
         "tool number =100\r\ntool name =x\r\nx cut point =4\r\n",
         [](const SystemState& s) { EXPECT_EQ(s.Tools.ToolCount, 0); },
         {"Error #9", "Error #9"}},
        {"picture names",
         "tool number =2\r\ntool picture filename =C:\\KVORN\\Default.GIF\r\n"
         "tool number =3\r\ntool picture filename =Tools\\Bore.gif\r\n",
         [](const SystemState& s) {
             // Picture names are resolved against the folder of the file just read, held in
             // FileAccessed.
             const QString folder = QFileInfo(s.FileAccessed).path();
             // A name with a drive-letter path keeps only its lower-cased file name, placed in
             // that folder.
             EXPECT_EQ(s.Tools.ToolPictureFilename[2], folder + "/default.gif");
             // A relative name keeps its subfolder, with backslashes turned into slashes and the
             // whole name lower-cased.
             EXPECT_EQ(s.Tools.ToolPictureFilename[3], folder + "/tools/bore.gif");
             // The count is the highest tool number named, 3, replacing the 7 the bench started
             // with.
             EXPECT_EQ(s.Tools.ToolCount, 3);
         },
         {}},
        {"tool values before any tool number go to tool 0",
         "tool name =Zero\r\n",
         [](const SystemState& s) {
             // A tool value given before any tool number lands on tool 0.
             EXPECT_EQ(s.Tools.ToolName[0], "Zero");
             // The load resets SetupOutputNumber from the 8 set before it and leaves the tool
             // count 0, not 7.
             EXPECT_EQ(s.Settings.SetupOutputNumber, 0);
             EXPECT_EQ(s.Tools.ToolCount, 0);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupBench b;
        // Nonzero starting values let each case tell a field the load kept apart from one it reset
        // or set.
        b.state.Settings.XStepsInRev = 200;
        b.state.Settings.MaximumSpeed = 5000;
        b.state.Settings.UseChords = true;
        b.state.Settings.SetupOutputNumber = 8; // as an earlier write leaves it
        b.state.Tools.ToolCount = 7;
        b.writeBytes("case.kvs", c.text);
        b.setupFile.SetupKVP("L", "case.kvs", "");
        c.check(b.state);
        const QStringList shown = b.reports();
        // The report count is asserted first so that the loop below never indexes past
        // reportsContain.
        ASSERT_EQ(shown.size(), c.reportsContain.size()) << shown.join("\n").toStdString();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(shown[i].contains(c.reportsContain[i])) << shown[i].toStdString();
            EXPECT_TRUE(shown[i].startsWith(label)) << shown[i].toStdString();
        }
    }
}

// Tools 1, 2 and 5 are named, with 3 and 4 skipped; the count must still reach 5.
TEST(SetupFileRead, ToolGapsKeepTheHighestTool) {
    SetupBench b;
    b.writeBytes("gaps.kvs", "tool number =1\r\ntool name =One\r\ntool number =2\r\n"
                             "tool name =Two\r\ntool number =5\r\ntool name =Five\r\n"
                             "x tool offset =.5\r\n");
    b.setupFile.SetupKVP("L", "gaps.kvs", "");
    EXPECT_EQ(b.state.Tools.ToolCount, 5);

    // Saving, then clearing the table before loading again, shows that the file alone brings back
    // tool 5 and its offset.
    b.setupFile.SetupKVP("S", "gaps.kvs", "");
    b.state.Tools = ToolTable{};
    b.setupFile.SetupKVP("L", "gaps.kvs", "");
    EXPECT_EQ(b.state.Tools.ToolCount, 5);
    EXPECT_EQ(b.state.Tools.ToolName[5], "Five");
    EXPECT_EQ(b.state.Tools.XToolOffset[5], 0.5f);
    EXPECT_EQ(b.state.Tools.ToolName[4], "");
    // The save writes a block for every tool up to 5, so the empty tools 3 and 4 get their own
    // tool number lines.
    EXPECT_EQ(b.readBytes("gaps.kvs").count("tool number ="), 5);
    EXPECT_TRUE(b.prompts.boxes.empty());
}

// A missing file still leaves the read defaults in place, and one report gives the full path that
// was looked for.
TEST(SetupFileRead, MissingFileReportsOnceAndLeavesTheReadDefaults) {
    SetupBench b;
    b.state.Tools.ToolCount = 4;
    b.state.Settings.PromptReturnToStart = false;
    b.state.Settings.ParametersChanged = -1;

    b.setupFile.SetupKVP("L", "absent.kvs", "");

    EXPECT_EQ(b.reports(), QStringList{"File not found: " + b.dataFile("absent.kvs")});
    EXPECT_EQ(b.state.Tools.ToolCount, 0);
    EXPECT_TRUE(b.state.Settings.PromptReturnToStart);
    EXPECT_EQ(b.state.Settings.ExtraCommDelay, 0.003f);
    EXPECT_EQ(b.state.Settings.ParametersChanged, 0);
    EXPECT_EQ(b.state.Settings.BoardMaxRate, 32760);
    EXPECT_EQ(b.state.Settings.UnitsScale, 1.0f);
    EXPECT_EQ(b.state.Part.ZOrigin, -1);
    // With no units value at all, the label shown is "mm".
    EXPECT_EQ(b.unitLabels, QStringList{"mm"}); // no units at all shows "mm"
}

// The file on disk is upper-case while the call asks for lower-case; the load still finds it.
TEST(SetupFileRead, NameMatchesWhateverItsCase) {
    SetupBench b;
    b.writeBytes("LATHE.KVS", "units =I\r\n");
    b.setupFile.SetupKVP("L", "lathe.kvs", "");
    EXPECT_EQ(b.state.Settings.Units, "i");
    EXPECT_TRUE(b.prompts.boxes.empty());
}

// A folder ending in a slash is used as given. "setups" and a Windows drive path both fall back to
// the data folder.
TEST(SetupFile, FolderAndModeRules) {
    SetupBench b;
    TempHome elsewhere;
    b.state.Settings.Units = "M";

    b.setupFile.SetupKVP("S", "a.kvs", elsewhere.path() + "/");
    EXPECT_TRUE(QFile::exists(elsewhere.file("a.kvs")));
    b.setupFile.SetupKVP("S", "b.kvs", "setups");
    EXPECT_TRUE(QFile::exists(b.dataFile("b.kvs")));
    b.setupFile.SetupKVP("S", "c.kvs", "c:\\corvane\\");
    EXPECT_TRUE(QFile::exists(b.dataFile("c.kvs")));

    // A mode in lower case neither reads nor writes; the label is still refreshed.
    b.state.Settings.ParametersChanged = -1;
    // Lower-case modes neither save nor load, so d.kvs never appears and the changed mark stays
    // set.
    b.setupFile.SetupKVP("s", "d.kvs", "");
    b.setupFile.SetupKVP("l", "a.kvs", "");
    EXPECT_FALSE(QFile::exists(b.dataFile("d.kvs")));
    EXPECT_EQ(b.state.Settings.ParametersChanged, -1);
    // One label per call across all five calls, the last "mm" because Units was set to "M".
    EXPECT_EQ(b.unitLabels.size(), 5);
    EXPECT_EQ(b.unitLabels.back(), "mm");
    EXPECT_TRUE(b.prompts.boxes.empty());
}

// A save into a folder that does not exist shows one OK-only box naming the path, and the changed
// mark stays set.
TEST(SetupFileWrite, FailedWriteIsReportedAndKeepsTheChangedMark) {
    SetupBench b;
    b.state.Settings.ParametersChanged = -1;
    b.setupFile.SetupKVP("S", "x.kvs", b.paths.dataFolder() + "/no/such/folder");
    ASSERT_EQ(b.prompts.boxes.size(), 1u);
    EXPECT_EQ(b.reports()[0],
              "Cannot save " + b.paths.dataFolder() + "/no/such/folder/x.kvs: Path not found.");
    EXPECT_EQ(b.prompts.boxes[0].buttons, MsgButtons::OkOnly);
    EXPECT_EQ(b.state.Settings.ParametersChanged, -1);
}

// A full disk must neither cut the file that holds the tools nor clear the changed mark: the
// next start would come up without tools and nobody would have been told.
TEST(SetupFileWrite, WriteThatDoesNotFitIsReportedAndKeepsTheOldFile) {
    // A first save under no limit gives the old file that the limited save must leave intact.
    SetupBench b;
    fillSampleRecords(b.state, b.paths.dataFolder());
    b.setupFile.SetupKVP("S", "sample.kvs", "");
    const QByteArray old = b.readBytes("sample.kvs");
    // The old file must exceed the 2048-byte limit, or the limited save could fit and this test
    // would prove nothing.
    ASSERT_GT(old.size(), 2048);
    // The change makes the second save differ from the first, so any cut or partial write would
    // show in the final comparison.
    b.state.Tools.ToolName[1] = "Changed";
    b.state.Settings.ParametersChanged = -1;
    EXPECT_TRUE(underFileSizeLimit(2048, [&] {
        b.setupFile.SetupKVP("S", "sample.kvs", "");
        ASSERT_EQ(b.prompts.boxes.size(), 1u);
        EXPECT_EQ(b.reports()[0], "Cannot save " + b.dataFile("sample.kvs") + ": File too large.");
        EXPECT_EQ(b.state.Settings.ParametersChanged, -1);
    }));
    // The failed save left the earlier file byte for byte as it was.
    EXPECT_EQ(b.readBytes("sample.kvs"), old);
}

// The count of 100 goes beyond the table; the save still shows eight boxes and ends the file on
// the line for tool number 100.
TEST(SetupFileWrite, ToolsBeyondTheTableAreReportedLineByLine) {
    SetupBench b;
    b.state.Tools.ToolCount = 100;
    b.state.Tools.ToolName[99] = "Last";
    b.setupFile.SetupKVP("S", "many.kvs", "");
    EXPECT_EQ(b.prompts.boxes.size(), 8u);
    const QByteArray text = b.readBytes("many.kvs");
    EXPECT_TRUE(text.endsWith("tool rotation = 0\r\ntool number =100\r\n"));
    EXPECT_EQ(text.count("tool name ="), 99);
}

// A truth value is "True" or "False" in any case, or a whole number as the stored files write
// numbers; anything else is a type mismatch and the field keeps its value.
TEST(SetupFileRead, TruthValueTexts) {
    // Each text is read into a bool that starts once false and once true, so a mismatch can be
    // seen leaving the field untouched.
    struct Case {
        const char* text;
        std::optional<bool> value; // none: type mismatch
    } cases[] = {
        {"True", true},   {" false ", false}, {"TRUE", true},   {"-1", true},   {"0", false},
        {"0.0", false},   {"2.5", true},      {"+0", false},    {"1D2", true},  {"0D5", false},
        {"1E-3", true},   {"&H0", false},     {"&HFFFF", true}, {"&o17", true}, {"&O0", false},
        {"1 0", true},    {"inf", {}},        {"-inf", {}},     {"nan", {}},    {"NaN", {}},
        {"infinity", {}}, {"", {}},           {"yes", {}},      {"1x", {}},     {"1E", {}},
        {"&H", {}},       {"&X1", {}},        {".", {}},        {"1E999", {}},  {"0x1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (const bool before : {false, true}) {
            bool field = before;
            const int16_t err =
                readSetupValue(QString::fromLatin1(c.text), SetupKind::Bool, SetupField{&field});
            if (c.value) {
                EXPECT_EQ(err, 0);
                EXPECT_EQ(field, *c.value);
            } else {
                EXPECT_EQ(err, Err::TypeMismatch);
                EXPECT_EQ(field, before);
            }
        }
    }
}

// A Sorvex drive the session gave up over a fault: in memory its SerialSpindleControl is cleared,
// but the operator's set-up still names it. A write stores it as named (unless a TECO drive has
// been chosen since) and leaves the session's state alone; a read names the drive afresh and
// ends the given-up state, a file without the key keeping the drive the set-up named. A read
// that finds no file changes nothing of it.
TEST(SetupFile, ADriveGivenUpIsStoredAsNamedAndAReadNamesTheDriveAfresh) {
    // Each write case saves with the drive given up or not, then loads the saved bytes on a fresh
    // bench to see what the file holds.
    struct WriteCase {
        const char* name;
        bool givenUp;
        bool teco;
        int16_t stored; // SerialSpindleControl as the file then holds it
    };
    for (const WriteCase& c : {WriteCase{"given up", true, false, 1},
                               WriteCase{"given up, a TECO drive chosen since", true, true, 0},
                               WriteCase{"no drive named", false, false, 0}}) {
        SCOPED_TRACE(c.name);
        SetupBench b;
        // Binds the session's given-up flag to the setup-file service so that saves and loads can
        // see and change it.
        b.setupFile.keepDriveGivenUp(b.state.SpindleLink.SorvexGivenUp);
        b.state.Settings.SerialSpindleControl = 0;
        b.state.Settings.Teco7300CVSpindle = c.teco;
        b.state.SpindleLink.SorvexGivenUp = c.givenUp;
        // A save here must succeed. It must not change either the in-memory drive setting or the
        // session's given-up flag.
        ASSERT_TRUE(b.setupFile.SetupKVP("S", "lathe.kvs", ""));
        EXPECT_EQ(b.state.Settings.SerialSpindleControl, 0);
        EXPECT_EQ(b.state.SpindleLink.SorvexGivenUp, c.givenUp);
        // A fresh bench reads the saved bytes, so what it finds comes only from the file.
        SetupBench next;
        next.writeBytes("lathe.kvs", b.readBytes("lathe.kvs"));
        next.setupFile.SetupKVP("L", "lathe.kvs", "");
        EXPECT_EQ(next.state.Settings.SerialSpindleControl, c.stored);
        EXPECT_EQ(next.state.Settings.Teco7300CVSpindle, c.teco);
    }

    // Each load starts with no drive in memory and the drive marked given up.
    struct ReadCase {
        const char* name;
        std::optional<QByteArray> file; // none: no file to read
        int16_t drive;                  // SerialSpindleControl after the read
        bool givenUp;                   // the given-up state after it
    };
    for (const ReadCase& c :
         {ReadCase{"a file naming no drive", QByteArray("serial spindle control =0\r\n"), 0, false},
          ReadCase{"a file naming the Sorvex", QByteArray("serial spindle control =1\r\n"), 1,
                   false},
          ReadCase{"a file without the key", QByteArray("units =INCH\r\n"), 1, false},
          ReadCase{"no file", std::nullopt, 0, true}}) {
        SCOPED_TRACE(c.name);
        SetupBench b;
        b.setupFile.keepDriveGivenUp(b.state.SpindleLink.SorvexGivenUp);
        b.state.Settings.SerialSpindleControl = 0;
        // Starts every case given up; only a load that finds a file ends that state.
        b.state.SpindleLink.SorvexGivenUp = true;
        if (c.file)
            b.writeBytes("lathe.kvs", *c.file);
        b.setupFile.SetupKVP("L", "lathe.kvs", "");
        // A file without the key gives 1, the drive the set-up named, while a missing file leaves
        // both the setting and the given-up state unchanged.
        EXPECT_EQ(b.state.Settings.SerialSpindleControl, c.drive);
        EXPECT_EQ(b.state.SpindleLink.SorvexGivenUp, c.givenUp);
    }
}
