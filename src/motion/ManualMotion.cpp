#include "motion/ManualMotion.h"

#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/LinkStartup.h"
#include "links/ReplyText.h"
#include "motion/MoveSeams.h"
#include "motion/MoveTexts.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "settings/BoardPosition.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"

namespace {
constexpr double kStartWait = 3.0;

// Whether the board still has a move pending ("$1": running, or held by the board). Only its
// word counts: no answer, or one of another kind, says nothing of a held move.
bool BoardHasMovePending(const CounterPolling& p) {
    p.commands.DriverSend(QStringLiteral("$"), false);
    p.commands.DriverGet(QString(), QStringLiteral("$"), false, true);
    return p.link.RX720InUse != 0 && p.commands.answered() &&
           ReadMotionStatus(p.link.CommandResponse) == MotionStatus::Pending;
}
} // namespace

void Rx720JogCount(const CounterPolling& p, std::array<int32_t, 5>& lastCounters, float jogFeedRate,
                   bool waitToEnd, bool waitToStart) {
    const int still = jogFeedRate <= 0.5f ? 6 : jogFeedRate <= 1.0f ? 4 : 2;
    const double t0 = p.clock.seconds();
    bool moved = false;
    bool held = false;
    int unchanged = 0;
    for (;;) {
        if (held)
            p.events.yield();
        p.clock.sleepMs(10);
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
        if (changed)
            held = false;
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
            return;
        if (!waitingToStart && !waitingToEnd) {
            held = waitToEnd && BoardHasMovePending(p);
            if (!held)
                return;
            unchanged = 0;
        }
    }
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
