/*
 * Tests SetupFilePanel through a PanelRig that builds the panel over the shared ParameterRig
 * records and a scripted file dialog. Each test writes setup files into the rig's data folder with
 * writeSetup, calls one of the panel's list, load, Save As, Set As Default or font-fitting
 * methods, and checks the settings, the window's shown name, the prompts and the files on disk.
 * Save As needs a fixed order: chooseSaveAs must return true before SaveAsWrite writes.
 * SetAsDefault rewrites fenra.def, and defaults.LoadDefaults then loads the file that fenra.def
 * names.
 */
#include "parameters/SetupFilePanel.h"
#include "ParameterFixture.h"
#include "settings/TextCodec.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {
struct PanelRig : ParameterRig {
    // The panel gets the rig's records and services as one bundle, so the tests can read settings,
    // window, prompts and fileAccessed straight from the objects the panel changed.
    SetupFilePanel panel{
        {settings, fileAccessed, setupFile, defaults, paths, prompts, fileDialog, errors, window}};
    // Returns whatever answer() queued last, where std::nullopt stands for a cancel, and records
    // each request so the tests can check its filter and initial folder.
    ScriptedFileDialog fileDialog;

    // A setup file in the data folder with the given maximum speed.
    void writeSetup(const QString& name, int32_t maximumSpeed) {
        // The live settings are saved and restored so that only the written file carries
        // maximumSpeed, and the test's own settings are left as they were.
        const MachineSettings kept = settings;
        settings.MaximumSpeed = maximumSpeed;
        // Writes the settings, which now hold maximumSpeed, to the named file; the tests later
        // find that file at home.file(name).
        setupFile.SetupKVP(QStringLiteral("S"), name, QString());
        settings = kept;
    }
};
} // namespace

TEST(SetupFilePanel, ListsTheSetupFilesOfTheDataFolderInAnyCase) {
    PanelRig r;
    r.writeSetup(QStringLiteral("b.kvs"), 1);
    r.writeSetup(QStringLiteral("A.KVS"), 1);
    // notes.txt sits in the same folder but is not a setup file, so it must be left out, while
    // A.KVS must be listed even though its extension is upper case.
    writeFileBytes(r.home.file(QStringLiteral("notes.txt")), "x");
    EXPECT_EQ(r.panel.setupFiles(),
              (QStringList{QStringLiteral("A.KVS"), QStringLiteral("b.kvs")}));
}

TEST(SetupFilePanel, LoadReadsTheSelectedFileAndShowsItsNameAtOnce) {
    PanelRig r;
    r.writeSetup(QStringLiteral("lathe2.kvs"), 4321);
    ASSERT_TRUE(r.panel.Load(QStringLiteral("lathe2.kvs")));
    EXPECT_EQ(r.settings.MaximumSpeed, 4321);
    EXPECT_EQ(r.settings.SetupFileName, QStringLiteral("lathe2.kvs"));
    EXPECT_EQ(r.window.shownName, QStringLiteral("LATHE2.KVS"));

    // An empty selection is refused with one message that starts with 24 spaces, and the file name
    // loaded before it stays in place.
    EXPECT_FALSE(r.panel.Load(QString()));
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text,
              QString(24, QLatin1Char(' ')) +
                  QStringLiteral("No setup file highlighted!\r Please highlight a setup file and "
                                 "click 'Load' again."));
    EXPECT_EQ(r.settings.SetupFileName, QStringLiteral("lathe2.kvs"));
}

TEST(SetupFilePanel, LoadDefaultsReadsTheFileThePointerNames) {
    PanelRig r;
    r.writeSetup(QStringLiteral("start.kvs"), 2500);
    // The pointer file holds a version on its first line and the setup file name on its second,
    // both ended with CR LF.
    ASSERT_TRUE(writeCp1252File(r.home.file(QStringLiteral("fenra.def")),
                                QStringLiteral("2.0\r\nstart.kvs\r\n")));
    r.panel.LoadDefaults();
    EXPECT_EQ(r.settings.MaximumSpeed, 2500);
    EXPECT_EQ(r.window.shownName, QStringLiteral("START.KVS"));
}

