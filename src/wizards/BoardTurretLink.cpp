#include "wizards/BoardTurretLink.h"

#include "links/BoardCommands.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/LinkStartup.h"
#include "platform/Clock.h"
#include "settings/Helpers.h"
#include "settings/MachineState.h"

void BoardTurretLink::SendSpeedTriple(int32_t unramped, int32_t maxSpeed, int32_t accel) {
    if (s_.board)
        s_.board->SendSpeedTriple(unramped, maxSpeed, accel);
}

void BoardTurretLink::command(const QString& cmd, const QString& expected) {
    s_.commands.DriverSend(cmd, true);
    s_.commands.DriverGet(QString(), expected, true, true);
}

void BoardTurretLink::WaitForToolTurretToStop(float timeout) {
    if (machine_.MachineMode != 1 || machine_.ControllerOnline == 0)
        return;
    const double end = s_.clock.seconds() + timeout;
    bool first = true;
    int32_t last = 0;
    for (;;) {
        s_.commands.DriverSend(QStringLiteral("e"), true);
        s_.commands.DriverGet(QString(), QStringLiteral("E"), false, false);
        const int32_t turret = link_.StatusArray[3];
        if (!first && turret == last)
            return;
        first = false;
        last = turret;
        if (s_.clock.seconds() >= end)
            return;
        Pause(s_.clock, s_.events, 0.01f, true);
    }
}

void BoardTurretLink::SendSpeedLimits() {
    s_.startup.SendSpeedLimits();
}
