#pragma once

#include "mainwindow/DialogLaunchers.h"

#include <optional>
#include <QString>

class OperatorPrompts;
class ParameterPassword;

// The prompt for the access password: the text typed, held in memory only; nullopt when the
// operator cancelled or closed the prompt.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    virtual std::optional<QString> askPassword() = 0;
};

// Stands in front of the dialog launchers: the machine parameters dialog (the Options menu
// entry and the setup-file label) opens only after the password, while protection is on;
// every other dialog passes straight on.
class ParameterPasswordCheck final : public DialogLaunchers {
public:
    ParameterPasswordCheck(DialogLaunchers& next, ParameterPassword& password,
                           PasswordPrompt& prompt, OperatorPrompts& prompts);
    void show(Dialog dialog) override;

    // True when the dialog may open: no protection, or the right password given. A cancelled
    // prompt or an empty guess ends quietly; a wrong guess says so. A password file that cannot
    // be read asks for no guess: the operator is told so and may open the dialog to set a new
    // password.
    bool passwordAccepted();

private:
    bool unreadableFileAnswered();

    DialogLaunchers& next_;
    ParameterPassword& password_;
    PasswordPrompt& prompt_;
    OperatorPrompts& prompts_;
};
