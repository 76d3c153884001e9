/*
 * Copies the controller's X and Z counters into the encoder tracking board. First it checks that
 * the board is configured and answers at its address, then it queries the controller with "e" and
 * writes the counters into the board's channels. If the board does not answer, the Encoder DRO
 * control is disabled.
 */
#include "mainwindow/EncoderBoardSync.h"

#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "mainwindow/InterfaceLock.h"
#include "mainwindow/StartupChecks.h"
#include "platform/AppInfo.h"
#include "platform/EncoderBoard.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineSettings.h"
#include "settings/VbValue.h"

void EncoderBoardSync::SyncCanvell() {
    // Without a configured board, nothing is checked and nothing is told.
    if (!EncoderBoardPresent(settings_, board_))
        return;
    // When trChk returns 0, the board did not answer at the configured address.
    if (board_.trChk(settings_.CanvellAddress) == 0) {
        prompts_.messageBox(QStringLiteral("Canvell encoder board not found at address ") +
                                strInt(settings_.CanvellAddress),
                            MsgButtons::OkOnly, MsgIcon::Critical, QString::fromLatin1(kAppTitle));
        controls_.setControlEnabled(StartupChecks::kEncoderDroControl, false);
        return;
    }
    commands_.DriverSend(QStringLiteral("e"), true);
    commands_.DriverGet(QString(), QString(), true, true);
    // Without a reply, the board's counters are left untouched and no message is shown.
    if (!commands_.answered())
        return;
    // Status values 2 and 3 of the "e" reply are the X and Z counters.
    board_.trSetPos(EncoderBoard::kChannelX, link_.StatusArray[2]);
    board_.trSetPos(EncoderBoard::kChannelZ, link_.StatusArray[3]);
}
