#pragma once

#include <cstdint>
#include <QByteArray>
#include <QString>

// One USB human-interface device, opened by its vendor and product identifiers. Reports are
// exchanged whole: byte 0 is the report number (0 on a device without numbered reports), the
// rest the report's data; the lengths count that first byte too.
class MachineWait;

class HidDevice {
public:
    enum class OpenResult {
        Opened,
        NotFound,     // no such device is plugged in
        NotPermitted, // it is there, but this user may not open it
        Failed,
    };
    enum class Result {
        Ok,
        TimedOut, // no input report within the time given
        Lost,     // the device is gone (unplugged or switched off)
        NotOpen,  // no device is open
        Failed,   // any other failure; the device is still there
    };

    virtual ~HidDevice() = default;
    // Closes any device open and opens the first one with these identifiers.
    virtual OpenResult open(uint16_t vendorId, uint16_t productId) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Why the last open did not succeed, with the device's path when it was found.
    virtual QString openError() const = 0;
    // Report lengths from the device's report descriptor; 0 while no device is open.
    virtual int inputReportLength() const = 0;
    virtual int outputReportLength() const = 0;
    virtual Result writeReport(const QByteArray& report) = 0;

private:
    // The next input report, or TimedOut after timeoutMs without one. A read that blocks is a
    // wait: it is made only through the one wait (MachineWait::readReport).
    friend class MachineWait;
    virtual Result readReport(QByteArray& report, int timeoutMs) = 0;
};

// Input and output report lengths (with the report number byte) that a report descriptor
// declares: the longest report of each kind; 0 for a kind it has none of.
struct HidReportLengths {
    int input = 0;
    int output = 0;
    bool numbered = false; // the descriptor gives report numbers
};
HidReportLengths ParseReportDescriptor(const QByteArray& descriptor);
