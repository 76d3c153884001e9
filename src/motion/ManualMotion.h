#pragma once

#include <array>
#include <cstdint>

struct ControllerLink;
struct MachineSettings;
struct MachineState;
class Clock;
class CommandLayer;
class EventPump;
class LinkStartup;
class OperatorPrompts;
class PositionDisplay;

// What the manual windows use to follow the RX720 while it moves by their command.
struct CounterPolling {
    ControllerLink& link;
    MachineState& machine;
    CommandLayer& commands;
    LinkStartup& replies; // reads the pending reply (ProcessRX_Buf)
    PositionDisplay& counters;
    Clock& clock;
    EventPump& events; // let through while the board holds the move
    // Told when the board held a move without moving until the bound (none: nobody is told).
    OperatorPrompts* prompts = nullptr;
};

// Polls the RX720's counters ("e") until a jog or manual move has ended, showing the position on
// the main window's counters as it goes. With both flags false it polls once. With `waitToEnd` it
// returns after a run of polls without a change (7, 5 or 3 for a jog feed up to 0.5, up to 1 or
// above, per minute); with `waitToStart` those polls count only from the first change, or after
// 3 s. Standing counters prove no end: a move the board holds (its pause input, a feed hold)
// stands too, so the count then asks the board ("$") and, while it still has a move pending,
// goes on polling with the window's events let through (its Stop or Cancel still acts). A move
// the board keeps pending while its counters stand and it reports no hold of its own (">50") is
// held for HeldMoveBound::kSeconds of the board's time at most: then the board is stopped ("Q"),
// the position taken from its counters and the operator told, and the count returns false.
// `lastCounters` holds the status values 0 to 3 of the previous poll and is kept by the caller
// between calls.
bool Rx720JogCount(const CounterPolling& p, std::array<int32_t, 5>& lastCounters, float jogFeedRate,
                   bool waitToEnd, bool waitToStart);

// The velocity command of the top speed with its "V" reply, as a manual move at rapid sends it.
void SendRapidVelocity(const MachineSettings& settings, MachineState& machine,
                       CommandLayer& commands);
