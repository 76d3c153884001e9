/*
 * Finds the operating system's name for the start-up and decides on the anti-virus warning, both
 * through the os.dat file that OsInfoFile locates, reads and writes. DetectOperatingSystem must
 * run before CheckAntiVirus, since it sets the switch the check reads. SkipAntiVirusMessage later
 * rewrites the file so that later starts read the no-message switch. fileAccessed_, shared with
 * the caller, is set to a path before that path is read.
 */
#include "mainwindow/StartupChecks.h"

#include "mainwindow/AppState.h"
#include "mainwindow/InterfaceLock.h"
#include "platform/OperatorPrompts.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"

#include <QFileInfo>

StartupChecks::StartupChecks(OsInfoFile osFile, QString& fileAccessed, OperatorPrompts& prompts,
                             NamedControls& controls, ErrorReporter& errors)
    : osFile_(std::move(osFile)), fileAccessed_(fileAccessed), prompts_(prompts),
      controls_(controls), errors_(errors) {}

bool StartupChecks::systemRecorded() {
    if (osFile_.locate())
        return true;
    // The system is known here without a detection program; the file stays an override.
    OsInfoFile::write(osFile_.programFolderPath(), QString::fromLatin1(OsInfoFile::kDetectedName));
    // The write's own result is not looked at: a second locate decides, so a file that cannot be
    // found after writing still counts as missing.
    return osFile_.locate().has_value();
}

void StartupChecks::DetectOperatingSystem(AppState& app) {
    // Cleared first, so every early return below leaves an empty switch, and CheckAntiVirus treats
    // an empty switch as asking for the warning.
    antiVirusSwitch_.clear();
    // systemRecorded has located the file already; it is located once more here to get its path.
    const std::optional<QString> path = systemRecorded() ? osFile_.locate() : std::nullopt;
    if (!path) {
        if (!systemLossTold_)
            prompts_.messageBox(QStringLiteral("Cannot Detect Operating System! Encoder support "
                                               "disabled!"),
                                MsgButtons::OkOnly, MsgIcon::Critical,
                                QStringLiteral("System Message"));
        // The item is disabled whether or not the box was shown.
        controls_.setControlEnabled(kEncoderDroControl, false);
        return;
    }
    fileAccessed_ = *path;
    const std::optional<OsInfo> info = OsInfoFile::read(*path);
    if (!info)
        return; // a failing start-up step is skipped without a report
    app.OSName = info->name;
    // Without a second item in the file, the switch stays empty.
    if (info->antiVirusSwitch)
        antiVirusSwitch_ = *info->antiVirusSwitch;
    // The warning is only ever given on Windows 95 and 98.
    if (!app.OSName.contains(QLatin1String("95")) && !app.OSName.contains(QLatin1String("98")))
        antiVirusSwitch_ = QString::fromLatin1(OsInfoFile::kNoMessage);
}

void StartupChecks::CheckAntiVirus(StartupWindows& windows, const AntiVirusProbe& probe) const {
    // The switch is empty only for a 95 or 98 name whose file has no second item, or when the
    // detection stopped early or has not run.
    if (probe.antiVirusInstalled() && antiVirusSwitch_.isEmpty())
        windows.showAntiVirus();
}

bool StartupChecks::SkipAntiVirusMessage() {
    static const QString label = QStringLiteral("frmAntiVirus.cmdOK_Click ( )");
    const QString path = osFile_.rewritePath();
    fileAccessed_ = path;
    const std::optional<OsInfo> info = OsInfoFile::read(path);
    if (!info) {
        const QFileInfo file(path);
        // The error follows the file's state: missing, unreadable, or present and readable yet
        // failing to read, which is reported as input past its end.
        errors_.ReportError(!file.exists()       ? Err::FileNotFound
                            : !file.isReadable() ? Err::PermissionDenied
                                                 : Err::InputPastEndOfFile,
                            label);
        return false;
    }
    // The name read back is written again, so only the switch changes.
    if (!OsInfoFile::write(path, info->name, QString::fromLatin1(OsInfoFile::kNoMessage))) {
        errors_.ReportError(Err::PathFileAccessError, label);
        return false;
    }
    return true;
}
