#pragma once

#include "mainwindow/DialogLaunchers.h"
#include "mainwindow/forms/frmPDFHelp.h"
#include "mainwindow/HelpCommands.h"

// What the main window's Help, Options and Wizards menus work with.
struct frmMainHelpParts {
    frmMainHelpParts(const AppState& app, const AppPaths& paths, QWidget* owner,
                     OperatorPrompts& prompts)
        : manual(owner), unavailable(prompts), help(app, paths, manual, older, prompts) {}

    QtManualViewer manual;
    NoOlderHelpViewer older;
    UnavailableDialogLaunchers unavailable;
    HelpCommands help;
    DialogLaunchers* launchers = &unavailable;
};
