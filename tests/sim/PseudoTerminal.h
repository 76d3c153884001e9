#pragma once

// One pseudo-terminal pair as a device simulator holds it: the master end is the device's, the
// slave end (its path) is what the program opens as its serial port. The simulator keeps the
// slave open too, so the line lives while the program closes and reopens its port.

#include "platform/SerialPort.h"

#include <QByteArray>
#include <QString>

class PseudoTerminal {
public:
    // A raw line, at 9600 baud when asked (else the driver's default rate).
    explicit PseudoTerminal(bool at9600 = false);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    QString path() const { return path_; }
    int master() const { return master_; }
    int slave() const { return slave_; }

    // What the host wrote that has crossed the terminal; waits (at most a second) until
    // `expected` bytes have come, so tests never race the terminal driver.
    QByteArray readCrossed(qsizetype expected);
    // Writes the bytes and returns once they are readable at the host's end (at most a second).
    void sendReadable(const QByteArray& bytes);
    // The host runs on a thread or in a process of its own and reads when it likes: bytes are
    // sent once written, not once they wait at the host's end (which it may empty meanwhile).
    void hostReadsApart() { hostApart_ = true; }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
    bool hostApart_ = false;
};

// The host's side of a simulated line: a real terminal port on the simulator's device, which
// tells the simulator how many bytes it wrote (so its service() can wait for them to cross).
template <class Simulator> class HostLine final : public SerialPort {
public:
    explicit HostLine(Simulator& device)
        : device_(device), port_([&device](int) { return device.devicePath(); }) {}
    void setCommPort(int n) override { port_.setCommPort(n); }
    int commPort() const override { return port_.commPort(); }
    bool setSettings(const QString& s) override { return port_.setSettings(s); }
    QString settings() const override { return port_.settings(); }
    bool open() override { return !refuseOpen && port_.open(); }
    void close() override { port_.close(); }
    bool isOpen() const override { return port_.isOpen(); }
    void setRts(bool on) override { port_.setRts(on); }
    int bytesWaiting() override { return port_.bytesWaiting(); }
    QByteArray read(int maxBytes = 0) override { return port_.read(maxBytes); }
    bool write(const QByteArray& bytes) override {
        const bool ok = port_.write(bytes);
        if (ok)
            device_.hostWrote(bytes.size());
        return ok;
    }
    QString errorString() const override { return port_.errorString(); }
    bool refuseOpen = false; // as a port another program holds

private:
    Simulator& device_;
    TermiosSerialPort port_;
};
