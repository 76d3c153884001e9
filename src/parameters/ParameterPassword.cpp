#include "parameters/ParameterPassword.h"

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "settings/MachineWait.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace {

constexpr int kWrongGuessDelayMs = 1000;

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray passwordBytes(const QString& text) {
    return text.toUpper().toUtf8();
}

// Writes the bytes to a new file of mode 0600 beside the target and renames it over the
// target, so the file is never readable by others, not even for a moment, and a failed write
// leaves the earlier password whole.
bool writePrivateFile(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    ::unlink(temporary.constData());
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    bool ok = true;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += n;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = std::rename(temporary.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

} // namespace

ParameterPassword::ParameterPassword(const AppPaths& paths, Clock& clock)
    : paths_(paths), clock_(clock) {}

QString ParameterPassword::currentFile() const {
    return paths_.filePath(QStringLiteral("code.dat"));
}

QString ParameterPassword::switchedOffFile() const {
    return paths_.filePath(QStringLiteral("code.old"));
}

bool ParameterPassword::protectionOn() const {
    return QFileInfo::exists(currentFile());
}

void ParameterPassword::setProtectionDisabled(bool disabled) {
    const QString from = disabled ? currentFile() : switchedOffFile();
    const QString to = disabled ? switchedOffFile() : currentFile();
    if (!QFileInfo::exists(from))
        return;
    // The file moved is the newer password: a stale copy under the other name gives way.
    std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

ParameterPassword::SetOutcome ParameterPassword::setPassword(const QString& entry,
                                                             const QString& reEntry) {
    if (entry != reEntry)
        return SetOutcome::Mismatch;
    if (entry.isEmpty())
        return SetOutcome::Empty;
    if (!sodiumReady())
        return SetOutcome::WriteFailed;
    const QByteArray password = passwordBytes(entry);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(
            hash, password.constData(), static_cast<unsigned long long>(password.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return SetOutcome::WriteFailed;
    if (!writePrivateFile(currentFile(), QByteArray(hash) + '\n'))
        return SetOutcome::WriteFailed;
    // A password switched off earlier is replaced, not brought back by a later switch.
    QFile::remove(switchedOffFile());
    return SetOutcome::Set;
}

bool ParameterPassword::readable() const {
    QFile file(currentFile());
    if (!sodiumReady() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stored = file.readLine(crypto_pwhash_STRBYTES + 1).trimmed();
    // The hash's own text names its method, costs, salt and length: a cut or edited one fails
    // to parse.
    return stored.size() < crypto_pwhash_STRBYTES && stored.startsWith(crypto_pwhash_STRPREFIX) &&
           crypto_pwhash_str_needs_rehash(stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool ParameterPassword::verify(const QString& guess) {
    bool match = false;
    QFile file(currentFile());
    if (sodiumReady() && file.open(QIODevice::ReadOnly)) {
        const QByteArray stored = file.readLine(crypto_pwhash_STRBYTES + 1).trimmed();
        const QByteArray password = passwordBytes(guess);
        // Anything but one of our hashes (a file from elsewhere, cut or edited) matches nothing.
        match = stored.size() < crypto_pwhash_STRBYTES &&
                crypto_pwhash_str_verify(stored.constData(), password.constData(),
                                         static_cast<unsigned long long>(password.size())) == 0;
    }
    if (!match)
        MachineWait::gap<MachineWait::Gap::WrongPassword>(clock_).settle(kWrongGuessDelayMs /
                                                                         1000.0);
    return match;
}
