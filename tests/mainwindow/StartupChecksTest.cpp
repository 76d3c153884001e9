/*
 * Tests the startup checks and the files behind them: finding, reading and writing os.dat,
 * detecting the operating system, deciding whether to warn about anti-virus software and silencing
 * that warning, the terms stamp and version caption, and reading the terms text. Small fakes
 * record which controls were enabled or disabled, how often the anti-virus window was shown, and
 * what the anti-virus probe reports. OsRig gives each test its own drive root and program folder
 * so nothing touches the real root.
 */
#include "mainwindow/StartupChecks.h"
#include "mainwindow/AboutText.h"
#include "mainwindow/AppState.h"
#include "mainwindow/InterfaceLock.h"
#include "mainwindow/OsInfoFile.h"
#include "mainwindow/TermsStamp.h"
#include "platform/AppPaths.h"
#include "settings/ErrorReporter.h"
#include "TempHome.h"
#include "TestDoubles.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <map>
#include <QDir>
#include <QFile>
#include <string>

namespace {
// Records each enable or disable by control name; an empty map means the checks changed no
// control.
struct FakeControls final : NamedControls {
    std::map<std::string, bool> enabled;
    void setControlEnabled(const char* name, bool on) override { enabled[name] = on; }
    bool isControlChecked(const char*) const override { return false; }
};

// Only counts how often the anti-virus window is shown; the other start-up windows do nothing.
struct RecordingWindows final : StartupWindows {
    int antiVirusShown = 0;
    bool showTerms() override { return false; }
    void showSplash(int) override {}
    void splashPleaseWait() override {}
    void unloadSplash() override {}
    void showAntiVirus() override { ++antiVirusShown; }
};

// Reports whatever the test sets, so a test can choose whether an anti-virus product appears
// installed.
struct FixedProbe final : AntiVirusProbe {
    bool found = false;
    bool antiVirusInstalled() const override { return found; }
};

QByteArray bytesOf(const QString& path) {
    return fileBytes(path);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(writeFileBytes(path, bytes)) << path.toStdString();
}

// A drive root and a program folder of their own, so nothing is written to "/".
struct OsRig {
    TempHome root;
    TempHome program;
    OsInfoFile file{root.path(), program.path()};
    // Shared between the checks and the error reporter, so tests can read which file was last
    // touched or reported.
    QString fileAccessed;
    ScriptedPrompts prompts;
    FakeControls controls;
    ErrorReporter errors{fileAccessed, prompts};
    StartupChecks checks{file, fileAccessed, prompts, controls, errors};
    AppState app;

    QString rootFile() const { return root.file("os.dat"); }
    QString programFile() const { return program.file("os.dat"); }
};
} // namespace

// With no file at all, locate finds nothing and rewritePath falls back to the program folder. Once
// a root file exists it wins over the program folder, both for locating and for rewriting, and
// detection reads its name.
TEST(OsInfoFile, RootFileWinsOverProgramFolder) {
    OsRig rig;
    EXPECT_FALSE(rig.file.locate());
    EXPECT_EQ(rig.file.rewritePath(), rig.programFile());

    writeBytes(rig.programFile(), "WINVISTA\r\n");
    EXPECT_EQ(rig.file.locate(), rig.programFile());

    writeBytes(rig.rootFile(), "WIN98\r\n");
    EXPECT_EQ(rig.file.locate(), rig.rootFile());
    EXPECT_EQ(rig.file.rewritePath(), rig.rootFile());

    rig.checks.DetectOperatingSystem(rig.app);
    EXPECT_EQ(rig.app.OSName, "WIN98");
    EXPECT_EQ(rig.fileAccessed, rig.rootFile());
}

// The root path is compared without regard to case.
TEST(OsInfoFile, TheProgramLooksAtTheFileSystemRootFirst) {
    const OsInfoFile file = OsInfoFile::forDataFolder("/data/corvane");
    EXPECT_EQ(file.rootPath().compare("/os.dat", Qt::CaseInsensitive), 0);
    EXPECT_EQ(file.programFolderPath(), "/data/corvane/os.dat");
}

