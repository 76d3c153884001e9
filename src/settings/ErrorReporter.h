#pragma once

#include "platform/FileWrite.h"

#include <cstdint>
#include <functional>
#include <QString>
#include <QStringList>

class OperatorPrompts;

// The one road by which unexpected failures reach the operator. A procedure that fails passes
// its error number, its own label ("frmMain.RedrawLatheScreen ( )", "ConvertAll ( )") and the
// description, then goes on with its next step unless the operator chose to end the program.
// Only an internal error offers that: a file that cannot be found, read or written is told
// with OK alone.
class ErrorReporter {
public:
    ErrorReporter(const QString& fileAccessed, OperatorPrompts& prompts);

    // Called when the operator answers No: unload every window and end the program. The main
    // window registers it; until then the program simply ends.
    void setShutdownHook(std::function<void()> hook) { shutdownHook_ = std::move(hook); }

    void ReportError(int16_t errNumber, const QString& procName, const QString& description);
    // With the standard description of the number.
    void ReportError(int16_t errNumber, const QString& procName);

    // A file the operator saves could not be written: an OK-only box naming the file and the
    // cause. A disk that is full or a folder that is gone is no internal error, so nothing
    // offers to end the program.
    void ReportSaveFailure(const QString& path, WriteFailure why);
    // The default files could not all be put in the data folder at start-up: the same box, with
    // the first file that could not be written and a word that the next start tries again.
    void ReportSeedFailure(const QString& path, WriteFailure why);
    // After such a seed: one box that says what the program starts without (the default files
    // the folder lacks, the machine setup, the encoder read-out). The files it names are not
    // reported again as not found when the start-up looks for them.
    // `failedPath` and `why`, when given, name the file the seed could not write: the one box
    // begins with it, so that a failed seed is told once.
    void ReportSeedShortfall(const QString& dataFolder, const QStringList& missingFiles,
                             const QStringList& missingPaths, bool setupLost, bool encoderLost,
                             const QString& failedPath = {},
                             WriteFailure why = WriteFailure::Other);

private:
    void shutDown();

    const QString& fileAccessed_;
    OperatorPrompts& prompts_;
    std::function<void()> shutdownHook_;
    // Files already named as missing, cleaned paths.
    QStringList toldMissing_;
};
