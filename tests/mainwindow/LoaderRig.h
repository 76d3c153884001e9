/*
 * Wires a ProgramLoader to plain fakes and to one SystemState for loader tests. The view keeps the
 * editor text and caption as strings. The lock records the loading flag and status text at each
 * call, the meta reader records every line, and the file commands script Save As and perform the
 * silent reload. The constructor links the fakes back to the state and loader after all members
 * exist, and write and read reach files in the temporary home.
 */
#pragma once

#include "interpreter/MetaCommandReader.h"
#include "mainwindow/InterfaceLock.h"
#include "mainwindow/ProgramFileCommands.h"
#include "mainwindow/ProgramLoader.h"
#include "mainwindow/ProgramView.h"
#include "settings/ErrorReporter.h"
#include "SystemState.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <functional>
#include <ostream>
#include <QFile>
#include <vector>

// Lets googletest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// The editor and program label as plain strings.
struct FakeProgramView final : ProgramView {
    QString text, caption, fontName;
    int selStart = 0;
    bool busy = false;
    RecordingStatusSink* status = nullptr;
    QString editorText() const override { return text; }
    void setEditorText(const QString& t) override { text = t; }
    int editorSelectionStart() const override { return selStart; }
    void setEditorSelectionStart(int p) override { selStart = p; }
    void setEditorFontName(const QString& f) override { fontName = f; }
    QString programLabelCaption() const override { return caption; }
    void setProgramLabel(const QString& c) override { caption = c; }
    // Reads the shared status sink, giving an empty string for a panel never written. It needs
    // `status` set, which the rig's constructor does.
    QString statusPanelText(int i) const override {
        return status->panels.count(i) ? status->panels.at(i) : QString();
    }
    void setBusyPointer(bool b) override { busy = b; }
};

// Records each lock and unlock with the loading flag as it was at that moment.
struct RecordingLock final : InterfaceLock {
    // Set by LoaderRig's constructor; both must be set before any lock or unlock runs.
    const ProgramText* program = nullptr;
    RecordingStatusSink* status = nullptr;
    std::vector<QString> calls;
    // Runs at each lock, which a load takes before it reads the file.
    std::function<void()> onLock;
    // onLock runs before the record is made, so any change it makes to the flag or the status
    // shows up in that same record.
    void LockUserInterface() override {
        if (onLock)
            onLock();
        // Panel 2 is the status panel whose text is captured at each lock.
        calls.push_back(QStringLiteral("lock loading=%1 status=%2")
                            .arg(program->FileLoading)
                            .arg(status->panels[2]));
    }
    void UnlockUserInterface() override {
        calls.push_back(QStringLiteral("unlock loading=%1").arg(program->FileLoading));
    }
};

struct RecordingMeta final : MetaCommandReader {
    std::vector<QString> lines;
    // Marks every line as shown and keeps it in order.
    void ParseMetaCommands(const QString& line, bool& shown) override {
        lines.push_back(line);
        shown = true;
    }
};

// Save As answers from a script; Open performs the silent reload the way the File menu does.
struct FakeCommands final : ProgramFileCommands {
    ProgramLoader* loader = nullptr;
    ProgramText* program = nullptr;
    SaveAsResult saveAsAnswer = SaveAsResult::Cancelled;
    int saveAsCalls = 0, openCalls = 0, dialogClears = 0;
    void openCommand() override {
        ++openCalls;
        // The flag is cleared before load2 runs, so an Open reached again from inside that load
        // does not reload a second time.
        if (program->SilentReload == 1) {
            program->SilentReload = 0;
            loader->load2(0);
        }
    }
    // Returns the scripted answer, Cancelled by default, and counts the calls.
    SaveAsResult saveAsCommand() override {
        ++saveAsCalls;
        return saveAsAnswer;
    }
    void clearDialogFileName() override { ++dialogClears; }
};

struct LoaderRig {
    TempHome home;
    SystemState state;
    RecordingStatusSink status;
    FakeProgramView view;
    RecordingLock lock;
    RecordingMeta meta;
    FakeCommands commands;
    ScriptedPrompts prompts;
    // Declared after `state` and `prompts`, which it takes by reference.
    ErrorReporter errors{state.FileAccessed, prompts};
    // Declared last, so every part it takes is already built.
    ProgramLoader loader{state.Program,      state.Part, state.Settings, state.Machine, state.Run,
                         state.FileAccessed, view,       status,         lock,          meta,
                         commands,           prompts,    errors};

    // The fakes' back-pointers are set here, once the state and loader they point to exist.
    LoaderRig() {
        view.status = &status;
        lock.program = &state.Program;
        lock.status = &status;
        commands.loader = &loader;
        commands.program = &state.Program;
    }

    // Returns the full path, ready to pass to the loader.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(home.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    QByteArray read(const QString& name) {
        QFile f(home.file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Program lines 1 to ProgramLineCount.
    QStringList lines() const {
        // Program lines are counted from 1, so slot 0 is skipped and ProgramLineCount lines are
        // taken.
        return state.Program.ProgramLines.mid(1, state.Program.ProgramLineCount);
    }
};
