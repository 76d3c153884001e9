#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class OperatorPrompts;

// The one road by which unexpected failures reach the operator. A procedure that fails passes
// its error number, its own label ("frmMain.RedrawLatheScreen ( )", "ConvertAll ( )") and the
// description, then goes on with its next step unless the operator chose to end the program.
class ErrorReporter {
public:
    ErrorReporter(const QString& fileAccessed, OperatorPrompts& prompts);

    // Called when the operator answers No: unload every window and end the program. The main
    // window registers it; until then the program simply ends.
    void setShutdownHook(std::function<void()> hook) { shutdownHook_ = std::move(hook); }

    void ReportError(int16_t errNumber, const QString& procName, const QString& description);
    // With the standard description of the number.
    void ReportError(int16_t errNumber, const QString& procName);

private:
    void shutDown();

    const QString& fileAccessed_;
    OperatorPrompts& prompts_;
    std::function<void()> shutdownHook_;
};
