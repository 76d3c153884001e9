#include "links/SpeedPotTurn.h"

#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "settings/MachineSettings.h"

#include <QString>

void SendSpeedPotTurn(CommandLayer& commands, const ControllerLink& link,
                      const MachineSettings& settings,
                      const std::function<void(int16_t)>& drivePower, int32_t steps) {
    // 400 steps a second: "v5000" divides the plug-in cards' 2 MHz step clock to that rate, and
    // the RX720 takes the rate itself.
    commands.DriverSend(
        isRx720Card(settings.CardType) ? QStringLiteral("v400") : QStringLiteral("v5000"), true);
    if (!link.Contour.SkipReply)
        commands.DriverGet(QString(), QStringLiteral("V"), true, true);
    drivePower(15);
    commands.DriverSend(QStringLiteral("m0,0,0,") + QString::number(steps), true);
    if (!link.Contour.SkipReply)
        commands.DriverGet(QString(), QStringLiteral("M"), true, true);
}
