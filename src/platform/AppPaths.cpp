#include "platform/AppPaths.h"

#include "platform/AppInfo.h"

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

AppPaths::AppPaths(QString dataFolder, QStringList defaultsFolders)
    : dataFolder_(QDir::cleanPath(std::move(dataFolder))),
      defaultsFolders_(std::move(defaultsFolders)) {}

AppPaths AppPaths::fromEnvironment() {
    QString folder = qEnvironmentVariable("CORVANE_HOME");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/" +
                 kSettingsOrganisation + "/" + kSettingsApplication;
    }
    QStringList defaults;
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        defaults << appDir + "/../share/corvane/defaults";
    }
    defaults << QStringLiteral(CORVANE_DEFAULTS_INSTALL_DIR)
             << QStringLiteral(CORVANE_DEFAULTS_SOURCE_DIR);
    QStringList existing;
    for (const QString& d : defaults) {
        if (!d.isEmpty() && QFileInfo(d).isDir() && !existing.contains(QDir::cleanPath(d)))
            existing << QDir::cleanPath(d);
    }
    return AppPaths(folder, existing);
}

bool AppPaths::seed() const {
    QDir dir(dataFolder_);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    const QString marker = dir.filePath(QString::fromLatin1(kSeedMarker));
    if (QFileInfo::exists(marker))
        return true;
    for (const QString& source : defaultsFolders_) {
        QDir sourceDir(source);
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString relative = sourceDir.relativeFilePath(from);
            const QString to = dir.filePath(relative);
            if (QFileInfo::exists(to))
                continue;
            dir.mkpath(QFileInfo(relative).path());
            if (QFile::copy(from, to)) {
                // Installed defaults are read-only; the user's copies must be editable.
                QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
            }
        }
        break; // the first defaults folder found is the installed set
    }
    QFile stamp(marker);
    if (stamp.open(QIODevice::WriteOnly))
        stamp.close();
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
