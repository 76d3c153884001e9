#pragma once

#include <cstdint>
#include <QRgb>

// The classic 16-colour palette the screen has always been drawn in; drawing code names colours
// by index so that the exact shades stay the same everywhere.
namespace Palette {
inline constexpr int Black = 0;
inline constexpr int Blue = 1;
inline constexpr int Grey = 8;
inline constexpr int LightGreen = 10;
inline constexpr int LightRed = 12;
inline constexpr int LightMagenta = 13;
inline constexpr int Yellow = 14;
inline constexpr int White = 15;

inline QRgb rgb(int index) {
    static constexpr QRgb kColours[16] = {
        qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
        qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
        qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255)};
    return kColours[index & 15];
}
} // namespace Palette
