#include "links/TurretCounter.h"

#include "links/ControllerCommandLayer.h"
#include "links/ControllerLink.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "settings/MachineState.h"

#include <optional>
#include <QStringList>

namespace {
// The turret's axis-3 counter as the board reports it now; none when the board was given up
// before it answered.
std::optional<int32_t> Axis3Counter(ControllerCommandLayer& commands, const ControllerLink& link) {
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
    return fields.size() >= 3 ? ReplyNumber(fields[2]) : link.StatusArray[3];
}
} // namespace

bool WaitForToolTurretToStop(ControllerCommandLayer& commands, const ControllerLink& link,
                             const MachineState& machine, Clock& clock, EventPump& events,
                             float timeout, bool allowEvents) {
    if (machine.MachineMode != 1 || link.RX720InUse == 0)
        return true;
    std::optional<int32_t> kept = Axis3Counter(commands, link);
    if (!kept)
        return false;
    const double start = clock.seconds();
    for (;;) {
        clock.sleepMs(10);
        const std::optional<int32_t> now = Axis3Counter(commands, link);
        if (!now)
            return false;
        if (*now == *kept)
            return true;
        if (clock.seconds() - start >= timeout)
            return true;
        if (allowEvents)
            events.yield();
        kept = now;
    }
}
