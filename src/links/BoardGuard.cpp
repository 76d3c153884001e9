/*
 * Decides whether an operation may send anything to the controller board, and builds the texts of
 * the boxes shown when it may not. BoardAllows combines BoardGivenUp and BoardLinkClosed with the
 * machine state and the operation's BoardNeed. It shows at most one box and returns false at the
 * first refusal.
 */
#include "links/BoardGuard.h"

#include "links/ControllerLink.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"

bool BoardGivenUp(const ControllerLink& link) {
    // A link opened again (RX720InUse not 0) no longer counts as given up, even while BoardLost is
    // still set.
    return link.BoardLost && link.RX720InUse == 0;
}

bool BoardLinkClosed(const ControllerLink& link, const MachineSettings& settings) {
    return isRx720Card(settings.CardType) && link.RX720InUse == 0;
}

QString ControllerOfflineTitle() {
    return QStringLiteral("Controller is OffLine");
}

QString ControllerOfflineText(const QString& refused) {
    return QStringLiteral("The controller is off line: ") + refused +
           QStringLiteral("\r\n\r\nTo connect the controller again, check its power "
                          "and cable, then choose Options-Machine Parameters and click Accept.");
}

QString PositionUnknownTitle() {
    return QStringLiteral("Position Unknown");
}

QString PositionUnknownText(const QString& refused) {
    return QStringLiteral("The tool's position is not known (the controller's counters were "
                          "not confirmed when it was connected again): ") +
           refused +
           QStringLiteral("\r\n\r\nSet the position first: choose Control-Init As Start "
                          "Position, Control-Set New Position or Control-Home To Limits.");
}

bool BoardAllows(const ControllerLink& link, const MachineState& machine,
                 const MachineSettings& settings, OperatorPrompts& prompts, BoardNeed need,
                 const QString& refused) {
    // Connect is exempt because opening the link is its own job; outside Machine mode a closed
    // link refuses nothing here.
    const bool closedInMachineMode =
        need != BoardNeed::Connect && machine.MachineMode == 1 && BoardLinkClosed(link, settings);
    // Checked before the position, so a closed link with an unknown position shows only the
    // offline box: for example, need Link, MachineMode 1, an RX720 card and RX720InUse 0 give the
    // offline box and false.
    if (BoardGivenUp(link) || closedInMachineMode) {
        prompts.messageBox(ControllerOfflineText(refused), MsgButtons::OkOnly, MsgIcon::Exclamation,
                           ControllerOfflineTitle());
        return false;
    }
    if (need == BoardNeed::KnownPosition && machine.PositionUnknown) {
        prompts.messageBox(PositionUnknownText(refused), MsgButtons::OkOnly, MsgIcon::Exclamation,
                           PositionUnknownTitle());
        return false;
    }
    return true;
}
