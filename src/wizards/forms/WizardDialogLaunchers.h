#pragma once

#include "mainwindow/DialogLaunchers.h"
#include "wizards/forms/frmTapering.h"

#include <cstdint>
#include <QPointer>
#include <QString>

class AppPaths;
class OperatorPrompts;
class ProgramEditor;
class QWidget;
struct MachineSettings;
struct PartSetup;

// Opens the Wizards menu's windows modally over the main window; every other dialog goes to
// the launchers given as the fallback. The roughing wizard is built once and only hidden by its
// Exit, so its entries stay while the program runs; the threading wizard and the calculator
// start afresh at each opening.
class WizardDialogLaunchers final : public DialogLaunchers {
public:
    WizardDialogLaunchers(const MachineSettings& settings, const PartSetup& part,
                          const AppPaths& paths, ProgramEditor& editor, OperatorPrompts& prompts,
                          DialogLaunchers& fallback, QWidget* owner);
    ~WizardDialogLaunchers() override;
    void show(Dialog dialog) override;

    frmTapering* taperingWindow() const { return tapering_; }

private:
    const MachineSettings& settings_;
    const PartSetup& part_;
    const AppPaths& paths_;
    ProgramEditor& editor_;
    OperatorPrompts& prompts_;
    DialogLaunchers& fallback_;
    QPointer<QWidget> owner_;
    QPointer<frmTapering> tapering_;
    int16_t passesEntered_ = 0;
};
