#pragma once

#include "platform/OperatorPrompts.h"

#include <QString>

class ControllerServices;
class FormRegistry;
class SpindleDrives;
struct ControllerLink;
struct MachineSettings;
struct MachineState;
struct RunState;
struct SpindleDriveLink;

// The steps of an exit that the runner, motion, the file commands, the default setup and the
// main window itself own.
class ShutdownSteps {
public:
    virtual ~ShutdownSteps() = default;
    // The operation under way stopped as the operator's Stop stops it: the board first, then
    // its counters, then the outputs off; the run flag cleared, the progress bar hidden.
    virtual void StopOperation() = 0;
    // The runner's question before a run, "Tool not at start. Auto return to start?", acted on
    // as before a run.
    virtual void CheckToolAtStart() = 0;
    // Spindle drive stopped, outputs 1 to 8 off, output flags cleared.
    virtual void AllOutputsOff() = 0;
    // The program's save question of an exit; true when the operator cancels the exit.
    virtual bool ConfirmExitProgram() = 0;
    // The pointer file and the current setup file written; a name the pointer file cannot give
    // the next start is told, and the pointer file stays as it was.
    virtual void SaveDefaults() = 0;
    // The runner's reset after a stop or a cancel.
    virtual void ResetAfterStop() = 0;
    // The main window's place and size stored.
    virtual void StorePlacement() = 0;
    // The recent-files list written.
    virtual void SaveMRUList() = 0;
};

// A machine operation is under way: a run or a typed line, an operation that holds the one
// claim (lent to a window of its own or not), or a manual operation.
bool OperationUnderWay(const RunState& run);

// How the program ends: the exit checks that leave the machine safe and ask the two save
// questions, the unloading of every other window and the main window's own unload. The main
// window keeps the two flags (`mblnUnloading`, `ExitCancelled`) that others read.
class ShutdownSequence {
public:
    struct Records {
        MachineSettings& settings;
        MachineState& machine;
        RunState& run;
        ControllerLink& link;
        SpindleDriveLink& spindle;
    };
    struct Flags {
        bool& unloading;     // mblnUnloading of the main window
        bool& exitCancelled; // ExitCancelled of the main window
    };

    ShutdownSequence(Records records, Flags flags, ControllerServices& controller,
                     SpindleDrives& drives, ShutdownSteps& steps, OperatorPrompts& prompts,
                     FormRegistry& forms);

    static constexpr const char* kSaveDefaultsQuestion =
        "  System parameters have changed!  Save as default? ";

    // An operation under way stopped, the machine made safe (the spindle stopped), then the two
    // save questions, then the links closed; true when the operator cancels the exit. A cancel
    // leaves the machine stopped and its links open.
    bool PrepareExit();
    // The settings question; its answer (AnswerYes, AnswerNo or AnswerCancel).
    MsgAnswer AskSaveDefaults();
    // Unloads every loaded window except "frmMain", the last loaded first. A call made while
    // one runs returns at once. The argument is not used.
    void UnloadAllForms(const QString& windowName = QStringLiteral(" "));

    // The main window is asked to close: true when the exit is cancelled and it stays open.
    bool QueryUnload();
    // The main window goes: its place and the recent-files list are stored.
    void Unload();
    // The error reporter's end of the program: every window unloaded, the exit checks asked
    // like any exit; when they are cancelled nothing of the window is stored. The caller ends
    // the program in either case.
    void ShutDownAfterError();

private:
    void stopSpindleDrive();
    void closeSpindleDrive();
    bool cancel();

    Records r_;
    Flags flags_;
    ControllerServices& controller_;
    SpindleDrives& drives_;
    ShutdownSteps& steps_;
    OperatorPrompts& prompts_;
    FormRegistry& forms_;
    bool unloadingForms_ = false;
};
