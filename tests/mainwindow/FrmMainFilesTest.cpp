/*
 * Tests the File menu's open, new, save, save-as, recent-files, drop and label-click paths, and
 * the QtFileDialog wrapper on its own. The menu tests run against MainWindowRig, whose scripted
 * file dialog records each request and hands back queued paths. They check the editor text, the
 * program name label, the ProgramText state and the files on disk. The QtFileDialog tests open the
 * real modal QFileDialog. A zero-delay single-shot timer, which fires inside the dialog's modal
 * loop, reads the listing or types a name into it. Files are written with CRLF line ends and read
 * into the editor with plain LF.
 */
#include "MainWindowRig.h"
#include "platform/forms/QtFileDialog.h"
#include "TypeFileName.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

// The Open dialog starts in the CNC folder under home. Loading turns CRLF into LF, shows the name
// in capitals on the label and in its tooltip, and puts the file first in the recent list with the
// "1 - " prefix.
TEST(FileMenu, OpenTypeNewAndTheRecentFilesMenu) {
    MainWindowRig rig;
    ProgramText& p = rig.state.Program;
    QDir(rig.home.path()).mkdir(QStringLiteral("CNC"));
    const QString part = rig.write(QStringLiteral("CNC/part1.cnc"), "G00 X1\r\nM02\r\n");
    rig.dialog.answer(part);
    rig.action("mnuFileOpen")->trigger();
    ASSERT_EQ(rig.dialog.requests.size(), 1u);
    EXPECT_EQ(rig.dialog.requests[0].initialFolder, rig.home.file("CNC"));
    EXPECT_EQ(rig.editor()->toPlainText(), "G00 X1\nM02\n");
    EXPECT_EQ(rig.label("lblGcodeFile"), "PART1.CNC");
    EXPECT_EQ(rig.widget("lblGcodeFile")->toolTip(), "PART1.CNC");
    EXPECT_TRUE(p.ProgramSaved); // loading is no edit
    EXPECT_EQ(rig.w.recentFileItem(1)->text(), "1 - " + part);
    EXPECT_TRUE(rig.w.recentFileItem(1)->isVisible());
    EXPECT_FALSE(rig.w.recentFileItem(2)->isVisible());
    EXPECT_TRUE(rig.action("mnuFileClearHistory")->isVisible());
    EXPECT_TRUE(rig.action("mnuMRUDivider")->isVisible());

    QTest::keyClicks(rig.editor(), QStringLiteral("G01"));
    EXPECT_FALSE(p.ProgramSaved);

    // New is asked twice. Cancel keeps the edit; the toolbar's New with No clears the text and the
    // name and resets the line count. Box 1 is the cancelled question and box 2 the answered one;
    // this text differs from the Exit question.
    rig.prompts.answer(AnswerCancel);
    rig.action("mnuFileNew")->trigger();
    EXPECT_TRUE(rig.editor()->toPlainText().startsWith("G01"));
    rig.prompts.answer(AnswerNo);
    rig.w.toolbarButton(1)->trigger(); // the toolbar's New
    EXPECT_EQ(rig.editor()->toPlainText(), "");
    EXPECT_EQ(rig.label("lblGcodeFile"), "<UNTITLED>");
    EXPECT_EQ(rig.label("lblLineStat"), "0");
    EXPECT_TRUE(p.ProgramSaved);
    // Opening offered to restore the drawing first.
    ASSERT_EQ(rig.prompts.boxes.size(), 3u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "Restore Graphics?");
    EXPECT_EQ(rig.prompts.boxes[2].text, "Part program not saved! Save now?");

    // Clearing the history hides both the entries and the Clear History item itself.
    rig.action("mnuFileClearHistory")->trigger();
    EXPECT_FALSE(rig.w.recentFileItem(1)->isVisible());
    EXPECT_FALSE(rig.action("mnuFileClearHistory")->isVisible());
}

TEST(FileMenu, SaveAsThenSaveAndRecentFileItems) {
    MainWindowRig rig;
    ProgramText& p = rig.state.Program;
    rig.editor()->setFocus();
    QTest::keyClicks(rig.editor(), QStringLiteral("G00 X1"));
    // Save on a program without a name of its own goes to Save As.
    const QString target = rig.home.file("shaft.cnc");
    rig.dialog.answer(target);
    // Toolbar button 3 is Save. With no name of its own it asks for a save dialog, marked by the
    // save flag.
    rig.w.toolbarButton(3)->trigger();
    ASSERT_EQ(rig.dialog.requests.size(), 1u);
    EXPECT_TRUE(rig.dialog.requests[0].save);
    // The text was typed without a line end, so the file has none either.
    EXPECT_EQ(rig.read(target), "G00 X1");
    EXPECT_EQ(rig.label("lblGcodeFile"), "SHAFT.CNC");
    EXPECT_TRUE(p.ProgramSaved);

    // After Return the saved file ends in CRLF. The dialog count stays at one, since Save on a
    // named program asks for no path.
    QTest::keyClick(rig.editor(), Qt::Key_Return);
    rig.action("mnuFileSave")->trigger();
    EXPECT_EQ(rig.read(target), "G00 X1\r\n");
    EXPECT_EQ(rig.dialog.requests.size(), 1u);

    const QString other = rig.write(QStringLiteral("other.cnc"), "M02\r\n");
    // Putting a path straight into slot 2 needs ShowMRUMenu to rebuild the items. Opening from
    // slot 2 moves that file to slot 1 and pushes shaft.cnc down to slot 2.
    p.RecentFiles[2] = other;
    rig.w.recentFiles().ShowMRUMenu();
    rig.w.recentFileItem(2)->trigger();
    EXPECT_EQ(rig.editor()->toPlainText(), "M02\n");
    EXPECT_EQ(rig.label("lblGcodeFile"), "OTHER.CNC");
    EXPECT_EQ(rig.w.recentFileItem(1)->text(), "1 - " + other);
    EXPECT_EQ(rig.w.recentFileItem(2)->text(), "2 - " + target);
}

