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

QString TermsStamp::termsTextPath() const {
    return paths_.filePath(QString::fromLatin1(kTermsTextName));
}

bool TermsStamp::exists() const {
    return QFileInfo(stampPath()).isFile();
}

bool TermsStamp::termsTextExists() const {
    return QFileInfo(termsTextPath()).isFile();
}

bool TermsStamp::write() const {
    return writeCp1252File(stampPath(), stampLine(kVersionMajor, kVersionMinor, kVersionRevision));
}

std::optional<QString> TermsStamp::readTermsText(QString& failureDescription) const {
    const QString path = termsTextPath();
    std::optional<QString> text = readCp1252File(path);
    if (!text) {
        failureDescription = errorDescription(QFileInfo::exists(path) ? Err::PathFileAccessError
                                                                      : Err::FileNotFound);
    }
    return text;
}

QString TermsStamp::stampLine(int major, int minor, int revision) {
    return QStringLiteral("KVORN %1.%2.%3\r\n").arg(major).arg(minor).arg(revision);
}
