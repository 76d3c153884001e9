#pragma once

#include "links/ControllerLink.h"

#include <cstdint>

// The controller-offline dialog "RX720 Communication", shown modally. The window itself records
// the operator's choice in ControllerLink::OfflineChoice (1 retry, 2 continue offline, 99 skip
// checking for this session) and clears ControllerOnline on Continue Offline.
class OfflineDialog {
public:
    virtual ~OfflineDialog() = default;
    virtual void showRX720CommError() = 0;
};

// Asks the operator how to go on without the board: 1 retry, 2 continue offline. Once the
// operator chose to skip checking for this session, the dialog is no longer shown.
inline int16_t DisplayOfflineMsg(ControllerLink& link, OfflineDialog& dialog) {
    if (link.OfflineChoice == 99)
        return 2;
    dialog.showRX720CommError();
    return link.OfflineChoice == 99 ? 2 : link.OfflineChoice;
}
