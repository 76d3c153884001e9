// The single-instance rule between two real copies of the program: a second start hands its
// file to the running copy and ends; a copy that was killed leaves nothing that stops the next.
// The copies run offscreen (ProgramCopies.h).
#include "OwnDisplay.h"
#include "ProgramCopies.h"

#include <csignal>
#include <gtest/gtest.h>

using namespace program_copies;

TEST(SingleInstanceProcesses, SecondStartHandsAPathWithBlanksToTheRunningCopy) {
    struct Case {
        const char* name;
        bool quoted;
    };
    for (const Case c : {Case{"plain argument", false}, Case{"quoted as one text", true}}) {
        SCOPED_TRACE(c.name);
        ProgramCopies copies;
        const QString file = copies.writeProgram();
        QProcess& first = copies.startPrimary();
        ASSERT_TRUE(copies.running(first));

        EXPECT_TRUE(copies.handOver({c.quoted ? '"' + file + '"' : file}));
        EXPECT_TRUE(copies.running(first));
        EXPECT_TRUE(copies.endNormally(first));
    }
}

TEST(SingleInstanceProcesses, NewStartBecomesTheRunningCopyAfterTheFirstWasKilled) {
    ProgramCopies copies;
    const QString file = copies.writeProgram();
    QProcess& killed = copies.startPrimary();
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(kEndMs));
    // Its lock and socket are left behind.
    EXPECT_TRUE(copies.exists("run/corvane-pro.lock"));
    EXPECT_TRUE(copies.exists("run/corvane-pro.sock"));

    QProcess& next = copies.startPrimary();
    EXPECT_TRUE(copies.handOver({file}));
    EXPECT_TRUE(copies.running(next));
    EXPECT_TRUE(copies.endNormally(next));
}

TEST(SingleInstanceProcesses, RelativePathIsOpenedFromTheSecondStartsFolder) {
    for (const char* argument : {"part one.cnc", "\"./part one.cnc\""}) {
        SCOPED_TRACE(argument);
        ProgramCopies copies;
        copies.writeProgram();
        // The running copy works in another folder, which has no such file.
        QProcess& first = copies.startPrimary();
        EXPECT_TRUE(copies.handOver({QLatin1String(argument)}, copies.path("my parts")));
        EXPECT_TRUE(copies.endNormally(first));
    }
}

TEST(SingleInstanceProcesses, HandOverDuringTheStartUpWaitsForIt) {
    ProgramCopies copies;
    const QString file = copies.writeProgram();
    // The lock is taken at once; the start-up then shows its splash for two seconds.
    QProcess& first = copies.startPrimary(false);
    EXPECT_TRUE(copies.handOver({file}));
    EXPECT_TRUE(copies.running(first));
    EXPECT_TRUE(copies.endNormally(first));
}

TEST(SingleInstanceProcesses, AskedToEndDuringTheStartUpEndsOnceItIsOver) {
    ProgramCopies copies;
    // Reachable, and still in its two seconds of splash.
    QProcess& first = copies.startPrimary();
    EXPECT_TRUE(copies.endNormally(first));
}

// The first window the second start shows on the display, once it is there; empty when the
// start ended without one.
QString shownBox(QProcess& second, const QString& display) {
    const QByteArray pid = QByteArray::number(second.processId());
    QString box;
    waitUntil(
        [&] {
            box = xTool(QStringLiteral("xdotool"),
                        {"search", "--onlyvisible", "--pid", QString::fromLatin1(pid), "--name", "."},
                        display)
                      .section(QLatin1Char('\n'), 0, 0);
            return !box.isEmpty() || !ProgramCopies::running(second);
        },
        kStartMs);
    return box;
}

// A display of the test's own, on which a second start's box is answered, and a running copy
// that has its program; the copy starts once the display has.
struct CopyOnOwnDisplay {
    CopyOnOwnDisplay() {
        if (display.name().isEmpty())
            return;
        file = copies.writeProgram();
        first = &copies.startPrimary();
    }
    OwnDisplay display;
    ProgramCopies copies;
    QString file;
    QProcess* first = nullptr;
};

