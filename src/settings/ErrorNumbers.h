#pragma once

#include "platform/FileWrite.h"

#include <cstdint>
#include <QString>
#include <QStringList>

// Error numbers shown to the operator in "Error #" texts. The numbers and descriptions are those
// the program has always shown, so the operator's documentation stays valid.
namespace Err {
inline constexpr int16_t InvalidProcedureCall = 5;
inline constexpr int16_t Overflow = 6;
inline constexpr int16_t SubscriptOutOfRange = 9;
inline constexpr int16_t DivisionByZero = 11;
inline constexpr int16_t TypeMismatch = 13;
inline constexpr int16_t BadFileName = 52;
inline constexpr int16_t FileNotFound = 53;
inline constexpr int16_t FileAlreadyOpen = 55;
inline constexpr int16_t DeviceIoError = 57;
inline constexpr int16_t DiskFull = 61;
inline constexpr int16_t InputPastEndOfFile = 62;
inline constexpr int16_t PermissionDenied = 70;
inline constexpr int16_t PathFileAccessError = 75;
inline constexpr int16_t PathNotFound = 76;
inline constexpr int16_t ObjectDoesNotSupport = 438;
inline constexpr int16_t InvalidPicture = 481;
inline constexpr int16_t PrinterError = 482;
inline constexpr int16_t PrinterInformation = 484;
inline constexpr int16_t CancelSelected = 32755;
} // namespace Err

// The standard description of an error number ("Overflow", "File not found", ...).
QString errorDescription(int16_t number);

// An error number with the description the operator reads.
struct FileError {
    int16_t number;
    QString description;
};
// The error of a file that could not be written: a full disk or a file larger than the system
// allows, as the writer found; else no file name, its folder missing, a folder or file that may
// not be written, or any other access error.
FileError programWriteError(const QString& path, WriteFailure why);
// What the operator reads when a file could not be written: the file and the cause, as in
// "Cannot save /home/op/part.cnc: Permission denied.". A write that failed is no internal
// error: the program goes on with the edit unsaved, so nothing offers to end it.
QString programSaveFailureText(const QString& path, WriteFailure why);
// What the operator reads at start-up when the default files could not all be put in the data
// folder: the first file that could not be written and why, and that the next start tries again.
QString seedFailureText(const QString& path, WriteFailure why);
// What the program starts without after a seed that could not copy every default file.
QString seedShortfallText(const QString& dataFolder, const QStringList& missingFiles,
                          bool setupLost, bool encoderLost);

// The description that a cancelled file dialog reports; the error reporter stays silent for it.
inline constexpr const char* kCancelSelectedText = "Cancel was selected.";
