#pragma once

#include "mainwindow/ProgramFileCommands.h"
#include "mainwindow/ProgramFileReader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <QString>

class ErrorReporter;
class InterfaceLock;
class MetaCommandReader;
class OperatorPrompts;
class ProgramView;
class StatusSink;
struct MachineSettings;
struct MachineState;
struct PartSetup;
struct ProgramText;
struct RunState;

// The file name after the path's last "\" or "/"; a name ending in "DXF" (any letter case) is
// cut before its first ".".
QString shortFileName(const QString& path);

// Keeps the part program's two copies, the editor text and the numbered line list, in step
// with each other and with the program file.
class ProgramLoader {
public:
    // An emptied program puts the run's end-of-program flag and the machine's distance and
    // arc-centre modes back to their start values.
    ProgramLoader(ProgramText& program, PartSetup& part, MachineSettings& settings,
                  MachineState& machine, RunState& run, QString& fileAccessed, ProgramView& view,
                  StatusSink& status, InterfaceLock& lock, MetaCommandReader& meta,
                  ProgramFileCommands& commands, OperatorPrompts& prompts, ErrorReporter& errors);

    // Loads ProgramPath into the line list, and into the editor unless skipDispLoad is
    // non-zero. Returns 0, or the error number when the file cannot be read; the caller
    // reports it. The file is read whole before anything changes, so a failed read leaves the
    // editor, the line list and the program's name as they were.
    int16_t load2(int16_t skipDispLoad);
    // As load2 for another file: ProgramPath becomes `path` only once it has loaded.
    int16_t loadFile(const QString& path, int16_t skipDispLoad);

    void AddProgramLine(int32_t& capacity);
    void NewProgram(int16_t& lineEdited, int32_t& capacity);

    // False when the file could not be written; the failure has been reported.
    bool Save2(int16_t reload);
    enum class SaveOutcome { NothingToSave, Saved, Failed };
    SaveOutcome SaveCurrentProgram(int16_t reload);
    // True only when the editor text was really written: a cancelled or failed Save As and a
    // failed write leave the program unsaved. A save the operator asked for (InPlace 0) first
    // asks ConfirmStorableText.
    bool SmartSave(int16_t inPlace);

    // A program file keeps the Windows-1252 character set, which writes "?" for any other
    // character. When the text holds one, the operator is told the first line that does and
    // asked whether to save all the same; true when there is none or the answer is Yes.
    bool ConfirmStorableText(const QString& text);

    void ShowProgramName();
    void ExtractFilename(const QString& aFile);

    // The main window's flag handed to every meta-command line: the tool question is asked
    // once per load sequence. The recent-file command clears it.
    bool ToolPromptShown = false;

private:
    int16_t loadFrom(const QString& path, int16_t skipDispLoad);
    void fillProgramLines(const QStringList& lines);

    ProgramText& program_;
    PartSetup& part_;
    MachineSettings& settings_;
    MachineState& machine_;
    RunState& run_;
    QString& fileAccessed_;
    ProgramView& view_;
    StatusSink& status_;
    InterfaceLock& lock_;
    MetaCommandReader& meta_;
    ProgramFileCommands& commands_;
    OperatorPrompts& prompts_;
    ErrorReporter& errors_;
    QString lastParsedText_;
    std::optional<ParsedProgram> lastParsed_;
    // The line list as filled from lastParsed_.
    struct FilledLines {
        QStringList lines;
        int32_t count = 0;
        int32_t capacity = 0;
        bool standsIn(const ProgramText& program) const;
    };
    std::optional<FilledLines> lastFilled_;
};

// True for a title under which the program has no file of its own: empty, "<UNTITLED>",
// "UNTITLED.TMP" or "AUTORUN.TMP" (any case, blanks ignored).
bool isNoUserFileTitle(const QString& title);
