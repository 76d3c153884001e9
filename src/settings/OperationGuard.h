#pragma once

#include <cstdint>
#include <functional>

// One machine operation at a time. Every long operation yields to the event loop while it
// polls the board, so the operator's menus, toolbar buttons, keys and dialog buttons stay live
// inside it; any of them that starts an operation first takes the one claim, and is refused
// while someone else holds it, so nothing is ever started inside the operation under way or
// queued behind it on the board. Stop, Cancel, Abort and the pause box start nothing: they take
// no claim and always act.
//
// What an operation carries out of its own accord (a run's M06, M66's jog window, the homing a
// line asks for) belongs to it and takes no claim of its own; only the operator's entries do.
enum class OperationKind : int8_t {
    None,
    ProgramRun,  // Auto Run, Step, Continue
    TypedLine,   // a line accepted in the Interactive Command window
    Move,        // Move To Point, Retract Last Move
    Homing,      // start point, return to start, homing, limit sensors
    Jog,         // the jog window, from opening to closing
    Diagnostics, // the diagnostics window, from opening to closing
    ToolChange,  // the tool chest's turret buttons
    SetPosition, // Set New Position
};

class OperationGuard {
public:
    // True while an operation holds the claim and has not lent it out.
    bool underWay() const { return current_ != OperationKind::None && !lent_; }
    OperationKind current() const { return current_; }
    // Told after every change: a claim taken or given back, lent or taken back. The window
    // shows by it which entries are refused now. Empty: nobody is told.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    friend class OperationClaim;
    friend class OperationLend;
    void changed() const {
        if (listener_)
            listener_();
    }
    OperationKind current_ = OperationKind::None;
    bool lent_ = false;
    std::function<void()> listener_;
};

// Taken by an entry for as long as the operation it starts runs: owned only when no operation
// was under way (or the one under way has lent its claim). An entry whose claim is not owned
// starts nothing.
class OperationClaim {
public:
    OperationClaim(OperationGuard& guard, OperationKind operation)
        : guard_(guard), owned_(!guard.underWay()), was_(guard.current_), wasLent_(guard.lent_) {
        if (owned_) {
            guard_.current_ = operation;
            guard_.lent_ = false;
            guard_.changed();
        }
    }
    ~OperationClaim() {
        if (owned_) {
            guard_.current_ = was_;
            guard_.lent_ = wasLent_;
            guard_.changed();
        }
    }
    OperationClaim(const OperationClaim&) = delete;
    OperationClaim& operator=(const OperationClaim&) = delete;

    explicit operator bool() const { return owned_; }

private:
    OperationGuard& guard_;
    bool owned_;
    OperationKind was_;
    bool wasLent_;
};

// An operation that opens a window of its own (the jog window, from the menu or a program's
// M66) lends its claim to that window's buttons while the window is open: they may start one
// step at a time (a return to start, a turret turn), each claiming it in turn, and nothing
// starts inside a step.
class OperationLend {
public:
    explicit OperationLend(OperationGuard& guard) : guard_(guard), wasLent_(guard.lent_) {
        if (guard_.current_ != OperationKind::None) {
            guard_.lent_ = true;
            guard_.changed();
        }
    }
    ~OperationLend() {
        const bool was = guard_.lent_;
        guard_.lent_ = wasLent_;
        if (was != wasLent_)
            guard_.changed();
    }
    OperationLend(const OperationLend&) = delete;
    OperationLend& operator=(const OperationLend&) = delete;

private:
    OperationGuard& guard_;
    bool wasLent_;
};
