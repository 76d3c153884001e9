#include "interpreter/DecoderMath.h"
#include "interpreter/InterpreterPorts.h"
#include "interpreter/ProgramRunner.h"
#include "interpreter/Rehearsal.h"
#include "interpreter/RunnerPorts.h"
#include "interpreter/RunSupport.h"
#include "links/ControllerServices.h"
#include "settings/BoardPosition.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/PartSetup.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

// A run from a line starts in the state the program's own flow leaves at that line: the lines
// before it are carried out by the interpreter itself with the machine left out, from line 1
// through the calls, returns, jumps and repeats the program makes, until the flow first reaches
// the start line in the main program. Then the machine is brought to that state, or the drawing
// starts from it.
bool ProgramRunner::startFromLine(bool& refused) {
    MachineState& m = p_.machine;
    RunState& run = p_.run;
    // What the machine has: the lines before the start line only say what it is to have.
    const int16_t tool = m.CurrentTool;
    const int32_t rpm = m.CommandedRpm;
    refused = !rehearseTo(run.CurrentLine + 1);
    if (refused)
        return false;
    if (m.MachineMode != 0) {
        const int16_t wantTool = std::exchange(m.CurrentTool, tool);
        const int32_t wantRpm = std::exchange(m.CommandedRpm, rpm);
        if (!bringMachineToLineStart(wantTool, wantRpm))
            return false;
    }
    if (m.GraphicsMode != 0) {
        // The drawing goes on from where the lines before leave the tool, drawn as a rapid.
        InterpreterState& in = p_.interp;
        const int16_t gcode = std::exchange(in.CurrentGCode, int16_t{0});
        const float programX = m.ProgramX, programZ = m.ProgramZ;
        m.TargetX = (m.MachineMode != 0 ? m.mxpos : m.PlotX) + m.CoordOffsetX;
        m.TargetZ = (m.MachineMode != 0 ? m.mzpos : m.PlotZ) + m.CoordOffsetZ;
        p_.window.PlotMove();
        in.CurrentGCode = gcode;
        m.TargetX = m.ProgramX = programX;
        m.TargetZ = m.ProgramZ = programZ;
    }
    return run.ProgramRunning != 0;
}

bool ProgramRunner::rehearseTo(int32_t startLine) {
    RunState& run = p_.run;
    MachineState& m = p_.machine;
    InterpreterState& in = p_.interp;
    const ProgramText& program = p_.program;
    // What a refused start puts back: nothing has run.
    const InterpreterState interpBefore = in;
    const MachineState machineBefore = m;
    const QString unitsBefore = p_.settings.Units;
    const int32_t lineBefore = run.CurrentLine;
    const int16_t machineMode = m.MachineMode, graphicsMode = m.GraphicsMode;
    const uint32_t stops = run.Stops;

    run.Rehearsing = machineMode != 0 ? RunState::Rehearsal::Machine : RunState::Rehearsal::Drawing;
    run.RehearsalRefused.clear();
    s_.decoder.TakeRehearsedPotSteps();
    m.MachineMode = 0;
    m.GraphicsMode = 0;
    // As a run from line 1 begins now: from where the tool stands.
    run.CurrentLine = 0;
    run.LoopCount = 0;
    run.LoopTotal = 0;
    in.SubStackIndex = 0;
    in.ModalGCode = 0;
    in.mcode = 0;
    if (machineMode != 0) {
        m.PlotX = m.mxpos;
        m.PlotZ = m.mzpos;
    }
    m.TargetX = m.ProgramX = m.PlotX + m.CoordOffsetX;
    m.TargetZ = m.ProgramZ = m.PlotZ + m.CoordOffsetZ;
    m.ProgramOutputs = ProgramSwitchedOutputStates(m);
    m.ProgramSpindleState = m.SpindleState;

    bool reached = false;
    // The main program's line whose subprogram ran the start line, the first time one did.
    int32_t calledBy = 0;
    while (run.ProgramRunning == -1) {
        if (run.LoopCount > 0)
            --run.LoopCount;
        if (run.LoopCount == 0)
            ++run.CurrentLine;
        if (in.mcode == 2 || in.mcode == 99 || run.CurrentLine > program.ProgramLineCount)
            break;
        const int32_t n = run.CurrentLine;
        if (n == startLine && run.LoopCount == 0) {
            if (in.SubStackIndex == 0 && !program.SubFileLoaded) {
                reached = true;
                break;
            }
            if (calledBy == 0 && !program.SubFileLoaded)
                calledBy = rehearsal::mainProgramLine(run, in);
        }
        if (n >= 1 && n < program.ProgramLines.size() && !program.ProgramLines.at(n).isEmpty()) {
            in.a2 = program.ProgramLines.at(n);
            s_.decoder.DecodeNC();
        }
        // A stop is let in between the lines.
        MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
        run.AbortRequest = 0;
    }
    const QString ended = QString::number(run.CurrentLine);
    const int16_t endCode = in.mcode;
    QString refused = std::exchange(run.RehearsalRefused, QString());
    const bool stopped = run.Stops != stops || run.ProgramRunning == 0;
    run.Path.clear();

    if (reached) {
        run.Rehearsing = RunState::Rehearsal::None;
        m.MachineMode = machineMode;
        m.GraphicsMode = graphicsMode;
        run.CurrentLine = startLine - 1;
        in.mcode = 0;
        return true;
    }
    // The program's state as it was; the units, which every length follows, first.
    if (p_.settings.Units != unitsBefore) {
        const int16_t running = std::exchange(run.ProgramRunning, int16_t{-1});
        in.a2 = unitsBefore.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("G70")
                    : QStringLiteral("G71");
        s_.decoder.DecodeNC();
        run.ProgramRunning = running;
    }
    run.Rehearsing = RunState::Rehearsal::None;
    MachineState now = m;
    m = machineBefore;
    // The outputs and the spindle as the board has them: a stop meanwhile switched them off.
    m.OutputStates = now.OutputStates;
    for (const int16_t n : ProgramSwitchedOutputs)
        *m.outputFlag(n) = *now.outputFlag(n);
    m.SpindleState = now.SpindleState;
    m.SpindleSpeed = now.SpindleSpeed;
    m.SpindleStarted = now.SpindleStarted;
    m.SpindleButtonOn = now.SpindleButtonOn;
    m.MachineMode = machineMode;
    m.GraphicsMode = graphicsMode;
    in = interpBefore;
    run.CurrentLine = lineBefore;
    run.LoopCount = 0;

    const QString start = QString::number(startLine);
    if (!stopped || !refused.isEmpty()) {
        if (refused.isEmpty() && calledBy != 0)
            refused = QStringLiteral("Line ") + start +
                      QStringLiteral(" runs only inside a subprogram, which line ") +
                      QString::number(calledBy) +
                      QStringLiteral(" of the main program calls. Run the program from line ") +
                      QString::number(calledBy) + QLatin1Char('.');
        else if (refused.isEmpty())
            refused = QStringLiteral("The program does not reach line ") + start +
                      QStringLiteral(" outside a subprogram: ") +
                      (endCode == 99 ? QStringLiteral("it starts again at line 1 (M99, line ")
                                     : QStringLiteral("it ends first (line ")) +
                      ended +
                      QStringLiteral("). A program runs from a line of its main program that "
                                     "its flow reaches.");
        StopProgram();
        runner::warn(p_.prompts, refused);
    }
    return false;
}

