#include "interpreter/InterpreterPorts.h"
#include "interpreter/LineStartState.h"
#include "interpreter/ProgramRunner.h"
#include "interpreter/RunnerPorts.h"
#include "settings/BoardPosition.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"

#include <array>

// The lines before the start line are not run, yet the start line cuts as if they had been: its
// words read in the modes they left (units, absolute or incremental, arc centres), the spindle
// turning as they left it (started and confirmed as their M03 starts it), the coolant
// as they left it, and the tool where their last move ended, brought there as Return Tool To
// Start brings it (along Z first from farther out, else across first). Each is done by the
// program's own blocks, so that the spindle is started, sped and waited for exactly as in a run.
bool ProgramRunner::bringToLineStart() {
    MachineState& m = p_.machine;
    RunState& run = p_.run;
    InterpreterState& in = p_.interp;
    const LineStartState want = StateBeforeLine(p_.program.ProgramLines, run.CurrentLine + 1);
    const auto decode = [&](const QString& block) {
        if (block.isEmpty())
            return true;
        in.a2 = block;
        s_.decoder.DecodeNC();
        in.mcode = 0;
        return run.ProgramRunning != 0;
    };
    // The modes the start line's words are read in, as the lines before it set them.
    const auto mode = [](const std::optional<bool>& want, bool now, const char* on,
                         const char* off) {
        return want && *want != now ? QString::fromLatin1(*want ? on : off) : QString();
    };
    const bool inches = p_.settings.Units.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0;
    if (!decode(mode(want.inches, inches, "G70", "G71")) ||
        !decode(mode(want.incremental, m.IncrementalMode == 1, "G91", "G90")) ||
        !decode(mode(want.arcCentreFromStart, m.ArcCenterMode == 1, "G75", "G74")))
        return false;
    QString spindle;
    if (want.spindle != 0) {
        spindle = want.spindle == 1 ? QStringLiteral("M03") : QStringLiteral("M04");
        if (want.sWord)
            spindle += QStringLiteral(" S") + QString::number(*want.sWord);
    } else if (m.SpindleState != 0) {
        spindle = QStringLiteral("M05");
    }
    const QString coolant = want.coolant       ? QStringLiteral("M08")
                            : m.CoolantOn != 0 ? QStringLiteral("M09")
                                               : QString();
    if (!decode(spindle) || !decode(coolant))
        return false;

    const float toX = want.x ? *want.x - m.CoordOffsetX : m.mxpos;
    const float toZ = want.z ? *want.z - m.CoordOffsetZ : m.mzpos;
    const int16_t gcode = in.CurrentGCode;
    in.CurrentGCode = 0;
    const std::array<PlanePoint, 2> legs{
        m.mxpos > toX ? PlanePoint{m.mxpos, toZ} : PlanePoint{toX, m.mzpos}, PlanePoint{toX, toZ}};
    for (const PlanePoint& leg : legs) {
        m.TargetX = leg.x + m.CoordOffsetX;
        m.TargetZ = leg.z + m.CoordOffsetZ;
        p_.machineServices.MachineMove(false);
        if (run.ProgramRunning == 0)
            break;
    }
    in.CurrentGCode = gcode;
    ProgramPositionFromCounters(m);
    return run.ProgramRunning != 0;
}
