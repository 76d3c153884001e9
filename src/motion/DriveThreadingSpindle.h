#pragma once

#include "links/SorvexDriveLink.h"
#include "links/TecoDriveLink.h"
#include "motion/MoveBoardServices.h"

#include <functional>
#include <utility>

// The threading slow-down of move supervision carried out by the serial spindle drives: the
// Sorvex drive over its serial link, the TECO 7300CV over its Modbus line. The TECO drive's
// speed goes to the caption given (the main window's rpm label).
class DriveThreadingSpindle final : public ThreadingSpindle {
public:
    DriveThreadingSpindle(SorvexDriveLink& sorvex, TecoDriveLink& teco,
                          std::function<void(const QString&)> rpmCaption)
        : sorvex_(sorvex), teco_(teco), rpmCaption_(std::move(rpmCaption)) {}

    int32_t svPollSpindleSpeed(bool confirmTurning) override {
        return sorvex_.PollSpindleSpeed(confirmTurning);
    }
    int16_t SlowSpindleForThreading(float z, float targetZ, int16_t startRpm,
                                    bool confirmTurning) override {
        return sorvex_.SlowSpindleForThreading(z, targetZ, startRpm, confirmTurning);
    }
    int32_t Teco7300_AtSpeed(bool confirmTurning) override { return teco_.AtSpeed(confirmTurning); }
    int16_t Teco7300_CheckEnd(float travelled, float targetZ, int16_t startRpm, float stepPerPoll,
                              bool confirmTurning) override {
        return teco_.CheckEnd(travelled, targetZ, startRpm, stepPerPoll, confirmTurning);
    }
    int16_t Teco7300_ShowRPM(bool confirmTurning) override {
        return teco_.ShowRPM(rpmCaption_, confirmTurning);
    }

private:
    SorvexDriveLink& sorvex_;
    TecoDriveLink& teco_;
    std::function<void(const QString&)> rpmCaption_;
};
