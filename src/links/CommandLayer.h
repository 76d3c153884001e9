#pragma once

#include <QString>

// The one road by which every part of the program talks to the motion controller: a command
// goes out with DriverSend, its reply comes back with DriverGet into the link record's
// CommandResponse and StatusArray.
class CommandLayer {
public:
    virtual ~CommandLayer() = default;
    virtual void DriverSend(const QString& cmd, bool allowEvents) = 0;
    // expected: the letter the reply must begin with ("" = any). caller and logFlag name and
    // tag the read; showCommErrors allows the communication error box.
    virtual void DriverGet(const QString& caller, const QString& expected, bool logFlag,
                           bool showCommErrors) = 0;

    // A command and its reply, read logged and with the communication error box allowed.
    void SendAndGet(const QString& cmd, const QString& expected, bool allowEvents = true) {
        DriverSend(cmd, allowEvents);
        DriverGet(QString(), expected, true, true);
    }
};
