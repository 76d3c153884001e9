#include "platform/AppPaths.h"

#include "platform/AppInfo.h"
#include "platform/BuildTreePaths.h"
#include "platform/FileWrite.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

#ifndef CORVANE_DEFAULTS_INSTALL_DIR
#define CORVANE_DEFAULTS_INSTALL_DIR ""
#endif

namespace {
bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Copies `relative` from `source` to `target` unless it is there already. False when it could
// not be put there; `why` then says why.
bool copyMissing(const QDir& source, const QDir& target, const QString& relative,
                 WriteFailure& why) {
    const QString to = target.filePath(relative);
    // A folder standing where the file goes is no copy of it.
    const QFileInfo present(to);
    if (present.exists() && !present.isDir())
        return true;
    why = WriteFailure::Other;
    if (!target.mkpath(QFileInfo(relative).path()))
        return false;
    // Written as a new file of the user's (installed defaults are read-only), and only whole:
    // a copy cut short by a full disk would count as present at every later start.
    QFile from(source.filePath(relative));
    if (!from.open(QIODevice::ReadOnly))
        return false;
    return replaceFileContents(to, from.readAll(), &why);
}

// Puts the default in place of `relative` when the copy there is one the program shipped before.
// False when that copy could not be replaced; `why` then says why.
bool refreshSuperseded(const QDir& source, const QDir& target, const QString& relative,
                       const QByteArray& oldSha256, WriteFailure& why) {
    QFile from(source.filePath(relative));
    QFile current(target.filePath(relative));
    if (!from.open(QIODevice::ReadOnly) || !current.open(QIODevice::ReadOnly))
        return true;
    const QByteArray sha = QCryptographicHash::hash(current.readAll(), QCryptographicHash::Sha256);
    current.close();
    if (sha.toHex() != oldSha256)
        return true;
    // Replaced whole, so that a failed copy leaves the old file in place.
    return replaceFileContents(current.fileName(), from.readAll(), &why);
}
} // namespace

// The tool pictures of the first versions: tip away from the cut point, facing away from the
// work, on an opaque ground.
const AppPaths::SupersededDefault AppPaths::kSupersededDefaults[] = {
    {"default.gif", "92b7c691e7e2f76fa70784c9f94a7ac31e4f6388d7b152cfa17b0c53f0b92cf6"},
    {"tools/boring.gif", "c917206b1916bee6c3a768ce6c3b8607167b3c470a00477f4f41c0a705f35fb6"},
    {"tools/boringx.gif", "1582176487e99f02604f52e0d7caa895eedb35712fe92044e7af0678ed224609"},
    {"tools/drill.gif", "d856a9c001c2684f7b98caef038b594775e48ca004142038baf8cf44afa6adb3"},
    {"tools/drillx.gif", "e1731527c27f5ccec8fe2d857a05218cbb78951d3c9d0f65e58a990e700198b3"},
    {"tools/parting.gif", "8cd3f84ae0ce0989bd0eeff706908d7cd97e140dc168ecdcb1e9e19e1700ecbb"},
    {"tools/partingx.gif", "6805dcfc78c5275651ca84fc445c185b335f86a7f686ce61f406c5709f2f59c9"},
    {"tools/threading.gif", "8563efd766e998903120a6e091911a2d470b948439a1f5196ad87fc02e4eb4e8"},
    {"tools/threadingx.gif", "b503d194faec32ece1ae742a61d0f707a1c359660a7df0a73323aafa56a5bcbb"},
    {"tools/turning.gif", "92b7c691e7e2f76fa70784c9f94a7ac31e4f6388d7b152cfa17b0c53f0b92cf6"},
    {"tools/turningx.gif", "45978ee54d055285092fe0dee0ec1d44d3b933f4efdb66b87cf4e0283f79625b"},
};

AppPaths::AppPaths(QString dataFolder, QStringList defaultsFolders)
    : dataFolder_(QDir::cleanPath(std::move(dataFolder))),
      defaultsFolders_(std::move(defaultsFolders)) {}

AppPaths AppPaths::fromEnvironment() {
    QString folder = qEnvironmentVariable("CORVANE_HOME");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/" +
                 kSettingsOrganisation + "/" + kSettingsApplication;
    }
    // The installed set when there is one, else the development set: the source tree's files
    // and those the build wrote.
    QStringList installed;
    if (QCoreApplication::instance())
        installed << QCoreApplication::applicationDirPath() + "/../share/corvane/defaults";
    installed << QStringLiteral(CORVANE_DEFAULTS_INSTALL_DIR);
    for (const QString& d : installed) {
        if (isFolder(d))
            return AppPaths(folder, {QDir::cleanPath(d)});
    }
    QStringList development;
    for (const char* path : {buildtree::defaultsSourceDir, buildtree::generatedDefaultsDir}) {
        const QString d = QString::fromUtf8(path);
        if (isFolder(d))
            development << QDir::cleanPath(d);
    }
    return AppPaths(folder, development);
}

