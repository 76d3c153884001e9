// The real program under a file-size limit, as `ulimit -f 24` sets it: a write past the limit
// fails with its error, which the program reports, instead of ending the program.
#include "OwnDisplay.h"
#include "ProgramCopies.h"

#include <gtest/gtest.h>

#include <optional>

using namespace program_copies;

namespace {

constexpr rlim_t kLimit = 24 * 1024;

// Each test drives the program through a display of its own, where its boxes can be answered.
class FileSizeLimit : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString tool = missingTool({"Xvfb", "xdotool"}); !tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed (scripts/deps.sh installs it)";
        display_.emplace();
        ASSERT_FALSE(display_->name().isEmpty()) << "Xvfb did not start";
    }
    const QString& display() const { return display_->name(); }

private:
    std::optional<OwnDisplay> display_;
};

// Answers the given number of "System Message" boxes as they come; false when one did not come.
bool answerBoxes(int count, const QString& display) {
    for (int i = 0; i < count; ++i) {
        const QString box = waitForWindow(
            [](const QString& t) { return t.startsWith(QLatin1String("System Message")); },
            display);
        if (box.isEmpty())
            return false;
        pressReturnIn(box, display);
        // The next box is another window: this one has gone first.
        waitUntil(
            [&] {
                return xTool(QStringLiteral("xdotool"), {"getwindowname", box}, display).isEmpty();
            },
            kStartMs);
    }
    return true;
}

// The boxes a copy started with logMessageBoxes() has shown so far, one text each.
QStringList loggedBoxes(QProcess& p, QByteArray& log) {
    p.setReadChannel(QProcess::StandardError);
    p.waitForReadyRead(10);
    log += p.readAllStandardError();
    QStringList boxes;
    for (const QString& part :
         QString::fromLocal8Bit(log).split(QStringLiteral("corvane.prompts: "), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1String("System Message")))
            boxes << part.trimmed();
    return boxes;
}

// A first start copies the defaults into the data folder; the manual and the databases are
// larger than the limit. What fits is copied, one box says what could not be and why and what
// the program runs without, and the program goes on; the folder is not marked as seeded,
// so a start without the limit copies the rest. Driven through a display of its own, where the
// boxes can be answered.
TEST_F(FileSizeLimit, FirstStartUnderTheLimitCopiesWhatFitsSaysWhatDidNotAndRuns) {
    ProgramCopies copies;
    copies.useDisplay(display());
    copies.limitFileSize(kLimit);
    copies.logMessageBoxes();
    const QString file = copies.writeProgram();
    // The boxes come before the program listens for hand-overs.
    QProcess& first = copies.start();
    ASSERT_TRUE(answerBoxes(1, display())) << "no box about the defaults that were not copied";
    QByteArray log;
    const QStringList boxes = loggedBoxes(first, log);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes[0].contains(QLatin1String("File too large"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QLatin1String("runs without these default files: "
                                                "kvorn_manual.pdf, speedsfeeds.db.")))
        << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(QLatin1String("setup"))) << boxes[0].toStdString();
    // Once a hand-over has been opened, the start-up is over.
    EXPECT_TRUE(copies.handOver({file}));
    EXPECT_TRUE(copies.running(first));
    // What fits is copied; what does not is left out whole rather than cut short.
    EXPECT_TRUE(copies.exists("data/default.gif"));
    EXPECT_FALSE(copies.exists("data/kvorn_manual.pdf"));
    EXPECT_FALSE(copies.exists("data/.seeded"));
    EXPECT_TRUE(copies.endNormally(first));

    copies.useDisplay(QString());
    copies.limitFileSize(0);
    QProcess& second = copies.startPrimary();
    EXPECT_TRUE(copies.handOver({file}));
    EXPECT_TRUE(copies.exists("data/kvorn_manual.pdf"));
    EXPECT_TRUE(copies.exists("data/.seeded"));
    EXPECT_TRUE(copies.endNormally(second));
}

// A first start that has no room for the machine setup: the seed's one box says what could not
// be copied and what the program runs without (the setup, the controller board, the files), and
// the start-up then shows no box of its own for any of it: no "Invalid card address!", no "File not found"
// for the setup or the output buttons' pictures.
TEST_F(FileSizeLimit, FirstStartWithoutRoomForTheSetupSaysOnceWhatItRunsWithout) {
    ProgramCopies copies;
    // The shipped setup is first copied at this start, and is larger than the limit, as the
    // larger pictures are.
    QFile::remove(copies.path("data/rx720lathe.kvs"));
    copies.useDisplay(display());
    copies.limitFileSize(3 * 1024);
    copies.logMessageBoxes();
    const QString file = copies.writeProgram();
    QProcess& first = copies.start();
    ASSERT_TRUE(answerBoxes(1, display()));
    EXPECT_TRUE(copies.handOver({file})) << "the start-up did not end after one box";
    EXPECT_TRUE(copies.running(first));
    QByteArray log;
    const QStringList boxes = loggedBoxes(first, log);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes[0].contains(QLatin1String("File too large"))) << boxes[0].toStdString();
    for (const char* named : {"rx720lathe.kvs", "out2-off.ico", "kvorn_manual.pdf",
                              "The machine setup was not loaded", "without a controller board"})
        EXPECT_TRUE(boxes[0].contains(QLatin1String(named)))
            << named << " in " << boxes[0].toStdString();
    EXPECT_FALSE(copies.exists("data/rx720lathe.kvs"));
    EXPECT_TRUE(copies.endNormally(first));
}

