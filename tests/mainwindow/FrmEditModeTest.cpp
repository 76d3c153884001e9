/*
 * Tests the main window's full-screen edit mode and its editor through MainWindowRig. The mode can
 * be switched on and off by the menu item, a button, a toolbar button and Ctrl+E. The tests check
 * what the mode enables, disables and hides, and what leaving it does to the program's title and
 * saved flag. They also cover the editor's keys, the caret line, the font size limits, the
 * clipboard and undo. expectEditMode is the one check of every menu item, toolbar button and label
 * the mode switches, so tests call it for both states.
 */
#include "MainWindowRig.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>

namespace {
// Enabled only in the edit mode.
const char* kEditItems[] = {"mnuEditCut",       "mnuEditCopy", "mnuEditPaste",
                            "mnuEditDelete",    "mnuEditFind", "mnuEditFindAgain",
                            "mnuEditReplace",   "mnuEditUndo", "mnuEditEnlargeFont",
                            "mnuEditReduceFont"};
// Enabled only outside the edit mode.
const char* kRunItems[] = {"mnuRunAutoRun", "mnuRunCont", "mnuRunStep", "mnuRunRetractLastMove"};
// Hidden in the edit mode, together with Picture1.
const char* kHiddenLabels[] = {"lblLineStat", "lblModeStat",     "lblMoveStat",   "lblUnitStat",
                               "lblRpmStat",  "lblFeedRateStat", "lblIncAbsMode", "lblMove",
                               "lblUnit",     "lblSpindle",      "lblFeed",       "lblLineNum"};

void expectEditMode(MainWindowRig& rig, bool on) {
    EXPECT_EQ(rig.action("mnuCncDisp")->isChecked(), on);
    EXPECT_EQ(rig.w.FullScreenEditLayout, on);
    EXPECT_EQ(rig.w.layoutMode(), on ? LayoutMode::FullScreenEdit : LayoutMode::Normal);
    for (const char* name : kEditItems)
        EXPECT_EQ(rig.action(name)->isEnabled(), on) << name;
    // Toolbar buttons 6 to 8 follow the mode, and 15 to 17 do the opposite.
    for (int i : {6, 7, 8})
        EXPECT_EQ(rig.w.toolbarButton(i)->isEnabled(), on) << i;
    for (int i : {15, 16, 17})
        EXPECT_EQ(rig.w.toolbarButton(i)->isEnabled(), !on) << i;
    for (const char* name : kRunItems)
        EXPECT_EQ(rig.action(name)->isEnabled(), !on) << name;
    EXPECT_EQ(rig.widget("Picture1")->isHidden(), on);
    for (const char* name : kHiddenLabels)
        EXPECT_EQ(rig.widget(name)->isHidden(), on) << name;
}
} // namespace

TEST(EditMode, SwitchesMenusToolbarAndLayoutBothWays) {
    MainWindowRig rig;
    rig.w.resize(800, 600);
    rig.w.show();
    expectEditMode(rig, false);
    // Taken so the test can see the editor grow in the edit layout and then return to exactly this
    // height.
    const int normalHeight = rig.editor()->height();

    rig.action("mnuCncDisp")->trigger();
    expectEditMode(rig, true);
    EXPECT_EQ(rig.w.statusPanelText(2), "STATUS: CNC Edit Mode Enabled");
    EXPECT_GT(rig.editor()->height(), normalHeight);
    // The lock leaves the window alone while the mode is on.
    rig.w.interfaceLock().LockUserInterface();
    EXPECT_TRUE(rig.editor()->isEnabled());

    // Set to 1 to show that leaving the mode clears it.
    rig.state.Program.LineEdited = 1;
    QTest::mouseClick(rig.widget("cmdFullScreenEdit"), Qt::LeftButton);
    expectEditMode(rig, false);
    EXPECT_EQ(rig.w.statusPanelText(2), "STATUS: Idle");
    EXPECT_EQ(rig.state.Program.LineEdited, 0);
    // Leaving the mode starts this 250 ms timer.
    auto* zoom = rig.w.findChild<QTimer*>(QStringLiteral("tmrEditZoom"));
    EXPECT_TRUE(zoom->isActive());
    EXPECT_EQ(zoom->interval(), 250);
    EXPECT_EQ(rig.editor()->height(), normalHeight);

    // Toolbar button 23 enters the mode as well.
    rig.w.toolbarButton(23)->trigger();
    EXPECT_TRUE(rig.action("mnuCncDisp")->isChecked());
}

