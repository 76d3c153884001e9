#pragma once

#include <QString>

class AppPaths;
class OperatorPrompts;
struct AppState;

// Shows the PDF manual at a page.
class ManualViewer {
public:
    virtual ~ManualViewer() = default;
    // Opens the file at `page` (counted from 1) in a maximised window and returns without waiting;
    // false when the file cannot be shown.
    virtual bool showManual(const QString& path, int page) = 0;
};

// The help formats the manual replaced: an HTML Help file and a WinHelp file.
class OlderHelpViewer {
public:
    // HTML Help commands: table of contents, index.
    static constexpr int kHtmlHelpContents = 1;
    static constexpr int kHtmlHelpIndex = 2;
    // WinHelp commands: contents, help topics finder.
    static constexpr int kWinHelpContents = 3;
    static constexpr int kWinHelpFinder = 11;

    virtual ~OlderHelpViewer() = default;
    // Each returns false when the file could not be shown.
    virtual bool showHtmlHelp(const QString& path, int command) = 0;
    virtual bool showWinHelp(const QString& path, int command) = 0;
};

// No viewer for the older formats exists on this platform.
class NoOlderHelpViewer final : public OlderHelpViewer {
public:
    bool showHtmlHelp(const QString&, int) override { return false; }
    bool showWinHelp(const QString&, int) override { return false; }
};

// The Help menu's Contents and Search commands: the manual first, then the older help files.
class HelpCommands {
public:
    static constexpr const char* kManualFile = "kvorn_manual.pdf";
    static constexpr const char* kHtmlHelpFile = "kvorn.chm";
    static constexpr const char* kWinHelpFile = "kvorn.hlp";
    // Where the question about the missing reader sends the operator for one.
    static constexpr const char* kReaderDownloadAddress = "https://okular.kde.org/download/";

    HelpCommands(const AppState& app, const AppPaths& paths, ManualViewer& manual,
                 OlderHelpViewer& older, OperatorPrompts& prompts);

    // Shows the manual: "Contents" at its contents page, any other topic at its first page.
    // True when it is shown.
    bool ShowPdfHelp(const QString& topic);
    // Help > Contents and the toolbar's Help button: asks before falling back to older help.
    void HelpContents();
    // Help > Search: falls back to older help without asking.
    void HelpSearch();

    // The question shown when the manual cannot be displayed.
    static QString readerQuestion();

private:
    void showOlderHelp(int htmlHelpCommand, int winHelpCommand);
    QString existingFile(const char* name) const;

    const AppState& app_;
    const AppPaths& paths_;
    ManualViewer& manual_;
    OlderHelpViewer& older_;
    OperatorPrompts& prompts_;
};
