#include "platform/AppPaths.h"

#include "platform/AppInfo.h"
#include "platform/FileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef CORVANE_DEFAULTS_SOURCE_DIR
#define CORVANE_DEFAULTS_SOURCE_DIR ""
#endif
#ifndef CORVANE_DEFAULTS_INSTALL_DIR
#define CORVANE_DEFAULTS_INSTALL_DIR ""
#endif
#ifndef CORVANE_GENERATED_DEFAULTS_DIR
#define CORVANE_GENERATED_DEFAULTS_DIR ""
#endif

namespace {
bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Copies `relative` from `source` to `target` unless it is there already.
void copyMissing(const QDir& source, const QDir& target, const QString& relative) {
    const QString to = target.filePath(relative);
    if (QFileInfo::exists(to))
        return;
    target.mkpath(QFileInfo(relative).path());
    // Written as a new file of the user's (installed defaults are read-only), and only whole:
    // a copy cut short by a full disk would count as present at every later start.
    QFile from(source.filePath(relative));
    if (from.open(QIODevice::ReadOnly))
        replaceFileContents(to, from.readAll());
}
} // namespace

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
    for (const QString& d : {QStringLiteral(CORVANE_DEFAULTS_SOURCE_DIR),
                             QStringLiteral(CORVANE_GENERATED_DEFAULTS_DIR)}) {
        if (isFolder(d))
            development << QDir::cleanPath(d);
    }
    return AppPaths(folder, development);
}

bool AppPaths::seed() const {
    QDir dir(dataFolder_);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    const QString marker = dir.filePath(QString::fromLatin1(kSeedMarker));
    const bool seeded = QFileInfo::exists(marker);
    for (const QString& source : defaultsFolders_) {
        const QDir sourceDir(source);
        if (seeded) {
            // A folder seeded by an older version still gets the program's own files.
            for (const char* name : kProgramFiles) {
                if (sourceDir.exists(QString::fromLatin1(name)))
                    copyMissing(sourceDir, dir, QString::fromLatin1(name));
            }
            continue;
        }
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            copyMissing(sourceDir, dir, sourceDir.relativeFilePath(it.next()));
    }
    if (!seeded) {
        replaceFileContents(marker, QByteArray());
    }
    return true;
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
