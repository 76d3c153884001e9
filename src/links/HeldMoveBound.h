#pragma once

#include "links/ControllerLink.h"
#include "platform/Clock.h"

#include <optional>
#include <QString>

// A move the board says it still has ("$1") while its counters stand and it reports no hold of
// its own (its pause input or a feed hold, which the operator holds and lets go) is a board that
// does not move: no wait on it may last for ever unseen. Every wait that asks the board whether
// it still has a move keeps one of these and ends once the same reading has stood so for
// kSeconds of the board's time (the program's clock), whereupon the board is stopped, the
// position taken from its counters and the operator told (heldMoveText).
//
// 20 s: a drive slow to take its first steps stands a second or two, and a threading pass waits
// for the spindle's index, one turn at most, 1.2 s at 50 rpm; a board that has not moved after
// ten times that will not move on its own. Any change of the reading starts the bound again.
// Given the operator's hold (the link's), the bound counts only time in which the operator did
// not hold the move either: while the pause box is open, and once more when it closes, it starts
// again, however long the box stood.
class HeldMoveBound {
public:
    static constexpr double kSeconds = 20.0;

    explicit HeldMoveBound(Clock& clock) : clock_(clock) {}
    HeldMoveBound(Clock& clock, const OperatorHold& hold)
        : clock_(clock), hold_(&hold), holdsEnded_(hold.Ended) {}

    // The board still has the move, reports no hold of its own and its counters read `reading`
    // (its counter reply): true once that same reading has stood for kSeconds.
    bool stood(const QString& reading) {
        const double now = clock_.seconds();
        if (operatorHeld() || !since_ || reading != reading_) {
            since_ = now;
            reading_ = reading;
            return false;
        }
        return now - *since_ >= kSeconds;
    }
    // The counters moved, the board said the move is over, or it holds the move itself.
    void restart() { since_.reset(); }
    // Whether the operator holds the move now or ended a hold since this was last asked.
    bool operatorHeld() {
        if (!hold_)
            return false;
        const bool held = hold_->Open > 0 || hold_->Ended != holdsEnded_;
        holdsEnded_ = hold_->Ended;
        return held;
    }

private:
    Clock& clock_;
    const OperatorHold* hold_ = nullptr;
    uint32_t holdsEnded_ = 0;
    std::optional<double> since_;
    QString reading_;
};

// The box that tells a move stopped so; `run`: a program or a typed line, not a manual move.
inline QString heldMoveText(bool run) {
    return QStringLiteral("The controller holds the move but has not moved for %1 seconds. ")
               .arg(static_cast<int>(HeldMoveBound::kSeconds)) +
           (run ? QStringLiteral("The program is stopped.") : QStringLiteral("The move is stopped."));
}
inline QString heldMoveTitle() { return QStringLiteral("Controller"); }