// Each step as the program's own block makes it, and each ended by a stop as a run's step is:
// the tool (changed as M06 changes it), the drive's speed (under G96 the speed where the tool
// will stand), the spindle (started and confirmed as M03 starts it, or stopped), the outputs the
// program switches, then the tool brought to the point the line starts from as Return Tool To
// Start brings it (along Z first from farther out, else across first). Axis 4's speed
// potentiometer is turned with the speed, as far as the S words before turned it.
bool ProgramRunner::bringMachineToLineStart(int16_t tool, int32_t rpm) {
    MachineState& m = p_.machine;
    RunState& run = p_.run;
    InterpreterState& in = p_.interp;
    const auto decode = [&](const QString& block) {
        in.a2 = block;
        s_.decoder.DecodeNC();
        in.mcode = 0;
        return run.ProgramRunning != 0;
    };
    // Where the tool will stand: the program's position, the offsets taken off.
    const float toX = m.PlotX;
    const float toZ = m.PlotZ;
    const float programX = m.ProgramX, programZ = m.ProgramZ;

    if (tool != m.CurrentTool && tool != 0 &&
        !decode(QStringLiteral("M06 T") + QString::number(tool)))
        return false;
    const int32_t speed =
        in.CssOn ? toInt32(CssToRpm(static_cast<float>(in.CssSValue), toX * p_.settings.UnitsScale))
                       .value_or(0)
                 : rpm;
    if (speed != 0 && !s_.decoder.SetDriveSpeed(speed))
        return false;
    if (run.ProgramRunning == 0)
        return false;
    // The speed potentiometer as far as the lines before turned it, in moves a command holds.
    for (int64_t left = s_.decoder.TakeRehearsedPotSteps(); left != 0;) {
        const auto piece = static_cast<int32_t>(std::clamp<int64_t>(
            left, -std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()));
        s_.decoder.TurnSpeedPot(piece);
        left -= piece;
        if (run.ProgramRunning == 0)
            return false;
    }
    const int16_t spindle = m.ProgramSpindleState;
    if (spindle != 0 && !decode(spindle == 1 ? QStringLiteral("M03") : QStringLiteral("M04")))
        return false;
    if (spindle == 0 && m.SpindleState != 0 && !decode(QStringLiteral("M05")))
        return false;
    const std::array<int16_t, 9> outputs = m.ProgramOutputs;
    for (const int16_t n : ProgramSwitchedOutputs) {
        const int16_t want = outputs[size_t(n)];
        if (m.OutputStates[size_t(n)] == want && *m.outputFlag(n) == want)
            continue;
        p_.controller.NewHvControl(n, want);
        *m.outputFlag(n) = want;
        p_.window.UpdateOutputButtons();
        if (run.ProgramRunning == 0)
            return false;
    }

    const int16_t gcode = in.CurrentGCode;
    in.CurrentGCode = 0;
    const std::array<PlanePoint, 2> legs{
        m.mxpos > toX ? PlanePoint{m.mxpos, toZ} : PlanePoint{toX, m.mzpos}, PlanePoint{toX, toZ}};
    for (const PlanePoint& leg : legs) {
        m.TargetX = leg.x + m.CoordOffsetX;
        m.TargetZ = leg.z + m.CoordOffsetZ;
        p_.machineServices.MachineMove(false);
        if (run.ProgramRunning == 0)
            return false;
    }
    in.CurrentGCode = gcode;
    m.TargetX = m.ProgramX = programX;
    m.TargetZ = m.ProgramZ = programZ;
    return true;
}
