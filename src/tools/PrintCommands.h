#pragma once

#include "tools/PrintLayouts.h"

#include <QString>

class AppPaths;
class Clock;
class ErrorReporter;
class EventPump;
class OperatorPrompts;
class PrintOutput;
class StatusSink;
class ToolPathPicture;
struct ProgramText;

// The print window's two commands without the window: print and preview the program file and
// the tool-path picture.
class PrintCommands {
public:
    struct Ports {
        const ProgramText& program;
        QString& fileAccessed;
        StatusSink& status;
        ErrorReporter& errors;
        OperatorPrompts& prompts;
        EventPump& pump;
        Clock& clock;
        const AppPaths& paths;
        const ToolPathPicture& picture;
        PrintOutput& output;
    };
    // What the window does once a command is over.
    enum class After { Unload, Hide, StayOpen };

    // The file the tool-path picture is saved to in the program folder.
    static constexpr const char* kPictureFile = "scrnpic.bmp";
    static constexpr const char* kPrintProcedure = "frmPrintDialog.cmdPrint_Click ( )";
    static constexpr const char* kPreviewProcedure = "frmPrintDialog.cmdPrnPreview_Click ( )";

    explicit PrintCommands(Ports ports);

    // Prints the layout with the listing at the size of the font size text. A cancelled
    // printer dialog ends the command with the window left open.
    After cmdPrint(PrintLayout layout, const QString& fontSizeText);
    // Shows the layout in the preview.
    After cmdPrnPreview(PrintLayout layout, const QString& fontSizeText);

    // The line heights pages are laid out with: the font system's unless replaced.
    void setLineHeight(PageBuilder::LineHeight lineHeight) { lineHeight_ = std::move(lineHeight); }

private:
    PrintContent gatherContent(PrintLayout layout, const QString& fontSizeText,
                               const QString& procedure);
    QImage savedPicture(const QString& procedure);
    QStringList programLines(const QString& procedure);
    void setStatus(const QString& text);

    Ports p_;
    PageBuilder::LineHeight lineHeight_;
    bool busy_ = false;
};
