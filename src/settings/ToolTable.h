#pragma once

#include <QString>
#include <array>
#include <cstdint>

// Tool entries 0 to 99 indexed by tool number; the tool chest and tool changes use 1 to 99 and
// the setup file holds 1 to ToolCount.
struct ToolTable {
    static constexpr int kSize = 100;

    std::array<QString, kSize> ToolName;            // case kept
    std::array<QString, kSize> ToolPictureFilename; // full path
    std::array<float, kSize> XToolOffset{};         // length
    std::array<float, kSize> ZToolOffset{};         // length
    std::array<float, kSize> ToolNoseRadius{};      // length
    std::array<int16_t, kSize> XCutPoint{};         // pixels of the tool picture
    std::array<int16_t, kSize> YCutPoint{};
    std::array<int16_t, kSize> ToolRotation{}; // 1 = side tool
    std::array<bool, kSize> ToolUsed{};        // defined or changed by the loaded program
    int16_t ToolCount = 0;
    int16_t DefaultTool = 0;
};
