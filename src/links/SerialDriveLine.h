#pragma once

#include <cstdint>
#include <QString>

class OperatorPrompts;

// The line choices both serial spindle drives share: the allowed rates and the error numbers
// of a port that cannot be opened, as the machine parameters dialog's detection reads them.
namespace drive_line {

constexpr int kInvalidPort = 8002; // the detection stops on it
constexpr int kPortBusy = 8005;

// "4800", "9600", "19200" and "38400" stay; anything else becomes "9600".
QString allowedRate(const QString& rate);

// A port that would not open: its error number (kPortBusy when busy, else kInvalidPort) goes
// to connectionError, and the operator sees "<caller> Error #<number>" with the reason.
void reportPortError(OperatorPrompts& prompts, const QString& caller, int commPort, bool busy,
                     const QString& systemText, int32_t& connectionError);
// The same word and error number, for a link that shows its boxes itself.
QString portErrorText(const QString& caller, int commPort, bool busy, const QString& systemText,
                      int32_t& connectionError);

// A value rounded to a whole number, halves to even, held within 32 bits.
int32_t roundedWhole(double value);

} // namespace drive_line

namespace drive_line {

// What a drive link says when the drive, asked during a cut, reports its output standing while
// the spindle should turn: it tripped or stopped.
QString spindleStoppedText();

// The threading readout of the file-information frame: "Z IPS: " and the Z speed, then
// "   Slow At: " and the slow-down distance.
QString threadingReadout(double zSpeed, double decelAt);

} // namespace drive_line
