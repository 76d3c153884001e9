#pragma once

#include "settings/RunState.h"

#include <cstdint>
#include <functional>
#include <optional>

class Clock;
class CommandLayer;
class ControllerServices;
class EventPump;
class MachineServices;
class RunControls;
struct ControllerLink;
struct MachineSettings;
struct MachineState;

// The work of the pause box and of the threading-abort box, without their widgets: the hold and
// release sent to the board, the shield pause's spindle, the run record's single-step choice and
// box position, the stop that ends the run, and the watch on the board's pause and abort flags.
class PauseControl {
public:
    struct Records {
        RunState& run;
        MachineState& machine;
        ControllerLink& link;
        const MachineSettings& settings;
    };
    struct Services {
        CommandLayer& commands;
        // ">50" (2) and ">190" (3) read from the board.
        std::function<int16_t(int16_t which)> queryControllerFlag;
        ControllerServices& controller;
        MachineServices& machine;
        // Waits up to the seconds given until the axes stand still.
        std::function<bool(float timeout, bool allowEvents)> waitForMotorsToStop;
        RunControls& window;
        std::function<void()> updateOutputButtons;
        EventPump& pump;
        Clock& clock;
    };
    PauseControl(Records records, Services services) : r_(records), s_(std::move(services)) {}

    // How the box is laid out for the pause that opened it.
    enum class Kind { Program, ManualMove, Shield };
    // The box's load: the board held (or, for a shield pause, the spindle stopped) and the axes
    // waited for. The check boxes start from the run record.
    Kind Open();
    // The board was lost (and the operation stopped) while the box opened: it is not shown.
    bool lostAtOpening() const { return lostAtOpening_; }
    // A pause asked for while the board owes a late reply (taken in that read's event turn, a
    // silent board): the box's hold and its look at the board would wait behind that reply, and
    // a board that does not answer cannot be held. The pause is the box's Stop at once instead,
    // and no box shows: the operation ended, the serial drive stopped, and the board's "Q"
    // leaves as soon as the read is over. True when it was.
    bool StopWhileReplyOverdue();
    bool cannedCycleSingleStep() const;
    bool skipComments() const;
    // Where the last box stood when Continue or Step was pressed (twips); 0, 0 for none.
    struct Place {
        int32_t left = 0, top = 0;
    };
    Place boxPlace() const;

    // What the operator leaves in the box when answering.
    struct Answer {
        int32_t left = 0, top = 0; // twips
        bool cannedCycleSingleStep = false;
        bool skipComments = false;
    };
    void Continue(const Answer& answer);
    void Step(const Answer& answer);
    // "Stop Program" (programStop) or "Abort" of a manual move; also the close box.
    void Stop(bool programStop);

    // The 100 ms watch of the board while the box is open.
    enum class Tick { StayOpen, Released, Aborted };
    Tick Timer();
    // Every way the box closes ends here.
    void Unload();

    // The OK of the threading-abort box: the run ends.
    void AbortOk();

private:
    bool machineMode() const;
    bool rx720() const;
    bool contourBlockOpen() const;
    void send(const char* cmd);
    void resume(const Answer& answer, int16_t singleStep);
    void restartShieldSpindle();
    void endRun();

    Records r_;
    Services s_;
    int16_t spindleAtOpening_ = 0;
    double openedAt_ = 0;
    bool lostAtOpening_ = false;
    bool holding_ = false; // the box opened and has not closed: the link's hold is ours
    std::optional<LineRun> line_; // the line the box opened in
};
