#pragma once

#include <QString>

// The line choices both serial spindle drives share: the allowed rates and the error numbers
// of a port that cannot be opened, as the machine parameters dialog's detection reads them.
namespace drive_line {

constexpr int kInvalidPort = 8002; // the detection stops on it
constexpr int kPortBusy = 8005;

// "4800", "9600", "19200" and "38400" stay; anything else becomes "9600".
QString allowedRate(const QString& rate);

// The operator's text for a port number that cannot be opened.
QString portErrorText(int errorNumber);

} // namespace drive_line

namespace drive_line {

// The threading readout of the file-information frame: "Z IPS: " and the Z speed, then
// "   Slow At: " and the slow-down distance.
QString threadingReadout(double zSpeed, double decelAt);

} // namespace drive_line
