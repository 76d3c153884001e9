#pragma once

#include <cstdint>
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <vector>

// The tool pictures shipped as defaults of the data folder, drawn pixel by pixel so that every
// build writes the same files. Each picture shows the tool below the spindle axis (tool origin
// BOTTOM), its tip pointing up at the work; its twin, whose name ends in "x.gif" in place of
// ".gif", shows it above the axis (tool origin TOP).
struct ToolPictureArt {
    QString name; // relative to the data folder, "/" separated
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // palette indexes, row by row; kTransparent lets the screen show
    QPoint cutPoint;             // the tip's pixel, the one the screen puts on the tool position

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

namespace ToolPictureColours {
inline constexpr uint8_t kTransparent = 0;
inline constexpr uint8_t kOutline = 1;
inline constexpr uint8_t kShank = 2;
inline constexpr uint8_t kInsert = 3;
inline constexpr uint8_t kDrillBody = 4;
inline constexpr uint8_t kFlute = 5;
} // namespace ToolPictureColours

// Every shipped picture, each followed by its twin: "default.gif" (the right-hand turning tool,
// shown for a tool without a picture of its own) and the pictures under "tools/".
std::vector<ToolPictureArt> shippedToolPictures();

// The picture of the same tool above the axis. The screen puts the top edge of a twin
// (height - cut row) rows above the tool position, so row k of the twin is row (height - k) of
// the original: the tip lands on the tool position on either side. Row 0 of the original,
// which has no place in the twin, must be transparent.
ToolPictureArt mirroredTwin(const ToolPictureArt& picture);

// The picture as a GIF89a file with palette index 0 transparent.
QByteArray encodeGif(const ToolPictureArt& picture);
