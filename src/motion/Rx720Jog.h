#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <QString>
#include <set>

struct ControllerLink;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct RunState;
struct ToolTable;
class BoardCommands;
class OperationGuard;
class Clock;
class ControllerCommandLayer;
class EventPump;
class LinkStartup;
class MachineWait;
class OperatorPrompts;
class PathPlotter;
class PositionDisplay;
class StatusSink;
class StepConversion;

// The controls of the jog window that jogging reads and sets.
class JogPanel {
public:
    virtual ~JogPanel() = default;
    // 0 Free Form, 1 to 6 a measured distance.
    virtual int distanceChoice() const = 0;
    virtual void selectDistance(int choice) = 0;
    // Feed (true) or Rapid (false). Selecting sends nothing by itself.
    virtual bool feedSelected() const = 0;
    virtual void selectFeed(bool feed) = 0;
    virtual QString distanceText(int n) const = 0; // n 1 to 6
    virtual void setDistanceText(int n, const QString& text) = 0;
    virtual QString feedText() const = 0;
    virtual void setFeedText(const QString& text) = 0;
    virtual void setArrowsEnabled(bool enabled) = 0;
};

// The program's editor, as the position log and the tool meta-commands write to it.
class JogEditor {
public:
    virtual ~JogEditor() = default;
    virtual QString editorText() const = 0;
    virtual void setEditorText(const QString& text) = 0;
    // One change of the text, from the text as it stands when the change is made. An editor
    // whose program may not change now (a run carries it out) keeps the change until it may.
    virtual void edit(const std::function<QString(const QString&)>& change) {
        setEditorText(change(editorText()));
    }
};

// The main window's buttons that the jog window presses for the operator.
class JogMainWindow {
public:
    virtual ~JogMainWindow() = default;
    virtual void clickSpindle() = 0;
    virtual void clickCoolant() = 0;
    virtual void initAsStartPosition() = 0;
    virtual void returnToolToStart() = 0;
};

// What the jog window remembers between openings for as long as the program runs; none of it
// goes to the setup file.
struct JogMemory {
    float JogFeedRate = 0;          // the feed of the last feed jog, per minute
    int16_t JogDistanceChoice = 0;  // 0 Free Form, else the measured distance
    bool MoveToPointAtFeed = false; // Feed (not Rapid) was selected
    bool JogMeasuredMode = false;   // Free Form was not selected
    bool SkipDistanceCheck = false; // the operator cancelled the large-distance question
};

// The RX720 jog window's work without its widgets: free-form and measured jogs by mouse and
// key, their speed, the polls that follow a jog to its end, counter zeroing, the turret
// buttons, the tool offsets captured at the current position with the meta-command lines that
// record them, the position log, and what the window restores and stores at opening and
// closing.
class Rx720Jog {
public:
    struct Records {
        MachineSettings& settings;
        MachineState& machine;
        ControllerLink& link;
        ToolTable& tools;
        const InterpreterState& interp;
        // The one operation at a time: each jog, zeroing and turret move of the window claims
        // it for as long as it runs, so that none starts inside another, nor inside the return
        // to start or init as start the window's buttons run.
        OperationGuard& operations;
        // The program's run: an axis zeroed gives up its stopped run (that frame is gone), and its
        // stops (the close box, an end request, any stop of the program) end a turret button's
        // turn as the window's own Exit does. None: no run to give up, and only Exit stops a turn.
        RunState* run = nullptr;
    };
    struct Services {
        ControllerCommandLayer& commands;
        BoardCommands& board;
        LinkStartup& replies; // reads the pending counter reply
        StepConversion& steps;
        PositionDisplay& counters;
        PathPlotter& plotter;
        OperatorPrompts& prompts;
        StatusSink& status;
        Clock& clock;
        EventPump& events;
        JogEditor& editor;
        // Waits up to the seconds given for the turret's axis to stand still, as `turn` waits:
        // the window's events let through, and a stop since the turret button's press ends it at
        // once, before the board is asked anything more.
        std::function<void(float timeout, const MachineWait& turn)> waitForTurretToStop;
        // The tool offset dialog with its tag "X" or "Z": the operator picks a tool whose
        // offset becomes the current machine position.
        std::function<void(const QString& tag)> captureToolOffset;
    };
    Rx720Jog(Records records, Services services) : r_(records), s_(std::move(services)) {}

    JogMemory& memory() { return memory_; }

    // ---- opening and closing
    // The window's load. False when the RX720 link is not open: the window closes at once.
    bool Load(JogPanel& panel);
    // Exit: the jog stopped and ended on the board, the status idle, the meta-command question
    // after an offset capture.
    void Exit();
    // The question after M66 when the spindle or coolant differs from the opening, while the
    // program still runs; false keeps the window open.
    bool ConfirmClose();
    // Stores the remembered settings and distances, and puts the machine position back.
    void Unload(const JogPanel& panel);

