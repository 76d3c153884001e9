#pragma once

#include <cstdint>

// The record of a program run. The runner owns it; the interpreter's routines read the line
// being run and end the run by clearing ProgramRunning.
struct RunState {
    int16_t ProgramRunning = 0; // -1 while a program runs, 0 idle
    int32_t CurrentLine = 0;    // lines count from 1
    int32_t LoopCount = 0;      // remaining repeats from the line's L word
    // Answer of the yes/no and syntax-error windows: 6 continue, 7 stop, 2 continue without
    // checking.
    int16_t DialogAnswer = 0;
};
