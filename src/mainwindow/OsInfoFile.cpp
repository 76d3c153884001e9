/*
 * Finds, reads and writes os.dat, which holds the operating-system name and an optional anti-virus
 * switch. Both candidate paths are built by looking up the file name in either letter case, one in
 * the root folder and one in the program folder. locate and rewritePath both prefer the root copy.
 * The file is read as CP1252 setup items: the first is the name and the second, when present, is
 * the switch. write produces the same shape, one quoted item per CR LF line.
 */
#include "mainwindow/OsInfoFile.h"

#include "platform/AppPaths.h"
#include "settings/SetupItems.h"
#include "settings/TextCodec.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The file was written on systems that ignore letter case; any spelling of its name is found.
QString fileIn(const QString& folder) {
    return QDir::cleanPath(
        AppPaths::findCaseInsensitive(folder, QString::fromLatin1(OsInfoFile::kFileName)));
}
} // namespace

OsInfoFile::OsInfoFile(QString rootFolder, QString programFolder)
    : rootFolder_(std::move(rootFolder)), programFolder_(std::move(programFolder)) {}

OsInfoFile OsInfoFile::forDataFolder(const QString& dataFolder) {
    // In the program the root folder is the file system root.
    return OsInfoFile(QStringLiteral("/"), dataFolder);
}

QString OsInfoFile::rootPath() const {
    return fileIn(rootFolder_);
}

QString OsInfoFile::programFolderPath() const {
    return fileIn(programFolder_);
}

std::optional<QString> OsInfoFile::locate() const {
    // The root copy wins when both files exist.
    for (const QString& path : {rootPath(), programFolderPath()}) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

QString OsInfoFile::rewritePath() const {
    const QString root = rootPath();
    // Falls back to the program folder even when no file exists there.
    return QFileInfo(root).isFile() ? root : programFolderPath();
}

std::optional<OsInfo> OsInfoFile::read(const QString& path) {
    const std::optional<QString> text = readCp1252File(path);
    if (!text)
        return std::nullopt;
    const QStringList items = splitSetupItems(*text);
    // A file with no items yields nothing; any items after the second are ignored.
    if (items.isEmpty())
        return std::nullopt;
    OsInfo info{items[0], std::nullopt};
    if (items.size() > 1)
        info.antiVirusSwitch = items[1];
    return info;
}

bool OsInfoFile::write(const QString& path, const QString& name,
                       const std::optional<QString>& antiVirusSwitch) {
    // A name holding a comma or a quote is quoted so that it reads back as one item.
    QString text = quoteSetupItem(name) + QStringLiteral("\r\n");
    // The switch line is written only when one is given, so the name alone reads back with no
    // switch.
    if (antiVirusSwitch)
        text += quoteSetupItem(*antiVirusSwitch) + QStringLiteral("\r\n");
    return writeCp1252File(path, text);
}
