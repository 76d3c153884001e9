#pragma once

class SerialPort;
class CardTransport;
class OfflineDialog;
class CommLogSink;
class InterfaceLock;

// The outside ends of the controller links: the serial line of the RX720, the plug-in card's
// device, the dialog that asks what to do when the board is silent, the communications log and
// the lock of the window's controls during a board operation.
struct ControllerPorts {
    SerialPort& port;
    CardTransport& card;
    OfflineDialog& offlineDialog;
    CommLogSink& commLog;
    InterfaceLock& lock;
};
