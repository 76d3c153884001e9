#pragma once

#include <array>
#include <cstdint>
#include <QString>

// The interpreter's working state for the line being decoded and what carries between lines.
// The decoder, the variable substitution and the word reader share it.
struct InterpreterState {
    static constexpr int kVariableSlots = 50; // slots 1..50; slot 0 is never used

    QString a2;          // the line being decoded, rewritten in place
    QString StopMessage; // text after the first "/" of the line
    int16_t CurrentGCode = 0;
    int16_t ModalGCode = 1;
    int16_t mcode = 0;
    int32_t ParsePosition = 0; // 1-based scan position in a2; 0 when nothing was found

    // Words of the current line; the presence flags are set anew by every ReadVars.
    bool XWordPresent = false, ZWordPresent = false, IWordPresent = false;
    bool KWordPresent = false, RWordPresent = false, AWordPresent = false;
    float IWord = 0, KWord = 0, QWord = 0, RWord = 0;
    int16_t TWord = 0;

    // Program variables. Never cleared while the program runs.
    float VariableValue = 0;
    std::array<QString, kVariableSlots + 1> VarNames;
    std::array<float, kVariableSlots + 1> VarValues{};

    // The RND sequence of bracket expressions: its seed and the number last given.
    uint32_t RndSeed = 0x50000;
    float RndLast = 0;

    // Subprogram calls, jumps and chaining. Line numbers are 32-bit, so programs longer than
    // 32,767 lines can call and jump.
    QString LabelText;     // "#" and the name searched
    int32_t LabelLine = 0; // where it was found; the line count plus 1 when not found
    bool ChainFileFound = false;
    struct SubCallFrame {
        int32_t ReturnLine = 0;
        int16_t IncrementalMode = 0;
        int16_t ArcCenterMode = 1;
        int32_t LoopCount = 0;
        bool LoadedSubFile = false; // this call replaced the main program by a subprogram file
    };
    static constexpr int kSubStackDepth = 5;
    std::array<SubCallFrame, kSubStackDepth + 1> SubStack{}; // frames 1..SubStackIndex
    int16_t SubStackIndex = 0;                               // frames in use, 0 = empty
    // The main program's line whose call (of a label or a file) the flow is inside now, the
    // outermost one; 0 in the main program's own lines. A subprogram's lines are no lines to
    // run the program from: the line that calls it is.
    int32_t callingLine() const { return SubStackIndex > 0 ? SubStack[1].ReturnLine : 0; }
    // Spindle speed and constant surface speed.
    int32_t SWord = 0; // S word of the last line that had one
    bool CssOn = false;
    float CssSurfaceSpeed = 0; // 0 after G97
    int32_t CssSValue = 0;     // surface speed kept while G96 is on

    // Canned cycles and threading; motion reads the threading values while it draws a pass.
    int16_t CyclePassCount = 0;
    int16_t CyclePass = 0;
    bool ThreadingCycle = false;
    float CycleEndZ = 0;
    float CycleX = 0; // depth of the last cycle, used by a cycle line without X; 0 after G80
    float CycleTarget = 0;
    float CycleDepthPerPass = 0;
    float MaxDepthPerPassUnits = 0;
    int16_t ThreadStart = 1;
    int16_t ThreadStartOffset = 0;
    int32_t ThreadSpindleCounts = 0;
    float ThreadPassX = 0;
    float ThreadTaper = 0;

    int16_t NativeArcPossible = 0; // 1 = the controller may run the arc as one command

    // A failure that a routine without its own error trap hands to its caller: the caller
    // reports it under its own name, clears it and goes on with its next step. 0 = none.
    int16_t PendingError = 0;
};
