/*
 * Checks how HelpCommands picks between the PDF manual and older help files found in the home
 * folder, and what it shows when nothing can be opened. It also checks the About captions and the
 * placeholder dialog launcher. HelpRig wires one HelpCommands to recording viewers and scripted
 * prompts. Each test then reads back the viewer calls and message boxes that resulted. The later
 * tests use a scripted command layer that answers the driver-version query by writing into the
 * link's status array.
 */
#include "mainwindow/HelpCommands.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "mainwindow/AboutText.h"
#include "mainwindow/AppState.h"
#include "mainwindow/DialogLaunchers.h"
#include "platform/AppPaths.h"
#include "settings/MachineSettings.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>
#include <QFile>
#include <vector>

namespace {
// Keeps every path and page it was asked to show, and returns `works` so a test can make the
// viewer report failure.
struct RecordingManualViewer final : ManualViewer {
    bool showManual(const QString& path, int page) override {
        shown.push_back({path, page});
        return works;
    }
    struct Call {
        QString path;
        int page;
    };
    std::vector<Call> shown;
    bool works = true;
};

// Both older entry points write to one list tagged "chm" or "hlp", so a test can see which kind
// was tried and with which command number.
struct RecordingOlderViewer final : OlderHelpViewer {
    bool showHtmlHelp(const QString& path, int command) override {
        calls.push_back({QStringLiteral("chm"), path, command});
        return works;
    }
    bool showWinHelp(const QString& path, int command) override {
        calls.push_back({QStringLiteral("hlp"), path, command});
        return works;
    }
    struct Call {
        QString kind;
        QString path;
        int command;
    };
    std::vector<Call> calls;
    bool works = true;
};

// Members are built in declaration order, so the folder, state, paths, viewers and prompts all
// exist before `help` takes references to them.
struct HelpRig {
    TempHome home;
    AppState app;
    // Paths are rooted in the temporary home, so files made by create() are the ones HelpCommands
    // finds.
    AppPaths paths{home.path(), {}};
    RecordingManualViewer manual;
    RecordingOlderViewer older;
    ScriptedPrompts prompts;
    HelpCommands help{app, paths, manual, older, prompts};

