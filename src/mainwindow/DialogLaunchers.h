#pragma once

#include <QString>

class OperatorPrompts;

// The dialogs of the machine parameters and of the wizards and tooling that the main window's
// Options and Wizards menus open, each modal over the main window.
class DialogLaunchers {
public:
    enum class Dialog {
        MachineParameters, // machParam; also a click on the setup-file name
        MaterialSize,      // frmBlankSize
        ToolStart,         // frmToolStart
        ToolChest,         // frmToolChest
        Tapering,          // frmTapering
        Threading,         // frmThreading
        CuttingSpeed,      // frmCuttingSpeed
        // machParam opened on its Password page: the way to set a new access password when the
        // password file cannot be read. Only the password check asks for it.
        MachineParametersPasswordPage,
    };
    virtual ~DialogLaunchers() = default;
    virtual void show(Dialog dialog) = 0;

    // The name the operator knows the window by, as its menu command gives it.
    static QString caption(Dialog dialog);
};

// Until those windows exist the operator is told so.
class UnavailableDialogLaunchers final : public DialogLaunchers {
public:
    explicit UnavailableDialogLaunchers(OperatorPrompts& prompts) : prompts_(prompts) {}
    void show(Dialog dialog) override;

private:
    OperatorPrompts& prompts_;
};
