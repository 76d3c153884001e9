/*
 * Reads and writes a pointer file in the program folder that names the setup file the next start
 * loads. LoadDefaults stores the pointer file's path in the shared fileAccessed string, reads the
 * file as CP1252 and takes its second item as the name. It then validates that name and records it
 * through SetSetupFileName on every path. After that it either reports one error and falls back to
 * built-in values, or hands the name to the setup file under key "L". SaveDefaults checks the
 * current name with pointerRefusal, writes the pointer only when it passes, and always has the
 * setup file save under key "S".
 */
#include "settings/DefaultSetup.h"

#include "platform/AppPaths.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/SetupFile.h"
#include "settings/SetupItems.h"
#include "settings/TextCodec.h"

#include <QFileInfo>

namespace {
// Longer than one character, so ErrorReporter puts this label on its own lines above the error
// detail.
const QString kLoadLabel = QStringLiteral("LoadDefaults ( )");
} // namespace

DefaultSetup::DefaultSetup(MachineSettings& settings, QString& fileAccessed, SetupFile& setupFile,
                           ErrorReporter& errors, const AppPaths& paths)
    : settings_(settings), fileAccessed_(fileAccessed), setupFile_(setupFile), errors_(errors),
      paths_(paths) {}

// An empty name passes this test, so every caller checks isEmpty first. For example, "shop.set"
// passes, while "sub/shop.set", "..\\shop.set" and ".." fail.
bool DefaultSetup::isPlainFileName(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

void DefaultSetup::LoadDefaults() {
    // Set before the read so that a "File not found" report names the pointer file rather than an
    // earlier file.
    fileAccessed_ = paths_.filePath(QString::fromLatin1(kPointerFileName));
    const std::optional<QString> text = readCp1252File(fileAccessed_);
    QString name;
    int16_t error = 0;
    if (!text) {
        // A file that exists but cannot be read gives 75 (Path/File access error), and an absent
        // file gives 53 (File not found).
        error = QFileInfo::exists(fileAccessed_) ? Err::PathFileAccessError : Err::FileNotFound;
    } else {
        const QStringList items = splitSetupItems(*text); // the version text, then the name
        // A pointer file holding only the version text, or nothing, has fewer than two items and
        // gives 62.
        if (items.size() < 2)
            error = Err::InputPastEndOfFile;
        else
            name = items[1].trimmed();
        // Checked only when the read succeeded. A rejected name is cleared, so SetupFileName never
        // keeps a name that could leave the program folder.
        if (error == 0 && (name.isEmpty() || !isPlainFileName(name))) {
            error = Err::BadFileName;
            name.clear();
        }
    }
    QString folder;
    // Runs on failure too, which leaves SetupFileName empty after any error.
    SetSetupFileName(name, folder);
    if (error != 0) {
        // One report; then the values a read sets in any case, with no second report for a
        // setup file that cannot be named.
        errors_.ReportError(error, kLoadLabel);
        setupFile_.UseDefaultsWithoutFile();
        return;
    }
    // Reached only with a non-empty plain name and no error reported.
    setupFile_.SetupKVP(QStringLiteral("L"), name, QString());
}

// Repeats LoadDefaults' read and name checks without reporting or changing any state. It also
// requires the named entry to be a regular file in the program folder.
bool DefaultSetup::setupInPlace() const {
    const std::optional<QString> text =
        readCp1252File(paths_.filePath(QString::fromLatin1(kPointerFileName)));
    if (!text)
        return false;
    const QStringList items = splitSetupItems(*text);
    if (items.size() < 2)
        return false;
    const QString name = items[1].trimmed();
    return !name.isEmpty() && isPlainFileName(name) && QFileInfo(paths_.filePath(name)).isFile();
}

// The checks run in order and the first failure decides the text. For example, " a.set" passes the
// CP1252 check and is then refused for its leading blank before the separator check runs.
std::optional<QString> DefaultSetup::pointerRefusal(const QString& name, bool mustExist) const {
    const QString rename =
        QStringLiteral(" Save the setup under another name (Save As) and set that one as Default.");
    if (name.isEmpty())
        return QStringLiteral("No setup file is current.");
    if (!charactersOutsideCp1252(name).isEmpty())
        return unstorableTextRefusal(
                   QStringLiteral("Its name"),
                   QString::fromLatin1(kPointerFileName) + QStringLiteral(" file"), name) +
               QStringLiteral(" The next start would look for a file of another name.") + rename;
    // The reader trims the name it reads.
    if (name != name.trimmed())
        return QStringLiteral("Its name begins or ends with a blank, which the next start "
                              "would not read as part of it.") +
               rename;
    if (!isPlainFileName(name))
        return QStringLiteral("The next start takes no name with \"/\" or \"\\\", nor \".\" or "
                              "\"..\" alone.") +
               rename;
    // SaveDefaults passes false, because it writes the setup file itself right after this check.
    if (mustExist && !QFileInfo(paths_.filePath(name)).isFile())
        return QStringLiteral("There is no such file in the program folder: the next start "
                              "would not find it. Save the setup first.");
    return std::nullopt;
}

QString DefaultSetup::refusedDefaultText(const QString& name, const QString& reason) {
    // For example, "shop.set" with reason R gives "SHOP.SET cannot be set as Default.\r\rR".
    return name.toUpper() + QStringLiteral(" cannot be set as Default.\r\r") + reason;
}

// Returns std::nullopt whenever the name passed the check, including when writing the pointer file
// failed. That failure has already been shown through the error reporter.
std::optional<QString> DefaultSetup::SaveDefaults() {
    const QString name = settings_.SetupFileName;
    // The file is written here, so only the name decides.
    std::optional<QString> refusal = pointerRefusal(name, false);
    if (!refusal) {
        const QString path = paths_.filePath(QString::fromLatin1(kPointerFileName));
        // Quoted as the setup file quotes its items, so a comma in the name does not end it.
        const QString text = joinCrLf({QStringLiteral("2.0"), quoteSetupItem(name)});
        WriteFailure why = WriteFailure::Other;
        if (!writeCp1252File(path, text, &why))
            errors_.ReportSaveFailure(path, why);
    }
    // Runs whether or not the pointer file was written, so the settings are saved even under a
    // refused name.
    setupFile_.SetupKVP(QStringLiteral("S"), name, QString());
    if (!refusal)
        return std::nullopt;
    return refusedDefaultText(name, *refusal) +
           QStringLiteral("\r\rThe settings have been saved in it; the next start loads the "
                          "setup it loaded before.");
}

void DefaultSetup::SetSetupFileName(const QString& fileName, QString& folder) {
    settings_.SetupFileName = fileName;
    // The folder is always the data folder, whatever fileName is.
    folder = paths_.dataFolder();
}
