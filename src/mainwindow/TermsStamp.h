#pragma once

#include "platform/FileWrite.h"

#include <optional>
#include <QString>

class AppPaths;

// The terms of use the program ships ("TermCond.TXT") and the stamp that records their
// acceptance ("kvorn.tac"), both in the data folder. Only the stamp's existence counts, so a
// stamp written by any version is good for every later one. A data folder that has no copy of
// the terms (a seed that ran out of room) is served from the installed defaults, so that a
// missing copy is never taken for terms already accepted.
class TermsStamp {
public:
    static constexpr const char* kStampName = "kvorn.tac";
    static constexpr const char* kTermsTextName = "TermCond.TXT";

    explicit TermsStamp(const AppPaths& paths);

    QString stampPath() const;
    // The data folder's terms text when it has one, else the installed copy the data folder is
    // seeded from, else (neither there) the data folder's path.
    QString termsTextPath() const;
    bool exists() const;
    bool termsTextExists() const;

    // Creates or replaces the stamp; false when it cannot be written, `why` (when given) then
    // says why.
    bool write(WriteFailure* why = nullptr) const;

    // What the operator reads when the acceptance could not be stored: the file and the cause,
    // and that the terms come again at the next start.
    static QString unsavedAcceptanceText(const QString& stampPath, WriteFailure why);

    // The terms text as it stands; std::nullopt with the failure's description when unreadable.
    std::optional<QString> readTermsText(QString& failureDescription) const;

    // "KVORN 1.0.0" and CR LF: plain numbers, unlike the three-digit revision of captions.
    static QString stampLine(int major, int minor, int revision);

private:
    const AppPaths& paths_;
};
