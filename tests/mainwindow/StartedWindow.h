#pragma once

#include "mainwindow/forms/frmMain.h"
#include "mainwindow/NoStartupWindows.h"
#include "mainwindow/StartupSequence.h"
#include "platform/AppPaths.h"
#include "TestDoubles.h"

// Runs the main window's recent files and Load sequence as the program does, with no start-up
// windows, no controller, no printer and no setup file read: the tests set the records.
inline void RunStartup(frmMain& w, const AppPaths& paths, const QString& commandLine = {}) {
    NoStartupWindows windows;
    FakePrinterInfo printers;
    printers.name = QStringLiteral("Office");
    FakeClock clock;
    CountingEventPump pump;
    StartupArguments arguments;
    arguments.commandLine = commandLine;
    StartupSequence startup(w.startupRecords(), w.startupServices(),
                            {windows, paths, printers, clock, pump}, {}, arguments);
    w.loadRecentFiles();
    startup.Load();
}
