/*
 * Opens the Wizards menu's windows over the owner. The tapering window is created at its first
 * opening, kept in a QPointer and reused. The threading window and the cutting-speed window are
 * built as locals at each opening from the settings, the part and database paths under the
 * application's folders.
 */
#include "wizards/forms/WizardDialogLaunchers.h"

#include "platform/AppPaths.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "wizards/forms/frmCuttingSpeed.h"
#include "wizards/forms/frmTapering.h"
#include "wizards/forms/frmThreading.h"

WizardDialogLaunchers::WizardDialogLaunchers(const MachineSettings& settings, const PartSetup& part,
                                             const AppPaths& paths, ProgramEditor& editor,
                                             OperatorPrompts& prompts, DialogLaunchers& fallback,
                                             QWidget* owner)
    : settings_(settings), part_(part), paths_(paths), editor_(editor), prompts_(prompts),
      fallback_(fallback), owner_(owner) {}

WizardDialogLaunchers::~WizardDialogLaunchers() {
    // If the window was already destroyed with its parent, the QPointer gives null, and deleting
    // null does nothing.
    delete tapering_.data();
}

void WizardDialogLaunchers::show(Dialog dialog) {
    switch (dialog) {
    case Dialog::Tapering:
        if (!tapering_)
            tapering_ = new frmTapering(settings_.Units, editor_, prompts_, owner_);
        tapering_->exec();
        return;
    case Dialog::Threading: {
        // The thread table is read from threads.db among the application's files; passesEntered_
        // lives in the launchers, not in the window.
        frmThreading window(settings_, paths_.filePath(QStringLiteral("threads.db")),
                            passesEntered_, editor_, prompts_, owner_);
        window.exec();
        return;
    }
    case Dialog::CuttingSpeed: {
        // The calculator starts from the part's X diameter and reads speedsfeeds.db.
        frmCuttingSpeed window(settings_.Units, part_.PartXDmr,
                               paths_.filePath(QStringLiteral("speedsfeeds.db")), prompts_, owner_);
        window.exec();
        return;
    }
    default:
        fallback_.show(dialog);
        return;
    }
}
