#pragma once

#include <cstdint>

// The runner's record of a program run, as the display and move execution read and write it.
// The runner owns it; it sits with the shared records so that every layer can read it.
// Flags hold -1 for true unless a field says otherwise.
struct RunState {
    int16_t ProgramRunning = 0;     // -1 while a program or a machine operation runs
    int16_t SingleStepMode = 0;     // 1 = the pause box opens before each line
    int16_t InteractiveRunning = 0; // -1 while typed commands run
    int16_t ProgramEnded = 0;       // 1 after the end of the program
    int32_t CurrentLine = 0;        // lines count from 1
    int32_t LoopCount = 0;          // remaining repeats from the line's L word
    int32_t LoopTotal = 0;          // repeat count of the current line, for the pass shown
    // Answer of the yes/no and syntax-error windows: 6 continue, 7 stop, 2 continue without
    // checking.
    int16_t DialogAnswer = 0;
    int32_t AbortRequest = 0; // non-zero aborts the run
    int32_t StopCode = 0;     // why the last move stopped
    int32_t PlotResult = 0;   // result of the last drawing
    float UserWaitSeconds = 0;
    float EstimatedSeconds = 0;
    int16_t MoveMode = 0;         // 0 program, 1 return to start, 2 homing, 3 manual positioning
    int32_t SpecialOperation = 0; // 0 none, 1 Move To Point, ... 6 jog
    int16_t ThreadingMove = 0;    // -1 while a spindle-synchronised pass runs
    int16_t DiagSessionActive = 0;
    int16_t CannedCycleSingleStep = 0; // non-zero: pause between cycle moves in single step

    bool running() const { return ProgramRunning != 0 || InteractiveRunning != 0; }
};