// A second start started from a file manager has no terminal: it says in a box that its file was
// not opened, and why, and fails once the box is answered. Driven on a display of its own, where
// the box can be answered.
TEST(SingleInstanceProcesses, SecondStartFailsWhenNobodyTakesThePath) {
    if (const QString tool = missingTool({"Xvfb", "xdotool"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed (scripts/deps.sh installs it)";
    CopyOnOwnDisplay s;
    ASSERT_FALSE(s.display.name().isEmpty()) << "Xvfb did not start";
    // Once a hand-over has been opened, the start-up is over.
    EXPECT_TRUE(s.copies.handOver({s.file}));
    s.copies.useDisplay(s.display.name());
    s.copies.logMessageBoxes();
    const QString missing = s.copies.path("my parts/none.cnc");
    QProcess& second = s.copies.start({missing});
    const QString box = shownBox(second, s.display.name());
    ASSERT_FALSE(box.isEmpty()) << "the second start showed no box"
                                << ProgramCopies::errors(second);
    pressReturnIn(box, s.display.name());
    ASSERT_TRUE(second.waitForFinished(kStartMs)) << "the second start did not end";
    const QString errors = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_NE(second.exitCode(), 0);
    const QString told = errors.section(QStringLiteral("corvane.prompts: "), 1);
    EXPECT_TRUE(told.contains(missing + QStringLiteral(" was not opened: there is no file")))
        << errors.toStdString();
    EXPECT_TRUE(s.copies.running(*s.first));
    EXPECT_TRUE(s.copies.endNormally(*s.first));
}

// A running copy that is stopped (SIGSTOP) while a second start waits for it: the second start
// gives up and says the file was not opened, and that stays true once the copy goes on.
// The second start says so in a box too, answered here on a display of its own.
TEST(SingleInstanceProcesses, AStoppedRunningCopyDoesNotOpenWhatTheSecondStartGaveUp) {
    if (const QString tool = missingTool({"Xvfb", "xdotool"}); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed (scripts/deps.sh installs it)";
    CopyOnOwnDisplay s;
    ASSERT_FALSE(s.display.name().isEmpty()) << "Xvfb did not start";
    // Once a hand-over has been opened, the start-up is over.
    ASSERT_TRUE(s.copies.handOver({s.file}));
    s.copies.write("data/temp2.dat", "");
    ASSERT_EQ(::kill(static_cast<pid_t>(s.first->processId()), SIGSTOP), 0);
    s.copies.useDisplay(s.display.name());
    QProcess& second = s.copies.start({s.file});
    const QString box = shownBox(second, s.display.name());
    ASSERT_FALSE(box.isEmpty()) << "the second start showed no box";
    pressReturnIn(box, s.display.name());
    ASSERT_TRUE(second.waitForFinished(kStartMs)) << "the second start did not end";
    ASSERT_EQ(::kill(static_cast<pid_t>(s.first->processId()), SIGCONT), 0);
    const QString errors = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(errors.contains(QLatin1String("was not opened"))) << errors.toStdString();
    // Going on, the copy reads the request it was sent and refuses it: the program it has open
    // stays (opening one removes this file).
    EXPECT_FALSE(waitUntil([&] { return !s.copies.exists("data/temp2.dat"); }, 3000));
    EXPECT_TRUE(s.copies.running(*s.first));
    EXPECT_TRUE(s.copies.endNormally(*s.first));
}

TEST(SingleInstanceProcesses, TheCommLogSwitchShowsTheLogWhichStartsANewFile) {
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "--comm-log=Z" : "no switch");
        ProgramCopies copies;
        copies.write("data/CommLog.txt", "< OLD\r\n");
        const QString file = copies.writeProgram();
        QProcess& first = copies.startPrimary(
            true, switched ? QStringList{QStringLiteral("--comm-log=Z")} : QStringList{});
        // Once a hand-over has been opened, the start-up is over.
        EXPECT_TRUE(copies.handOver({file}));
        // Switched on, the log starts a new file with the traffic of the connection.
        QFile log(copies.path("data/CommLog.txt"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(log.readAll().startsWith("< OLD"), !switched);
        EXPECT_TRUE(copies.endNormally(first));
    }
}

TEST(ProgramStart, ConnectsToTheBoardOnItsSerialPortAndSetsItUp) {
    ProgramCopies copies;
    const QString file = copies.writeProgram();
    QProcess& first = copies.startPrimary();
    // Once a hand-over has been opened, the start-up is over.
    EXPECT_TRUE(copies.handOver({file}));
    // The probe, then the connection: the board stopped, its version and free buffer asked,
    // and set up, backlash and encoder last; then the first counter poll. A "*" stands for the
    // numbers the settings give.
    const QStringList expected = {"Q",  "Q",      "?",  "%",  "J0", "I1",
                                  "G*", "P1,2,2", ";0", "D*", "B*", "E"};
    QStringList log;
    qsizetype at = 0;
    waitUntil(
        [&] {
            log = copies.boardLog();
            at = 0;
            for (const QString& command : log)
                if (at < expected.size() &&
                    (expected[at].endsWith('*')
                         ? command.size() > 1 && command.startsWith(expected[at].chopped(1))
                         : command == expected[at]))
                    ++at;
            return at == expected.size();
        },
        kStartMs);
    EXPECT_EQ(at, expected.size()) << log.join(' ').toStdString();
    EXPECT_TRUE(copies.endNormally(first));
}
