/*
 * Checks how DefaultSetup reads and writes the pointer file "fenra.def" and how the setup file it
 * names is then loaded through SetupFile. The pointer file holds a version line and then a setup
 * file name in the data folder. Each test builds a fresh SetupBench, writes files into its data
 * folder and presets the shared state. It then calls LoadDefaults or SaveDefaults and reads back
 * the state, the recorded message boxes and the written bytes. The number of boxes is what tells a
 * clean load from a reported one.
 */
#include "SetupBench.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <QDir>

TEST(LoadDefaults, PointerFileCases) {
    // A null pointer means no pointer file is written; a null expectedUnits means the setup file
    // must not have been loaded; reports is the exact number of boxes expected.
    struct Case {
        const char* name;
        const char* pointer; // nullptr: no pointer file
        const char* expectedName;
        const char* expectedUnits; // what the loaded setup file set, or nullptr
        int reports;
    };
    // The version line is never checked, only the second line. Text after a comma and the blanks
    // around the name are dropped, and the name keeps its case. A name with any folder part is
    // refused and leaves SetupFileName empty, even where "sub/lathe.kvs" really exists.
    const Case cases[] = {
        {"named file loads", "2.0\r\nlathe.kvs\r\n", "lathe.kvs", "m", 0},
        {"other version text", "1.7\r\nlathe.kvs\r\n", "lathe.kvs", "m", 0},
        {"comma cuts the name", "2.0\r\nlathe.kvs,old\r\n", "lathe.kvs", "m", 0},
        {"blanks around the name", "2.0\r\n  lathe.kvs \r\n", "lathe.kvs", "m", 0},
        {"name in other case", "2.0\r\nLATHE.KVS\r\n", "LATHE.KVS", "m", 0},
        {"missing pointer file", nullptr, "", nullptr, 1},
        {"named setup file missing", "2.0\r\nmill.kvs\r\n", "mill.kvs", nullptr, 1},
        {"no name line", "2.0\r\n", "", nullptr, 1},
        {"empty name", "2.0\r\n\r\n", "", nullptr, 1},
        {"name leaving the folder", "2.0\r\n../lathe.kvs\r\n", "", nullptr, 1},
        {"name with a folder", "2.0\r\nsub/lathe.kvs\r\n", "", nullptr, 1},
        {"name with a Windows folder", "2.0\r\nc:\\lathe.kvs\r\n", "", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupBench b;
        // The file says "M", but the checks expect Units "m" and one tool, so the load stores
        // units in lower case and takes ToolCount from "tool number".
        b.writeBytes("lathe.kvs", "units =M\r\ntool number =1\r\n");
        // The sub folder and its copy exist so that the folder cases fail on the name's form, not
        // on a missing file.
        QDir(b.paths.dataFolder()).mkdir("sub");
        b.writeBytes("sub/lathe.kvs", "units =M\r\n");
        if (c.pointer)
            b.writeBytes("fenra.def", c.pointer);
        // None of these presets is expected to survive a load: "before.kvs" is replaced by the
        // named file or an empty name, and a failed load leaves ToolCount 0 and
        // PromptReturnToStart true.
        b.state.Settings.SetupFileName = "before.kvs";
        b.state.Settings.PromptReturnToStart = false;
        b.state.Tools.ToolCount = 3;

        b.defaults.LoadDefaults();

        EXPECT_EQ(b.state.Settings.SetupFileName, c.expectedName);
        // ASSERT, so a wrong count stops the case before the value checks; the message lists every
        // reported text.
        ASSERT_EQ(b.prompts.boxes.size(), static_cast<size_t>(c.reports))
            << b.reports().join("\n").toStdString();
        if (c.expectedUnits) {
            EXPECT_EQ(b.state.Settings.Units, c.expectedUnits);
            EXPECT_EQ(b.state.Tools.ToolCount, 1);
            // Exactly one label, "mm", follows from units "m".
            EXPECT_EQ(b.unitLabels, QStringList{"mm"});
        } else {
            // The records keep their values; what a read sets in any case is in place.
            EXPECT_EQ(b.state.Settings.Units, "");
            EXPECT_EQ(b.state.Tools.ToolCount, 0);
            EXPECT_TRUE(b.state.Settings.PromptReturnToStart);
            // A failed load still sets these values and one unit label: 0.003 delay, 32760 rate,
            // scale 1.
            EXPECT_EQ(b.state.Settings.ExtraCommDelay, 0.003f);
            EXPECT_EQ(b.state.Settings.BoardMaxRate, 32760);
            EXPECT_EQ(b.state.Settings.UnitsScale, 1.0f);
            EXPECT_EQ(b.unitLabels.size(), 1);
        }
    }
}

// The report text takes the file name from FileAccessed, which the load leaves holding the full
// pointer file path.
TEST(LoadDefaults, MissingPointerFileNamesItInTheReport) {
    SetupBench b;
    b.defaults.LoadDefaults();
    EXPECT_EQ(b.reports(), QStringList{"File not found: " + b.dataFile("fenra.def")});
    EXPECT_EQ(b.state.FileAccessed, b.dataFile("fenra.def"));
}

// The old "1.7" pointer is rewritten with version "2.0", and ParametersChanged goes from -1 to 0
// only after a save with no report.
TEST(SaveDefaults, WritesThePointerFileAndTheSetupFile) {
    SetupBench b;
    b.writeBytes("fenra.def", "1.7\r\nold.kvs\r\n");
    b.state.Settings.SetupFileName = "lathe2.kvs";
    b.state.Settings.Units = "i";
    b.state.Settings.ParametersChanged = -1;

    b.defaults.SaveDefaults();

    EXPECT_EQ(b.readBytes("fenra.def"), "2.0\r\nlathe2.kvs\r\n");
    EXPECT_TRUE(b.readBytes("lathe2.kvs").startsWith("version =2.0\r\ncard address = 0\r\n"));
    EXPECT_EQ(b.state.Settings.ParametersChanged, 0);
    EXPECT_TRUE(b.prompts.boxes.empty());

    // Units is cleared so that only the reload of the saved file can give "i" back.
    b.state.Settings.Units.clear();
    b.defaults.LoadDefaults();
    EXPECT_EQ(b.state.Settings.Units, "i");
    EXPECT_TRUE(b.prompts.boxes.empty());
}

// SetSetupFileName both stores the name and fills its out-parameter with the data folder.
TEST(SetSetupFileName, StoresTheNameAndGivesTheProgramFolder) {
    SetupBench b;
    QString folder;
    b.defaults.SetSetupFileName("x.kvs", folder);
    EXPECT_EQ(b.state.Settings.SetupFileName, "x.kvs");
    EXPECT_EQ(folder, b.paths.dataFolder());
}

// The real objects are wired by hand in place of the bench: SetupFile and DefaultSetup share the
// state records and the FileAccessed string with the ErrorReporter. AppPaths is given the shipped
// defaults folder.
TEST(DefaultFiles, ShippedDefaultsLoadWithoutReports) {
    TempHome home;
    AppPaths paths(home.path(), {testpaths::in(testpaths::defaultsDir)});
    // Everything below relies on seed returning true.
    ASSERT_TRUE(paths.seed());
    SystemState state;
    ScriptedPrompts prompts;
    ErrorReporter errors(state.FileAccessed, prompts);
    RecordingUnitsLabel units;
    SetupFile setupFile(state.Settings, state.Tools, state.Part, state.Run, state.Interpreter,
                        state.FileAccessed, units, errors, paths);
    DefaultSetup defaults(state.Settings, state.FileAccessed, setupFile, errors, paths);

    defaults.LoadDefaults();

    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_FALSE(state.Settings.SetupFileName.isEmpty());
    EXPECT_EQ(state.Settings.CardType, "rx720");
    EXPECT_EQ(state.Settings.Units, "i");
    EXPECT_EQ(state.Tools.ToolCount, 4);
    EXPECT_EQ(state.Settings.BoardMaxRate, 150000);
    EXPECT_EQ(state.Part.ZOrigin, -1);
    // Tool arrays are indexed from 1, so tools 1 to 4 are checked; each picture path resolves to
    // default.gif in the data folder.
    for (size_t t = 1; t <= 4; ++t) {
        EXPECT_FALSE(state.Tools.ToolName[t].isEmpty()) << t;
        EXPECT_EQ(state.Tools.ToolPictureFilename[t], paths.filePath("default.gif")) << t;
    }

    // The shipped file is in the form the writer gives, so saving it changes nothing.
    QFile shipped(paths.filePath(state.Settings.SetupFileName));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray original = shipped.readAll();
    // "S" with a file name writes the current state to copy.kvs; byte equality shows the writer
    // reproduces the shipped file exactly.
    setupFile.SetupKVP("S", "copy.kvs", "");
    QFile copy(paths.filePath("copy.kvs"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original);
}

TEST(SaveDefaults, AWriteThatFailsNamesTheFileAndTheProgramGoesOn) {
    // The folder is unwritable in two ways: it does not exist, or its path is a plain file.
    for (const bool underAFile : {false, true}) {
        SCOPED_TRACE(underAFile ? "under a file" : "missing folder");
        SetupBench b;
        bool ended = false;
        // The hook only records whether the reporter tried to end the program.
        b.errors.setShutdownHook([&] { ended = true; });
        QString folder = b.dataFile("missing");
        if (underAFile) {
            b.writeBytes("plain", "x");
            folder = b.dataFile("plain");
        }
        // The bench's paths are replaced after it is built, so both writes go to the unwritable
        // folder.
        b.paths = AppPaths(folder, {});
        b.state.Settings.SetupFileName = "lathe2.kvs";
        b.state.Settings.ParametersChanged = -1;

        b.defaults.SaveDefaults();

        // The pointer file and the setup file each name themselves.
        EXPECT_EQ(b.reports(),
                  (QStringList{"Cannot save " + folder + "/fenra.def: Path not found.",
                               "Cannot save " + folder + "/lathe2.kvs: Path not found."}));
        for (const auto& box : b.prompts.boxes)
            EXPECT_EQ(box.buttons, MsgButtons::OkOnly);
        // A failed save ends nothing and leaves the name and ParametersChanged at -1, so the
        // changes stay marked as unsaved.
        EXPECT_FALSE(ended);
        EXPECT_EQ(b.state.Settings.SetupFileName, "lathe2.kvs");
        EXPECT_EQ(b.state.Settings.ParametersChanged, -1);
        if (underAFile) {
            // The plain file standing in the folder's place keeps its bytes.
            EXPECT_EQ(b.readBytes("plain"), "x");
        }
    }
}
