#pragma once

#include "ParametersMenu.h"
#include "ServedBoard.h"
#include "wizards/BoardTurretLink.h"
#include "wizards/forms/MainEditor.h"
#include "wizards/forms/ToolingDialogLaunchers.h"
#include "wizards/ToolChest.h"

#include <QWidget>

// The tool chest over a served board's window, as Options > Tool Chest opens it, its turret
// buttons on the board; every other dialog goes to the machine parameters menu. `clock`: the
// window's clock, which the turret's waits read; `operations`: the one operation claim the
// turret buttons take (none: never refused).
struct ToolChestMenu {
    ToolChestMenu(ServedBoardWindow& r, ParametersMenu& parameters, Clock& clock,
                  OperationGuard* operations = nullptr)
        : editor([&r] { return r.w.completedEditor(); }),
          screen(r.w.engine().screen(), r.w.findChild<QWidget*>(QStringLiteral("Picture1"))),
          changer(r.state.Interpreter, r.w.engine().mCodes()),
          turret(r.w.controllerLink(), r.state.Machine, r.state.Settings,
                 {r.w.engine().commands(), &r.w.engine().board()->board(),
                  &r.w.engine().board()->commands(), r.w.engine().linkStartup(), clock,
                  r.w.eventPump(), r.prompts},
                 &r.state.Run),
          launcher({r.state.Settings, r.state.Part, r.state.Tools, r.state.Machine,
                    r.state.FileAccessed, operations},
                   {editor, parameters.setupFile, screen, changer, turret, r.w, r.prompts, r.dialog,
                    r.paths},
                   parameters.launcher, &r.w) {
        r.w.setDialogLaunchers(launcher);
    }
    MainEditor editor;
    LatheToolingScreen screen;
    MCodeToolChange changer;
    BoardTurretLink turret;
    ToolingDialogLaunchers launcher;
};
