#include "interpreter/CannedCycles.h"

#include "interpreter/DecoderMath.h"
#include "interpreter/DecoderPorts.h"
#include "interpreter/InterpreterPorts.h"
#include "links/SpindleDrive.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MessageTexts.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <cmath>

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
} // namespace

bool CannedCycles::running() const {
    return p_.run.running();
}

void CannedCycles::move(int16_t gCode) {
    p_.state.CurrentGCode = gCode;
    p_.moves.LinearMove();
}

void CannedCycles::pauseIfStepping() {
    if (p_.run.SingleStepMode == 1 && p_.run.CannedCycleSingleStep != 0 && !p_.run.rehearsing())
        p_.motion.ShowKeyPause();
}

CannedCycles::Next CannedCycles::afterMove(bool pause) {
    if (!running())
        return Next::End;
    if (pause) {
        pauseIfStepping();
        if (!running())
            return Next::End;
    }
    return p_.run.AbortRequest != 0 ? Next::LeavePasses : Next::Go;
}

bool CannedCycles::limitStop() {
    const int32_t code = p_.run.StopCode;
    if (code < 1 || code > 8)
        return false;
    p_.stopper.StopProgram();
    p_.prompts.messageBox(p_.messages.LimitClosureMessage, MsgButtons::OkOnly, MsgIcon::None,
                          QString());
    return true;
}

void CannedCycles::checkFailed(const QString& text, const QString& title, bool resetPosition) {
    p_.prompts.messageBox(text, MsgButtons::OkOnly, MsgIcon::Exclamation, title);
    if (resetPosition) {
        p_.machine.ProgramX = p_.machine.MoveStartX;
        p_.machine.ProgramZ = p_.machine.MoveStartZ;
    }
    p_.stopper.StopProgram();
}

void CannedCycles::showPass() {
    SetStatusPanel(p_.status, 2,
                   QStringLiteral("STATUS: Pass #") + QString::number(p_.state.CyclePass) +
                       QStringLiteral(" of ") + QString::number(p_.state.CyclePassCount));
}

// The tool's position in program coordinates: the counters on a driven machine, the drawn
// position otherwise, both plus the G92 offsets, so that the limits compare with the targets.
float CannedCycles::currentX() const {
    const MachineState& m = p_.machine;
    return (m.MachineMode != 0 ? m.mxpos : m.PlotX) + m.CoordOffsetX;
}

float CannedCycles::currentZ() const {
    const MachineState& m = p_.machine;
    return (m.MachineMode != 0 ? m.mzpos : m.PlotZ) + m.CoordOffsetZ;
}

// Int(q + 0.999): rounds a positive quotient up unless it lies within 0.001 above a whole number.
int16_t CannedCycles::passCount(double quotient, const QString& proc) {
    if (const auto n = toInt16(std::floor(quotient + 0.999)))
        return *n;
    p_.errors.ReportError(Err::Overflow, proc);
    return 0;
}

void CannedCycles::DoCycle() {
    InterpreterState& s = p_.state;
    switch (s.ModalGCode) {
    case 33:
        s.TWord = 0;
        s.ThreadingCycle = true;
        if (threadingSpindleSetUp())
            MultiSweepCycle();
        s.ThreadingCycle = false;
        threadingSpindleRestore();
        break;
    case 80:
        s.ModalGCode = 1;
        s.CycleX = 0;
        s.IWord = 0;
        s.KWord = 0;
        s.QWord = 0;
        break;
    case 81:
        s.ThreadingCycle = false;
        MultiSweepCycle();
        break;
    case 82:
        MultiStrokeCycle();
        break;
    case 83:
        MultiDepthCycle(true, false);
        break;
    case 87:
        MultiDepthCycle(true, true);
        break;
    default:
        break;
    }
}

bool CannedCycles::rampsRefused() {
    // A drive that met a fault over its threading ramps (refused them, or cannot be reached)
    // cuts no thread: the run stops, and the drive's word comes once the outputs are off.
    if (!p_.run.running() || !p_.drives.faultHeld())
        return false;
    p_.stopper.StopProgramForFault();
    return true;
}

bool CannedCycles::threadingSpindleSetUp() {
    const MachineSettings& set = p_.settings;
    // Before a run's start line the drive is not told of the passes.
    if (p_.run.rehearsing())
        return true;
    if (set.SerialSpindleControl == 1 && p_.spindle.SorvexOnline) {
        // A ramp time the drive's whole seconds cannot hold is reported and left as the drive
        // has it, never written as no ramp at all.
        if (const auto ramp = toInt16(set.AccelDecelTime))
            p_.drives.svWriteParams12(*ramp, *ramp);
        else
            p_.errors.ReportError(Err::Overflow, QStringLiteral("DoCycle ( )"));
        if (rampsRefused())
            return false;
        // The passes rely on the spindle turning at the threading speed: a drive that did not
        // take it stops the run before the first pass.
        if (p_.drives.svSetSpindleSpeed(set.ThreadingStartRpm, 1) == kDriveRefused) {
            p_.stopper.StopProgram();
            return false;
        }
    } else if (set.Teco7300CVSpindle && p_.spindle.Teco7300CVPresent) {
        p_.drives.Teco7300_ReadAccelTime();
        p_.drives.Teco7300_ReadDecelTime();
        p_.drives.Teco7300_SetAccelDecel(set.AccelDecelTime, set.AccelDecelTime);
        if (rampsRefused())
            return false;
        if (p_.drives.Teco7300_SetSpeed(set.ThreadingStartRpm, true) == kDriveRefused) {
            p_.stopper.StopProgram();
            p_.drives.tellHeldFault();
            return false;
        }
    }
    return true;
}

void CannedCycles::threadingSpindleRestore() {
    const MachineSettings& set = p_.settings;
    if (p_.run.rehearsing())
        return;
    if (set.SerialSpindleControl == 1)
        p_.drives.svWriteParams12(5, 5);
    if (set.Teco7300CVSpindle && p_.spindle.Teco7300CVPresent)
        p_.drives.Teco7300_SetAccelDecel(0, 0);
    rampsRefused();
}
