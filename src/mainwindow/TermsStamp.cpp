/*
 * Finds the acceptance stamp and the terms text and writes or reads them in the CP1252 coding. The
 * stamp's path is always in the data folder. The text's path looks first in the data folder, then
 * in the installed defaults folders. Writing the stamp puts in the compiled version numbers, and a
 * failed write or read is turned into text for the operator.
 */
#include "mainwindow/TermsStamp.h"

#include "platform/AppInfo.h"
#include "platform/AppPaths.h"
#include "settings/ErrorNumbers.h"
#include "settings/TextCodec.h"

#include <QFileInfo>

TermsStamp::TermsStamp(const AppPaths& paths) : paths_(paths) {}

QString TermsStamp::stampPath() const {
    return paths_.filePath(QString::fromLatin1(kStampName));
}

// The data folder is tried first, then each defaults folder in the order defaultsFolders gives. In
// those folders the name is matched without regard to letter case.
QString TermsStamp::termsTextPath() const {
    const QString name = QString::fromLatin1(kTermsTextName);
    const QString own = paths_.filePath(name);
    if (QFileInfo(own).isFile())
        return own;
    for (const QString& folder : paths_.defaultsFolders()) {
        const QString installed = AppPaths::findCaseInsensitive(folder, name);
        if (QFileInfo(installed).isFile())
            return installed;
    }
    // When no copy exists anywhere, the data folder's path is returned, so a later read reports
    // the file as not found at the usual place.
    return own;
}

bool TermsStamp::exists() const {
    return QFileInfo(stampPath()).isFile();
}

bool TermsStamp::termsTextExists() const {
    return QFileInfo(termsTextPath()).isFile();
}

bool TermsStamp::write(WriteFailure* why) const {
    return writeCp1252File(stampPath(), stampLine(kVersionMajor, kVersionMinor, kVersionRevision),
                           why);
}

QString TermsStamp::unsavedAcceptanceText(const QString& stampPath, WriteFailure why) {
    return programSaveFailureText(stampPath, why) +
           QStringLiteral("\r\rThe terms are accepted for this session only; they will be shown "
                          "again at the next start.");
}

std::optional<QString> TermsStamp::readTermsText(QString& failureDescription) const {
    // The path is worked out once, so the read and the existence check look at the same file.
    const QString path = termsTextPath();
    std::optional<QString> text = readCp1252File(path);
    if (!text) {
        // A file that exists but cannot be read gives the access error; an absent file gives not
        // found. The description is left untouched on success.
        failureDescription = errorDescription(QFileInfo::exists(path) ? Err::PathFileAccessError
                                                                      : Err::FileNotFound);
    }
    return text;
}

QString TermsStamp::stampLine(int major, int minor, int revision) {
    // The numbers are not padded: 1, 2 and 45 give "1.2.45" after the fixed word, and the line
    // ends in CR LF.
    return QStringLiteral("KVORN %1.%2.%3\r\n").arg(major).arg(minor).arg(revision);
}
