// Save As of Machine Parameters through the real file dialog: the name the operator types is the
// setup file written, listed, shown and set as the default.
#include "OnModal.h"
#include "parameters/forms/machParam.h"
#include "ParametersWindowRig.h"
#include "TypeFileName.h"

#include <gtest/gtest.h>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

namespace {

// The main window with the program's Machine Parameters launcher and the real file dialog.
struct SaveAsWindow : ParametersWindowRig {
    SaveAsWindow() : ParametersWindowRig(true) {
        w.show();
        w.setDialogLaunchers(launcher);
    }

    // Options > Machine Parameters; `act` runs in the dialog when it opens.
    bool openParameters(const std::function<void(machParam*)>& act) {
        bool opened = false;
        onModal<machParam>([&](machParam* dialog) {
            opened = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->findChild<QPushButton*>(QStringLiteral("cmdGlobalCancel"))->click();
        });
        action("mnuOptMachParam")->trigger();
        return opened;
    }
};

} // namespace

TEST(SetupSaveAsWindow, TheNameTypedIsTheFileWrittenListedShownAndSetAsDefault) {
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"shop, lathe \"B\".kvs", "shop, lathe \"B\".kvs"},
                 {"\"quoted\".kvs", "\"quoted\".kvs"},
                 {"lathe 2", "lathe 2.kvs"},
                 {"lathe.v2", "lathe.v2.kvs"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        SaveAsWindow r;
        const QString written = QString::fromUtf8(k.written);
        const QStringList before = QDir(r.home.path()).entryList(QDir::Files);
        bool asked = false;
        EXPECT_TRUE(r.openParameters([&](machParam* dialog) {
            onModal<QFileDialog>([&](QFileDialog* files) {
                asked = true;
                typeFileName(files, QString::fromUtf8(k.typed));
            });
            dialog->findChild<QPushButton*>(QStringLiteral("cmdSaveAs"))->click();
        }));
        ASSERT_TRUE(asked);
        QStringList added = QDir(r.home.path()).entryList(QDir::Files);
        for (const QString& name : before)
            added.removeAll(name);
        added.removeAll(QStringLiteral("tmpvalue.txt")); // the dialog's snapshot at opening
        EXPECT_EQ(added.join('|').toStdString(), written.toStdString());
        EXPECT_EQ(r.state.Settings.SetupFileName.toStdString(), written.toStdString());
        EXPECT_EQ(r.label("Label8").toStdString(), written.toUpper().toStdString());

        // Listed among the setup files, and set as the default under the same name.
        r.prompts.boxes.clear();
        EXPECT_TRUE(r.openParameters([&](machParam* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("flbSelMSU"));
            ASSERT_NE(list, nullptr);
            QStringList listed;
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            EXPECT_TRUE(listed.contains(written)) << listed.join('|').toStdString();
            dialog->findChild<QPushButton*>(QStringLiteral("cmdSetDefaults"))->click();
        }));
        ASSERT_FALSE(r.prompts.boxes.empty());
        EXPECT_EQ(r.prompts.boxes.back().text.toStdString(),
                  (written.toUpper() + QStringLiteral(" has been set as Default.")).toStdString());
        r.state.Settings.SetupFileName.clear();
        r.defaults.LoadDefaults();
        EXPECT_EQ(r.state.Settings.SetupFileName.toStdString(), written.toStdString());
    }
}
