#pragma once

#include "links/CommandLayer.h"
#include "links/ControllerLink.h"

// No controller on line: nothing is sent, every reply is empty and carries no numbers.
class OfflineCommandLayer final : public CommandLayer {
public:
    explicit OfflineCommandLayer(ControllerLink& link) : link_(link) {}

    void DriverSend(const QString&, bool) override { link_.Contour.SkipReply = false; }
    void DriverGet(const QString&, const QString&, bool, bool) override {
        link_.CommandResponse.clear();
    }

private:
    ControllerLink& link_;
};
