#pragma once

#include "mainwindow/ProgramFileCommands.h"
#include "settings/MessageTexts.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <QString>

class AppPaths;
class ErrorReporter;
class FileDialog;
class OperatorPrompts;
class ProgramLoader;
class ProgramView;
class ProgramWindowLaunchers;
class RecentFilesList;
struct MachineState;
struct ProgramText;
struct RunState;
struct ToolTable;

// What the file commands use of the main window besides the editor and the program label.
class FileCommandView {
public:
    virtual ~FileCommandView() = default;
    // Caption of the caret line box `lblLineStat`.
    virtual void setLineStatCaption(const QString& caption) = 0;
    virtual void focusEditor() = 0;
    // Rescales and redraws the lathe picture for an empty program.
    virtual void redrawForNewProgram() = 0;
    // Offers to restore the drawing of a newly opened program ("Restore Graphics?").
    virtual void restoreGraphics() = 0;
};

// Where the common Open/Save dialog starts and which name it offers; kept between uses.
struct CommonDialogState {
    QString InitDir;
    QString FileName;
};

// The File menu's commands and the other ways a program file reaches the editor.
class ProgramFiles {
public:
    // An opened program starts with absolute distances, relative arc centres (machine) and the
    // runner's current line on its first line.
    ProgramFiles(ProgramText& program, ToolTable& tools, MachineState& machine, RunState& run,
                 QString& fileAccessed, const AppPaths& paths, ProgramView& view,
                 FileCommandView& commandView, ProgramLoader& loader, RecentFilesList& recent,
                 OperatorPrompts& prompts, FileDialog& dialog, ProgramWindowLaunchers& launchers,
                 ErrorReporter& errors);

    void setLaunchers(ProgramWindowLaunchers& launchers) { launchers_ = &launchers; }
    // The operator texts filled at start-up; until then their standard form.
    void setMessageTexts(const MessageTexts& messages) { messages_ = &messages; }

    // True when the program in the editor may be replaced. A Yes whose save is cancelled or
    // fails counts as Cancel, so no edits are lost.
    bool ConfirmDiscardProgram();

    void New();
    // Also the silent reload that saving asks for (ProgramText::SilentReload = 1).
    void Open();
    void Close();
    void Save();
    ProgramFileCommands::SaveAsResult SaveAs();
    // The recent-file item n (1 to 9).
    void OpenRecent(int16_t n);
    // Opens the file without any question and without a recent-files entry (dropped files, the
    // command line). Returns 0, or the error number when it could not be read; then nothing
    // has changed and the caller decides whether to report it.
    int16_t OpenProgramFile(const QString& path);
    void ImportDxf();
    void Print();

    // The program's save question of an exit. True when the operator cancels the exit; a Yes
    // whose save is cancelled or fails also keeps the program running.
    bool ConfirmExitProgram();

    // What every newly opened program starts with: unedited and saved, absolute distances,
    // relative arc centres, the current line at its first line (0 when it has none).
    void afterProgramOpened();

    // Tools 1 to 99 no longer marked as used by the program.
    void ClearToolsUsed();

    CommonDialogState& dialogState() { return dialog_state_; }
    // The folder `CNC` in the program folder, or the program folder when there is none.
    QString defaultDialogFolder() const;

    static constexpr const char* kExitNotSavedMessage =
        "Part Program not saved! Do you wish to Save now?";

private:
    std::optional<QString> showDialog(bool save, const QString& filter);
    // "<UNTITLED>" for the file untitled.tmp, else the short name in upper case.
    QString captionForShortName() const;
    void markUnnamedTextUnsaved();
    const MessageTexts& messages() const;

    ProgramText& program_;
    ToolTable& tools_;
    MachineState& machine_;
    RunState& run_;
    QString& fileAccessed_;
    const AppPaths& paths_;
    ProgramView& view_;
    FileCommandView& commandView_;
    ProgramLoader& loader_;
    RecentFilesList& recent_;
    OperatorPrompts& prompts_;
    FileDialog& dialog_;
    ProgramWindowLaunchers* launchers_;
    ErrorReporter& errors_;
    const MessageTexts* messages_ = nullptr;
    CommonDialogState dialog_state_;
};
