/*
 * Checks the Qt form helpers. QtFormRegistry finds top-level windows by object name, counts them,
 * and closes them by index, keeping each index's place between counts. SelectAllText and
 * keycapPicture are judged only by what they visibly produce.
 */
#include "platform/forms/KeycapPictures.h"
#include "platform/forms/QtFormRegistry.h"
#include "platform/forms/SelectAllText.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>

TEST(QtFormRegistry, FindsLoadedWindowsByNameWithoutRegardToCase) {
    QtFormRegistry forms;
    EXPECT_FALSE(forms.isLoaded("frmToolChest"));
    {
        QMainWindow w;
        w.setObjectName("frmToolChest");
        // The lookup ignores case, and a window need not be shown to count as loaded.
        EXPECT_TRUE(forms.isLoaded("FRMTOOLCHEST"));
    }
    // Once the window is destroyed at the end of its scope, the registry no longer finds it.
    EXPECT_FALSE(forms.isLoaded("frmToolChest"));
}

TEST(QtFormRegistry, CountsWindowsOnlyAndKeepsIndicesDuringAWalk) {
    QtFormRegistry forms;
    QMainWindow main;
    main.setObjectName("frmMain");
    QMenu popup; // a pop-up is no window
    popup.setObjectName("mnuPopup");
    // The count is taken after frmMain and the pop-up exist, so only the two windows made below
    // should raise it.
    const int before = forms.formCount();
    // A child widget with Qt::Tool is a window of its own and counts; WA_DeleteOnClose makes
    // unloadForm's close destroy it.
    auto* find = new QWidget(&main, Qt::Tool);
    find->setObjectName("frmFindReplace");
    find->setAttribute(Qt::WA_DeleteOnClose);
    find->show();
    QWidget about;
    about.setObjectName("frmAbout");
    about.show();

    // Windows seen before keep their place; new ones come after them.
    ASSERT_EQ(forms.formCount(), before + 2);
    QStringList names;
    for (int i = 0; i < forms.formCount(); ++i)
        names << forms.formName(i);
    EXPECT_TRUE(names.contains("frmMain"));
    EXPECT_FALSE(names.contains("mnuPopup"));
    const int findIndex = static_cast<int>(names.indexOf("frmFindReplace"));
    ASSERT_GE(findIndex, 0);

    // Unloading closes; a window that deletes itself leaves an empty name until the next count.
    forms.unloadForm(findIndex);
    // Runs the deletion that closing queued, so the window is truly gone before its name is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms.formName(findIndex), "");
    forms.unloadForm(findIndex); // gone: nothing happens
    forms.unloadForm(static_cast<int>(names.indexOf("frmAbout")));
    EXPECT_FALSE(about.isVisible());
    // With the tool window deleted the count ends one above the start, although frmAbout is only
    // hidden.
    EXPECT_EQ(forms.formCount(), before + 1);
}

TEST(SelectAllText, SelectsTheWholeEntry) {
    QLineEdit box("12.500");
    SelectAllText(&box);
    EXPECT_EQ(box.selectionStart(), 0);
    EXPECT_EQ(box.selectedText(), "12.500");
}

TEST(KeycapPictures, BlankForCodesWithoutAKeyAndLabelledOtherwise) {
    const QImage blank = keycapPicture(1).toImage();
    // Code 1 serves as the blank reference; codes 0, 85 and 200 must draw the same picture.
    EXPECT_EQ(keycapPicture(0).toImage(), blank);
    EXPECT_EQ(keycapPicture(85).toImage(), blank);
    EXPECT_EQ(keycapPicture(200).toImage(), blank);
    // Keypad 4 and the main-row 4 share a text but not a picture.
    EXPECT_NE(keycapPicture(75).toImage(), keycapPicture(5).toImage());
    // 94 - 6 is code 88; each code here must draw something other than the blank picture.
    for (int code : {2, 30, 42, 57, 59, 75, 94 - 6})
        EXPECT_NE(keycapPicture(code).toImage(), blank) << code;
}
