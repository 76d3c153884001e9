#pragma once

#include "platform/FileWrite.h"

#include <QString>
#include <QStringList>

// The program folder: the per-user data folder that holds setup files, the pointer file, tool
// pictures, logs and temporary program files. It is $CORVANE_HOME when set, else the platform's
// application-data location, and it is seeded from the installed defaults on first start.
class AppPaths {
public:
    AppPaths(QString dataFolder, QStringList defaultsFolders);

    // The folder from the environment and the default files: those installed with the program,
    // else the source tree's and the build's own of a development build.
    static AppPaths fromEnvironment();

    const QString& dataFolder() const { return dataFolder_; }
    const QStringList& defaultsFolders() const { return defaultsFolders_; }

    // A file of the data folder that could not be written, and why as far as the system said.
    struct SeedFailure {
        QString path;
        WriteFailure why = WriteFailure::Other;
    };

    // Creates the data folder and, on first start, copies every default file of every defaults
    // folder that is missing there; on later starts only the program's own files that are
    // missing. The folder counts as seeded only once every file is in place, so a start that
    // could not copy them all (a full disk, a folder standing where a file goes) leaves the rest
    // to the next. Returns false when the folder cannot be created or a file could not be
    // written; `failure` (when given) then names the first such file and why.
    bool seed(SeedFailure* failure = nullptr) const;
    // The default files (relative names, "/" between folders) that the data folder lacks: after
    // a seed that could not copy them all, what the program has to start without.
    QStringList missingDefaults() const;

    // Files that belong to the program rather than to the operator: a data folder that lacks
    // one gets it from the defaults on every start.
    static constexpr const char* kProgramFiles[] = {"kvorn_manual.pdf", "default.gif",
                                                    "defaultx.gif", "threads.db",
                                                    "speedsfeeds.db"};

    // Default files that an earlier version shipped in another form, with the SHA-256 of that
    // form. A data folder whose copy is still exactly that form gets the current default on
    // every start; a copy the operator has changed is left alone.
    struct SupersededDefault {
        const char* name;
        const char* sha256;
    };
    static const SupersededDefault kSupersededDefaults[];

    // The path of a file in the data folder; an existing file whose name differs only in letter
    // case is found, since stored names come from a system that ignored case.
    QString filePath(const QString& relativeName) const;

    // A path as stored by files of the original system ("c:\corvane\x.gif", "tools\x.gif"):
    // separators become "/", a drive path is looked for under the data folder by its trailing
    // components, a relative one inside the data folder.
    QString resolveStoredPath(const QString& stored) const;

    // `relative` below `folder`, matching every component without regard to case; when nothing
    // matches, the plain join of the two.
    static QString findCaseInsensitive(const QString& folder, const QString& relative);
    // The folder of that name in the data folder (in any case), else the data folder itself:
    // where the file dialogs start.
    QString dataSubfolderOrData(const QString& name) const;

    // Name of the marker that records that seeding has been done.
    static constexpr const char* kSeedMarker = ".seeded";

private:
    QString dataFolder_;
    QStringList defaultsFolders_;
};
