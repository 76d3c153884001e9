#pragma once

#include <optional>
#include <QString>

class AppPaths;

// The terms of use the program ships ("TermCond.TXT") and the stamp that records their
// acceptance ("kvorn.tac"), both in the data folder. Only the stamp's existence counts, so a
// stamp written by any version is good for every later one.
class TermsStamp {
public:
    static constexpr const char* kStampName = "kvorn.tac";
    static constexpr const char* kTermsTextName = "TermCond.TXT";

    explicit TermsStamp(const AppPaths& paths);

    QString stampPath() const;
    QString termsTextPath() const;
    bool exists() const;
    bool termsTextExists() const;

    // Creates or replaces the stamp; false when it cannot be written.
    bool write() const;

    // The terms text as it stands; std::nullopt with the failure's description when unreadable.
    std::optional<QString> readTermsText(QString& failureDescription) const;

    // "KVORN 1.0.0" and CR LF: plain numbers, unlike the three-digit revision of captions.
    static QString stampLine(int major, int minor, int revision);

private:
    const AppPaths& paths_;
};