// locate returns the name in the case it has on disk, here OS.DAT.
TEST(OsInfoFile, NameIsFoundInAnyLetterCase) {
    OsRig rig;
    writeBytes(rig.program.file("OS.DAT"), "WIN98\r\n");
    EXPECT_EQ(rig.file.locate(), rig.program.file("OS.DAT"));
}

// Items are separated by CRLF, LF or a comma, leading spaces are dropped, and quotes keep commas
// and spaces inside an item. For example, `  "WIN 98, SE" ,"No_Msg"` reads as the name WIN 98, SE
// and the second item No_Msg. A trailing blank line gives an empty second item, while a lone CRLF
// gives an empty name and no second item.
TEST(OsInfoFile, ReadsItemsLikeSequentialInput) {
    struct Case {
        QByteArray text;
        QString name;
        std::optional<QString> second;
    } cases[] = {
        {"WIN98\r\n", "WIN98", std::nullopt},
        {"WIN98", "WIN98", std::nullopt},
        {"WIN98\r\nNo_Msg\r\n", "WIN98", "No_Msg"},
        {"WIN98\nNo_Msg", "WIN98", "No_Msg"},
        {"WIN98,No_Msg\r\n", "WIN98", "No_Msg"},
        {"  \"WIN 98, SE\" ,\"No_Msg\"\r\n", "WIN 98, SE", "No_Msg"},
        {"WIN98\r\n\r\n", "WIN98", ""},
        {"\r\n", "", std::nullopt},
    };
    TempHome home;
    for (const Case& c : cases) {
        writeBytes(home.file("os.dat"), c.text);
        const auto info = OsInfoFile::read(home.file("os.dat"));
        ASSERT_TRUE(info) << c.text.toStdString();
        EXPECT_EQ(info->name, c.name) << c.text.toStdString();
        EXPECT_EQ(info->antiVirusSwitch, c.second) << c.text.toStdString();
    }
    // An empty file fails to read in the same way as a missing one.
    writeBytes(home.file("os.dat"), "");
    EXPECT_FALSE(OsInfoFile::read(home.file("os.dat")));
    EXPECT_FALSE(OsInfoFile::read(home.file("none.dat")));
}

// Each item is written on its own CRLF-terminated line. The plain name is written bare, while the
// name holding a comma and spaces is quoted and reads back unchanged.
TEST(OsInfoFile, WritesOneItemALineAndQuotesOnlyWhenNeeded) {
    TempHome home;
    const QString path = home.file("os.dat");
    ASSERT_TRUE(OsInfoFile::write(path, "WIN98", QString("No_Msg")));
    EXPECT_EQ(bytesOf(path), "WIN98\r\nNo_Msg\r\n");
    ASSERT_TRUE(OsInfoFile::write(path, "WIN 98, SE"));
    EXPECT_EQ(bytesOf(path), "\"WIN 98, SE\"\r\n");
    EXPECT_EQ(OsInfoFile::read(path)->name, "WIN 98, SE");
}

// With no file, the detected name is written only to the program folder. The switch reads No_Msg
// in memory even though the file holds only the name.
TEST(DetectOperatingSystem, MissingFileIsWrittenWithTheDetectedName) {
    OsRig rig;
    rig.checks.DetectOperatingSystem(rig.app);
    EXPECT_EQ(rig.app.OSName, "LINUX");
    EXPECT_EQ(bytesOf(rig.programFile()), "LINUX\r\n");
    EXPECT_FALSE(QFile::exists(rig.rootFile()));
    EXPECT_EQ(rig.fileAccessed, rig.programFile());
    EXPECT_EQ(rig.checks.antiVirusSwitch(), "No_Msg");
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_TRUE(rig.controls.enabled.empty());
}

