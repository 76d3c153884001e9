// The tool offset keys of the jog window typed into the real program on an X server of its own,
// with the stepper turret's buttons showing: one Ctrl+X or Ctrl+Z opens the tool offset dialog
// once. After the dialog is cancelled the next key typed into the jog window is the jog window's
// (X zeroes the X counter), not a second dialog's.
#include "OwnDisplay.h"
#include "ProgramCopies.h"

#include <gtest/gtest.h>

using namespace program_copies;

namespace {

constexpr const char* kOffsetsTitle = "Tool Offsets";

class JogWindowKeys : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString tool = missingTool({"Xvfb", "xdotool"}); !tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed (scripts/deps.sh installs it)";
    }
};

// The visible windows titled "Tool Offsets".
QStringList offsetDialogs(const QString& display) {
    const QString ids = xTool(
        QStringLiteral("xdotool"),
        {"search", "--onlyvisible", "--name", QStringLiteral("^%1").arg(kOffsetsTitle)}, display);
    return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(JogWindowKeys, OneOffsetKeyOpensTheToolOffsetDialogOnce) {
    const OwnDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const auto x = [&](const QStringList& arguments) {
        return xTool(QStringLiteral("xdotool"), arguments, display.name());
    };

    ProgramCopies copies;
    // A stepper turret: the jog window shows its advance and reverse lock buttons.
    {
        QFile f(copies.path("data/rx720lathe.kvs"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray setup = f.readAll();
        f.close();
        setup.replace("axis #3 type =\r\n", "axis #3 type = turret\r\n");
        setup.replace("steps per tool station = 0", "steps per tool station = 400");
        setup.replace("steps reverse lock = 0", "steps reverse lock = 40");
        copies.write("data/rx720lathe.kvs", setup);
    }
    copies.useDisplay(display.name());
    QProcess& program = copies.startPrimary();

    const QString mainWindow =
        waitForWindow([](const QString& t) { return t.startsWith(QLatin1String("Corvane Pro ")); },
                      display.name());
    ASSERT_FALSE(mainWindow.isEmpty()) << "no main window";
    x({"windowfocus", "--sync", mainWindow});
    x({"key", "ctrl+j"});
    // The program starts in Graphic mode: the jog asks to turn Machine mode on.
    const QString question = waitForWindow(
        [](const QString& t) { return t.startsWith(QLatin1String("System Message")); },
        display.name());
    ASSERT_FALSE(question.isEmpty()) << "no Machine mode question";
    x({"windowfocus", "--sync", question});
    x({"key", "Return"});
    const QString jogWindow = waitForWindow(
        [](const QString& t) { return t.startsWith(QLatin1String("RX720 Jog")); }, display.name());
    ASSERT_FALSE(jogWindow.isEmpty()) << "no jog window";

    // Ctrl+X as one key, Ctrl+Z, and Ctrl+X with the Ctrl key held around a plain x.
    const QList<QStringList> presses = {
        {"key", "ctrl+x"},
        {"key", "ctrl+z"},
        {"keydown", "Control_L", "key", "x", "keyup", "Control_L"},
    };
    for (const QStringList& press : presses) {
        SCOPED_TRACE(press.join(QLatin1Char(' ')).toStdString());
        x({"windowfocus", "--sync", jogWindow});
        x(press);
        const QString dialog = waitForWindow(
            [](const QString& t) { return t.startsWith(QLatin1String(kOffsetsTitle)); },
            display.name());
        ASSERT_FALSE(dialog.isEmpty()) << "no tool offset dialog";
        x({"windowfocus", "--sync", dialog});
        x({"key", "Escape"});
        ASSERT_TRUE(
            waitUntil([&] { return !offsetDialogs(display.name()).contains(dialog); }, kStartMs))
            << "Cancel did not close the dialog";

        // X zeroes the X counter, which the board sees as a load of its counters; a second
        // dialog would have taken the key instead. The zeroing ends with two reads of the
        // counters after the load; a key typed before them would rightly be refused, as any key
        // is while the window is busy, so the next press waits for them.
        const qsizetype mark = copies.boardLog().size();
        const auto zeroed = [&] {
            const QStringList log = copies.boardLog();
            int readsAfterLoad = -1;
            for (qsizetype i = mark; i < log.size(); ++i) {
                if (log[i].startsWith(QLatin1Char('L')))
                    readsAfterLoad = 0;
                else if (readsAfterLoad >= 0 && log[i] == QLatin1String("E"))
                    ++readsAfterLoad;
            }
            return readsAfterLoad >= 2;
        };
        x({"windowfocus", "--sync", jogWindow});
        x({"key", "x"});
        QStringList second;
        waitUntil(
            [&] {
                second = offsetDialogs(display.name());
                return !second.isEmpty() || zeroed();
            },
            kStartMs);
        EXPECT_TRUE(second.isEmpty()) << "the tool offset dialog opened again";
        EXPECT_TRUE(zeroed()) << "X did not zero the counter after the dialog";
        for (const QString& id : second) { // cancelled, so that the next press starts clean
            x({"windowfocus", "--sync", id});
            x({"key", "Escape"});
        }
        waitUntil([&] { return offsetDialogs(display.name()).isEmpty(); }, kStartMs);
    }

    // Esc closes the jog window, which tells the board "J0".
    const qsizetype mark = copies.boardLog().size();
    const auto closed = [&] {
        const QStringList log = copies.boardLog();
        for (qsizetype i = mark; i < log.size(); ++i)
            if (log[i] == QLatin1String("J0"))
                return true;
        return false;
    };
    x({"windowfocus", "--sync", jogWindow});
    x({"key", "Escape"});
    EXPECT_TRUE(waitUntil(closed, kStartMs)) << "the jog window did not close";
    EXPECT_TRUE(copies.running(program));
}

} // namespace
