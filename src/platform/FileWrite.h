#pragma once

#include <QByteArray>
#include <QString>

// Every file the program writes goes through these two, so that a full disk or a file-size
// limit can never leave a cut file behind a write that reports success. Both write without
// Qt's buffer and check every byte count: QSaveFile::commit() of some Qt versions reports
// success even when flushing its buffer failed.

// Replaces the file as a whole through a temporary file next to it. False when anything failed;
// the old file is then untouched.
bool replaceFileContents(const QString& path, const QByteArray& bytes);

// Adds the bytes at the end of the file, creating it when missing. False when anything failed;
// the file is then cut back to the length it had, so no partial record stays behind.
bool appendFileContents(const QString& path, const QByteArray& bytes);