    // Writes one byte so the file exists; these tests only depend on whether the file is there.
    void create(const QString& name) {
        QFile f(home.file(name));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
};

// The box text every test expects once neither the manual nor any older help could be shown.
const QString kUnable = QStringLiteral("Unable to display Help Contents.");
} // namespace

// With the PDF present, the PDF wins over an existing .hlp file: Contents opens page 2 and Search
// opens page 1, and the older viewer and prompts are never touched.
TEST(HelpCommands, TheManualOpensAtItsContentsOrFirstPageWithoutOlderHelp) {
    HelpRig rig;
    rig.create("kvorn_manual.pdf");
    rig.create("kvorn.hlp");
    rig.help.HelpContents();
    rig.help.HelpSearch();
    ASSERT_EQ(rig.manual.shown.size(), 2u);
    EXPECT_EQ(rig.manual.shown[0].path, rig.home.file("kvorn_manual.pdf"));
    EXPECT_EQ(rig.manual.shown[0].page, 2);
    EXPECT_EQ(rig.manual.shown[1].page, 1);
    EXPECT_TRUE(rig.older.calls.empty());
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

// ShowPdfHelp returns the viewer's own result, and returns false without calling the viewer when
// the file is missing.
TEST(HelpCommands, ShowPdfHelpIsFalseWithoutTheFileOrWhenTheViewerFails) {
    HelpRig rig;
    EXPECT_FALSE(rig.help.ShowPdfHelp(QStringLiteral("Contents")));
    EXPECT_TRUE(rig.manual.shown.empty()); // no viewer without a file
    // Stored names came from a system that ignored letter case.
    rig.create("KVORN_Manual.PDF");
    // The name differs from the expected one only in letter case and is still found, so the lookup
    // ignores case.
    EXPECT_TRUE(rig.help.ShowPdfHelp(QStringLiteral("Contents")));
    rig.manual.works = false;
    // Once the viewer fails, the call returns false even though the file exists.
    EXPECT_FALSE(rig.help.ShowPdfHelp(QStringLiteral("Search")));
}

// Without the PDF, Contents asks whether to fall back to older help. Answering No opens nothing,
// and Search never asks.
TEST(HelpCommands, OnlyContentsAsksAboutTheReader) {
    HelpRig rig;
    rig.create("kvorn.hlp");
    rig.prompts.answer(AnswerNo);
    rig.help.HelpContents();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    const auto& q = rig.prompts.boxes[0];
    EXPECT_EQ(q.title, "Adober Reader Not Found !");
    EXPECT_EQ(q.buttons, MsgButtons::YesNo);
    EXPECT_TRUE(q.text.startsWith("You need to have Adobe Reader(tm) installed on this PC to "
                                  "display the latest version of Help.  You can install"));
    // The text uses CR-LF line breaks and puts the download address constant on its own
    // tab-indented line.
    EXPECT_TRUE(q.text.contains(":\r\n\r\n\t" +
                                QString::fromLatin1(HelpCommands::kReaderDownloadAddress) +
                                "\r\n\r\nIf you do not wish"));
    EXPECT_TRUE(q.text.endsWith("newer features.\r\n\r\nDo you want to view an older version of "
                                "Help ?"));
    EXPECT_TRUE(rig.older.calls.empty()); // No stops there

    rig.help.HelpSearch(); // no question: straight to the WinHelp finder
    // Still one box: Search raised no question of its own.
    EXPECT_EQ(rig.prompts.boxes.size(), 1u);
    ASSERT_EQ(rig.older.calls.size(), 1u);
    EXPECT_EQ(rig.older.calls[0].kind, "hlp");
    // The WinHelp file is opened with command 11 for Search.
    EXPECT_EQ(rig.older.calls[0].command, 11);
}

TEST(HelpCommands, OlderHelpByOperatingSystemAndFiles) {
    struct Case {
        const char* osName;
        bool chm, hlp;
        const char* kind; // "" when nothing opens
        // The command numbers the older viewer should get for Contents and for Search.
        int contentsCommand, searchCommand;
    } cases[] = {
        {"WINVISTA", true, true, "chm", 1, 2},  {"WINVISTA", false, true, "hlp", 3, 11},
        {"winvista", true, true, "hlp", 3, 11}, // the name is compared with regard to case
        {"WINXP", true, true, "hlp", 3, 11},    {"", true, false, "", 0, 0},
        {"WINVISTA", false, false, "", 0, 0},
    };
    // Each case runs once for Contents and once for Search, each time on a fresh rig so no files,
    // answers or calls carry over. Only the exact name "WINVISTA" with a .chm present picks chm
    // (commands 1 and 2). Anything else with a .hlp picks hlp (commands 3 and 11).
    for (const Case& c : cases) {
        for (bool search : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 chm=%2 hlp=%3 search=%4")
                             .arg(c.osName)
                             .arg(c.chm)
                             .arg(c.hlp)
                             .arg(search)
                             .toStdString());
            HelpRig rig;
            rig.app.OSName = QString::fromLatin1(c.osName);
            if (c.chm)
                rig.create("kvorn.chm");
            if (c.hlp)
                rig.create("kvorn.hlp");
            // Yes lets Contents go past the reader question; Search asks no question, so the
            // answer goes unused there.
            rig.prompts.answer(AnswerYes);
            search ? rig.help.HelpSearch() : rig.help.HelpContents();
            // When nothing opens, back() is used because Contents has already shown the reader
            // question before the unable message.
            if (*c.kind == '\0') {
                EXPECT_TRUE(rig.older.calls.empty());
                ASSERT_FALSE(rig.prompts.boxes.empty());
                EXPECT_EQ(rig.prompts.boxes.back().text, kUnable);
                EXPECT_EQ(rig.prompts.boxes.back().title, "System Message");
                EXPECT_EQ(rig.prompts.boxes.back().icon, MsgIcon::Information);
                continue;
            }
            ASSERT_EQ(rig.older.calls.size(), 1u);
            EXPECT_EQ(rig.older.calls[0].kind, c.kind);
            EXPECT_EQ(rig.older.calls[0].path, rig.home.file(QStringLiteral("kvorn.") + c.kind));
            EXPECT_EQ(rig.older.calls[0].command, search ? c.searchCommand : c.contentsCommand);
            // Contents leaves exactly its reader question, and Search leaves no box at all.
            EXPECT_EQ(rig.prompts.boxes.size(), search ? 0u : 1u);
        }
    }
}

// Even with both files present, a viewer that shows neither leads to the single unable message.
TEST(HelpCommands, OlderHelpThatCannotBeShownEndsInTheMessage) {
    HelpRig rig;
    NoOlderHelpViewer none;
    HelpCommands help(rig.app, rig.paths, rig.manual, none, rig.prompts);
    rig.app.OSName = QStringLiteral("WINVISTA");
    rig.create("kvorn.chm");
    rig.create("kvorn.hlp");
    help.HelpSearch();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, kUnable);
}