// A file that cannot be written is told by its name and cause in a plain message: the program
// goes on with the edit unsaved under its old name, and the file on disk stays as it was.
// (Permission bits do not stop root, so the folders here are missing, or a file stands where
// the folder should be.)
TEST(FileMenu, ASaveThatCannotBeWrittenNamesTheFileAndTheProgramGoesOn) {
    // One way a save fails: whether it goes through Save As, the target relative to home, and the
    // cause expected in the message.
    struct Case {
        const char* name;
        bool saveAs;
        QString target; // relative to the data folder
        QString cause;
    };
    std::vector<Case> cases = {
        {"Save As into a missing folder", true, "no such folder/shaft.cnc", "Path not found"},
        {"Save As under a file", true, "parts/PART.CNC/shaft.cnc", "Path not found"},
        {"Save after the program's folder went", false, "parts/PART.CNC", "Path not found"},
    };
    // The read-only case runs only for a non-root user.
    if (geteuid() != 0)
        cases.push_back(
            {"Save As into a read-only folder", true, "locked/shaft.cnc", "Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowRig rig;
        rig.w.show();
        ProgramText& p = rig.state.Program;
        QDir home(rig.home.path());
        home.mkdir(QStringLiteral("parts"));
        home.mkdir(QStringLiteral("locked"));
        // Owner may read and list the folder but not write in it. Only the read-only case saves
        // there.
        QFile::setPermissions(rig.home.file("locked"), QFile::ReadOwner | QFile::ExeOwner |
                                                           QFile::ReadUser | QFile::ExeUser);
        const QByteArray original = "G00 X1\r\nM02\r\n";
        QString part = rig.write(QStringLiteral("parts/PART.CNC"), original);
        rig.dialog.answer(part);
        rig.action("mnuFileOpen")->trigger();
        ASSERT_EQ(rig.label("lblGcodeFile"), "PART.CNC");
        rig.editor()->setFocus();
        QTest::keyClicks(rig.editor(), QStringLiteral("G01 Z-1 "));
        const QString edited = rig.w.editorText();
        ASSERT_FALSE(p.ProgramSaved);
        // Boxes counted before the save, so that exactly one new message is checked.
        const size_t before = rig.prompts.boxes.size();

        if (!c.saveAs) {
            // The folder is renamed away, as when its drive is unplugged.
            ASSERT_TRUE(home.rename(QStringLiteral("parts"), QStringLiteral("moved")));
            part = rig.home.file("moved/PART.CNC");
        }
        const QString target = rig.home.file(c.target);
        if (c.saveAs) {
            rig.dialog.answer(target);
            rig.action("mnuFileSaveAs")->trigger();
        } else {
            rig.action("mnuFileSave")->trigger();
        }
        ASSERT_EQ(rig.prompts.boxes.size(), before + 1);
        const ScriptedPrompts::Box& box = rig.prompts.boxes.back();
        // Message form: "Cannot save <full target path>: <cause>." For the plain Save, the target
        // is the program's old path.
        EXPECT_EQ(box.text, "Cannot save " + target + ": " + c.cause + ".");
        EXPECT_EQ(box.buttons, MsgButtons::OkOnly); // nothing offers to end the program
        EXPECT_EQ(box.title, "System Message");
        EXPECT_TRUE(rig.w.isVisible());
        EXPECT_EQ(rig.w.editorText(), edited);
        EXPECT_FALSE(p.ProgramSaved);
        // A failed Save As must not take on the new name: path, title and label all stay as
        // before.
        EXPECT_EQ(p.ProgramPath, rig.home.file("parts/PART.CNC"));
        EXPECT_EQ(p.ProgramTitle, "PART.CNC");
        EXPECT_EQ(rig.label("lblGcodeFile"), "PART.CNC");
        EXPECT_EQ(rig.read(part), original);
        EXPECT_FALSE(QFile::exists(target));

        // The edit is still asked about before it is dropped.
        rig.prompts.answer(AnswerCancel);
        rig.action("mnuFileNew")->trigger();
        EXPECT_EQ(rig.prompts.boxes.back().text, "Part program not saved! Save now?");
        EXPECT_EQ(rig.w.editorText(), edited);
    }
}

TEST(FileMenu, ClickOnTheProgramNameOpensAndImportAndPrintSayNotAvailable) {
    MainWindowRig rig;
    // A click on the program name asks for the Open dialog just as the menu item does. Toolbar
    // button 4 is Print.
    QTest::mouseClick(rig.widget("lblGcodeFile"), Qt::LeftButton);
    EXPECT_EQ(rig.dialog.requests.size(), 1u);
    rig.action("mnuFileImportDXF")->trigger();
    rig.w.toolbarButton(4)->trigger();
    ASSERT_EQ(rig.prompts.boxes.size(), 2u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "The DXF import is not available.");
    EXPECT_EQ(rig.prompts.boxes[1].text, "Printing is not available.");
}

TEST(FileMenu, DroppedFileOpensWithoutQuestionOrRecentEntry) {
    MainWindowRig rig;
    ProgramText& p = rig.state.Program;
    rig.w.setEditorText(QStringLiteral("G00\r\n"));
    // Marked unsaved on purpose, to show that a drop replaces the text without the save question.
    p.ProgramSaved = false;
    const QString dropped = rig.write(QStringLiteral("dropped.cnc"), "G01 Z-1\r\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    QWidget* viewport = rig.editor()->viewport();
    // The enter event must be accepted on the viewport, or the drop that follows would not be
    // taken.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(rig.editor()->toPlainText(), "G01 Z-1\n");
    EXPECT_EQ(rig.label("lblGcodeFile"), "DROPPED.CNC");
    // No save question; only the offer to restore the drawing.
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "Restore Graphics?");
    // A dropped file is not added to the recent list.
    EXPECT_EQ(p.RecentFiles[1], "");

    // Text without a file is not taken.
    QMimeData text;
    text.setText(QStringLiteral("M30"));
    QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &textDrop);
    EXPECT_EQ(rig.editor()->toPlainText(), "G01 Z-1\n");
}

