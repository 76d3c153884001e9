/*
 * Wires the Help menu, the Options and Tools dialog items and their toolbar buttons through a
 * frmMainHelpParts that this window owns. The dialogs open through help_->launchers. It starts as
 * the parts' unavailable launchers until setDialogLaunchers points it elsewhere.
 * connectHelpCommands must run before setDialogLaunchers, helpCommands or pdfHelpWindow, because
 * each of them dereferences help_.
 */
#include "mainwindow/forms/frmMainHelp.h"
#include "mainwindow/forms/frmAbout.h"
#include "mainwindow/forms/frmMain.h"

#include "engine/RunEngine.h"
#include "mainwindow/AboutText.h"
#include "platform/AppInfo.h"
#include "platform/AppPaths.h"
#include "SystemState.h"

#include <QAction>

void frmMain::connectHelpCommands() {
    help_ = std::make_unique<frmMainHelpParts>(state_.App, paths_, this, prompts_);
    const auto on = [this](const char* name, auto command) {
        connect(findChild<QAction*>(QLatin1String(name)), &QAction::triggered, this, command);
    };
    on("mnuHelpContents", [this] { help_->help.HelpContents(); });
    on("mnuHelpSearch", [this] { help_->help.HelpSearch(); });
    on("mnuHelpAbout", [this] { mnuHelpAbout_Click(); });
    onToolbar(25, [this] { help_->help.HelpContents(); });

    using Dialog = DialogLaunchers::Dialog;
    // Each menu name maps to one dialog, and every entry is refused while an operation is under
    // way.
    for (auto [name, dialog] : {std::pair{"mnuOptMachParam", Dialog::MachineParameters},
                                std::pair{"mnuOptBlankSize", Dialog::MaterialSize},
                                std::pair{"mnuToolsStrtPos", Dialog::ToolStart},
                                std::pair{"mnuToolsToolGeom", Dialog::ToolChest},
                                std::pair{"mnuToolsTapering", Dialog::Tapering},
                                std::pair{"mnuToolsThreading", Dialog::Threading},
                                std::pair{"mnuToolsSpeedsFeeds", Dialog::CuttingSpeed}}) {
        // The binding is copied into its own name because C++17 lambdas cannot capture a
        // structured binding.
        on(name, [this, dialog = dialog] {
            // Their windows change what an operation under way works from, and the tool chest
            // turns the turret.
            if (!operationUnderWay())
                help_->launchers->show(dialog);
        });
    }
    // Button 18 opens the tool chest under the same check as its menu item.
    onToolbar(18, [this] {
        if (!operationUnderWay())
            help_->launchers->show(Dialog::ToolChest);
    });
}

void frmMain::setDialogLaunchers(DialogLaunchers& launchers) {
    // Only a pointer is kept, so the launchers must outlive this window.
    help_->launchers = &launchers;
}

HelpCommands& frmMain::helpCommands() {
    return help_->help;
}

frmPDFHelp* frmMain::pdfHelpWindow() const {
    return help_->manual.window();
}

void frmMain::mnuHelpAbout_Click() {
    // The About texts are built anew for each opening, and the window is modal.
    frmAbout::Texts texts;
    texts.version = versionCaption(kVersionMajor, kVersionMinor, kVersionRevision);
    texts.driver = aboutDriverText(state_.Settings, state_.Link, engine().commands());
    texts.logoPath = paths_.filePath(QStringLiteral("mach.ico"));
    texts.productPath = paths_.filePath(QStringLiteral("default.gif"));
    frmAbout about(texts, this);
    about.exec();
}
