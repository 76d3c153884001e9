/*
 * Turns an error number, a procedure label and a description into a message box through
 * OperatorPrompts. File errors get OK-only boxes. Any other number is treated as internal and
 * offers to end the program, which shutDown does through the registered hook or by exiting.
 * ReportSeedShortfall records the cleaned paths of the files the seed could not copy. Later "not
 * found" errors for the accessed file are then suppressed when it is one of those paths, so each
 * missing file is told once.
 */
#include "settings/ErrorReporter.h"

#include "platform/OperatorPrompts.h"
#include "settings/ErrorNumbers.h"

#include <QDir>

#include <cstdlib>

namespace {
const QString kTitle = QStringLiteral("System Message");
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

ErrorReporter::ErrorReporter(const QString& fileAccessed, OperatorPrompts& prompts)
    : fileAccessed_(fileAccessed), prompts_(prompts) {}

void ErrorReporter::ReportError(int16_t errNumber, const QString& procName) {
    ReportError(errNumber, procName, errorDescription(errNumber));
}

void ErrorReporter::ReportError(int16_t errNumber, const QString& procName,
                                const QString& description) {
    // Errors reported under the label "DriverGet" never produce a box.
    if (procName == QLatin1String("DriverGet"))
        return;
    // This test matches the description, not the number. A CancelSelected number with any other
    // description still reaches its case below.
    if (description == QLatin1String(kCancelSelectedText))
        return;

    // For example, 53 with its standard description gives "Error #53 :  File not found".
    QString detail = (QStringLiteral("Error #") + QString::number(errNumber) +
                      QStringLiteral(" :  ") + description)
                         .trimmed();
    // An empty or one-character label adds nothing to the text.
    if (procName.size() > 1)
        detail = procName + kCrLf + kCrLf + detail;

    switch (errNumber) {
    case Err::BadFileName:
    case Err::FileNotFound:
        // Paths are compared after QDir::cleanPath, so "a//b/../c" matches a recorded "a/c". An
        // empty fileAccessed string is never suppressed.
        if (!fileAccessed_.isEmpty() && toldMissing_.contains(QDir::cleanPath(fileAccessed_)))
            return;
        // This box shows the accessed file alone: the number, label and description in detail are
        // not part of it.
        prompts_.messageBox(QStringLiteral("File not found: ") + fileAccessed_, MsgButtons::OkOnly,
                            MsgIcon::Critical, kTitle);
        return;
    case Err::InputPastEndOfFile:
        // A file is no internal error: nothing offers to end the program over it.
        prompts_.messageBox(
            QStringLiteral("    I/O Error: Verify that ALL Anti-Virus Software is disabled!") +
                kCrLf + kCrLf + detail,
            MsgButtons::OkOnly, MsgIcon::Information, kTitle);
        return;
    case Err::FileAlreadyOpen:
    case Err::DeviceIoError:
    case Err::DiskFull:
    case Err::PermissionDenied:
    case Err::PathFileAccessError:
    case Err::PathNotFound:
        prompts_.messageBox(detail, MsgButtons::OkOnly, MsgIcon::Critical, kTitle);
        return;
    case Err::InvalidPicture:
        prompts_.messageBox(
            QStringLiteral("A problem with the format of your tool image or an error in the "
                           "configuration file has been detected.\r\rCorvane will continue, but "
                           "tool image display may be invalid until this error is corrected."),
            MsgButtons::OkOnly, MsgIcon::Critical, kTitle);
        return;
    case Err::CancelSelected:
        prompts_.messageBox(detail, MsgButtons::OkOnly, MsgIcon::Critical, kTitle);
        return;
    default: {
        const QString text =
            detail + kCrLf + kCrLf + QStringLiteral("An internal error has occured!") + kCrLf +
            QStringLiteral("Do you want Corvane Pro to try and recover from this error ?");
        // Only this case can end the program. Any answer other than No returns, and the caller
        // goes on with its next step.
        if (prompts_.messageBox(text, MsgButtons::YesNo, MsgIcon::Question, kTitle) == AnswerNo)
            shutDown();
        return;
    }
    }
}

void ErrorReporter::ReportSaveFailure(const QString& path, WriteFailure why) {
    prompts_.messageBox(programSaveFailureText(path, why), MsgButtons::OkOnly, MsgIcon::Exclamation,
                        kTitle);
}

void ErrorReporter::ReportSeedShortfall(const QString& dataFolder, const QStringList& missingFiles,
                                        const QStringList& missingPaths, bool setupLost,
                                        bool encoderLost, const QString& failedPath,
                                        WriteFailure why) {
    // The paths are recorded before any box is shown, even when no box follows.
    for (const QString& path : missingPaths)
        toldMissing_ << QDir::cleanPath(path);
    // When nothing was lost, only the failure of a write is told, and only if a path was given.
    if (missingFiles.isEmpty() && !setupLost && !encoderLost) {
        if (!failedPath.isEmpty())
            ReportSeedFailure(failedPath, why);
        return;
    }
    QString text = seedShortfallText(dataFolder, missingFiles, setupLost, encoderLost);
    if (!failedPath.isEmpty())
        text = programSaveFailureText(failedPath, why) + QStringLiteral("\r\r") + text;
    prompts_.messageBox(text, MsgButtons::OkOnly, MsgIcon::Exclamation, kTitle);
}

void ErrorReporter::ReportSeedFailure(const QString& path, WriteFailure why) {
    prompts_.messageBox(seedFailureText(path, why), MsgButtons::OkOnly, MsgIcon::Exclamation,
                        kTitle);
}

void ErrorReporter::shutDown() {
    if (shutdownHook_) {
        // When a hook is registered it replaces the exit, and control returns to ReportError's
        // caller once the hook is done.
        shutdownHook_();
        return;
    }
    std::exit(0);
}
