#pragma once

#include "FakeHidDevice.h"
#include "links/CardTransport.h"
#include "links/CommLogSink.h"
#include "links/ControllerLink.h"
#include "links/ModbusLine.h"
#include "links/OfflineDialog.h"
#include "platform/SerialPort.h"
#include "settings/MachineSettings.h"
#include "TestDoubles.h"

#include <deque>
#include <map>

// Answers the controller-offline dialog from a script, as the window would record the choice.
class ScriptedOfflineDialog final : public OfflineDialog {
public:
    explicit ScriptedOfflineDialog(ControllerLink& link) : link_(link) {}
    void showRX720CommError() override {
        ++shown;
        link_.OfflineChoice = 2; // the window's load; closing it counts as Continue Offline
        if (!choices.empty()) {
            link_.OfflineChoice = choices.front();
            choices.pop_front();
        }
    }
    std::deque<int16_t> choices;
    int shown = 0;

private:
    ControllerLink& link_;
};

// The machine devices of a main window with no board anywhere: the settings select the RX720
// on USB as the shipped setup does, no USB device is plugged in, the serial line names no device,
// the card device does not exist, the offline dialog answers Continue Offline unless scripted
// otherwise, the log goes nowhere, and the encoder board is the two-counter fake.
struct NoBoardDevices {
    NoBoardDevices(MachineSettings& settings, ControllerLink& link) : dialog(link) {
        settings.CardType = QStringLiteral("rx720");
        settings.RX720ComPort = 0;
        usb.present = false;
    }
    // The device a test puts behind a COM port (a board simulator); none by default.
    std::map<int, QString> serialDevices;
    TermiosSerialPort port{[this](int n) {
        const auto it = serialDevices.find(n);
        return it == serialDevices.end() ? QString() : it->second;
    }};
    DeviceFileCardTransport card{QStringLiteral("/nonexistent/HVDRV")};
    ScriptedOfflineDialog dialog;
    NoCommLog commLog;
    FakeEncoderBoard encoderBoard{0x300};
    FakeClock usbClock;
    FakeHidDevice usb{usbClock};
    // No serial spindle drive is selected, so these are never opened, unless a test puts a
    // drive simulator behind a COM port.
    std::map<int, QString> spindleDevices;
    TermiosSerialPort spindlePort{[this](int n) {
        const auto it = spindleDevices.find(n);
        return it == spindleDevices.end() ? QString() : it->second;
    }};
    LibModbusLine tecoLine;
    // The window's clock; null for the system's own.
    Clock* clock = nullptr;
    // The main window's devices record made of these.
    template <class Devices> Devices as() {
        return Devices{port, card,        dialog,   commLog, encoderBoard,
                       usb,  spindlePort, tecoLine, clock};
    }
};
