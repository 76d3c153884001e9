/*
 * Writes whole files or appended records without Qt's buffer, checks every byte count, and turns
 * the system's errno into a WriteFailure. A replacement goes through QSaveFile, which is cancelled
 * on any failure so the old file stays. An append cuts the file back to its old size when a write
 * fails.
 */
#include "platform/FileWrite.h"

#include <cerrno>
#include <QFile>
#include <QSaveFile>

namespace {
// Maps errno to the cause the operator is told. A quota limit counts as a full disk where the
// platform defines EDQUOT; 0 or any other code becomes Other.
WriteFailure failureOf(int error) {
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return WriteFailure::NoSpace;
    case EFBIG:
        return WriteFailure::TooLarge;
    default:
        return WriteFailure::Other;
    }
}

bool fail(WriteFailure* why, WriteFailure failure) {
    if (why)
        *why = failure;
    return false;
}

// Writes every byte. The system's error is read straight after the write that failed: an
// unbuffered write that runs out of room first returns what fitted, and only the next one
// fails with the reason.
bool writeAll(QFileDevice& file, const QByteArray& bytes, WriteFailure& why) {
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            why = failureOf(errno);
            // When errno named no known cause, Qt's resource error still means the disk ran out of
            // room.
            if (why == WriteFailure::Other && file.error() == QFileDevice::ResourceError)
                why = WriteFailure::NoSpace;
            return false;
        }
        done += n;
    }
    return true;
}
} // namespace

bool replaceFileContents(const QString& path, const QByteArray& bytes, WriteFailure* why) {
    if (why)
        *why = WriteFailure::None;
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(why, failureOf(errno));
    WriteFailure failure = WriteFailure::Other;
    // flush and the error check catch failures that the unbuffered writes did not report;
    // cancelWriting drops the temporary file.
    if (!writeAll(file, bytes, failure) || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return fail(why, failure);
    }
    errno = 0;
    if (!file.commit())
        return fail(why, failureOf(errno));
    return true;
}

bool appendFileContents(const QString& path, const QByteArray& bytes, WriteFailure* why) {
    if (why)
        *why = WriteFailure::None;
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(why, failureOf(errno));
    const qint64 oldSize = file.size();
    WriteFailure failure = WriteFailure::Other;
    const bool written = writeAll(file, bytes, failure) && file.flush();
    if (!written)
        file.resize(oldSize);
    file.close();
    if (!written)
        return fail(why, failure);
    if (file.error() != QFileDevice::NoError)
        return fail(why, WriteFailure::Other);
    return true;
}
