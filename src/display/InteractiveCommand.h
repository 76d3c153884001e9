#pragma once

#include <functional>
#include <QString>

struct InterpreterState;
struct MachineState;
struct ProgramText;
struct RunState;
class DecoderDisplay;
class ErrorReporter;
class PathPlotter;
class ProgramHost;

// What the interactive command needs of the run engine, without depending on it.
struct InteractiveCommandPorts {
    // The runner's RunInteractiveCommand: the typed text appended to the editor text, saved and
    // the program lines reloaded from it. False when the program could not be saved (the
    // operator has been told): nothing changed and the command does not run.
    std::function<bool(const QString& command)> runInteractiveCommand;
    // The line decoder's DecodeNC on the line in a2.
    std::function<void()> decodeLine;
    // The board stopped where it is, as the Stop button stops a run.
    std::function<void()> stopMotion;
    // After a stopped line has wound up: the stop sequence where the line's own path did not
    // reach it (the outputs off), and the program's position taken from the board's counters
    // (the run engine's ProgramStopper::WindUpStoppedLine).
    std::function<void()> windUpStop;
    // Whether the board takes a line now; when not, the operator has been told why, once.
    std::function<bool()> boardAllows;
    // The pause box opened as the operator's pause key opens it during a run: the board held,
    // and its Continue, Step and Stop answered from it.
    std::function<void()> showPause;
    // The status bar's text: the line while it is carried out, "Idle" once it is over.
    std::function<void(const QString& text)> showStatus;
};

// The rules of the "Interactive Command" window: one typed G-code line at a time is added to
// the program and executed at once, outside any program run.
class InteractiveCommand {
public:
    struct Parts {
        RunState& run;
        MachineState& machine;
        InterpreterState& interp;
        ProgramText& program;
        ProgramHost& host;
        PathPlotter& plotter;
        DecoderDisplay& display;
        ErrorReporter& errors;
        InteractiveCommandPorts ports;
    };
    explicit InteractiveCommand(Parts parts) : p_(std::move(parts)) {}

    static constexpr int kCommandLength = 65;

    // The window is loaded.
    void Load();
    // Accept with the text box's text; false when the window is to close (an empty command).
    // Refused, with nothing changed, while any operation is under way (its own line included).
    bool Accept(const QString& text);
    // Cancel and the close box. A command still executing (the window is live during its
    // move) is stopped where it is.
    void Cancel();
    // The window's Pause (its button and the Pause key): while a line is carried out, the pause
    // box holds it as it holds a run. Nothing happens between lines.
    void Pause();
    // A line is being carried out and can be paused.
    bool executing() const;

    // The text cut or padded to 65 characters, trailing blanks removed.
    static QString commandText(const QString& text);

private:
    Parts p_;
    // A command is being executed (Accept has not returned).
    bool executing_ = false;
};
