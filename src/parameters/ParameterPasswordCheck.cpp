#include "parameters/ParameterPasswordCheck.h"

#include "parameters/ParameterPassword.h"
#include "platform/OperatorPrompts.h"

#include <QDir>

ParameterPasswordCheck::ParameterPasswordCheck(DialogLaunchers& next, ParameterPassword& password,
                                               PasswordPrompt& prompt, OperatorPrompts& prompts)
    : next_(next), password_(password), prompt_(prompt), prompts_(prompts) {}

void ParameterPasswordCheck::show(Dialog dialog) {
    if (dialog == Dialog::MachineParameters) {
        // The way back from a file that cannot be read opens where the question said: on the
        // page that sets a new password.
        if (password_.protectionOn() && !password_.readable()) {
            if (unreadableFileAnswered())
                next_.show(Dialog::MachineParametersPasswordPage);
            return;
        }
        if (!passwordAccepted())
            return;
    }
    next_.show(dialog);
}

bool ParameterPasswordCheck::passwordAccepted() {
    if (!password_.protectionOn())
        return true;
    if (!password_.readable())
        return unreadableFileAnswered();
    const std::optional<QString> guess = prompt_.askPassword();
    if (!guess || guess->isEmpty())
        return false;
    if (password_.verify(*guess))
        return true;
    prompts_.messageBox(QStringLiteral("Incorrect Password!!"), MsgButtons::OkOnly,
                        MsgIcon::Critical, QStringLiteral("System Message"));
    return false;
}

bool ParameterPasswordCheck::unreadableFileAnswered() {
    // No guess can be told right or wrong against such a file, so none is asked for: whoever
    // stands at the machine may open the dialog once more and set a new password, which
    // replaces the file. A file that can be read never gets here.
    const MsgAnswer answer = prompts_.messageBox(
        QStringLiteral("The password file cannot be read:\r\n") +
            QDir::toNativeSeparators(password_.currentFile()) +
            QStringLiteral("\r\n\r\nIt is damaged or was not written by this program, so no "
                           "password can be checked against it.\r\n\r\nOpen the Machine "
                           "Parameters to set a new access password on their Password page?"),
        MsgButtons::YesNo, MsgIcon::Exclamation, QStringLiteral("System Message"), 2);
    return answer == AnswerYes;
}
