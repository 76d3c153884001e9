/*
 * Stands in for the DXF import and print windows, showing an information box with only an OK
 * button.
 */
#include "mainwindow/WindowLaunchers.h"

#include "platform/OperatorPrompts.h"

ProgramWindowLaunchers::Result UnavailableWindowLaunchers::showDxfImport() {
    prompts_.messageBox(QStringLiteral("The DXF import is not available."), MsgButtons::OkOnly,
                        MsgIcon::Information, QStringLiteral("System Message"));
    // Error 0 and no description: the caller sees the window as opened and closed normally.
    return {};
}

void UnavailableWindowLaunchers::showPrintDialog() {
    prompts_.messageBox(QStringLiteral("Printing is not available."), MsgButtons::OkOnly,
                        MsgIcon::Information, QStringLiteral("System Message"));
}
