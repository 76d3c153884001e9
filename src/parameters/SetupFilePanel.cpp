#include "parameters/SetupFilePanel.h"

#include "parameters/ParameterServices.h"
#include "platform/AppPaths.h"
#include "platform/FileDialog.h"
#include "platform/OperatorPrompts.h"
#include "settings/DefaultSetup.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/SetupFile.h"
#include "settings/SetupItems.h"
#include "settings/TextCodec.h"
#include "settings/VbValue.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
} // namespace

QStringList SetupFilePanel::setupFiles() const {
    QDir folder(s_.paths.dataFolder());
    QStringList files =
        folder.entryList({QStringLiteral("*.kvs")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    return files;
}

QString SetupFilePanel::shownName() const {
    return s_.settings.SetupFileName.toUpper();
}

bool SetupFilePanel::Load(const QString& selected) {
    if (selected.isEmpty()) {
        s_.prompts.messageBox(QString(24, QLatin1Char(' ')) +
                                  QStringLiteral("No setup file highlighted!\r Please highlight a "
                                                 "setup file and click 'Load' again."),
                              MsgButtons::OkOnly, MsgIcon::Exclamation, kSystemMessage);
        return false;
    }
    s_.settings.SetupFileName = selected;
    s_.window.showSetupFileName(shownName());
    s_.setupFile.SetupKVP(QStringLiteral("L"), selected, QString());
    return true;
}

void SetupFilePanel::LoadDefaults() {
    s_.defaults.LoadDefaults();
    s_.window.showSetupFileName(shownName());
}

std::optional<QString> SetupFilePanel::chooseSaveAs() {
    FileDialogRequest request;
    request.save = true;
    request.initialFolder = s_.paths.dataFolder();
    request.filter = QStringLiteral("KVS Files (*.kvs)|*.kvs");
    const std::optional<QString> chosen = s_.fileDialog.show(request);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    // Only "*.kvs" files are setup files to Load and the list: a name typed without that ending
    // gets it.
    saveAsPath_ = *chosen;
    if (!saveAsPath_.endsWith(QLatin1String(".kvs"), Qt::CaseInsensitive))
        saveAsPath_ += QStringLiteral(".kvs");
    nameBeforeSaveAs_ = s_.settings.SetupFileName;
    const QFileInfo info(saveAsPath_);
    s_.settings.SetupFileName = info.fileName();
    return saveAsPath_;
}

void SetupFilePanel::SaveAsWrite() {
    // Written to the data folder whatever folder was chosen, so that Load lists the file, Save
    // writes it again and Set As Default names a file the next start finds.
    if (!s_.setupFile.SetupKVP(QStringLiteral("S"), s_.settings.SetupFileName, QString())) {
        // No file holds the settings under the new name, so the current one stays.
        s_.settings.SetupFileName = nameBeforeSaveAs_;
        s_.window.showSetupFileName(shownName());
        return;
    }
    const QString written = s_.setupFile.setupFilePath(s_.settings.SetupFileName, QString());
    if (QFileInfo(saveAsPath_).absoluteFilePath() != QFileInfo(written).absoluteFilePath()) {
        s_.prompts.messageBox(shownName() +
                                  QStringLiteral(" has been saved in the program folder:\r") +
                                  QDir::toNativeSeparators(written),
                              MsgButtons::OkOnly, MsgIcon::Information, kSystemMessage);
    }
    s_.window.showSetupFileName(shownName());
}

void SetupFilePanel::SetAsDefault() {
    // Said to be the default only when the next start will load it.
    if (const std::optional<QString> refusal =
            s_.defaults.pointerRefusal(s_.settings.SetupFileName, true)) {
        s_.prompts.messageBox(DefaultSetup::refusedDefaultText(s_.settings.SetupFileName, *refusal),
                              MsgButtons::OkOnly, MsgIcon::Exclamation, kSystemMessage);
        return;
    }
    const QString path = s_.paths.filePath(QString::fromLatin1(DefaultSetup::kPointerFileName));
    s_.fileAccessed = path;
    // The version text stands first; a missing or unreadable pointer file gets the one the
    // settings service writes.
    QString version = QStringLiteral("2.0");
    if (const std::optional<QString> text = readCp1252File(path)) {
        const QStringList items = splitSetupItems(*text);
        if (!items.isEmpty()) {
            QString first = items.front();
            while (first.startsWith(QLatin1Char(' ')))
                first.remove(0, 1);
            version = first;
        }
    }
    WriteFailure why = WriteFailure::Other;
    // The name quoted as the setup file quotes its items: the next start reads it whole, commas
    // included.
    if (!writeCp1252File(path, joinCrLf({version, quoteSetupItem(s_.settings.SetupFileName)}),
                         &why)) {
        s_.errors.ReportSaveFailure(path, why);
        return;
    }
    s_.prompts.messageBox(shownName() + QStringLiteral(" has been set as Default."),
                          MsgButtons::OkOnly, MsgIcon::Information, kSystemMessage);
}

double SetupFilePanel::fittedFontPoints(int widthTwips, int chars, double current) {
    if (chars <= 0)
        return current;
    const double r = roundHalfEven(double(widthTwips) / chars);
    if (r > 300)
        return 12;
    if (r > 170)
        return 10;
    if (r != 0)
        return 8;
    return current;
}
