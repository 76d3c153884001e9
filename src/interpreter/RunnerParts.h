#pragma once

#include <cstdint>
#include <QString>

class Clock;
class CommandLayer;
class ControllerServices;
class ErrorReporter;
class EventPump;
class MachineServices;
class OperatorPrompts;
class ProgramHost;
class RunDialogs;
class RunWindow;
class StatusSink;
struct ControllerLink;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct PartSetup;
struct SpindleDriveLink;
struct ProgramText;
struct RunState;
struct ToolTable;

// The records and services shared by the runner, the M codes and the subprogram code.
struct RunnerParts {
    RunState& run;
    InterpreterState& interp;
    MachineState& machine;
    const MachineSettings& settings;
    PartSetup& part;
    const ToolTable& tools;
    ProgramText& program;
    ControllerLink& link;

    OperatorPrompts& prompts;
    EventPump& pump;
    Clock& clock;
    StatusSink& status;
    ErrorReporter& errors;

    ProgramHost& host;
    RunWindow& window;
    RunDialogs& dialogs;
    MachineServices& machineServices;
    ControllerServices& controller;
    CommandLayer& commands;

    // The program folder: the run copy, "work.tmp", "untitled.tmp" and the "cnc" folder of
    // subprogram files live there.
    QString appFolder;
    // The serial spindle drives' links: a drive given up over a fault stays the set-up's drive
    // in a stopped run's record.
    const SpindleDriveLink* drive = nullptr;
};

// Shared small rules.
namespace runner {
// "System Message" box with the exclamation icon and an OK button.
void warn(OperatorPrompts& prompts, const QString& text);
bool isCard(const MachineSettings& settings, const char* upperName);
// Whole seconds and exact seconds since midnight of the clock's wall time.
int32_t wholeSecondsOfDay(const Clock& clock);
float secondsOfDay(const Clock& clock);
} // namespace runner
