#pragma once

#include "mainwindow/DialogLaunchers.h"
#include "MainWindowRig.h"
#include "parameters/forms/ParameterDialogLauncher.h"
#include "parameters/ParameterPassword.h"
#include "platform/forms/QtFileDialog.h"
#include "settings/DefaultSetup.h"
#include "settings/SetupFile.h"

// The main window over the shipped set-up, started, with the program's Machine Parameters
// launcher (not yet the window's: each test puts it, or a check in front of it, in place).
// `realFileDialog`: Save As shows Qt's own file dialog instead of the scripted one.
struct ParametersWindowRig : MainWindowRig {
    explicit ParametersWindowRig(bool realFileDialog = false)
        : MainWindowRig(false), launcher{
                                    state,
                                    w,
                                    {setupFile, defaults, prompts,
                                     realFileDialog ? static_cast<FileDialog&>(realFiles) : dialog,
                                     errors, paths, password},
                                    others} {
        loadShippedSetup();
        startWindow();
    }
    RecordingUnitsLabel units;
    SetupFile setupFile{state.Settings,     state.Tools, state.Part, state.Run, state.Interpreter,
                        state.FileAccessed, units,       errors,     paths};
    DefaultSetup defaults{state.Settings, state.FileAccessed, setupFile, errors, paths};
    FakeClock passwordClock;
    ParameterPassword password{paths, passwordClock};
    UnavailableDialogLaunchers others{prompts};
    QtFileDialog realFiles{&w};
    ParameterDialogLauncher launcher;
};