bool AppPaths::seed(SeedFailure* failure) const {
    std::optional<SeedFailure> first;
    // Every file is tried, so that one that cannot be written keeps no other from its place;
    // the operator is told of the first.
    WriteFailure why = WriteFailure::None;
    const auto note = [&first, &why](const QString& path, bool done) {
        if (!done && !first)
            first = SeedFailure{path, why};
    };
    QDir dir(dataFolder_);
    if (!dir.mkpath(QStringLiteral("."))) {
        if (failure)
            *failure = SeedFailure{dataFolder_, WriteFailure::Other};
        return false;
    }
    const QString marker = dir.filePath(QString::fromLatin1(kSeedMarker));
    const bool seeded = QFileInfo::exists(marker);
    for (const QString& source : defaultsFolders_) {
        const QDir sourceDir(source);
        if (seeded) {
            // A folder seeded by an older version still gets the program's own files.
            for (const char* name : kProgramFiles) {
                const QString relative = QString::fromLatin1(name);
                if (sourceDir.exists(relative))
                    note(dir.filePath(relative), copyMissing(sourceDir, dir, relative, why));
            }
            for (const SupersededDefault& old : kSupersededDefaults) {
                const QString relative = QString::fromLatin1(old.name);
                note(dir.filePath(relative),
                     refreshSuperseded(sourceDir, dir, relative, QByteArray(old.sha256), why));
            }
            continue;
        }
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = sourceDir.relativeFilePath(it.next());
            note(dir.filePath(relative), copyMissing(sourceDir, dir, relative, why));
        }
    }
    // Only a complete first seed is marked: the next start copies what is still missing.
    if (!seeded && !first)
        note(marker, replaceFileContents(marker, QByteArray(), &why));
    if (first && failure)
        *failure = *first;
    return !first;
}

QStringList AppPaths::missingDefaults() const {
    QStringList missing;
    const QDir dir(dataFolder_);
    for (const QString& source : defaultsFolders_) {
        const QDir sourceDir(source);
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = sourceDir.relativeFilePath(it.next());
            if (!QFileInfo(dir.filePath(relative)).isFile() && !missing.contains(relative))
                missing << relative;
        }
    }
    missing.sort(Qt::CaseInsensitive);
    return missing;
}

QString AppPaths::dataSubfolderOrData(const QString& name) const {
    const QString folder = findCaseInsensitive(dataFolder_, name);
    return QFileInfo(folder).isDir() ? folder : dataFolder_;
}

QString AppPaths::findCaseInsensitive(const QString& folder, const QString& relative) {
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = folder;
    for (int i = 0; i < parts.size(); ++i) {
        const QString candidate = current + QLatin1Char('/') + parts[i];
        if (QFileInfo::exists(candidate)) {
            current = candidate;
            continue;
        }
        QString match;
        const QStringList entries =
            QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            if (e.compare(parts[i], Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        }
        if (match.isEmpty()) {
            QStringList rest = parts.mid(i);
            return QDir::cleanPath(current + QLatin1Char('/') + rest.join(QLatin1Char('/')));
        }
        current += QLatin1Char('/') + match;
    }
    return QDir::cleanPath(current);
}

QString AppPaths::filePath(const QString& relativeName) const {
    QString rel = relativeName;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return findCaseInsensitive(dataFolder_, rel);
}

QString AppPaths::resolveStoredPath(const QString& stored) const {
    if (stored.isEmpty())
        return QString();
    QString p = stored;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool drivePath = p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter();
    if (drivePath)
        p = p.mid(2);
    if (!drivePath && !p.startsWith(QLatin1Char('/')))
        return findCaseInsensitive(dataFolder_, p);
    if (!drivePath && QFileInfo::exists(p))
        return p;
    // A path from another machine: keep the longest tail of it that exists in the data folder.
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const QString candidate =
            findCaseInsensitive(dataFolder_, parts.mid(i).join(QLatin1Char('/')));
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    if (!drivePath)
        return p;
    return parts.isEmpty() ? dataFolder_ : dataFolder_ + QLatin1Char('/') + parts.last();
}
