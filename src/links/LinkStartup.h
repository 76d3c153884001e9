#pragma once

#include <cstdint>
#include <QString>

// What the start-up asks of the controller board and the serial spindle drive links beyond
// single commands. The board and drive links implement it; with none on line nothing answers.
class LinkStartup {
public:
    virtual ~LinkStartup() = default;
    // Opens or finds the controller; the driver type, 0 when it does not answer. The third
    // argument is kept for the callers' sake and not used.
    virtual int16_t InitControllerCard(const QString& cardType, int16_t cardAddress,
                                       bool unused) = 0;
    // Backlash directions and amounts, then the encoder settings.
    virtual void FBandBL() = 0;
    // Unramped speed, maximum speed and acceleration, in Machine mode or while a file loads.
    virtual void SendSpeedLimits() = 0;
    // Reads the pending reply into CommandResponse and parses the counters.
    virtual void ProcessRX_Buf(bool allowEvents) = 0;
    // Sorvex drive: opens its port and probes it; 1 when it answered.
    virtual int32_t svInitComm(int32_t commPort, const QString& baud, const QString& parity) = 0;
    // TECO 7300CV drive: opens its port, verifies the drive and takes serial control of it.
    virtual bool Teco7300_InitComm(int16_t commPort, const QString& baud,
                                   const QString& settings) = 0;
};

// No controller and no serial drive on line: nothing is sent and nothing answers.
class OfflineLinkStartup final : public LinkStartup {
public:
    int16_t InitControllerCard(const QString&, int16_t, bool) override { return 0; }
    void FBandBL() override {}
    void SendSpeedLimits() override {}
    void ProcessRX_Buf(bool) override {}
    int32_t svInitComm(int32_t, const QString&, const QString&) override { return 0; }
    bool Teco7300_InitComm(int16_t, const QString&, const QString&) override { return false; }
};