// The program folder lies under a folder that does not exist, so the file cannot be written: a
// critical box appears, the DRO menu is disabled, and both the name and the switch stay empty.
TEST(DetectOperatingSystem, NoFileAnywhereDisablesTheEncoderReadout) {
    TempHome root;
    TempHome home;
    OsInfoFile file(root.path(), home.file("missing/folder"));
    QString fileAccessed;
    ScriptedPrompts prompts;
    FakeControls controls;
    ErrorReporter errors(fileAccessed, prompts);
    StartupChecks checks(file, fileAccessed, prompts, controls, errors);
    AppState app;

    checks.DetectOperatingSystem(app);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, "Cannot Detect Operating System! Encoder support disabled!");
    EXPECT_EQ(prompts.boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.boxes[0].buttons, MsgButtons::OkOnly);
    EXPECT_EQ(prompts.boxes[0].title, "System Message");
    EXPECT_EQ(controls.enabled, (std::map<std::string, bool>{{"mnuCtrlDRO", false}}));
    EXPECT_TRUE(app.OSName.isEmpty());
    EXPECT_TRUE(checks.antiVirusSwitch().isEmpty());

    // Nothing stops the warning then: an installed product is still warned about.
    RecordingWindows windows;
    FixedProbe probe;
    probe.found = true;
    checks.CheckAntiVirus(windows, probe);
    EXPECT_EQ(windows.antiVirusShown, 1);
}

// An empty file is not rewritten and raises no box; the name simply stays empty.
TEST(DetectOperatingSystem, UnreadableFileIsPassedOverQuietly) {
    OsRig rig;
    writeBytes(rig.programFile(), "");
    rig.checks.DetectOperatingSystem(rig.app);
    EXPECT_TRUE(rig.app.OSName.isEmpty());
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_TRUE(rig.controls.enabled.empty());
    EXPECT_EQ(bytesOf(rig.programFile()), "");
}

// A warning is shown only for WIN95, WIN98 or WIN98SE when the probe finds a product and the
// second item is missing or empty. Any non-empty second item, not only No_Msg, silences it, and
// newer system names never warn. NoAntiVirusProbe never triggers the window.
TEST(CheckAntiVirus, WarnsOnlyOnOldSystemsWithAProductAndNoSwitch) {
    struct Case {
        QByteArray osDat;
        bool probeFinds;
        bool shown;
    } cases[] = {
        {"WIN98\r\n", true, true},
        {"WIN95\r\n", true, true},
        {"WIN98SE\r\n", true, true},
        {"WIN98\r\n", false, false},
        {"WIN98\r\nNo_Msg\r\n", true, false},
        {"WIN98\r\nanything\r\n", true, false},
        {"WIN98\r\n\"\"\r\n", true, true},
        {"WINVISTA\r\n", true, false},
        {"WINXP\r\n", true, false},
        {"LINUX\r\n", true, false},
        {"WINXP\r\n\"\"\r\n", true, false},
    };
    for (const Case& c : cases) {
        OsRig rig;
        writeBytes(rig.programFile(), c.osDat);
        rig.checks.DetectOperatingSystem(rig.app);
        RecordingWindows windows;
        FixedProbe probe;
        probe.found = c.probeFinds;
        rig.checks.CheckAntiVirus(windows, probe);
        EXPECT_EQ(windows.antiVirusShown, c.shown ? 1 : 0)
            << c.osDat.toStdString() << " probe " << c.probeFinds;
    }
    OsRig rig;
    writeBytes(rig.programFile(), "WIN98\r\n");
    rig.checks.DetectOperatingSystem(rig.app);
    RecordingWindows windows;
    rig.checks.CheckAntiVirus(windows, NoAntiVirusProbe());
    EXPECT_EQ(windows.antiVirusShown, 0);
}

// The second line No_Msg is added to the file that was read. A later start that reads the same
// bytes then shows no warning and keeps the name.
TEST(SkipAntiVirusMessage, RewritesTheFileThatWasReadAndSilencesTheNextStart) {
    OsRig rig;
    writeBytes(rig.programFile(), "WIN98\r\n");
    ASSERT_TRUE(rig.checks.SkipAntiVirusMessage());
    EXPECT_EQ(bytesOf(rig.programFile()), "WIN98\r\nNo_Msg\r\n");
    EXPECT_EQ(rig.fileAccessed, rig.programFile());

    OsRig next;
    writeBytes(next.programFile(), bytesOf(rig.programFile()));
    next.checks.DetectOperatingSystem(next.app);
    RecordingWindows windows;
    FixedProbe probe;
    probe.found = true;
    next.checks.CheckAntiVirus(windows, probe);
    EXPECT_EQ(windows.antiVirusShown, 0);
    EXPECT_EQ(next.app.OSName, "WIN98");
}

