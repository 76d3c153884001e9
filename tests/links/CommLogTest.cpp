/*
 * Tests the communications log window: its title, captions and title-bar buttons, which of its
 * three text panes each option button shows, how a sent line opens the window, the Clear button,
 * and what closing does. Each test builds a Window whose CommLog writes its file into a temporary
 * directory. The form's log() is the logger the tests drive with Txd, Rxd and Show. The widgets
 * are then checked directly or clicked through QTest.
 */
#include "links/forms/CommLog.h"
#include "links/ControllerLink.h"
#include "links/SpindleDrive.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Window {
    // Members are built in declaration order, so dir, link and spindleLink already exist when form
    // takes them, and the log file goes away with the temporary directory.
    Window() : form(link, spindleLink, dir.filePath(QStringLiteral("CommLog.txt"))) {}
    QTemporaryDir dir;
    ControllerLink link;
    SpindleDriveLink spindleLink;
    CommLog form;
};

// The indices follow the option captions: 0 is Sent, 1 is Received and 2 is Both.
std::array<bool, 3> visiblePanes(const CommLog& form) {
    return {form.dbgtxt[0]->isVisible(), form.dbgtxt[1]->isVisible(), form.dbgtxt[2]->isVisible()};
}

} // namespace

TEST(CommLogWindow, CaptionsAndTheBothPaneAtFirst) {
    Window w;
    EXPECT_EQ(w.form.windowTitle(), QStringLiteral("Communications Log"));
    EXPECT_EQ(w.form.Option1[0]->text(), QStringLiteral("Sent"));
    EXPECT_EQ(w.form.Option1[1]->text(), QStringLiteral("Received"));
    EXPECT_EQ(w.form.Option1[2]->text(), QStringLiteral("Both"));
    EXPECT_EQ(w.form.logclear->text(), QStringLiteral("Clear"));
    EXPECT_FALSE(w.form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.form.windowFlags() & Qt::WindowMinimizeButtonHint);
    w.form.log().Show();
    EXPECT_TRUE(w.form.isVisible());
    // After a showing, only the Both pane is visible and its option is checked.
    EXPECT_EQ(visiblePanes(w.form), (std::array<bool, 3>{false, false, true}));
    EXPECT_TRUE(w.form.Option1[2]->isChecked());
}

TEST(CommLogWindow, ALineSentOpensTheWindowAndTheOptionsShowOnePaneAtATime) {
    Window w;
    w.form.log().Txd(QStringLiteral("V1000"));
    ASSERT_TRUE(w.form.isVisible());
    w.form.log().Rxd(QStringLiteral("V\r"));
    // The Both pane puts the newest line first, with "> " for a received line and "< " for a sent
    // one. The reply's carriage return is gone, and the widget's plain text ends each line with
    // "\n".
    EXPECT_EQ(w.form.dbgtxt[2]->toPlainText(), QStringLiteral("> V\n< V1000\n"));

    QTest::mouseClick(w.form.Option1[0], Qt::LeftButton);
    EXPECT_EQ(visiblePanes(w.form), (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(w.form.dbgtxt[0]->toPlainText(), QStringLiteral("V1000\n"));
    // A line that arrives while a pane is hidden is there when that pane is chosen.
    w.form.log().Rxd(QStringLiteral("M\r"));
    QTest::mouseClick(w.form.Option1[1], Qt::LeftButton);
    EXPECT_EQ(visiblePanes(w.form), (std::array<bool, 3>{false, true, false}));
    // "M" came in while the Received pane was hidden, and it sits above the older "V".
    EXPECT_EQ(w.form.dbgtxt[1]->toPlainText(), QStringLiteral("M\nV\n"));
    EXPECT_TRUE(w.form.Option1[1]->isChecked());
    EXPECT_FALSE(w.form.Option1[0]->isChecked());

    QTest::mouseClick(w.form.logclear, Qt::LeftButton);
    EXPECT_TRUE(w.form.dbgtxt[1]->toPlainText().isEmpty());
    QTest::mouseClick(w.form.Option1[2], Qt::LeftButton);
    // Clear also emptied the Both pane, not just the one that was showing.
    EXPECT_TRUE(w.form.dbgtxt[2]->toPlainText().isEmpty());
}

TEST(CommLogWindow, ClosingSwitchesTheLogsOffAndTheNextShowingStartsOnBoth) {
    Window w;
    // All three logging flags are set here so the close below can be seen to reset each one to 0.
    w.link.CommLogController = 1;
    w.link.CommLogDriver = 1;
    w.spindleLink.CommLogSpindle = 1;
    w.form.log().Txd(QStringLiteral("V1"));
    QTest::mouseClick(w.form.Option1[0], Qt::LeftButton);
    EXPECT_TRUE(w.form.close());
    EXPECT_EQ(w.link.CommLogController, 0);
    EXPECT_EQ(w.link.CommLogDriver, 0);
    EXPECT_EQ(w.spindleLink.CommLogSpindle, 0);

    // Showing again after the close starts on Both with empty panes, even though the Sent option
    // was last chosen.
    w.form.log().Show();
    EXPECT_EQ(visiblePanes(w.form), (std::array<bool, 3>{false, false, true}));
    EXPECT_TRUE(w.form.dbgtxt[2]->toPlainText().isEmpty());
    EXPECT_TRUE(w.form.Option1[2]->isChecked());
}
