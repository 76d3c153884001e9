/*
 * Tests the Find/Replace window that the Edit menu opens: its window kind, buttons and starting
 * control states, its centring over the main window, and the Allow Replace switch. It follows each
 * button's effect through to the editor text, the status bar, the message boxes and the find and
 * replace texts kept in ProgramText. child looks up a control by object name and type, and
 * selected reads the editor's current selection.
 */
#include "mainwindow/forms/frmFindReplace.h"
#include "MainWindowRig.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
template <class W> W* child(QWidget* window, const char* name) {
    return window->findChild<W*>(QLatin1String(name));
}

QString selected(MainWindowRig& rig) {
    return rig.editor()->textCursor().selectedText();
}
} // namespace

TEST(FindReplaceWindow, OpensAsAModelessToolWindowWithItsControls) {
    MainWindowRig rig;
    rig.state.Program.FindWhatText = QStringLiteral("G01");
    rig.w.show();
    rig.w.mnuCncDisp_Click();
    rig.action("mnuEditFind")->trigger();
    frmFindReplace* f = rig.w.findReplaceWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_EQ(f->windowTitle(), " Find/Replace");
    EXPECT_TRUE(f->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(f->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(f->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The window opens with the last find text already filled in.
    EXPECT_EQ(child<QLineEdit>(f, "txtFindWhat")->text(), "G01");
    EXPECT_TRUE(child<QPushButton>(f, "cmdFindNext")->isDefault());
    for (const char* name : {"Label2", "txtReplaceWith", "cmdReplace", "cmdReplaceAll"})
        EXPECT_FALSE(child<QWidget>(f, name)->isEnabled()) << name;
    EXPECT_FALSE(child<QCheckBox>(f, "chkReplace")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(f, "chkWholeWord")->isChecked());
    const QRect main = rig.w.frameGeometry();
    EXPECT_NEAR(f->frameGeometry().center().x(), main.center().x(), 2);
    // Writes a picture of the window to a file, and the test checks nothing in it.
    f->grab().save(QStringLiteral("/tmp/frmFindReplace.png"));

    // Find again only brings it forward.
    rig.action("mnuEditFind")->trigger();
    EXPECT_EQ(rig.w.findReplaceWindow(), f);

    // Allow Replace switches the replace controls.
    child<QCheckBox>(f, "chkReplace")->click();
    for (const char* name : {"Label2", "txtReplaceWith", "cmdReplace", "cmdReplaceAll"})
        EXPECT_TRUE(child<QWidget>(f, name)->isEnabled()) << name;
    child<QCheckBox>(f, "chkReplace")->click();
    EXPECT_FALSE(child<QWidget>(f, "cmdReplaceAll")->isEnabled());
}

TEST(FindReplaceWindow, FindNextReplaceAllAndFindAgain) {
    MainWindowRig rig;
    ProgramText& p = rig.state.Program;
    rig.w.show();
    // The editor is given CR LF text, but toPlainText later shows plain "\n" line ends.
    rig.w.setEditorText(QStringLiteral("G00 X1\r\nG01 X2\r\nG0 X3\r\n"));
    rig.w.mnuCncDisp_Click();
    rig.action("mnuEditFind")->trigger();
    frmFindReplace* f = rig.w.findReplaceWindow();
    auto* what = child<QLineEdit>(f, "txtFindWhat");
    what->setText(QStringLiteral("g01"));
    QTest::mouseClick(child<QPushButton>(f, "cmdFindNext"), Qt::LeftButton);
    EXPECT_EQ(selected(rig), "G01");
    EXPECT_EQ(rig.w.statusPanelText(2), "Line #: 2");

    // Whole words only: G0 does not stop inside G01 or G00.
    rig.w.setEditorSelectionStart(0);
    what->setText(QStringLiteral("G0"));
    child<QCheckBox>(f, "chkWholeWord")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(f, "cmdFindNext"), Qt::LeftButton);
    EXPECT_EQ(rig.w.statusPanelText(2), "Line #: 3");

    // Replace from the menu fills the box with the last replacement text.
    p.ReplaceWithText = QStringLiteral("XX");
    rig.action("mnuEditReplace")->trigger();
    EXPECT_TRUE(child<QCheckBox>(f, "chkReplace")->isChecked());
    EXPECT_EQ(child<QLineEdit>(f, "txtReplaceWith")->text(), "XX");
    what->setText(QStringLiteral("x"));
    child<QCheckBox>(f, "chkWholeWord")->setChecked(false);
    // A find text of "x" matches all three upper-case X letters, so the count is 3 and the program
    // is marked unsaved.
    QTest::mouseClick(child<QPushButton>(f, "cmdReplaceAll"), Qt::LeftButton);
    EXPECT_EQ(rig.editor()->toPlainText(), "G00 XX1\nG01 XX2\nG0 XX3\n");
    ASSERT_FALSE(rig.prompts.boxes.empty());
    EXPECT_EQ(rig.prompts.boxes.back().text, "Completed a total of 3 replacements .");
    EXPECT_FALSE(p.ProgramSaved);

    // Esc closes the window; the texts stay for Find Again and the next opening.
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    // The closed window is only destroyed once deferred deletions run, and after that
    // findReplaceWindow returns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rig.w.findReplaceWindow(), nullptr);
    EXPECT_EQ(p.FindWhatText, "x");
    // The trailing space is kept here but trimmed by Find Again, and the next opening shows the
    // text unchanged.
    p.FindWhatText = QStringLiteral("g01 ");
    rig.w.setEditorSelectionStart(0);
    rig.action("mnuEditFindAgain")->trigger();
    EXPECT_EQ(selected(rig), "G01");
    rig.action("mnuEditFind")->trigger();
    EXPECT_EQ(child<QLineEdit>(rig.w.findReplaceWindow(), "txtFindWhat")->text(), "g01 ");

    // Leaving the edit mode leaves the window open but the menu items off.
    rig.w.mnuCncDisp_Click();
    EXPECT_NE(rig.w.findReplaceWindow(), nullptr);
    EXPECT_FALSE(rig.action("mnuEditFindAgain")->isEnabled());
}

TEST(FindReplaceWindow, ReplaceAllIsOneEditThatOneUndoTakesBack) {
    MainWindowRig rig;
    rig.w.show();
    const QString before = QStringLiteral("G00 X1\r\nG01 X2 Z-1\r\nG0 X3\r\n");
    rig.w.setEditorText(before);
    rig.w.mnuCncDisp_Click();
    rig.action("mnuEditReplace")->trigger();
    frmFindReplace* f = rig.w.findReplaceWindow();
    child<QLineEdit>(f, "txtFindWhat")->setText(QStringLiteral("x"));
    child<QLineEdit>(f, "txtReplaceWith")->setText(QStringLiteral("U"));
    QTest::mouseClick(child<QPushButton>(f, "cmdReplaceAll"), Qt::LeftButton);
    EXPECT_EQ(rig.editor()->toPlainText(), "G00 U1\nG01 U2 Z-1\nG0 U3\n");
    // The caret stands behind the text inserted last.
    EXPECT_EQ(rig.editor()->textCursor().position(), 22);
    EXPECT_FALSE(rig.editor()->textCursor().hasSelection());
    rig.action("mnuEditUndo")->trigger();
    // editorText gives CR LF line ends, so after the undo it equals the text as first set.
    EXPECT_EQ(rig.w.editorText(), before);
}
