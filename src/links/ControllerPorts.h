#pragma once

class SerialPort;
class CardTransport;
class OfflineDialog;
class CommLogSink;
class InterfaceLock;
class EncoderBoard;
class BoardWindow;

// The outside ends of the controller links: the serial line of the RX720, the plug-in card's
// device, the dialog that asks what to do when the board is silent, the communications log, the
// lock of the window's controls during a board operation, the encoder tracking board and the
// window's progress bar, status bar and spindle button.
struct ControllerPorts {
    SerialPort& port;
    CardTransport& card;
    OfflineDialog& offlineDialog;
    CommLogSink& commLog;
    InterfaceLock& lock;
    EncoderBoard& encoderBoard;
    BoardWindow& window;
};
