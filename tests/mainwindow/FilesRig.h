/*
 * Builds a File-menu test bench from one SystemState whose parts go by reference to a
 * ProgramLoader and a ProgramFiles, with recording fakes for the window, status bar, lock, prompts
 * and file dialog. Members are built in declaration order, so the state and fakes exist before the
 * loader, and the loader exists before files. The constructor then closes the links the
 * initializer list cannot. It gives the view and the lock the status sink, and it gives
 * ForwardCommands the files object, so the loader's Open and Save As calls reach back into
 * ProgramFiles.
 */
#pragma once

#include "LoaderRig.h"
#include "mainwindow/ProgramFiles.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/WindowLaunchers.h"
#include "platform/AppPaths.h"
#include "settings/ErrorNumbers.h"

#include <gtest/gtest.h>
#include <QDir>

// The File menu's commands over fakes of the window, with scripted questions and dialogs.
struct NullRecentMenu final : RecentFilesMenu {
    // Both overrides drop their arguments, so the recent list's menu updates go nowhere.
    void setRecentFileItem(int, const QString&, bool) override {}
    void setRecentHistoryVisible(bool) override {}
};

struct FakeCommandView final : FileCommandView {
    explicit FakeCommandView(const ProgramText& program) : program_(program) {}
    QString lineStat = QStringLiteral("7");
    int focusCalls = 0;
    std::vector<QString> pictureCalls;
    void setLineStatCaption(const QString& c) override { lineStat = c; }
    void focusEditor() override { ++focusCalls; }
    void redrawForNewProgram() override { pictureCalls.push_back(QStringLiteral("redraw")); }
    // program_ is a reference, so the recorded entry shows FileLoading as it is at the moment of
    // the call.
    void restoreGraphics() override {
        pictureCalls.push_back(QStringLiteral("restore loading=%1").arg(program_.FileLoading));
    }

private:
    const ProgramText& program_;
};

// The loader reaches Open and Save As through here, as it reaches the window's menu.
struct ForwardCommands final : ProgramFileCommands {
    // Set by FilesRig's constructor; each command dereferences it, so that setup must come first.
    ProgramFiles* files = nullptr;
    void openCommand() override { files->Open(); }
    SaveAsResult saveAsCommand() override { return files->SaveAs(); }
    void clearDialogFileName() override { files->dialogState().FileName.clear(); }
};

struct FakeLaunchers final : ProgramWindowLaunchers {
    // showDxfImport returns this as it stands, so a test scripts the import dialog's result by
    // setting it.
    Result dxf;
    int printCalls = 0;
    Result showDxfImport() override { return dxf; }
    void showPrintDialog() override { ++printCalls; }
};

struct FilesRig {
    TempHome home;
    SystemState state;
    RecordingStatusSink status;
    FakeProgramView view;
    RecordingLock lock;
    RecordingMeta meta;
    ForwardCommands commands;
    ScriptedPrompts prompts;
    // Declared after state and prompts, so both exist when ErrorReporter takes them.
    ErrorReporter errors{state.FileAccessed, prompts};
    ScriptedFileDialog dialog;
    NullRecentMenu menu;
    AppPaths paths{home.path(), {}};
    // Given the path of KVORN.MRU under the temporary home, so the list's file stays inside the
    // test's own directory.
    RecentFilesList recent{state.Program, menu, home.file("KVORN.MRU")};
    FakeLaunchers launchers;
    FakeCommandView commandView{state.Program};
    ProgramLoader loader{state.Program,      state.Part, state.Settings, state.Machine, state.Run,
                         state.FileAccessed, view,       status,         lock,          meta,
                         commands,           prompts,    errors};
    // Declared after the loader, the recent list and every fake, because it takes references to
    // all of them.
    ProgramFiles files{state.Program, state.Tools, state.Machine, state.Run, state.FileAccessed,
                       paths,         view,        commandView,   loader,    recent,
                       prompts,       dialog,      launchers,     errors};

    FilesRig() {
        view.status = &status;
        lock.program = &state.Program;
        lock.status = &status;
        commands.files = &files;
        // What an opened program puts back: incremental distances, absolute arc centres and a
        // current line from before.
        state.Machine.IncrementalMode = 1;
        state.Machine.ArcCenterMode = 0;
        state.Run.CurrentLine = 9;
    }
    // The distance modes of a fresh program and the current line given.
    void expectOpenedAt(int32_t line) const {
        EXPECT_EQ(state.Machine.IncrementalMode, 0);
        EXPECT_EQ(state.Machine.ArcCenterMode, 1);
        EXPECT_EQ(state.Run.CurrentLine, line);
    }

    // Creates or truncates the file under the temporary home and returns its full path, for use as
    // a program path.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(home.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // A program with a name of its own, loaded and unchanged.
    void named(const QString& name, const QString& text) {
        ProgramText& p = state.Program;
        // The file holds the text as Latin-1 bytes. The title and caption are the upper-cased
        // name, and ProgramSaved is true, as after a load with no edit.
        p.ProgramPath = write(name, text.toLatin1());
        p.ProgramTitle = name.toUpper();
        view.caption = name.toUpper();
        view.text = text;
        p.ProgramSaved = true;
    }
    void markToolsUsed() {
        // Marks two slots, 1 and 99, so anyToolUsed becomes true until something clears them.
        state.Tools.ToolUsed[1] = true;
        state.Tools.ToolUsed[99] = true;
    }
    bool anyToolUsed() const {
        for (bool used : state.Tools.ToolUsed)
            if (used)
                return true;
        return false;
    }
};
