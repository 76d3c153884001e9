#pragma once

#include "links/ControllerLink.h"

#include <cstdint>
#include <QString>

// Status of one reply read.
enum Rx720Status : int32_t {
    RxReceived = 6,
    RxReceivedAfterDiscard = -6, // the reply came, but a stray packet was thrown away first
    RxFailed = -100,
};

// A road to the RX720 board: opening, closing, one command out, its reply in. The serial packet
// link and the USB link both answer to it, so the command layer and the board set-up use either
// the same way. Port 0 is USB, any other port number a serial line.
class BoardLink {
public:
    virtual ~BoardLink() = default;
    // 1 when the board answered, 0 offline.
    virtual int32_t rxInitComm(int32_t commPort, int32_t baudCode) = 0;
    virtual int32_t rxCloseComm(int32_t port) = 0;
    virtual void rxSendCommand(const QString& text, uint8_t address, int32_t port) = 0;
    // Reads the reply of the command last sent. quick: the probing limits.
    virtual int32_t rxProcessChar(QString& reply, int32_t port, int32_t address, QString& errText,
                                  bool quick = false) = 0;
    // 1 switched, -10 no valid answer, 0 USB.
    virtual int32_t rxSetBaudRate(int32_t port, int32_t code) = 0;
    // Clamps the code to 5..9 and switches the board and the line to it.
    virtual void SetControllerBaudCode(int32_t code) = 0;
    // The board owes a reply that has not come (its read may be under way lower on the stack,
    // letting a stop in): what a stop sends the board waits for that reply or its time-out.
    virtual bool readUnderWay() const { return false; }
    // The window's events are let through from the read of a reply that is late (a silent
    // board): whatever is sent to the board now waits behind that reply.
    virtual bool replyOverdue() const { return false; }
};

// The board's two roads behind one link, chosen on every call by the port the call names: the
// port can change between connections when the machine parameters are accepted.
class Rx720Roads final : public BoardLink {
public:
    Rx720Roads(const ControllerLink& link, BoardLink& serial, BoardLink& usb)
        : link_(link), serial_(serial), usb_(usb) {}
    int32_t rxInitComm(int32_t commPort, int32_t baudCode) override {
        return road(commPort).rxInitComm(commPort, baudCode);
    }
    int32_t rxCloseComm(int32_t port) override { return road(port).rxCloseComm(port); }
    void rxSendCommand(const QString& text, uint8_t address, int32_t port) override {
        road(port).rxSendCommand(text, address, port);
    }
    int32_t rxProcessChar(QString& reply, int32_t port, int32_t address, QString& errText,
                          bool quick = false) override {
        return road(port).rxProcessChar(reply, port, address, errText, quick);
    }
    int32_t rxSetBaudRate(int32_t port, int32_t code) override {
        return road(port).rxSetBaudRate(port, code);
    }
    void SetControllerBaudCode(int32_t code) override {
        road(link_.ControllerPortInUse).SetControllerBaudCode(code);
    }
    bool readUnderWay() const override { return serial_.readUnderWay() || usb_.readUnderWay(); }
    bool replyOverdue() const override { return serial_.replyOverdue() || usb_.replyOverdue(); }

private:
    BoardLink& road(int32_t port) { return port == 0 ? usb_ : serial_; }

    const ControllerLink& link_;
    BoardLink& serial_;
    BoardLink& usb_;
};