TEST(SetupFilePanel, SaveAsKeepsTheFileWhereLoadAndTheNextStartFindIt) {
    PanelRig r;
    TempHome elsewhere;
    r.settings.MaximumSpeed = 3100;
    // Chosen in the data folder: written there, no message.
    r.fileDialog.answer(r.home.file(QStringLiteral("mine.kvs")));
    ASSERT_TRUE(r.panel.chooseSaveAs());
    EXPECT_EQ(r.fileDialog.requests[0].filter, QStringLiteral("KVS Files (*.kvs)|*.kvs"));
    EXPECT_EQ(r.fileDialog.requests[0].initialFolder, r.home.path());
    r.panel.SaveAsWrite();
    EXPECT_TRUE(r.prompts.boxes.empty());
    EXPECT_EQ(r.window.shownName, QStringLiteral("MINE.KVS"));
    EXPECT_TRUE(QFileInfo::exists(r.home.file(QStringLiteral("mine.kvs"))));

    // Chosen in another folder: the name is kept, the file goes to the data folder and the
    // operator is told where.
    r.fileDialog.answer(elsewhere.file(QStringLiteral("lathe2.kvs")));
    ASSERT_TRUE(r.panel.chooseSaveAs());
    r.panel.SaveAsWrite();
    EXPECT_EQ(r.settings.SetupFileName, QStringLiteral("lathe2.kvs"));
    EXPECT_TRUE(QFileInfo::exists(r.home.file(QStringLiteral("lathe2.kvs"))));
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_TRUE(r.prompts.boxes[0].text.startsWith(QStringLiteral("LATHE2.KVS has been saved")));
    EXPECT_EQ(r.panel.saveAsPath(), elsewhere.file(QStringLiteral("lathe2.kvs")));

    // Set As Default names it, and the next start loads it.
    r.panel.SetAsDefault();
    // Speed is zeroed so that a 3100 after the reload can only have come from the saved file.
    r.settings.MaximumSpeed = 0;
    r.defaults.LoadDefaults();
    EXPECT_EQ(r.settings.MaximumSpeed, 3100);

    // A cancelled dialog changes nothing.
    r.fileDialog.answer(std::nullopt);
    EXPECT_FALSE(r.panel.chooseSaveAs());
    EXPECT_EQ(r.settings.SetupFileName, QStringLiteral("lathe2.kvs"));
}

TEST(SetupFilePanel, SetAsDefaultKeepsTheVersionAndWritesTwoLines) {
    PanelRig r;
    const QString pointer = r.home.file(QStringLiteral("fenra.def"));
    // The first line has leading spaces and text after a comma, and there is a third line; only
    // the trimmed 3.1 before the comma may survive the rewrite.
    ASSERT_TRUE(writeCp1252File(pointer, QStringLiteral("   3.1, extra\r\nold.kvs\r\nmore\r\n")));
    // Only a setup file that is there can be the next start's.
    ASSERT_TRUE(writeCp1252File(r.home.file(QStringLiteral("Lathe2.kvs")), QString()));
    r.settings.SetupFileName = QStringLiteral("Lathe2.kvs");
    r.panel.SetAsDefault();
    EXPECT_EQ(readCp1252File(pointer),
              joinCrLf({QStringLiteral("3.1"), QStringLiteral("Lathe2.kvs")}));
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text, QStringLiteral("LATHE2.KVS has been set as Default."));
    EXPECT_EQ(r.fileAccessed, pointer);

    // Without a pointer file the settings service's version text is used.
    QFile::remove(pointer);
    r.panel.SetAsDefault();
    EXPECT_TRUE(readCp1252File(pointer).value_or(QString()).startsWith(QStringLiteral("2.0")));
}

TEST(SetupFilePanel, TheCurrentFileFontShrinksWithTheName) {
    // Names of 7 characters get 12 points, 8 to 13 get 10 points, and 14 or more get 8 points; 0
    // characters falls back to the given 9.75.
    for (auto [chars, points] :
         {std::pair{7, 12.0}, {8, 10.0}, {10, 10.0}, {13, 10.0}, {14, 8.0}, {40, 8.0}, {0, 9.75}}) {
        EXPECT_EQ(SetupFilePanel::fittedFontPoints(2355, chars, 9.75), points) << chars;
    }
}
