#pragma once

#include "settings/AccumulatedErrors.h"
#include "settings/SentMoves.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

// The outputs a program switches with its M codes: coolant (M08, M09), vacuum (M10, M11), AUX 1
// (M12, M13), chuck (M39, M40), AUX 3 (M41, M42) and AUX 4 (M43, M44).
inline constexpr std::array<int16_t, 6> ProgramSwitchedOutputs{2, 3, 4, 6, 7, 8};

// Where the tool is, where it is going and what the machine's outputs are doing. Motion owns it;
// it sits with the shared records because the word reader and the command layer write it too.
// Lengths are in
// the current program units; step counts are whole motor steps. Flags hold -1 for true unless a
// field says otherwise.
struct MachineState {
    int16_t ArcCenterMode = 1;    // 1 = G75 (centre offsets from the start point), 0 = G74
    int16_t CurrentTool = 0;      // 0..99, 0 none
    int16_t IncrementalMode = 0;  // 1 = G91
    int16_t MachineMode = 0;      // 1 = the machine is driven (Machine or Both)
    int16_t GraphicsMode = 1;     // 1 = the path is drawn (Graphic or Both)
    int16_t ControllerOnline = 0; // driver type; non-zero = on line
    int32_t SpindleSpeed = 0;     // shown in the status labels

    float ProgramX = 0, ProgramZ = 0; // commanded position, program coordinates
    float ProgramA = 0;
    float MoveStartX = 0, MoveStartZ = 0;
    // The G92 offsets in force when MoveStartX, MoveStartZ were taken: the frame of that start,
    // so that it names the same point on the machine after a G92 (see LastMoveStart).
    float MoveStartOffsetX = 0, MoveStartOffsetZ = 0;
    // The moves the board was sent, as sent (Retract Last Move goes back along them); the
    // MoveStart fields above are the interpreter's, rewritten by every line it reads.
    SentMoves BoardMoves;
    AccumulatedErrors RoundingErrors;
    float PlotX = 0, PlotZ = 0;            // drawn tool position, machine coordinates
    float mxpos = 0, mzpos = 0, mapos = 0; // machine position from the counters
    // The operator rejected the counters of a board that came back (No in its "RX720
    // Reconnected" box): mxpos and mzpos are not where the tool is. Nothing moves to a point
    // until the position is set again (Init As Start Position, Set New Position, homing).
    bool PositionUnknown = false;
    float DisplayedX = 0, DisplayedZ = 0;
    float TargetX = 0, TargetZ = 0; // target of the move, program coordinates

    int16_t SavedSpindleState = 0;
    int16_t SpindleState = 0;                             // 0 off, 1 clockwise, 2 counter-clockwise
    int16_t VacuumOn = 0, CoolantOn = 0, ChuckClosed = 0; // 1 = on / closed
    float CoordOffsetX = 0, CoordOffsetZ = 0;             // G92 offsets
    int16_t ProgramSpindleState = 0;                      // M03 1, M04 2, M05 0
    int16_t Aux1On = 0, Aux2On = 0, Aux3On = 0, Aux4On = 0;

    int16_t VelocityWord = 0;
    int16_t MaxSpeedWord = 0;
    int16_t EncoderMask = 0;
    float FeedSpeed = 1.0f / 60.0f; // taken as inches per second by the rate computation
    float RotaryScale = 1.0f;
    std::array<int16_t, 9> OutputStates{}; // element 0 unused
    // The outputs the program's M codes switch (ProgramSwitchedOutputs) as the run has them:
    // what the machine had as the run's lines began, then what its M codes switched. A stop
    // switches the outputs off; Continue puts these back. Element 0 unused.
    std::array<int16_t, 9> ProgramOutputs{};
    // Those outputs in the order the program last switched them, the earliest first: Continue
    // puts them back in that order (a chuck closed before the vacuum, say).
    std::array<int16_t, 6> ProgramOutputOrder = ProgramSwitchedOutputs;
    int16_t ContourActive = 0; // -1 after G64
    int32_t MoveXSteps = 0, MoveZSteps = 0, MoveYSteps = 0, MoveASteps = 0;
    int32_t CommandedRpm = 0;
    int16_t SpindleStarted = 0; // the spindle start's own flag; M05 and the stop of M01 clear it
    // The spindle button is marked on: the spindle was started by a command and not stopped
    // since, so that the shield check may start it again once the shield is closed.
    bool SpindleButtonOn = false;

    // The flag the main window shows for output 2 to 8 (coolant, vacuum, AUX 1 to 4, chuck);
    // none for the spindle's output or a number out of range.
    int16_t* outputFlag(int16_t number) {
        switch (number) {
        case 2:
            return &CoolantOn;
        case 3:
            return &VacuumOn;
        case 4:
            return &Aux1On;
        case 5:
            return &Aux2On;
        case 6:
            return &ChuckClosed;
        case 7:
            return &Aux3On;
        case 8:
            return &Aux4On;
        default:
            return nullptr;
        }
    }
};

// The machine's flags of those outputs as they stand, by output number.
inline std::array<int16_t, 9> ProgramSwitchedOutputStates(MachineState& m) {
    std::array<int16_t, 9> states{};
    for (const int16_t n : ProgramSwitchedOutputs)
        states[std::size_t(n)] = *m.outputFlag(n);
    return states;
}

// Output `n` as the program now has it: the last it switched. Nothing for an output no M code
// switches.
inline void ProgramSwitchedOutput(MachineState& m, int16_t n, int16_t state) {
    auto& order = m.ProgramOutputOrder;
    const auto at = std::find(order.begin(), order.end(), n);
    if (at == order.end())
        return;
    m.ProgramOutputs[std::size_t(n)] = state;
    std::rotate(at, at + 1, order.end());
}
