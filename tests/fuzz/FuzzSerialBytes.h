/*
 * This is a serial port that feeds the fuzzer's bytes to a link in small pieces and throws away
 * whatever the host writes. bytesWaiting never reports more than one piece, and read takes bytes
 * off the front. The port starts open and its settings are fixed.
 */
#pragma once

#include "platform/SerialPort.h"

#include <algorithm>
#include <QByteArray>

// A serial line that hands out the fuzzer's bytes a piece per poll and swallows what the host
// writes.
class FuzzSerialBytes final : public SerialPort {
public:
    FuzzSerialBytes(QByteArray bytes, int piece) : bytes_(std::move(bytes)), piece_(piece) {}
    void setCommPort(int) override {}
    int commPort() const override { return 1; }
    bool setSettings(const QString&) override { return true; }
    QString settings() const override { return QStringLiteral("9600,N,8,1"); }
    bool open() override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void setRts(bool) override {}
    // This is the smaller of the piece size and what is left. With a piece of 6 and 4 bytes left
    // it reports 4, and 0 once the bytes run out.
    int bytesWaiting() override { return int(std::min<qsizetype>(piece_, bytes_.size())); }
    QByteArray read(int maxBytes = 0) override {
        // A positive maxBytes is still capped at one piece. With maxBytes 100 and a piece of 6,
        // the read takes 6.
        const qsizetype n =
            std::min<qsizetype>(maxBytes > 0 ? maxBytes : bytesWaiting(), bytesWaiting());
        QByteArray out = bytes_.left(n);
        bytes_.remove(0, n);
        return out;
    }
    bool write(const QByteArray&) override { return true; }
    QString errorString() const override { return {}; }

private:
    QByteArray bytes_;
    int piece_;
    bool open_ = true;
};
