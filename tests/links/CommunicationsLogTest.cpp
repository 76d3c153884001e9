/*
 * Tests CommunicationsLog on its own, with FakeView standing in for the window. The tests drive it
 * with Txd, Rxd, Show, selectPane, Clear and Unload, then read the panes through paneText and the
 * file as CP1252 text. They check which lines leave no trace, and that only a sent line shows the
 * window. They also check that the panes hold the newest line first while the file keeps logging
 * order, how received text is trimmed, the per-pane size limit, and the file's life across
 * showings. The last test has Rx720Link write into the log over the board simulator.
 */
#include "links/CommunicationsLog.h"
#include "LinkFixture.h"
#include "links/ControllerLink.h"
#include "links/SpindleDrive.h"
#include "settings/TextCodec.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Counts showModeless calls in shows and panesChanged calls in changes. isShown reports the shown
// field, so a test can set it false to act as if the window had been closed.
struct FakeView final : public CommLogView {
    bool isShown() const override { return shown; }
    void showModeless() override {
        shown = true;
        ++shows;
    }
    void panesChanged() override { ++changes; }
    bool shown = false;
    int shows = 0;
    int changes = 0;
};

struct Log {
    // file() falls back to "<no file>" when the file cannot be read. A missing file then fails a
    // text comparison with a readable value instead of passing as empty.
    Log() : log(link, spindleLink, dir.filePath(QStringLiteral("CommLog.txt")), view) {}
    QString file() const {
        return readCp1252File(log.filePath()).value_or(QStringLiteral("<no file>"));
    }
    QString pane(CommunicationsLog::Pane p) const { return log.paneText(p); }

    QTemporaryDir dir;
    ControllerLink link;
    SpindleDriveLink spindleLink;
    FakeView view;
    CommunicationsLog log;
};

} // namespace

TEST(CommunicationsLog, CounterPollsAndEmptyRepliesLeaveNoTrace) {
    Log l;
    // The test expects each of these counter polls, in either case and with or without a digit, to
    // be dropped, along with the received empty reply and counter replies.
    for (const char* sent : {"e", "e1", "E", "E1"})
        l.log.Txd(QString::fromLatin1(sent));
    for (const char* received : {"", "E0,0,0,0,0", "e12\r"})
        l.log.Rxd(QString::fromLatin1(received));
    EXPECT_FALSE(l.view.shown);
    EXPECT_FALSE(l.log.isLoaded());
    EXPECT_FALSE(QFile::exists(l.log.filePath()));
    for (auto p : {CommunicationsLog::Sent, CommunicationsLog::Received, CommunicationsLog::Both})
        EXPECT_TRUE(l.pane(p).isEmpty());
}

TEST(CommunicationsLog, SentLinesShowTheWindowAndGoInFrontNewestFirst) {
    Log l;
    l.log.Txd(QStringLiteral("V1000"));
    EXPECT_TRUE(l.view.shown);
    EXPECT_EQ(l.view.shows, 1);
    l.log.Rxd(QStringLiteral("V\r"));
    l.log.Txd(QStringLiteral("M100,0"));
    EXPECT_EQ(l.view.shows, 1); // already visible
    // The Sent pane is newest first with no prefix. The Both pane uses the same order with "< "
    // and "> " prefixes.
    EXPECT_EQ(l.pane(CommunicationsLog::Sent), QStringLiteral("M100,0\r\nV1000\r\n"));
    EXPECT_EQ(l.pane(CommunicationsLog::Received), QStringLiteral("V\r\n"));
    EXPECT_EQ(l.pane(CommunicationsLog::Both), QStringLiteral("< M100,0\r\n> V\r\n< V1000\r\n"));
    // The file keeps the order of logging, oldest first.
    EXPECT_EQ(l.file(), QStringLiteral("< V1000\r\n> V\r\n< M100,0\r\n"));
}

TEST(CommunicationsLog, ReceivedLinesLoseBlanksAndLineEndButNeverShowTheWindow) {
    struct Case {
        const char* received;
        const char* shown;
    };
    // Leading blanks and the line end are cut from a received line, and each kept line is stored
    // with "\r\n" appended.
    const Case cases[] = {
        {"V\r", "V"},       {"  V5\r  ", "V5"},
        {"Q12 \r", "Q12 "}, // the blank before the line end stays
        {"V1000", "V1000"}, // no line end: nothing of the reply is cut
        {"S3\n", "S3"},     {"\r", ""},
        {"$0\r\n", "$0"}, // a line feed after the carriage return is part of the line end
    };
    for (const Case& c : cases) {
        Log l;
        const QString text = QString::fromLatin1(c.received);
        l.log.Rxd(text);
        EXPECT_EQ(text, QString::fromLatin1(c.received)); // the caller's text is untouched
        const QString shown = QString::fromLatin1(c.shown);
        EXPECT_EQ(l.pane(CommunicationsLog::Received), shown + QStringLiteral("\r\n"))
            << c.received;
        EXPECT_EQ(l.pane(CommunicationsLog::Both),
                  QStringLiteral("> ") + shown + QStringLiteral("\r\n"));
        // The file gets the same "> " line as the Both pane.
        EXPECT_EQ(l.file(), QStringLiteral("> ") + shown + QStringLiteral("\r\n"));
        EXPECT_FALSE(l.view.shown);
    }
}

