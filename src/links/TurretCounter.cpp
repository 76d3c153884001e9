#include "links/TurretCounter.h"

#include "links/ControllerCommandLayer.h"
#include "links/ControllerLink.h"
#include "links/HeldMoveBound.h"
#include "links/ReplyText.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"

#include <optional>
#include <QStringList>

namespace {
constexpr int kMotionStatusAsks = 3;

// The turret's axis as the board reports it now: its counter, and whether the board still has a
// move pending. The counter reply's speed value is not 0 while a move runs or waits to start,
// but a move the board holds (its pause input, a feed hold) reads 0 as well: only the board's
// motion status ("$0": nothing left to run) tells a held move from a finished one.
struct TurretReading {
    int32_t counter = 0;
    bool moving = false;
};

// None when the board was given up before it answered. With `wait`, a stop it counts that came
// while the counter was read leaves the board asked nothing more (the reading is then the
// stop's, and says nothing).
std::optional<TurretReading> ReadTurret(ControllerCommandLayer& commands,
                                        const ControllerLink& link,
                                        const MachineWait* wait = nullptr) {
    commands.DriverSend(QStringLiteral("e"), true);
    commands.DriverGet(QString(), QStringLiteral("E"), true, true);
    if (!commands.answered() || link.RX720InUse == 0)
        return std::nullopt;
    commands.WaitForReply(QStringLiteral("E"));
    commands.WaitForCounterReply();
    QString reply = link.CommandResponse;
    if (reply.startsWith(QLatin1Char('E'), Qt::CaseInsensitive))
        reply.remove(0, 1);
    const QStringList fields = reply.split(QLatin1Char(','));
    TurretReading now;
    now.counter = fields.size() >= 3 ? ReplyNumber(fields[2]) : link.StatusArray[3];
    now.moving = fields.size() >= 5 && ReplyNumber(fields[4]) != 0;
    if (now.moving)
        return now;
    // A status that cannot be read says nothing: it is asked again, and the board that keeps
    // answering so is taken as not answering.
    for (int asked = 0; asked < kMotionStatusAsks; ++asked) {
        if (wait && wait->stopped())
            return now;
        if (!commands.AskQuiet(QStringLiteral("$"), QStringLiteral("$")) || link.RX720InUse == 0)
            return std::nullopt;
        const MotionStatus motion = ReadMotionStatus(link.CommandResponse);
        if (motion != MotionStatus::Unreadable) {
            now.moving = motion == MotionStatus::Pending;
            return now;
        }
    }
    return std::nullopt;
}

bool turretMachine(const ControllerLink& link, const MachineState& machine) {
    return machine.MachineMode == 1 && link.RX720InUse != 0;
}
} // namespace

void NoteTurretMove(ControllerCommandLayer& commands, ControllerLink& link,
                    const MachineState& machine, int32_t steps) {
    if (!turretMachine(link, machine)) {
        link.TurretDestination.reset();
        return;
    }
    const std::optional<TurretReading> now = ReadTurret(commands, link);
    if (!now) {
        link.TurretDestination.reset();
        return;
    }
    const int32_t from =
        now->moving && link.TurretDestination ? *link.TurretDestination : now->counter;
    link.TurretDestination = from + steps;
}

namespace {
TurretStand waitForTurret(ControllerCommandLayer& commands, const ControllerLink& link,
                          const MachineState& machine, Clock& clock, MachineWait& wait,
                          float timeout) {
    if (!turretMachine(link, machine))
        return TurretStand::AtStation;
    // The time bound counts only the time the turn is the board's to finish: while the board
    // holds it by its pause input the operator has it, and the wait lasts as long as the hold.
    // So the bound is kept here, on the board's readings, and not by the wait's own clock.
    double counted = 0;
    double last = clock.seconds();
    HeldMoveBound bound(clock, link.Hold);
    std::optional<int32_t> previous;
    TurretStand stand = TurretStand::Unknown;
    auto over = [&] {
        const std::optional<TurretReading> now = ReadTurret(commands, link, &wait);
        // A stop that came while the board was read: nothing more is asked.
        if (wait.stopped())
            return true;
        if (!now) {
            stand = TurretStand::Unknown;
            return true;
        }
        // The pause box held the turn (or did since the last poll): the operator had it, as
        // with the pause input.
        const bool heldByTheOperator = bound.operatorHeld();
        if (heldByTheOperator)
            bound.restart();
        bool heldByItsInput = false;
        // A turn the board keeps while its counter stands is either held by the board's pause
        // input, asked for whenever it stands, which is the operator's to end, or given a bound.
        if (now->moving) {
            if (previous != now->counter) {
                bound.restart();
            } else {
                heldByItsInput = commands.QueryControllerFlagQuiet(2) == 1;
                if (link.RX720InUse == 0) {
                    stand = TurretStand::Unknown;
                    return true;
                }
                if (heldByItsInput) {
                    bound.restart();
                } else if (bound.stood(QString::number(now->counter))) {
                    stand = TurretStand::Stood;
                    return true;
                }
            }
            previous = now->counter;
        }
        const double polled = clock.seconds();
        if (!heldByItsInput && !heldByTheOperator)
            counted += polled - last;
        last = polled;
        // The destination is read afresh on every poll: a turret button pressed meanwhile (the
        // waits let events run) sends the turret on, and this wait ends where that move does.
        if (!now->moving) {
            stand = link.TurretDestination && now->counter == *link.TurretDestination
                        ? TurretStand::AtStation
                        : TurretStand::Elsewhere;
            return true;
        }
        if (counted >= timeout) {
            stand = TurretStand::Pending;
            return true;
        }
        return false;
    };
    if (wait.stopped())
        return TurretStand::Stopped;
    if (wait.until(over, MachineWait::kNoTimeBound) == WaitEnd::Stopped)
        return TurretStand::Stopped;
    // A stop that came while the board was read.
    if (wait.stopped())
        return TurretStand::Stopped;
    return stand;
}
} // namespace

TurretStand WaitForToolTurret(ControllerCommandLayer& commands, const ControllerLink& link,
                              const MachineState& machine, Clock& clock, EventPump& events,
                              float timeout, bool allowEvents, const RunState* run,
                              uint32_t stopsAtStart) {
    MachineWait wait = MachineWait::forRun(clock, events, run);
    wait.frozen(!allowEvents);
    if (run)
        wait.alsoStoppedBy([run, stopsAtStart] { return run->Stops != stopsAtStart; });
    return waitForTurret(commands, link, machine, clock, wait, timeout);
}

TurretStand WaitForToolTurret(ControllerCommandLayer& commands, const ControllerLink& link,
                              const MachineState& machine, Clock& clock, const MachineWait& since,
                              float timeout) {
    MachineWait wait(since);
    return waitForTurret(commands, link, machine, clock, wait, timeout);
}

bool WaitForToolTurretToStop(ControllerCommandLayer& commands, const ControllerLink& link,
                             const MachineState& machine, Clock& clock, EventPump& events,
                             float timeout, bool allowEvents, const RunState* run,
                             uint32_t stopsAtStart) {
    return WaitForToolTurret(commands, link, machine, clock, events, timeout, allowEvents, run,
                             stopsAtStart) == TurretStand::AtStation;
}

bool WaitForToolTurretToStop(ControllerCommandLayer& commands, const ControllerLink& link,
                             const MachineState& machine, Clock& clock, const MachineWait& since,
                             float timeout) {
    return WaitForToolTurret(commands, link, machine, clock, since, timeout) ==
           TurretStand::AtStation;
}
