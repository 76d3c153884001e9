#pragma once

#include <cstdint>
#include <QByteArray>
#include <QString>

// The RX720 serial packet: start byte (128 + address), text, start byte, check byte (the sum of
// the bytes from the opening start byte through the closing one, modulo 128).
namespace packet {

constexpr uint8_t kBoardAddress = 1;
constexpr char kStart = char(0x80 + kBoardAddress);
constexpr char kAcknowledge = char(3);
constexpr char kParameterError = char(14);

QByteArray frame(const QByteArray& text);

// One look at the held bytes for the first packet.
struct Scan {
    // A closing start byte was found (at least one text byte after the opening one).
    bool closed = false;
    bool checkPresent = false;
    bool checkOk = false;
    QByteArray text;
    // Bytes up to and including the check byte (or the closing start byte when the check byte
    // has not come yet).
    qsizetype end = 0;
};
Scan scan(const QByteArray& held);

// An acknowledge: the reply's letter and the code 3.
bool isAcknowledge(const QByteArray& text);

// The held bytes hold an opening and a possible closing start byte: scanning can decide.
bool mayHoldPacket(const QByteArray& held);

} // namespace packet