TEST(QtFileDialog, FiltersAndLetterCase) {
    // Each "description|pattern" pair becomes one Qt filter. A description without its pattern in
    // brackets gets " (pattern)" added, as in the second case.
    EXPECT_EQ(
        QtFileDialog::nameFilters(QStringLiteral("CNC Files (*.cnc)|*.cnc|All Files (*.*)|*.*")),
        (QStringList{"CNC Files (*.cnc)", "All Files (*.*)"}));
    EXPECT_EQ(QtFileDialog::nameFilters(QStringLiteral("Programs|*.cnc")),
              QStringList{"Programs (*.cnc)"});

    TempHome home;
    for (const char* name : {"a.cnc", "B.CNC", "c.Cnc", "d.txt"}) {
        QFile f(home.file(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
    }
    QStringList listed;
    // Runs inside the modal loop of dialog.show. The file model fills in the background, so it
    // waits for three rows and then a little longer for any further rows to arrive before listing
    // and rejecting.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 3; },
                                    60000));
        QTest::qWait(200);
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
            listed.append(view->model()->index(r, 0, view->rootIndex()).data().toString());
        dialog->reject();
    });
    QtFileDialog dialog;
    FileDialogRequest request;
    request.initialFolder = home.path();
    request.filter = QStringLiteral("CNC Files (*.cnc)|*.cnc|All Files (*.*)|*.*");
    // Rejecting the dialog gives nullopt.
    EXPECT_EQ(dialog.show(request), std::nullopt);
    listed.sort();
    // The .cnc filter matches every letter case and leaves out d.txt. Sorting puts "B.CNC" before
    // the lower-case names.
    EXPECT_EQ(listed, (QStringList{"B.CNC", "a.cnc", "c.Cnc"}));
}

// A name typed with double quotes in it is one name, in the Open dialog as in the Save one: the
// toolkit's own reading of it as a list of quoted names would choose another file ("x" out of
// `shop "x".cnc`), even one that is there.
TEST(QtFileDialog, ANameWithQuotesIsTheFileChosen) {
    TempHome home;
    // A file named "x" exists, so reading the typed name as a quoted list would pick a real file
    // and not fail by chance.
    for (const char* name : {"x", "shop \"x\".cnc"}) {
        QFile f(home.file(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        bool save;
        const char* typed;
    } cases[] = {{false, "shop \"x\".cnc"}, {true, "shop \"x\".cnc"}, {true, "part \"1\".cnc"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.save ? "save " : "open ") + k.typed);
        QTimer::singleShot(0, [&] {
            typeFileName(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()),
                         QString::fromUtf8(k.typed));
        });
        QtFileDialog dialog;
        FileDialogRequest request;
        request.save = k.save;
        request.initialFolder = home.path();
        request.filter = QStringLiteral("CNC Files (*.cnc)|*.cnc|All Files (*.*)|*.*");
        // value_or gives a clear mismatch when the dialog returns nothing; std::string makes the
        // two paths readable in a failure.
        EXPECT_EQ(dialog.show(request).value_or(QStringLiteral("(none)")).toStdString(),
                  home.file(QString::fromUtf8(k.typed)).toStdString());
    }
}
