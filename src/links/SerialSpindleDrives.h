#pragma once

#include "links/LinkStartup.h"
#include "links/SorvexDriveLink.h"
#include "links/SpindleDrive.h"
#include "links/TecoDriveLink.h"

#include <functional>

class AppPaths;
class Clock;
class CommLogSink;
class DriveWindow;
class EventPump;
class ModbusLine;
class OperatorPrompts;
class SerialPort;
struct ControllerLink;
struct MachineSettings;
struct MachineState;
struct RunState;

// Connects the serial spindle drive the settings choose (Sorvex before TECO) unless it is on line
// already; the start-up and the switch to Machine mode both do this.
void ConnectSerialSpindleDrive(const MachineSettings& settings, SpindleDriveLink& drive,
                               LinkStartup& links);

// Both serial spindle drives behind the one interface the interpreter, the threading cycle,
// the machine commands and the shut-down use; whichever the settings choose answers. The
// Sorvex drive speaks over the serial port given, the TECO drive over the Modbus line given
// (both on the port number of the spindle settings).
class SerialSpindleDrives final : public SpindleDrives {
public:
    struct Records {
        SpindleDriveLink& drive;
        MachineSettings& settings;
        MachineState& machine;
        const RunState& run;
        const ControllerLink& controller;
    };
    struct Services {
        SerialPort& sorvexPort;
        ModbusLine& tecoLine;
        Clock& clock;
        EventPump& events;
        OperatorPrompts& prompts;
        DriveWindow& window;
        CommLogSink& commLog;
        const AppPaths& paths;
        std::function<QString(int)> devicePathFor; // port number to device, for the TECO line
    };
    SerialSpindleDrives(Records records, Services services);

    int32_t svSetSpindleSpeed(int32_t rpm, int16_t wait) override {
        return sorvex_.SetSpindleSpeed(rpm, wait);
    }
    int32_t svSetSpindleSpeedNoWait(int32_t rpm, bool confirmTurning) override {
        return sorvex_.SetSpindleSpeedNoWait(rpm, confirmTurning);
    }
    void svWriteParams12(int16_t accel, int16_t decel) override {
        sorvex_.WriteParams12(accel, decel);
    }
    void svStopSpindle(int16_t wait) override { sorvex_.StopSpindle(wait); }
    void svStopAndClose() override { sorvex_.StopAndClose(); }
    int16_t Teco7300_SetSpeed(int32_t rpm, bool wait) override { return teco_.SetSpeed(rpm, wait); }
    void Teco7300_ReadAccelTime() override { teco_.ReadAccelTime(); }
    void Teco7300_ReadDecelTime() override { teco_.ReadDecelTime(); }
    void Teco7300_SetAccelDecel(float accel, float decel) override {
        teco_.SetAccelDecel(accel, decel);
    }
    void Teco7300_StopSpindle(bool waitForStop) override { teco_.StopSpindle(waitForStop); }
    void Teco7300_CloseComm() override { teco_.CloseComm(); }
    int16_t svRunSpindle(int16_t direction, int16_t wait) override {
        return sorvex_.RunSpindle(direction, wait);
    }
    int16_t Teco7300_StartSpindle(int16_t direction, bool wait) override {
        return teco_.StartSpindle(direction, wait);
    }

    // The two links themselves, for the spindle switching, move supervision, the spindle
    // dialog and the machine parameters dialog (detection, default parameters).
    void setCutUnderWay(bool cutting, DriveWaitServer* server = nullptr) override {
        sorvex_.setCutUnderWay(cutting, server);
        teco_.setCutUnderWay(cutting, server);
    }
    void tellHeldFault() override {
        sorvex_.tellHeldFault();
        teco_.tellHeldFault();
    }
    bool faultHeld() const override { return sorvex_.faultHeld() || teco_.faultHeld(); }

    SorvexDriveLink& sorvex() { return sorvex_; }
    TecoDriveLink& teco() { return teco_; }

private:
    SorvexDriveLink sorvex_;
    TecoDriveLink teco_;
};

// The start-up's view of the links: the serial drives opened here, everything of the
// controller passed on to the controller's own start-up. The rate and line settings used are
// written back to the spindle settings when those are what the caller passed.
class SpindleDriveStartup final : public LinkStartup {
public:
    SpindleDriveStartup(SerialSpindleDrives& drives, MachineSettings& settings,
                        LinkStartup& controller);
    int16_t InitControllerCard(const QString& cardType, int16_t cardAddress, bool unused) override {
        return controller_.InitControllerCard(cardType, cardAddress, unused);
    }
    void FBandBL() override { controller_.FBandBL(); }
    void SendSpeedLimits() override { controller_.SendSpeedLimits(); }
    void ProcessRX_Buf(bool allowEvents) override { controller_.ProcessRX_Buf(allowEvents); }
    int32_t svInitComm(int32_t commPort, const QString& baud, const QString& parity) override;
    bool Teco7300_InitComm(int16_t commPort, const QString& baud, const QString& settings) override;

private:
    void writeBack(const QString& baud, const QString& line, const QString& usedBaud,
                   const QString& usedLine);

    SerialSpindleDrives& drives_;
    MachineSettings& settings_;
    LinkStartup& controller_;
};
