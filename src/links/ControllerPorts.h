#pragma once

class SerialPort;
class CardTransport;
class OfflineDialog;
class CommLogSink;
class InterfaceLock;
class EncoderBoard;
class BoardWindow;
class HidDevice;
class ReconnectWindow;
class LinkStartup;

// The outside ends of the controller links: the serial line and the USB device of the RX720, the
// plug-in card's device, the dialog that asks what to do when the board is silent, the
// communications log, the lock of the window's controls during a board operation, the encoder
// tracking board, the window's progress bar, status bar and spindle button, the window that a
// USB reconnect asks, and the serial spindle drives' start-up.
struct ControllerPorts {
    SerialPort& port;
    CardTransport& card;
    OfflineDialog& offlineDialog;
    CommLogSink& commLog;
    InterfaceLock& lock;
    EncoderBoard& encoderBoard;
    BoardWindow& window;
    HidDevice& usbDevice;          // the board when its port is 0
    ReconnectWindow& usbReconnect; // the main window, for a board plugged back in
    LinkStartup& driveStartup;     // the serial spindle drives' part of the start-up
};
