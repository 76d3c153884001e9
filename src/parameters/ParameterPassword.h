#pragma once

#include <QString>

class AppPaths;
class Clock;

// The access password of the machine parameters dialog. "code.dat" in the data folder holds it
// while protection is on, "code.old" while protection is switched off; neither file means no
// protection. The file holds an Argon2id hash of the upper-cased password (libsodium's
// crypto_pwhash_str), never the password itself, and is readable by its owner only.
class ParameterPassword {
public:
    enum class SetOutcome {
        Set,         // the hash was written to "code.dat"; protection is on
        Mismatch,    // the two entries differ (letter case counts)
        Empty,       // an empty password is not taken: it would lock the dialog for good
        WriteFailed, // the file could not be written; the previous state stands
    };

    ParameterPassword(const AppPaths& paths, Clock& clock);

    // Protection is on: opening the dialog asks for the password.
    bool protectionOn() const;
    // Switched off keeps the password under "code.old", so switching on again restores it.
    void setProtectionDisabled(bool disabled);

    // Replaces any current password with the first entry, upper-cased, once both agree.
    SetOutcome setPassword(const QString& entry, const QString& reEntry);

    // Whether "code.dat" holds a password a guess can be checked against: one of our hashes,
    // whole. A file cut short, edited, empty, written by another program or that cannot be
    // opened holds none.
    bool readable() const;

    // True when the guess, upper-cased, is the password in force. A wrong guess costs about a
    // second before the answer comes, so that guesses cannot be tried at speed.
    bool verify(const QString& guess);

    QString currentFile() const;
    QString switchedOffFile() const;

private:
    const AppPaths& paths_;
    Clock& clock_;
};