TEST(EditMode, LeavingNamesTheProgramAndMarksUntitledTextUnsaved) {
    // Each row enters and leaves the mode once, after which the label and the title agree. A title
    // of UNTITLED.TMP wins over the <UNTITLED> caption, and in every other row the caption wins.
    // Only non-empty text under an untitled name ends up unsaved.
    struct Case {
        const char* title;
        const char* caption;
        const char* text;
        const char* captionAfter;
        bool savedAfter;
    } cases[] = {
        {"", "<UNTITLED>", "G00", "<UNTITLED>", false},
        {"UNTITLED.TMP", "<UNTITLED>", "G00", "UNTITLED.TMP", false},
        {"", "<UNTITLED>", "", "<UNTITLED>", true},
        {"AUTORUN.TMP", "PART1.CNC", "G00", "PART1.CNC", true},
        {"part1.cnc", "PART1.CNC", "G00", "PART1.CNC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MainWindowRig rig;
        ProgramText& p = rig.state.Program;
        rig.w.setEditorText(QString::fromLatin1(c.text));
        rig.w.setProgramLabel(QString::fromLatin1(c.caption));
        p.ProgramTitle = QString::fromLatin1(c.title);
        p.ProgramSaved = true;
        rig.w.mnuCncDisp_Click();
        rig.w.mnuCncDisp_Click();
        EXPECT_EQ(rig.label("lblGcodeFile"), c.captionAfter);
        EXPECT_EQ(p.ProgramTitle, c.captionAfter);
        EXPECT_EQ(p.ProgramSaved, c.savedAfter);
    }
}

TEST(EditMode, NotWhileAProgramRunsAndItClosesTheFullScreenCounters) {
    MainWindowRig rig;
    bool running = true;
    // The mode is refused while this query says a program runs.
    rig.w.setProgramRunningQuery([&] { return running; });
    rig.action("mnuCncDisp")->trigger();
    EXPECT_FALSE(rig.action("mnuCncDisp")->isChecked());
    EXPECT_FALSE(rig.w.FullScreenEditLayout);

    running = false;
    // The full-screen counters are opened first, to show that entering the edit mode closes them.
    rig.action("mnuFullScreenCount")->trigger();
    rig.state.Machine.GraphicsMode = 1; // to see that closing the counters sets it
    rig.action("mnuCncDisp")->trigger();
    EXPECT_FALSE(rig.action("mnuFullScreenCount")->isChecked());
    EXPECT_TRUE(rig.action("mnuCncDisp")->isChecked());
    EXPECT_EQ(rig.w.layoutMode(), LayoutMode::FullScreenEdit);
    EXPECT_FALSE(rig.editor()->isHidden());
    EXPECT_FALSE(rig.widget("Frame1")->isHidden());
    rig.action("mnuCncDisp")->trigger();
    // After entering and leaving, GraphicsMode is 0, although it was set to 1 before.
    EXPECT_EQ(rig.state.Machine.GraphicsMode, 0); // no graphics mode comes back
}

// Caret moves only update the line display, while the keys that change text also clear
// ProgramTested, ProgramEnded and ProgramSaved.
TEST(Editor, KeysMarkTheProgramAndShowTheCaretLine) {
    MainWindowRig rig;
    ProgramText& p = rig.state.Program;
    rig.w.show();
    rig.w.setEditorText(QStringLiteral("G00\r\nG01 X1\r\nM02"));
    rig.state.Part.ProgramTested = 1;
    p.ProgramSaved = true;

    // Moving the caret only shows the line.
    QTest::keyClick(rig.editor(), Qt::Key_Down);
    EXPECT_EQ(rig.label("lblLineStat"), "2");
    EXPECT_EQ(rig.state.Run.CurrentLine, 2);
    EXPECT_EQ(rig.state.Part.ProgramTested, 1);
    EXPECT_TRUE(p.ProgramSaved);

    struct Key {
        Qt::Key key;
        const char* text;
        bool marks;
    } keys[] = {{Qt::Key_Return, "\r", false},
                {Qt::Key_Escape, "\x1b", false},
                {Qt::Key_Backspace, "\b", true},
                {Qt::Key_X, "X", true},
                {Qt::Key_Space, " ", true}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.text);
        rig.state.Part.ProgramTested = 1;
        rig.state.Run.ProgramEnded = 1;
        // Built by hand with its text, so the window's key handling sees the character as typing
        // would deliver it.
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString::fromLatin1(k.text));
        QApplication::sendEvent(rig.editor(), &press);
        EXPECT_EQ(rig.state.Part.ProgramTested, k.marks ? 0 : 1);
        EXPECT_EQ(rig.state.Run.ProgramEnded, k.marks ? 0 : 1);
    }
    EXPECT_FALSE(p.ProgramSaved);

    // In the edit mode a click also shows the line in the status bar.
    rig.w.mnuCncDisp_Click();
    // The centre of the caret rectangle at the document's start is a point on the first line.
    const QPoint firstLine =
        rig.editor()->cursorRect(QTextCursor(rig.editor()->document())).center();
    QTest::mouseClick(rig.editor()->viewport(), Qt::LeftButton, Qt::NoModifier, firstLine);
    EXPECT_EQ(rig.label("lblLineStat"), "1");
    EXPECT_EQ(rig.state.Run.CurrentLine, 1);
    // In this panel the line number follows "Line #:" after two spaces.
    EXPECT_EQ(rig.w.statusPanelText(2), "Line #:  1");
}

