/*
 * Maps the operator-facing error numbers to their descriptions and builds the texts shown when
 * files cannot be written. programWriteError turns the writer's WriteFailure into a number,
 * probing the file system when the writer gave no specific cause. programSaveFailureText wraps
 * that number's description in a sentence. The two seed texts build on that sentence and on a list
 * of what the start-up had to go without.
 */
#include "settings/ErrorNumbers.h"

#include <QFileInfo>

// Any number not listed, such as 0 or 7, gets the generic application-defined description.
QString errorDescription(int16_t number) {
    switch (number) {
    case Err::InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case Err::Overflow:
        return QStringLiteral("Overflow");
    case Err::SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case Err::DivisionByZero:
        return QStringLiteral("Division by zero");
    case Err::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case Err::BadFileName:
        return QStringLiteral("Bad file name or number");
    case Err::FileNotFound:
        return QStringLiteral("File not found");
    case Err::FileAlreadyOpen:
        return QStringLiteral("File already open");
    case Err::DeviceIoError:
        return QStringLiteral("Device I/O error");
    case Err::DiskFull:
        return QStringLiteral("Disk full");
    case Err::InputPastEndOfFile:
        return QStringLiteral("Input past end of file");
    case Err::PermissionDenied:
        return QStringLiteral("Permission denied");
    case Err::PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case Err::PathNotFound:
        return QStringLiteral("Path not found");
    case Err::ObjectDoesNotSupport:
        return QStringLiteral("Object doesn't support this property or method");
    case Err::InvalidPicture:
        return QStringLiteral("Invalid picture");
    case Err::PrinterError:
        return QStringLiteral("Printer error");
    case Err::PrinterInformation:
        return QStringLiteral("Problem getting printer information from the system. Make sure "
                              "the printer is set up correctly.");
    case Err::CancelSelected:
        // ErrorReporter compares descriptions against this same constant and stays silent when one
        // matches.
        return QString::fromLatin1(kCancelSelectedText);
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

// For example, a path "/data/gone/a.cnc" whose folder "/data/gone" does not exist, with
// WriteFailure::Other, gives 76 "Path not found".
FileError programWriteError(const QString& path, WriteFailure why) {
    switch (why) {
    case WriteFailure::NoSpace:
        return {Err::DiskFull, errorDescription(Err::DiskFull)};
    case WriteFailure::TooLarge:
        // The disk may have room: the file is past the size the system lets this program write.
        return {Err::DiskFull, QStringLiteral("File too large")};
    // Neither value carries a specific cause, so both go on to the file-system probe below.
    case WriteFailure::None:
    case WriteFailure::Other:
        break;
    }
    // This is the fallback when the path is empty or the probe finds nothing more specific.
    int16_t number = Err::PathFileAccessError;
    if (!path.isEmpty()) {
        const QFileInfo target(path);
        const QFileInfo folder(target.absolutePath());
        // The folder is tested first, so a missing folder gives 76 even when the file's own
        // permissions would also fail.
        if (!folder.isDir())
            number = Err::PathNotFound;
        else if (!folder.isWritable() || (target.exists() && !target.isWritable()))
            number = Err::PermissionDenied;
    }
    return {number, errorDescription(number)};
}

QString programSaveFailureText(const QString& path, WriteFailure why) {
    // For example, a full disk gives "Cannot save /p/a.cnc: Disk full.".
    return QStringLiteral("Cannot save ") + path + QStringLiteral(": ") +
           programWriteError(path, why).description + QLatin1Char('.');
}

QString seedShortfallText(const QString& dataFolder, const QStringList& missingFiles,
                          bool setupLost, bool encoderLost) {
    // Paragraphs are appended in a fixed order, separated by "\r\r", and each appears only when
    // its case applies. The opening and closing sentences are always present, even when nothing is
    // listed.
    QString text = QStringLiteral("The data folder ") + dataFolder +
                   QStringLiteral(" has no room for everything the program keeps there.");
    if (!missingFiles.isEmpty())
        text += QStringLiteral("\r\rThe program runs without these default files: ") +
                missingFiles.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (setupLost)
        text += QStringLiteral("\r\rThe machine setup was not loaded: the program runs with its "
                               "built-in settings and without a controller board.");
    if (encoderLost)
        text += QStringLiteral("\r\rThe system could not be recorded there: encoder support is "
                               "disabled.");
    return text + QStringLiteral("\r\rMake room in the folder and start the program again.");
}

QString seedFailureText(const QString& path, WriteFailure why) {
    // Adds a note that the next start tries again after the save-failure sentence for the first
    // file that could not be written.
    return programSaveFailureText(path, why) +
           QStringLiteral("\r\rNot every default file could be copied into the data folder; the "
                          "next start tries again.");
}