TEST(CommunicationsLog, APanePastTheLimitStartsEmptyBeforeTheNextLine) {
    Log l;
    // 2,000 lines of 9 characters and CR LF fill the "Sent" pane to exactly 22,000 characters:
    // not past the limit yet.
    const QString command = QStringLiteral("M12345,6");
    // The last characters alternate between '2' and '1', so every line is nine characters:
    // "M12345,6" is eight plus one.
    for (int i = 0; i < 2000; ++i)
        l.log.Txd(command + QLatin1Char(i % 2 ? '1' : '2'));
    ASSERT_EQ(l.pane(CommunicationsLog::Sent).size(), 22000);
    // "Both" holds 2 more characters a line, so it went past the limit on the way and started
    // again with the line after.
    EXPECT_LT(l.pane(CommunicationsLog::Both).size(), 22000);
    l.log.Txd(QStringLiteral("V1"));
    // "V1" plus CR LF adds 4, which puts Sent at 22,004 and past the limit.
    EXPECT_EQ(l.pane(CommunicationsLog::Sent).size(), 22000 + 4);
    l.log.Rxd(QStringLiteral("V\r"));
    // Every pane past the limit is emptied, the one the line does not go to as well.
    EXPECT_EQ(l.pane(CommunicationsLog::Sent), QString());
    // The file then holds the 2,000 "M" lines, "V1" and "V": 2,002 line ends.
    EXPECT_EQ(l.pane(CommunicationsLog::Received), QStringLiteral("V\r\n"));
    // The file keeps everything.
    EXPECT_EQ(l.file().count(QStringLiteral("\r\n")), 2002);
}

TEST(CommunicationsLog, EachShowingStartsANewFileAndClosingSwitchesEveryLogOff) {
    Log l;
    {
        QFile old(l.log.filePath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("< OLD\r\n");
    }
    l.link.CommLogController = 1;
    l.link.CommLogDriver = 1;
    l.spindleLink.CommLogSpindle = 1;
    l.log.Show();
    EXPECT_TRUE(l.view.shown);
    // A fresh showing deletes the file left from before. No new file appears until a line is
    // logged.
    EXPECT_FALSE(QFile::exists(l.log.filePath()));
    l.log.Txd(QStringLiteral("V1"));
    l.log.selectPane(CommunicationsLog::Sent);
    // This Show does not count as a fresh showing because the view still reports itself shown.
    l.log.Show(); // shown again while open: the file and the panes stay
    EXPECT_EQ(l.file(), QStringLiteral("< V1\r\n"));
    EXPECT_EQ(l.log.shownPane(), CommunicationsLog::Sent);

    // Clear empties the panes only.
    l.log.Clear();
    EXPECT_TRUE(l.pane(CommunicationsLog::Sent).isEmpty());
    EXPECT_TRUE(l.pane(CommunicationsLog::Both).isEmpty());
    EXPECT_EQ(l.file(), QStringLiteral("< V1\r\n"));
    l.log.Txd(QStringLiteral("V2"));

    // Unload resets all three logging flags to 0, whatever they were.
    l.log.Unload();
    EXPECT_EQ(l.link.CommLogController, 0);
    EXPECT_EQ(l.link.CommLogDriver, 0);
    EXPECT_EQ(l.spindleLink.CommLogSpindle, 0);

    // Setting shown to false acts as a closed window, so the next Show is fresh: the old file is
    // removed, the panes are empty and Both is selected.
    l.view.shown = false;
    l.log.Show();
    EXPECT_FALSE(QFile::exists(l.log.filePath()));
    EXPECT_TRUE(l.pane(CommunicationsLog::Sent).isEmpty());
    EXPECT_EQ(l.log.shownPane(), CommunicationsLog::Both);
    l.log.Txd(QStringLiteral("V3"));
    EXPECT_EQ(l.file(), QStringLiteral("< V3\r\n"));
}

// The "missing" subdirectory does not exist and is never created. Writing the file fails, but the
// panes still get both lines.
TEST(CommunicationsLog, AFileThatCannotBeWrittenCostsOnlyTheFileItsLines) {
    QTemporaryDir dir;
    ControllerLink link;
    SpindleDriveLink spindleLink;
    FakeView view;
    CommunicationsLog log(link, spindleLink, dir.filePath(QStringLiteral("missing/CommLog.txt")),
                          view);
    log.Txd(QStringLiteral("V1"));
    log.Rxd(QStringLiteral("V\r"));
    EXPECT_EQ(log.paneText(CommunicationsLog::Both), QStringLiteral("> V\r\n< V1\r\n"));
    EXPECT_FALSE(QDir(dir.path()).exists(QStringLiteral("missing")));
}

// Rx720Link runs over the simulator and logs into l.log because CommLogController is 1. Of the
// three commands, the expected pane and file hold only the "v1000" exchange, with the command
// upper-cased. The sent "V1000" shows the window.
TEST(CommunicationsLog, TheRx720LinkLogsTheCommandInUpperCaseAndTheReplyWhole) {
    LinkOnSimulator s;
    s.openAt(5);
    Log l;
    Rx720Link rx(s.link, s.line, s.clock, s.pump, s.dialog, l.log);
    s.link.CommLogController = 1;
    QString reply, err;
    for (const char* command : {"e", "v1000", "e1"}) {
        rx.rxSendCommand(QString::fromLatin1(command), 1, s.kPort);
        ASSERT_EQ(rx.rxProcessChar(reply, s.kPort, 1, err), RxReceived) << command;
    }
    EXPECT_EQ(l.pane(CommunicationsLog::Both), QStringLiteral("> V\r\n< V1000\r\n"));
    EXPECT_EQ(l.file(), QStringLiteral("< V1000\r\n> V\r\n"));
    EXPECT_TRUE(l.view.shown);
}
