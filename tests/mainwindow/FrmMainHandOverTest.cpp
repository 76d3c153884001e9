#include "mainwindow/forms/frmMain.h"
#include "platform/AppPaths.h"
#include "settings/ErrorReporter.h"
#include "SystemState.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSettings>

namespace {

struct Window {
    TempHome home;
    SystemState state;
    AppPaths paths{home.path(), {}};
    QSettings placement{home.file("placement.ini"), QSettings::IniFormat};
    ScriptedPrompts prompts;
    ErrorReporter errors{state.FileAccessed, prompts};
    ScriptedFileDialog dialog;
    frmMain w{state, paths, placement, errors, prompts, dialog};
    bool running = false;

    Window() {
        w.setProgramRunningQuery([this] { return running; });
    }

    QString writeProgram(const char* name) {
        const QString path = home.file(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("G00 X1\r\nM02\r\n");
        return path;
    }
};

const QString kOld = QStringLiteral("G01 Z-1\r\n");

} // namespace

TEST(FrmMainHandOver, OpensAQuotedPathWithBlanksAround) {
    Window win;
    const QString path = win.writeProgram("PART1.CNC");
    win.w.receiveHandOver(QStringLiteral("  \"") + path + QStringLiteral("\" "));
    EXPECT_EQ(win.w.editorText(), "G00 X1\r\nM02\r\n");
    EXPECT_EQ(win.state.Program.ProgramPath, path);
    EXPECT_TRUE(win.state.Program.ProgramSaved);
    EXPECT_EQ(win.w.editorSelectionStart(), 0);
}

TEST(FrmMainHandOver, IsDroppedSilentlyWhenItMustNotAct) {
    struct Case {
        const char* what;
        bool fileExists;
        bool running;
        bool unloading;
    };
    for (const Case c :
         {Case{"missing file", false, false, false}, Case{"program running", true, true, false},
          Case{"window unloading", true, false, true}}) {
        Window win;
        win.w.setEditorText(kOld);
        const QString path = c.fileExists ? win.writeProgram("P.CNC") : win.home.file("gone.cnc");
        win.running = c.running;
        win.w.mblnUnloading = c.unloading;
        win.w.receiveHandOver(path);
        EXPECT_EQ(win.w.editorText(), kOld) << c.what;
        EXPECT_TRUE(win.state.Program.ProgramPath.isEmpty()) << c.what;
        EXPECT_TRUE(win.prompts.boxes.empty()) << c.what;
    }
}

TEST(FrmMainHandOver, CancelAtTheDiscardQuestionKeepsTheEditedProgram) {
    Window win;
    win.w.setEditorText(kOld);
    win.state.Program.ProgramSaved = false;
    const QString path = win.writeProgram("P.CNC");
    win.prompts.answer(AnswerCancel);
    win.w.receiveHandOver(path);
    ASSERT_EQ(win.prompts.boxes.size(), 1u);
    EXPECT_EQ(win.w.editorText(), kOld);

    win.prompts.answer(AnswerNo);
    win.w.receiveHandOver(path);
    EXPECT_EQ(win.w.editorText(), "G00 X1\r\nM02\r\n");
}
