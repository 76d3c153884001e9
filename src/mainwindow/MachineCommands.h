#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <QString>

enum class BoardNeed;

class CommandLayer;
class ControllerServices;
class InterfaceLock;
class MachineServices;
class MoveSink;
class OperatorPrompts;
class RunDialogs;
class SpindleDrives;
class StatusSink;
struct ControllerLink;
struct MachineSettings;
struct MachineState;
struct MessageTexts;
struct PartSetup;
struct RunState;
struct SpindleDriveLink;

// The main window's commands that move the machine outside a program's own lines: the
// Machine-mode check they start with, Retract Last Move and the abort of a threading pass by a
// key.
class MachineCommands {
public:
    struct Parts {
        MachineState& machine;
        RunState& run;
        OperatorPrompts& prompts;
        InterfaceLock& lock;
        StatusSink& status;
        ControllerServices& controller;
        MachineServices& motion;
        // The offline notice of the status display.
        std::function<void()> showOfflineMessage;
        // Selects the "Machine" option, whose handler switches the mode.
        std::function<void()> selectMachineMode;
        std::function<void()> updatePositionCounters;
        // What the threading abort needs besides.
        const MachineSettings& settings;
        const PartSetup& part;
        const MessageTexts& messages;
        SpindleDriveLink& spindle;
        SpindleDrives& drives;
        CommandLayer& commands;
        MoveSink& moves;
        RunDialogs& dialogs;
        const ControllerLink& link;
    };
    explicit MachineCommands(Parts parts) : p_(std::move(parts)) {}

    // 1 when a machine command may go on in Machine mode, 0 with the controller off line, no
    // value when the operator declines to switch to Machine mode.
    std::optional<int16_t> CheckProgMode();
    // The board's guard for the window's commands: false, with the operator told why not and
    // what to do, when the command may not send anything now (`refused`: what cannot be done).
    bool BoardAllows(BoardNeed need, const QString& refused);
    // Moves the machine back to where the last move started, after a limit stop for example.
    void RetractLastMove();
    // A key pressed during a threading pass: the spindle stopped, the controller halted, the tool
    // taken back across and then along to the start point, and the abort box shown. While the
    // board is late with a reply, the pause box's stop instead.
    void AbortThreadingPass();

private:
    Parts p_;
};
