#pragma once

#include "mainwindow/forms/frmMain.h"
#include "NoBoardDevices.h"
#include "platform/AppPaths.h"
#include "settings/ErrorReporter.h"
#include "settings/SetupFile.h"
#include "StartedWindow.h"
#include "SystemState.h"
#include "TempHome.h"
#include "TestDoubles.h"
#include "TestPaths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>

// The main window over a throw-away data folder, with scripted questions and file dialogs.
struct MainWindowRig {
    // The shipped icons and tool picture, which the lathe screen shows once the window stands.
    // A rig that sets up records first starts the window itself.
    // `clock`: the window's clock, when it is not the system's.
    // `card`: the plug-in card's driver, when the window is to have one that answers.
    // `log`: where the window copies what it sends the board and the drives, when a test reads it.
    explicit MainWindowRig(bool start = true, Clock* clock = nullptr, CardTransport* card = nullptr,
                           CommLogSink* log = nullptr)
        : windowClock(clock), cardDriver(card), commLog(log) {
        const QDir defaults(testpaths::in(testpaths::defaultsDir));
        for (const QString& name : defaults.entryList({"*.ico", "*.gif"}, QDir::Files))
            QFile::copy(defaults.filePath(name), home.file(name));
        if (start)
            startWindow();
    }
    void startWindow(const QString& commandLine = {}) { RunStartup(w, paths, commandLine); }
    // The shipped inch set-up (a 1 inch bar, the RX720 board), read before the window starts,
    // without the return-to-start question, the tool working from below.
    void loadShippedSetup() {
        AppPaths seeded{home.path(), {testpaths::in(testpaths::defaultsDir)}};
        seeded.seed();
        RecordingUnitsLabel units;
        SetupFile setup(state.Settings, state.Tools, state.Part, state.Run, state.Interpreter,
                        state.FileAccessed, units, errors, seeded);
        setup.SetupKVP(QStringLiteral("L"), QStringLiteral("rx720lathe.kvs"), QString());
        state.Settings.PromptReturnToStart = false;
        state.Part.ToolOrigin = QStringLiteral("BOTTOM");
    }

    Clock* windowClock = nullptr;
    CardTransport* cardDriver = nullptr;
    CommLogSink* commLog = nullptr;
    TempHome home;
    SystemState state;
    AppPaths paths{home.path(), {}};
    QSettings placement{home.file("placement.ini"), QSettings::IniFormat};
    ScriptedPrompts prompts;
    ErrorReporter errors{state.FileAccessed, prompts};
    ScriptedFileDialog dialog;
    NoBoardDevices devices{state.Settings, state.Link};
    FakeEncoderBoard& encoderBoard = devices.encoderBoard;
    frmMain::MachineDevices machineDevices() {
        frmMain::MachineDevices d = devices.as<frmMain::MachineDevices>();
        d.clock = windowClock;
        if (!cardDriver && !commLog)
            return d;
        return frmMain::MachineDevices{d.port,          cardDriver ? *cardDriver : d.card,
                                       d.offlineDialog, commLog ? *commLog : d.commLog,
                                       d.encoderBoard,  d.usbDevice,
                                       d.spindlePort,   d.tecoLine,
                                       d.clock};
    }
    frmMain w{state, paths, placement, errors, prompts, dialog, machineDevices()};

    QAction* action(const char* name) { return w.findChild<QAction*>(QLatin1String(name)); }
    QWidget* widget(const char* name) { return w.findChild<QWidget*>(QLatin1String(name)); }
    QPlainTextEdit* editor() { return w.findChild<QPlainTextEdit*>(QStringLiteral("CncDisp")); }
    QString label(const char* name) { return w.findChild<QLabel*>(QLatin1String(name))->text(); }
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
};