// A very first start into a data folder without room for the terms text: after the seed's one
// box, the terms window shows the installed terms (a text it could not read would bring an
// "Error: " box), and once the operator accepts them the program starts.
TEST_F(FileSizeLimit, FirstStartWithoutRoomForTheTermsShowsTheInstalledOnesAndStarts) {
    const auto xdotool = [&](const QStringList& arguments) {
        return xTool(QStringLiteral("xdotool"), arguments, display());
    };
    ProgramCopies copies;
    QFile::remove(copies.path("data/kvorn.tac"));
    copies.useDisplay(display());
    // Less than the terms text.
    copies.limitFileSize(1024);
    copies.logMessageBoxes();
    const QString file = copies.writeProgram();
    QProcess& first = copies.start();
    ASSERT_TRUE(answerBoxes(1, display()));

    const QString terms = waitForWindow(
        [](const QString& t) { return t.startsWith(QLatin1String("Dialog Caption")); }, display());
    ASSERT_FALSE(terms.isEmpty()) << "no terms window" << ProgramCopies::errors(first);
    // The text has the focus: Tab to "I agree.", tick it, and Enter for the default OK.
    xdotool({"windowfocus", "--sync", terms});
    xdotool({"key", "Tab", "space", "Return"});

    EXPECT_TRUE(copies.handOver({file})) << "the start-up did not go on after the terms";
    EXPECT_TRUE(copies.running(first));
    QByteArray log;
    const QStringList boxes = loggedBoxes(first, log);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes[0].contains(QLatin1String("TermCond.TXT"))) << boxes[0].toStdString();
    EXPECT_FALSE(log.contains("Error: ")) << log.toStdString();
    EXPECT_FALSE(copies.exists("data/TermCond.TXT"));
    EXPECT_TRUE(copies.exists("data/kvorn.tac"));
    EXPECT_TRUE(copies.endNormally(first));
}

// The operator opens a program larger than the limit and saves it with Ctrl+S: the save fails,
// the error box says why, and the program goes on with the text it had. Driven through a
// display of its own, since keys reach the program only through a window system.
TEST_F(FileSizeLimit, SavingPastTheLimitShowsFileTooLargeAndTheProgramGoesOn) {
    const auto xdotool = [&](const QStringList& arguments) {
        return xTool(QStringLiteral("xdotool"), arguments, display());
    };

    ProgramCopies copies;
    // A first start without the limit copies the defaults; the limit then holds from the start.
    QProcess& seeding = copies.startPrimary();
    ASSERT_TRUE(copies.endNormally(seeding));
    copies.useDisplay(display());
    copies.limitFileSize(kLimit);
    copies.logMessageBoxes();
    // About 36 KB of program, written here without the limit.
    QByteArray text;
    for (int i = 0; text.size() < 36 * 1024; ++i)
        text += "G01 X0.5 Z-" + QByteArray::number(i % 1000) + "\r\n";
    text += "M02\r\n";
    copies.write("my parts/long part.cnc", text);
    const QString program = copies.path("my parts/long part.cnc");

    // A box's title, to which the window system adds the program's name after a dash.
    const auto titled = [](const char* title) {
        return [title](const QString& t) {
            return t == QLatin1String(title) || t.startsWith(QLatin1String(title) + " \u2014");
        };
    };

    QProcess& running = copies.startPrimary();
    ASSERT_TRUE(copies.handOver({program}));
    // Opening a program asks whether to restore the drawing: yes.
    const QString question = waitForWindow(titled("Corvane Pro"), display());
    ASSERT_FALSE(question.isEmpty()) << "no Restore Graphics question";
    xdotool({"windowfocus", "--sync", question});
    xdotool({"key", "Return"});

    // The main window's title names the program and its version.
    const QString mainWindow = waitForWindow(
        [](const QString& t) { return t.startsWith(QLatin1String("Corvane Pro ")); }, display());
    ASSERT_FALSE(mainWindow.isEmpty());
    xdotool({"windowfocus", "--sync", mainWindow});
    xdotool({"key", "ctrl+s"});

    const QString box = waitForWindow(titled("System Message"), display());
    ASSERT_FALSE(box.isEmpty()) << "no error box"
                                << (copies.running(running) ? "" : "; the program ended")
                                << ProgramCopies::errors(running);
    EXPECT_TRUE(copies.running(running));
    // The box's text, as the program logs every box it shows.
    QByteArray log;
    running.setReadChannel(QProcess::StandardError);
    waitUntil(
        [&] {
            running.waitForReadyRead(10);
            log += running.readAllStandardError();
            return log.contains("File too large");
        },
        kStartMs);
    EXPECT_TRUE(
        log.contains("System Message : Cannot save " + program.toUtf8() + ": File too large."))
        << log.toStdString();

    // OK: the program runs on, and the file still holds the program as it was.
    xdotool({"windowfocus", "--sync", box});
    xdotool({"key", "Return"});
    EXPECT_TRUE(copies.running(running));
    QFile kept(program);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), text);
    EXPECT_TRUE(copies.endNormally(running));
}

} // namespace
