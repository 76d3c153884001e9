#pragma once

#include <cstdint>
#include <QString>

struct MachineSettings;
struct MachineState;

// The operator texts and the velocity command of machine moves.

// Axis and side of a limit sensor (codes 1 to 4); empty for any other code.
QString LimitSwitchName(const MachineSettings& settings, int32_t code);
// The sensors of a status mask (bits 1, 2, 4, 8), comma-separated; an axis is named only when
// the last move ran it or allAxes.
QString LimitSwitchList(const MachineSettings& settings, const MachineState& machine, int32_t mask,
                        bool allAxes);
// The encoder question of stop codes 32 (X) and 33 (Z); empty for others.
QString EncoderErrorText(int32_t code);
// "v" and the plug-in card's clock divisor, or the RX720's rate.
QString VelocityCommand(const MachineSettings& settings, int16_t word, int32_t rate);
// Why a stopped run is given up when a jog window zeroes "X" or "Z": its frame is gone.
QString AxisZeroedText(const QString& axis);