TEST(Editor, CtrlEInTheEditorSwitchesOnceAndNeverReachesIt) {
    MainWindowRig rig;
    rig.w.show();
    rig.w.activateWindow();
    rig.editor()->setFocus();
    rig.w.setEditorText(QStringLiteral("G00"));
    // The shortcut switches the mode once and types no "e", so the text stays "G00".
    QTest::keyClick(rig.editor(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(rig.action("mnuCncDisp")->isChecked());
    EXPECT_EQ(rig.editor()->toPlainText(), "G00");

    // Also when the menu item cannot take the key, the editor's own handling switches.
    rig.action("mnuCncDisp")->setEnabled(false);
    // With the action disabled the shortcut cannot fire. The key therefore reaches the editor with
    // the control character Ctrl+E produces, and the editor switches the mode back itself.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier, QStringLiteral("\x05"));
    QApplication::sendEvent(rig.editor(), &press);
    EXPECT_FALSE(rig.action("mnuCncDisp")->isChecked());
    EXPECT_EQ(rig.editor()->toPlainText(), "G00");
}

TEST(Editor, FontSizeStaysWithinItsLimitsAndIsStored) {
    MainWindowRig rig;
    rig.w.mnuCncDisp_Click();
    QAction* enlarge = rig.action("mnuEditEnlargeFont");
    QAction* reduce = rig.action("mnuEditReduceFont");
    int steps = 0;
    // At most 20 steps, so a button that never disables cannot hang the test.
    while (enlarge->isEnabled() && steps++ < 20)
        enlarge->trigger();
    const double largest = rig.editor()->font().pointSizeF();
    EXPECT_GE(largest, 16);
    EXPECT_LT(largest, 16 + 1.5);
    // Every change is stored in the settings and marks them changed with -1.
    EXPECT_FLOAT_EQ(rig.state.Settings.CncDisplayFontSize, static_cast<float>(largest));
    EXPECT_EQ(rig.state.Settings.ParametersChanged, -1);
    EXPECT_TRUE(reduce->isEnabled());
    steps = 0;
    while (reduce->isEnabled() && steps++ < 20)
        reduce->trigger();
    const double smallest = rig.editor()->font().pointSizeF();
    EXPECT_LE(smallest, 8.25);
    EXPECT_GT(smallest, 8.25 - 1.5);
    EXPECT_TRUE(enlarge->isEnabled());

    // Leaving and entering again offers only what the size allows.
    rig.w.mnuCncDisp_Click();
    EXPECT_FALSE(enlarge->isEnabled());
    rig.w.mnuCncDisp_Click();
    EXPECT_TRUE(enlarge->isEnabled());
    EXPECT_FALSE(reduce->isEnabled());

    // A stored size of 12 is applied at start. 16.5 leaves the font at the 12 it already had.
    rig.state.Settings.CncDisplayFontSize = 12;
    rig.startWindow();
    EXPECT_DOUBLE_EQ(rig.editor()->font().pointSizeF(), 12);
    rig.state.Settings.CncDisplayFontSize = 16.5;
    rig.startWindow();
    EXPECT_DOUBLE_EQ(rig.editor()->font().pointSizeF(), 12);
}

TEST(Editor, ClipboardAndUndo) {
    MainWindowRig rig;
    rig.w.show();
    rig.w.mnuCncDisp_Click();
    QPlainTextEdit* e = rig.editor();
    rig.w.setEditorText(QStringLiteral("G00 G01"));
    QTextCursor c = e->textCursor();
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
    rig.action("mnuEditCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "G01");
    rig.action("mnuEditCut")->trigger();
    EXPECT_EQ(e->toPlainText(), "G00 ");
    // Toolbar button 8 pastes as well, so together with the menu item the cut "G01" is pasted
    // twice.
    rig.w.toolbarButton(8)->trigger(); // Paste
    rig.action("mnuEditPaste")->trigger();
    EXPECT_EQ(e->toPlainText(), "G00 G01G01");
    c = e->textCursor();
    c.setPosition(0);
    c.setPosition(4, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
    rig.action("mnuEditDelete")->trigger();
    EXPECT_EQ(e->toPlainText(), "G01G01");
    // Undo takes back only the delete, and focus ends up in the editor.
    rig.action("mnuEditUndo")->trigger();
    EXPECT_EQ(e->toPlainText(), "G00 G01G01");
    EXPECT_EQ(rig.w.focusWidget(), e);
}
