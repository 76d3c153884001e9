#include "motion/ManualMotion.h"

#include "links/CommandLayer.h"
#include "links/ControllerCommandLayer.h"
#include "links/ControllerLink.h"
#include "links/HeldMoveBound.h"
#include "links/LinkStartup.h"
#include "links/ReplyText.h"
#include "motion/MoveSeams.h"
#include "motion/MoveTexts.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/BoardPosition.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"

#include <utility>

namespace {
constexpr double kStartWait = 3.0;
// The time between two readings of the counters, in milliseconds.
constexpr int kReadingPace = 10;

// Whether the board still has a move pending ("$1": running, or held by the board). Only its
// word counts: no answer, or one of another kind, says nothing of a held move.
bool BoardHasMovePending(const CounterPolling& p) {
    p.commands.DriverSend(QStringLiteral("$"), false);
    p.commands.DriverGet(QString(), QStringLiteral("$"), false, true);
    return p.link.RX720InUse != 0 && p.commands.answered() &&
           ReadMotionStatus(p.link.CommandResponse) == MotionStatus::Pending;
}

// Whether the board holds the move itself (its pause input or a feed hold: flag 50 set). A
// reply that did not come says nothing of a hold.
bool BoardHoldsMove(const CounterPolling& p) {
    p.commands.DriverSend(QStringLiteral(">50"), false);
    p.commands.DriverGet(QString(), QStringLiteral(">"), false, true);
    return p.link.RX720InUse != 0 && p.commands.answered() &&
           (ReplyNumber(p.link.CommandResponse.mid(1)) & 1) == 1;
}

QString CountersText(const std::array<int32_t, 5>& counters) {
    return QString::number(counters[0]) + QLatin1Char(',') + QString::number(counters[1]) +
           QLatin1Char(',') + QString::number(counters[2]) + QLatin1Char(',') +
           QString::number(counters[3]);
}

// The board kept the move without moving: it is told to drop it, its counters read and shown,
// and the operator told.
void StopHeldMove(const CounterPolling& p, std::array<int32_t, 5>& lastCounters) {
    p.commands.DriverSend(QStringLiteral("Q"), false);
    p.commands.DriverGet(QString(), QStringLiteral("Q"), true, true);
    if (p.link.RX720InUse != 0) {
        p.commands.DriverSend(QStringLiteral("e"), false);
        p.replies.ProcessRX_Buf(true);
        for (size_t i = 0; i <= 3; ++i)
            lastCounters[i] = p.link.StatusArray[i];
    }
    p.counters.UpdatePositionCounters();
    ProgramPositionFromCounters(p.machine);
    if (p.prompts)
        p.prompts->messageBox(heldMoveText(false), MsgButtons::OkOnly, MsgIcon::Critical,
                              heldMoveTitle());
}
} // namespace

bool Rx720JogCount(const CounterPolling& p, std::array<int32_t, 5>& lastCounters, float jogFeedRate,
                   bool waitToEnd, bool waitToStart) {
    const int still = jogFeedRate <= 0.5f ? 6 : jogFeedRate <= 1.0f ? 4 : 2;
    const double t0 = p.clock.seconds();
    bool moved = false;
    bool held = false;
    int unchanged = 0;
    HeldMoveBound bound(p.clock, p.link.Hold);
    // A counter reading a step, the window's turn of 10 ms after each (the jog window's Exit,
    // the let-go of a key, the pause box's Abort while the board holds the move), whoever reads
    // the reply. Bounded by the readings themselves: the board's start time, the stillness
    // count and the held-move bound.
    bool result = true;
    MachineWait::counterWatch(p.clock, p.events)
        .every(kReadingPace)
        .steps(0, [&](MachineWait::Step&) {
            bool changed = false;
            p.commands.DriverSend(QStringLiteral("e"), false);
            p.replies.ProcessRX_Buf(true);
            for (size_t i = 0; i <= 3; ++i) {
                if (p.link.StatusArray[i] != lastCounters[i]) {
                    changed = true;
                    moved = true;
                    unchanged = 0;
                }
            }
            if (changed) {
                held = false;
                bound.restart();
            }
            for (size_t i = 0; i <= 3; ++i)
                lastCounters[i] = p.link.StatusArray[i];
            p.counters.UpdatePositionCounters();
            ProgramPositionFromCounters(p.machine);
            if (!changed && (moved || !waitToStart))
                ++unchanged;
            const bool late = p.clock.seconds() - t0 > kStartWait;
            if (late)
                moved = true;
            const bool waitingToStart = !late && !moved && waitToStart;
            const bool waitingToEnd = waitToEnd && (changed || unchanged <= still);
            // A closed link (a board lost, say) has nothing more to show.
            if (p.link.RX720InUse == 0)
                return false;
            if (!waitingToStart && !waitingToEnd) {
                held = waitToEnd && BoardHasMovePending(p);
                if (!held)
                    return false;
                // A move held without moving is given a bound; a hold of the board's own, asked
                // for only then, is the operator's to end.
                if (bound.stood(CountersText(lastCounters))) {
                    if (BoardHoldsMove(p)) {
                        bound.restart();
                    } else if (p.link.RX720InUse != 0) {
                        StopHeldMove(p, lastCounters);
                        result = false;
                        return false;
                    }
                }
                unchanged = 0;
            }
            return true;
        });
    return result;
}

void SendRapidVelocity(const MachineSettings& settings, MachineState& machine,
                       CommandLayer& commands) {
    int32_t rate = settings.MaximumSpeed;
    SplitStepRate(settings, rate, machine.VelocityWord, kCardStepClock);
    if (settings.ExternalSyncActive == 1)
        machine.VelocityWord = -1;
    commands.DriverSend(VelocityCommand(settings, machine.VelocityWord, settings.MaximumSpeed),
                        true);
    commands.DriverGet(QString(), QStringLiteral("V"), true, true);
}
