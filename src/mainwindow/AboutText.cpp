/*
 * Formats the version caption and the about box's driver line. Plug-in cards are queried live; the
 * RX720 reports the firmware string stored on the link.
 */
#include "mainwindow/AboutText.h"

#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "settings/MachineSettings.h"
#include "settings/VbValue.h"

QString versionCaption(int major, int minor, int revision) {
    // The revision is zero-padded to at least three digits: (1, 0, 5) gives "Version 1.0.005",
    // while 1234 keeps all four digits.
    return QStringLiteral("Version %1.%2.%3")
        .arg(major)
        .arg(minor)
        .arg(revision, 3, 10, QLatin1Char('0'));
}

QString aboutDriverText(const MachineSettings& settings, ControllerLink& link,
                        CommandLayer& commands) {
    if (!isRx720Card(settings.CardType)) {
        commands.DriverSend(QStringLiteral("?"), true);
        // The reply fills link.StatusArray. For example, a value of 23 in StatusArray[2] reads
        // "v2.3".
        commands.DriverGet(QString(), QString(), true, true);
        // The card answers ten times its driver version.
        return QStringLiteral("Halvern Library v") + plainDouble(link.StatusArray[2] / 10.0);
    }
    QString text = QStringLiteral("RX720 Dynamic Link Library v1.0");
    // The firmware line is added only when ControllerVersion is not empty.
    if (!link.ControllerVersion.isEmpty())
        text += QStringLiteral("\r\nFirmware: ") + link.ControllerVersion;
    return text;
}