namespace {
// Answers "?" with the numbers a card's reply would carry.
struct ScriptedCommandLayer final : CommandLayer {
    // Records each sent command and counts reads. A read writes the scripted answer into
    // StatusArray[2] only when one is set, so an unset answer leaves the earlier value in place.
    explicit ScriptedCommandLayer(ControllerLink& l) : link(l) {}
    void DriverSend(const QString& cmd, bool allowEvents) override {
        sent.push_back(cmd);
        EXPECT_TRUE(allowEvents);
    }
    void DriverGet(const QString& caller, const QString& expected, bool logFlag,
                   bool showCommErrors) override {
        // The driver-version read must use an empty caller and expected reply, with logging and
        // comm-error display both on.
        EXPECT_TRUE(caller.isEmpty() && expected.isEmpty() && logFlag && showCommErrors);
        ++reads;
        if (answer)
            link.StatusArray[2] = *answer;
    }
    ControllerLink& link;
    std::optional<int32_t> answer;
    std::vector<QString> sent;
    int reads = 0;
};
} // namespace

// The revision is zero-padded to three digits; a longer one such as 1234 is printed whole.
TEST(AboutText, VersionWritesTheRevisionWithThreeDigits) {
    EXPECT_EQ(versionCaption(1, 0, 0), "Version 1.0.000");
    EXPECT_EQ(versionCaption(2, 14, 37), "Version 2.14.037");
    EXPECT_EQ(versionCaption(1, 0, 1234), "Version 1.0.1234");
}

// The rx720 card's text comes from the link's stored firmware string, with no query to the board.
TEST(AboutText, TheRX720ShowsItsFirmwareOnlyOnceConnected) {
    MachineSettings settings;
    settings.CardType = QStringLiteral("rx720");
    ControllerLink link;
    ScriptedCommandLayer commands(link);
    // While ControllerVersion is empty, the firmware line is left out.
    EXPECT_EQ(aboutDriverText(settings, link, commands), "RX720 Dynamic Link Library v1.0");
    link.ControllerVersion = QStringLiteral("RX720 V2.07");
    EXPECT_EQ(aboutDriverText(settings, link, commands),
              "RX720 Dynamic Link Library v1.0\r\nFirmware: RX720 V2.07");
    EXPECT_TRUE(commands.sent.empty()); // the board is not asked
}

// StatusArray[2] is read as tens and units: 23 gives 2.3, 20 gives "2" with no ".0", and 5 gives
// 0.5. With no reply, the earlier 17 gives 1.7.
TEST(AboutText, APlugInCardIsAskedForItsDriverVersion) {
    struct Case {
        std::optional<int32_t> answer;
        int32_t before;
        const char* text;
    } cases[] = {
        {23, 0, "Halvern Library v2.3"},
        {20, 0, "Halvern Library v2"},
        {5, 0, "Halvern Library v0.5"},
        {{}, 17, "Halvern Library v1.7"}, // no answer: whatever the last reply left
    };
    for (const Case& c : cases) {
        MachineSettings settings;
        settings.CardType = QStringLiteral("strobel plus");
        ControllerLink link;
        link.StatusArray[2] = c.before;
        ScriptedCommandLayer commands(link);
        commands.answer = c.answer;
        EXPECT_EQ(aboutDriverText(settings, link, commands), c.text);
        // Exactly one "?" is sent and exactly one read follows, for every case.
        EXPECT_EQ(commands.sent, std::vector<QString>{QStringLiteral("?")});
        EXPECT_EQ(commands.reads, 1);
    }
}

// The placeholder launcher names the window it cannot open, in a System Message box.
TEST(DialogLaunchers, UnavailableWindowsAreNamed) {
    ScriptedPrompts prompts;
    UnavailableDialogLaunchers launchers(prompts);
    launchers.show(DialogLaunchers::Dialog::ToolChest);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, "The Tool Chest window is not available yet.");
    EXPECT_EQ(prompts.boxes[0].title, "System Message");
}
