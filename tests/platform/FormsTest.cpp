#include "platform/forms/QtFormRegistry.h"
#include "platform/forms/SelectAllText.h"

#include <QLineEdit>
#include <QMainWindow>
#include <gtest/gtest.h>

TEST(QtFormRegistry, FindsLoadedWindowsByNameWithoutRegardToCase) {
    QtFormRegistry forms;
    EXPECT_FALSE(forms.isLoaded("frmToolChest"));
    {
        QMainWindow w;
        w.setObjectName("frmToolChest");
        EXPECT_TRUE(forms.isLoaded("FRMTOOLCHEST"));
    }
    EXPECT_FALSE(forms.isLoaded("frmToolChest"));
}

TEST(SelectAllText, SelectsTheWholeEntry) {
    QLineEdit box("12.500");
    SelectAllText(&box);
    EXPECT_EQ(box.selectionStart(), 0);
    EXPECT_EQ(box.selectedText(), "12.500");
}
