#pragma once

// The controller-offline dialog "RX720 Communication", shown modally. The window itself records
// the operator's choice in ControllerLink::OfflineChoice (1 retry, 2 continue offline, 99 skip
// checking for this session) and clears ControllerOnline on Continue Offline.
class OfflineDialog {
public:
    virtual ~OfflineDialog() = default;
    virtual void showRX720CommError() = 0;
};
