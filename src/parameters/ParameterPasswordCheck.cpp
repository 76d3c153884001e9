#include "parameters/ParameterPasswordCheck.h"

#include "parameters/ParameterPassword.h"
#include "platform/OperatorPrompts.h"

ParameterPasswordCheck::ParameterPasswordCheck(DialogLaunchers& next, ParameterPassword& password,
                                               PasswordPrompt& prompt, OperatorPrompts& prompts)
    : next_(next), password_(password), prompt_(prompt), prompts_(prompts) {}

void ParameterPasswordCheck::show(Dialog dialog) {
    if (dialog == Dialog::MachineParameters && !passwordAccepted())
        return;
    next_.show(dialog);
}

bool ParameterPasswordCheck::passwordAccepted() {
    if (!password_.protectionOn())
        return true;
    const std::optional<QString> guess = prompt_.askPassword();
    if (!guess || guess->isEmpty())
        return false;
    if (password_.verify(*guess))
        return true;
    prompts_.messageBox(QStringLiteral("Incorrect Password!!"), MsgButtons::OkOnly,
                        MsgIcon::Critical, QStringLiteral("System Message"));
    return false;
}
