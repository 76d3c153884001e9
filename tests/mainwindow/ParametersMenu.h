#pragma once

#include "OnModal.h"
#include "parameters/forms/machParam.h"
#include "parameters/forms/ParameterDialogLauncher.h"
#include "parameters/ParameterPassword.h"
#include "ServedBoard.h"
#include "settings/DefaultSetup.h"
#include "settings/SetupFile.h"

#include <gtest/gtest.h>
#include <QPushButton>

// The machine parameters dialog over a served board's window, as Options > Machine Parameters
// opens it. `clock`: the window's clock, which the access password's wait reads.
struct ParametersMenu {
    ParametersMenu(ServedBoardWindow& r, Clock& clock)
        : r(r), setupFile(r.state.Settings, r.state.Tools, r.state.Part, r.state.Run,
                          r.state.Interpreter, r.state.FileAccessed, units, r.errors, r.paths),
          defaults(r.state.Settings, r.state.FileAccessed, setupFile, r.errors, r.paths),
          password(r.paths, clock), others(r.prompts),
          launcher(r.state, r.w,
                   {setupFile, defaults, r.prompts, r.dialog, r.errors, r.paths, password},
                   others) {
        // As the program's own setup file: a drive given up is still stored as named.
        setupFile.keepDriveGivenUp(r.state.SpindleLink.SorvexGivenUp);
        r.w.setDialogLaunchers(launcher);
    }
    // Accept, the way back to a board that was given up: the controller is connected again. On
    // a machine busy enough that the link's probes (a fifth of a second on the board's clock)
    // pass unanswered, the operator gives Accept again.
    void accept() {
        for (int i = 0; i < 3 && (i == 0 || r.state.Link.RX720InUse == 0); ++i) {
            bool shown = false;
            onModal<machParam>([&shown](machParam* dialog) {
                shown = true;
                dialog->findChild<QPushButton*>(QStringLiteral("cmdGlobalApply"))->click();
            });
            r.action("mnuOptMachParam")->trigger();
            EXPECT_TRUE(shown);
        }
    }

    ServedBoardWindow& r;
    RecordingUnitsLabel units;
    SetupFile setupFile;
    DefaultSetup defaults;
    ParameterPassword password;
    UnavailableDialogLaunchers others;
    ParameterDialogLauncher launcher;
};
