#pragma once

#include <QString>
#include <cstdint>

// The material blank, the origins, the tool start position and how the part is held.
struct PartSetup {
    QString ToolOrigin;        // "top" or "bottom" as read; compared upper-cased
    int16_t ZOrigin = 0;       // 1 left, -1 right
    int16_t UsingChuck = 0;    // -1 chuck, 0 clamp
    float PartDimZ = 0;        // length
    float PartXDmr = 0;        // length
    float PartIDmr = 0;        // length
    float XStartPos = 0;       // length
    float ZStartPos = 0;       // length
    int16_t ProgramTested = 0; // 1 tested, 0 not tested
};