// When both files exist the root file is rewritten: its old second item is replaced by No_Msg, and
// the program-folder file is left as it was.
TEST(SkipAntiVirusMessage, PrefersTheRootFile) {
    OsRig rig;
    writeBytes(rig.rootFile(), "WIN95,old\r\n");
    writeBytes(rig.programFile(), "WIN98\r\n");
    ASSERT_TRUE(rig.checks.SkipAntiVirusMessage());
    EXPECT_EQ(bytesOf(rig.rootFile()), "WIN95\r\nNo_Msg\r\n");
    EXPECT_EQ(bytesOf(rig.programFile()), "WIN98\r\n");
}

// With no file the failure is reported against the program-folder path, which is where a rewrite
// would go, and no file is created.
TEST(SkipAntiVirusMessage, MissingFileIsReportedAndNothingWritten) {
    OsRig rig;
    EXPECT_FALSE(rig.checks.SkipAntiVirusMessage());
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "File not found: " + rig.programFile());
    EXPECT_FALSE(QFile::exists(rig.programFile()));
}

// The stamp line uses plain numbers, while the caption pads the revision to three digits; a longer
// revision such as 1234 is kept whole.
TEST(TermsStamp, StampLineHasPlainNumbersAndCaptionsThreeDigitRevisions) {
    EXPECT_EQ(TermsStamp::stampLine(6, 0, 5), "KVORN 6.0.5\r\n");
    EXPECT_EQ(TermsStamp::stampLine(1, 0, 0), "KVORN 1.0.0\r\n");
    EXPECT_EQ(versionCaption(6, 0, 5), "Version 6.0.005");
    EXPECT_EQ(versionCaption(1, 0, 0), "Version 1.0.000");
    EXPECT_EQ(versionCaption(2, 1, 1234), "Version 2.1.1234");
}

// The stamp is written to kvorn.tac, and exists accepts a stamp of any version, such as 0.9.12.
TEST(TermsStamp, WritesTheStampAndFindsAnyVersionsStamp) {
    TempHome home;
    AppPaths paths(home.path(), {});
    TermsStamp stamp(paths);
    EXPECT_FALSE(stamp.exists());
    EXPECT_FALSE(stamp.termsTextExists());
    ASSERT_TRUE(stamp.write());
    EXPECT_TRUE(stamp.exists());
    EXPECT_EQ(bytesOf(home.file("kvorn.tac")), "KVORN 1.0.0\r\n");

    writeBytes(home.file("kvorn.tac"), "KVORN 0.9.12\r\n");
    EXPECT_TRUE(stamp.exists());
}

// Writing fails when the program folder does not exist.
TEST(TermsStamp, UnwritableStampFails) {
    TempHome home;
    AppPaths paths(home.file("no/such/folder"), {});
    EXPECT_FALSE(TermsStamp(paths).write());
}

// A missing file returns nothing and sets the reason to File not found. A present file is read
// with bytes 0x93 and 0x94 becoming curly quotes and its CRLFs kept, and the reason stays empty.
TEST(TermsStamp, TermsTextIsReadUnchangedOrExplainsTheFailure) {
    TempHome home;
    AppPaths paths(home.path(), {});
    TermsStamp stamp(paths);
    QString failure;
    EXPECT_FALSE(stamp.readTermsText(failure));
    EXPECT_EQ(failure, "File not found");

    writeBytes(home.file("termcond.txt"), "Line \x93one\x94\r\n\r\nTwo");
    failure.clear();
    const auto text = stamp.readTermsText(failure);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QString::fromUtf8("Line \u201cone\u201d\r\n\r\nTwo"));
    EXPECT_TRUE(failure.isEmpty());
}

// Every LF in the shipped file belongs to a CRLF, and the file ends with one.
TEST(TermsStamp, ShippedTermsTextIsWindowsTextWithCrLf) {
    QFile f(testpaths::in(testpaths::defaultsDir, "/TermCond.TXT"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("Corvane Pro"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}
