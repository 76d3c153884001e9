#pragma once

#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/ToolTable.h"

#include <array>
#include <cstdint>
#include <QString>

// The stopped run as its stop left it, for Continue to take up: the program it ran, where in it
// it stopped, and the frame and modal state it ran in. Its path is RunState::Path, which belongs
// to it. The runner writes it when a run ends without reaching its end; a run that reaches its
// end, or a new run, clears it. Whatever makes it untrue between the stop and Continue drops it
// with the reason (RunState::dropStopped), which Continue then names in its refusal.
struct StoppedRun {
    // Why a stopped run is given up when the machine parameters it ran with have changed.
    static QString machineChangedText() {
        return QStringLiteral("The machine parameters have been changed");
    }

    bool held = false;

    // The program it belongs to: its name and the editor text it ran. Continue takes up the same
    // text under the same name only; an edit undone back to that text counts as unchanged.
    QString programPath;
    QString programText;

    // Where it stopped: the line, its repeats and the subprogram calls open.
    int32_t line = 0;
    int32_t loopCount = 0;
    int32_t loopTotal = 0;
    std::array<InterpreterState::SubCallFrame, InterpreterState::kSubStackDepth + 1> subStack{};
    int16_t subStackIndex = 0;
    // The line a run from line would start with to do again what the stop left undone: a line
    // of the main program. `runAgainCalls`: the stop lay inside a subprogram, and the line is the
    // main program's that calls it, which every box that names it says.
    int32_t runAgainLine = 0;
    bool runAgainCalls = false;

    // The frame and modal state it ran in. Lengths are in `units`.
    QString units;
    float offsetX = 0, offsetZ = 0; // G92
    int16_t incremental = 0;
    int16_t arcCentreMode = 1;
    int16_t gcode = 0, modalGCode = 1;
    float feed = 0;
    float programX = 0, programZ = 0;
    float moveStartX = 0, moveStartZ = 0, moveStartOffsetX = 0, moveStartOffsetZ = 0;
    int16_t tool = 0;
    std::array<float, ToolTable::kSize> xToolOffset{}, zToolOffset{};
    // The machine parameters it ran with: a change of any that its path, its tool or its spindle
    // depend on (sameRunMachine) gives it up.
    MachineSettings machine;
    // Where the tool stood after the stop, machine coordinates (the drawn position in Graphic
    // mode): with no path left, Continue goes on only from there.
    float atX = 0, atZ = 0;
    // The board's counters of every axis as the stop left them (ControllerLink::AxisCounters),
    // when the board reported them: the turret (axis 3) and axis 4 must stand there still.
    std::array<int32_t, 4> axisCounters{};
    bool axisCountersKnown = false;
    // The switchings on of the electric turret's lock output sent to the board, and those it
    // confirmed, as the stop left them (ControllerLink::OutputOnsSent, OutputOnsConfirmed): one
    // more since has turned the turret a station, or may have.
    uint32_t lockOnsSent = 0;
    uint32_t lockOnsConfirmed = 0;
    // The subprogram file the run stopped in (RunState::Path's subFile) as its lines were read:
    // Continue goes on in it only while the file still reads so.
    QString subFileText;

    // The spindle as the program had it: its direction (MachineState::SavedSpindleState), its
    // S word and surface speed.
    int16_t spindleState = 0;
    int16_t programSpindleState = 0;
    int32_t spindleSpeed = 0;
    int32_t sWord = 0;
    bool cssOn = false;
    float cssSurfaceSpeed = 0;
    int32_t cssSValue = 0;
    // The S word the program last sent a serial drive (MachineState::CommandedRpm), and the
    // speed the drive was last sent before the stop (that S word, or with none the speed the
    // drive held when the program started it): Continue sends the drive this speed again before
    // it starts it, whatever speed it was set to since.
    int32_t commandedRpm = 0;
    int32_t driveRpm = 0;
    // The outputs the program had switched (MachineState::ProgramOutputs), which the stop
    // switched off.
    std::array<int16_t, 9> outputs{};
    // The order the program last switched them in (MachineState::ProgramOutputOrder).
    std::array<int16_t, 6> outputOrder = ProgramSwitchedOutputs;

    // Why the last record was given up before a Continue took it up, and the line to run again
    // from; empty when none was given up (or a new run began).
    QString dropped;
    int32_t droppedRunAgainLine = 0;
    bool droppedRunAgainCalls = false;
};
