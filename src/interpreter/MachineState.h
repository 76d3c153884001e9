#pragma once

#include <cstdint>

// Positions and modes of the machine as the program sees them. Motion execution owns the record;
// it sits here, below motion, because the word reader writes the programmed target and feed and
// the system variables read the current tool.
struct MachineState {
    float ProgramX = 0, ProgramZ = 0; // programmed target, program units
    float ProgramA = 0;               // fourth-axis word, always absolute
    float MoveStartX = 0, MoveStartZ = 0;
    float FeedSpeed = 0;         // inches per second whatever the units
    int16_t IncrementalMode = 0; // 1 = incremental (G91), 0 = absolute
    int16_t CurrentTool = 0;
};