    // ---- jogging
    // A left-button press on an arrow: axis 'X' or 'Z', direction +1 or -1. Returns once the
    // jog has ended; the button's release comes through MouseUp meanwhile.
    void MouseDown(JogPanel& panel, char axis, int direction);
    void MouseUp() { mouseHeld_ = false; }
    // A key press with its Windows key code, the Shift mask (1 Shift, 2 Ctrl, 4 Alt), the scan
    // code of the jog-key table (0 when the key cannot be a jog key) and the window system's
    // time stamp of the event (0 when it has none). Repeats of a held key come here too: those
    // marked autoRepeat, a press of a key already down, and a press with the time stamp of the
    // same key's release just before it (the release-press pair some systems make of a repeat,
    // whose halves a busy machine may deliver apart). Only a real press starts a jog. True when
    // the key was the window's own and is done with: a jog key (jogged, or its repeat
    // swallowed), X or Z zeroing, Ctrl+X or Ctrl+Z, L, the speed keys (+, =, -) and Alt+1 to 6.
    // False for any other key, which the control with the focus may still take.
    bool KeyDown(JogPanel& panel, int keyCode, int shift, int16_t scanCode, bool autoRepeat = false,
                 uint64_t time = 0);
    // A key's release with its time stamp (not one marked as part of a repeat): a key jog runs
    // until the real release comes, the focus goes or the link closes.
    void KeyUp(int16_t scanCode, uint64_t time = 0);
    // The window lost the focus: whatever was held counts as released.
    void FocusLost();
    // Rapid selected (its option clicked, or the window opening).
    void SendRapidSpeed(bool allowEvents);
    // The Rapid option clicked: its speed is sent unless an operation is under way, whose
    // next move would take it.
    void RapidSelected();
    // The feed box as the jog speed along one axis.
    void SetJogFeed(const JogPanel& panel, char axis);
    bool CheckJogFeed(JogPanel& panel);
    // True when the operator chose to skip the jog.
    bool ConfirmLargeJog(const JogPanel& panel);
    // The move of one jog: "X+", "Z-", ... for free form, "TX+", ... for a measured distance.
    // False when a measured distance box holds no number as a whole (nothing is sent).
    bool SendJogString(const JogPanel& panel, const QString& jogText);
    // Polls the counters until the jog has ended (see the rules in the source).
    void RX720Jog_Count(bool cWait, bool vWaitToStart);
    bool keyJogActive() const { return keyJogActive_ != 0; }

    // ---- the other buttons and keys
    void RevLock();
    void AdvanceTool();
    // The position as a line of the program, with its comment and line end.
    QString PositionLogLine() const;
    void LogPosition();
    void WriteToolMetaCommands();
    bool offsetsChanged() const { return offsetsChanged_; }
    // The turret buttons shown: reverse lock and advance.
    bool revLockShown() const;
    bool advanceShown() const;

private:
    bool rx720Open() const;
    // A jog box's whole text as a number; one that is none (a decimal comma, say) is named in a
    // box and nothing is sent from it.
    bool boxHoldsNumber(const QString& field, const QString& text);
    void stopJog();
    void zeroAxis(const QString& axis);
    // A turret button's press: the wait of its turn, stopped from then on by the window's Exit
    // or any stop of the run's record. Once it is, the turn is the stop's, and nothing more of
    // it goes to the board.
    MachineWait turnWait();
    // False when a stop came before the move could be sent.
    bool turretMove(int32_t steps, const MachineWait& turn);
    bool lockMove(int32_t lock, const MachineWait& turn);
    struct JogKey {
        int16_t scan;
        char axis;
        char sign;
    };
    // The jog key of a scan code, if it is one.
    std::optional<JogKey> jogKeyOf(int16_t scanCode) const;

    Records r_;
    Services s_;
    JogMemory memory_;
    std::array<int32_t, 5> lastCounters_{};
    int16_t keyJogActive_ = 0;
    // A jog's end is being waited for; a move the board holds lets the window's events through
    // meanwhile, and no other jog may start inside it.
    bool following_ = false;
    bool loading_ = false;
    // Exits so far: a turret turn that Exit stopped does not go on with its lock-back.
    int exits_ = 0;
    bool offsetsChanged_ = false;
    std::array<float, 100> xOffsetAtOpen_{}, zOffsetAtOpen_{};
    int16_t spindleAtOpen_ = 0, coolantAtOpen_ = 0;
    bool mouseHeld_ = false;
    bool keyHeld_ = false;
    int16_t heldScan_ = 0;
    // The jog keys down as the window saw them; a key held as the focus went stays down until
    // its release comes, so its repeats start nothing.
    std::set<int16_t> keysDown_;
    // The last release of a jog key: a press with its time stamp is that key's repeat.
    int16_t releasedScan_ = 0;
    uint64_t releasedAt_ = 0;
};
