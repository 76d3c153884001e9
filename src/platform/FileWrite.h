#pragma once

#include <QByteArray>
#include <QString>

// Every file the program writes goes through these two, so that a full disk or a file-size
// limit can never leave a cut file behind a write that reports success. Both write without
// Qt's buffer and check every byte count: QSaveFile::commit() of some Qt versions reports
// success even when flushing its buffer failed.

// Why a write failed, as far as the system said: the operator is told the real cause of a full
// disk rather than a guess from the file's folder.
enum class WriteFailure {
    None,
    // No room left on the disk (or in the user's quota).
    NoSpace,
    // The file would grow past the largest file the system lets this program write.
    TooLarge,
    // Anything else: the file could not be created, opened, written or put in place.
    Other,
};

// Replaces the file as a whole through a temporary file next to it. False when anything failed;
// the old file is then untouched, and `why` (when given) says why.
bool replaceFileContents(const QString& path, const QByteArray& bytes, WriteFailure* why = nullptr);

// Adds the bytes at the end of the file, creating it when missing. False when anything failed;
// the file is then cut back to the length it had, so no partial record stays behind, and `why`
// (when given) says why.
bool appendFileContents(const QString& path, const QByteArray& bytes, WriteFailure* why = nullptr);
