#pragma once

#include <cstdint>
#include <QString>

class OperatorPrompts;

// The windows the File menu opens that other subsystems own: the DXF import and the print
// window. Until those exist, UnavailableWindowLaunchers says so.
class ProgramWindowLaunchers {
public:
    struct Result {
        int16_t errorNumber = 0; // 0 when the window opened (and, if modal, closed) normally
        QString description;
    };
    virtual ~ProgramWindowLaunchers() = default;
    // Shows the DXF import window modally over the main window. Error 364 means the window
    // closed itself while opening.
    virtual Result showDxfImport() = 0;
    // Shows the print window without making it modal.
    virtual void showPrintDialog() = 0;
};

class UnavailableWindowLaunchers final : public ProgramWindowLaunchers {
public:
    explicit UnavailableWindowLaunchers(OperatorPrompts& prompts) : prompts_(prompts) {}
    Result showDxfImport() override;
    void showPrintDialog() override;

private:
    OperatorPrompts& prompts_;
};
