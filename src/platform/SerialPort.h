#pragma once

#include <functional>
#include <QByteArray>
#include <QString>

// One serial line as the links use it: chosen by port number while closed, line settings as text
// ("9600,N,8,1"), raw bytes both ways, and reads by polling the count of waiting bytes. Nothing
// here runs an event loop or blocks longer than a single system call.
class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Takes effect at the next open.
    virtual void setCommPort(int portNumber) = 0;
    virtual int commPort() const = 0;
    // "rate,parity,data bits,stop bits". Stored always; applied at once while the port is open.
    // False when the text is malformed or the device refused part of it (errorString says
    // which); the line keeps what the device accepted.
    virtual bool setSettings(const QString& settings) = 0;
    virtual QString settings() const = 0;
    // False when the port is absent, busy or cannot be opened: the callers treat that as the
    // port being unavailable. A refused line setting does not fail the open.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void setRts(bool on) = 0;
    virtual int bytesWaiting() = 0;
    // Takes up to maxBytes waiting bytes (0 = all); never waits.
    virtual QByteArray read(int maxBytes = 0) = 0;
    // Writes the whole buffer; false when the line is closed or the write failed.
    virtual bool write(const QByteArray& bytes) = 0;
    virtual QString errorString() const = 0;
};

// The parsed form of a settings text.
struct SerialLineSettings {
    int baud = 9600;
    char parity = 'N'; // N, E, O, M or S
    int dataBits = 8;
    int stopBits = 1;
};
// std::nullopt-like: ok is false when the text is not "rate,parity,bits,stop".
bool parseSerialSettings(const QString& text, SerialLineSettings& out);

// The device path of port number n: the setting "SerialPorts/COM<n>", else /dev/ttyS<n-1>.
QString serialDevicePath(int portNumber);

// A serial line on a POSIX terminal device (a real port, a USB adapter or a pseudo-terminal).
// The device is opened non-blocking and locked against a second user.
class TermiosSerialPort final : public SerialPort {
public:
    using PathResolver = std::function<QString(int)>;
    explicit TermiosSerialPort(PathResolver devicePathFor = serialDevicePath);
    ~TermiosSerialPort() override;
    TermiosSerialPort(const TermiosSerialPort&) = delete;
    TermiosSerialPort& operator=(const TermiosSerialPort&) = delete;

    void setCommPort(int portNumber) override { port_ = portNumber; }
    int commPort() const override { return port_; }
    bool setSettings(const QString& settings) override;
    QString settings() const override { return settings_; }
    bool open() override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    void setRts(bool on) override;
    int bytesWaiting() override;
    QByteArray read(int maxBytes = 0) override;
    bool write(const QByteArray& bytes) override;
    QString errorString() const override { return error_; }

private:
    bool applySettings();

    PathResolver devicePathFor_;
    int port_ = 1;
    QString settings_ = QStringLiteral("9600,N,8,1");
    int fd_ = -1;
    QString error_;
};
