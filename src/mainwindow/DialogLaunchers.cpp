/*
 * Gives each launcher dialog its menu caption. The placeholder launcher uses that caption in a
 * message telling the operator the window does not exist yet.
 */
#include "mainwindow/DialogLaunchers.h"

#include "platform/OperatorPrompts.h"

QString DialogLaunchers::caption(Dialog dialog) {
    switch (dialog) {
    case Dialog::MachineParameters:
    // The password-page variant opens the same window, so it shares that window's caption.
    case Dialog::MachineParametersPasswordPage:
        return QStringLiteral("Machine Parameters");
    case Dialog::MaterialSize:
        return QStringLiteral("Material Size");
    case Dialog::ToolStart:
        return QStringLiteral("Tool Start Position");
    case Dialog::ToolChest:
        return QStringLiteral("Tool Chest");
    case Dialog::Tapering:
        return QStringLiteral("Taper & Arc Roughing");
    case Dialog::Threading:
        return QStringLiteral("Threading");
    case Dialog::CuttingSpeed:
        return QStringLiteral("Cutting Speeds and Feeds");
    }
    // Reached only for a value outside the enumerators, which gets an empty caption.
    return QString();
}

void UnavailableDialogLaunchers::show(Dialog dialog) {
    // Every dialog gives the same information box, differing only in the caption.
    prompts_.messageBox(QStringLiteral("The ") + caption(dialog) +
                            QStringLiteral(" window is not available yet."),
                        MsgButtons::OkOnly, MsgIcon::Information, QStringLiteral("System Message"));
}
