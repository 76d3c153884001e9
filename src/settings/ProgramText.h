#pragma once

#include <array>
#include <cstdint>
#include <QString>
#include <QStringList>

// The part program as the interpreter runs it, and what is known about its file. The editor
// holds the same program as text; the loader keeps the two and the file in step.
struct ProgramText {
    // Full path of the current program file; empty after New and Close. The runner and the
    // subprogram code point it at a temporary file for a while and put it back afterwards.
    QString ProgramPath;
    // File name part of the last path given to ExtractFilename.
    QString ShortFileName;
    // The program's name as the window shows it, normally upper case; empty, "<UNTITLED>",
    // "UNTITLED.TMP" and "AUTORUN.TMP" count as no user file.
    QString ProgramTitle;
    // True when the editor text is saved or was never changed.
    bool ProgramSaved = true;

    // Elements 1 to ProgramLineCount hold the program; element 0 exists and is not used. The
    // list's size is ProgramLineCapacity + 1 once it has storage, 0 while it has none.
    QStringList ProgramLines;
    int32_t ProgramLineCount = 0;
    int32_t ProgramLineCapacity = 10;

    // True while a program file is read; input that would act on the program is ignored.
    bool FileLoading = false;
    // 1 makes the Open command reload the current file without its dialog, once.
    int16_t SilentReload = 0;
    // True only while the Save command runs: the save then reloads nothing.
    bool NoReloadAfterSave = false;
    // The runner's Continue refuses while it is 1.
    int16_t LineEdited = 0;
    // True while a subprogram file has replaced the main program in memory; loads then leave
    // the shown name and the tested flag alone.
    bool SubFileLoaded = false;
    QString SavedProgramPath;
    // The text of the file last loaded into the line list, as it was read, and of the last
    // subprogram file a call loaded.
    QString LoadedText;
    QString SubFileText;

    QString FindWhatText;
    QString ReplaceWithText;
    // Recent files, places 1 to 9 (0 unused); an empty text is an empty place.
    std::array<QString, 10> RecentFiles;
    // The program lines shown in the editor during a run, slots 1 to 8 (0 unused).
    std::array<QString, 9> RunDisplayLines;
    int16_t LineWindowReset = 0;
};
