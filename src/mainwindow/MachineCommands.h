#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class ControllerServices;
class InterfaceLock;
class MachineServices;
class OperatorPrompts;
class StatusSink;
struct MachineState;
struct RunState;

// The main window's commands that move the machine outside a program: the Machine-mode check
// they start with and Retract Last Move.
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
    };
    explicit MachineCommands(Parts parts) : p_(std::move(parts)) {}

    // 1 when a machine command may go on in Machine mode, 0 with the controller off line, no
    // value when the operator declines to switch to Machine mode.
    std::optional<int16_t> CheckProgMode();
    // Moves the machine back to where the last move started, after a limit stop for example.
    void RetractLastMove();

private:
    Parts p_;
};
