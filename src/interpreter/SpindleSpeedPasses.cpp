#include "interpreter/DecoderMath.h"
#include "interpreter/DecoderPorts.h"
#include "interpreter/LineDecoder.h"
#include "interpreter/LineText.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/SpeedPotTurn.h"
#include "links/SpindleDrive.h"
#include "settings/ErrorNumbers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

namespace {
// The S word's value as a whole number; a value that does not fit is left pending.
bool sWordValue(QStringView text, int32_t& value, int16_t& pending) {
    const auto v = toInt32(leadingNumber(text));
    if (!v) {
        pending = Err::Overflow;
        return false;
    }
    value = *v;
    return true;
}
} // namespace

// A speed the drive did not take stops the run before anything else of the line: the spindle is
// not turning at that speed, and a cut would break the tool. The board first (the contour sent
// before the speed may still be cutting), then the drive and the outputs; only then does the
// drive's word say why.
bool LineDecoder::driveRefused() {
    if (running())
        p_.stopper.StopProgramForFault();
    p_.drives.tellHeldFault();
    return false;
}

// 5. Lines with a G code below 96 or an M code command the serial drive before they run.
bool LineDecoder::spindleFirstPass(int16_t g, int16_t m) {
    InterpreterState& s = p_.state;
    const MachineSettings& set = p_.settings;
    const bool sorvex = set.SerialSpindleControl == 1;
    const bool rehearsing = p_.run.rehearsing();
    if (!((g >= 0 && g < 96) || m > 0) || (p_.machine.MachineMode == 0 && !rehearsing) ||
        !(sorvex || set.Teco7300CVSpindle))
        return true;
    QStringView text;
    if (!wordText(QLatin1Char('S'), text) || !sWordValue(text, s.SWord, s.PendingError)) {
        reportPending();
        return true;
    }
    // Before a run's start line the speed is only kept: the drive gets the last one once the
    // start line is reached.
    if (rehearsing) {
        p_.machine.CommandedRpm = s.SWord;
        return true;
    }
    if (sorvex && p_.spindle.SorvexOnline) {
        flushContourBuffer();
        if (p_.drives.svSetSpindleSpeed(s.SWord, s.SWord < 0 ? 0 : 1) == kDriveRefused)
            return driveRefused();
    } else if (set.Teco7300CVSpindle && p_.spindle.Teco7300CVPresent && g != 33) {
        flushContourBuffer();
        if (p_.drives.Teco7300_SetSpeed(s.SWord, s.SWord >= 0) == kDriveRefused)
            return driveRefused();
    }
    p_.machine.CommandedRpm = s.SWord;
    return true;
}

// 6. The shown speed, or on a speed potentiometer driven by axis 4 the move to the new speed.
void LineDecoder::spindleSecondPass() {
    MachineState& m = p_.machine;
    const MachineSettings& set = p_.settings;
    QStringView text;
    // Before a run's start line the speed is only counted: the potentiometer is turned once the
    // start line is reached.
    const bool rehearsing = p_.run.Rehearsing == RunState::Rehearsal::Machine;
    if ((m.MachineMode == 0 && !rehearsing) || !wordText(QLatin1Char('S'), text))
        return;
    int32_t n = 0;
    if (!sWordValue(text, n, p_.state.PendingError)) {
        reportPending();
        return;
    }
    if (set.Axis4Type == 2) {
        const auto steps = toInt32(static_cast<double>(n) * set.StepsPerDegRpm - m.SpindleSpeed);
        if (!steps) {
            p_.state.PendingError = Err::Overflow;
            reportPending();
            return;
        }
        m.SpindleSpeed += *steps;
        if (rehearsing)
            rehearsedPotSteps_ += *steps;
        else
            TurnSpeedPot(*steps);
    } else if (set.SerialSpindleControl == 1 ||
               (set.Teco7300CVSpindle && p_.spindle.Teco7300CVPresent)) {
        m.SpindleSpeed = n;
    }
}

// 11. G96, G97 and higher lines and M lines: the S word as surface speed or rpm.
void LineDecoder::spindleThirdPass(int16_t g, int16_t m) {
    InterpreterState& s = p_.state;
    const MachineSettings& set = p_.settings;
    const bool sorvex = set.SerialSpindleControl == 1;
    const bool rehearsing = p_.run.rehearsing();
    if (!(g >= 96 || m > 0) || (p_.machine.MachineMode == 0 && !rehearsing) ||
        !(sorvex || set.Teco7300CVSpindle))
        return;
    QStringView text;
    if (!wordText(QLatin1Char('S'), text) || !sWordValue(text, s.SWord, s.PendingError)) {
        reportPending();
        return;
    }
    if (rehearsing) {
        if (s.CssOn) {
            s.CssSValue = s.SWord;
            SetConstantSurfaceSpeed(s, static_cast<float>(s.CssSValue));
        } else {
            p_.machine.CommandedRpm = s.SWord;
        }
        return;
    }
    const bool sorvexOnline = sorvex && p_.spindle.SorvexOnline;
    const bool tecoReady = set.Teco7300CVSpindle && p_.spindle.Teco7300CVPresent;
    if (s.CssOn) {
        s.CssSValue = s.SWord;
        const auto rpm =
            toInt32(CssToRpm(static_cast<float>(s.CssSValue), p_.machine.mxpos * set.UnitsScale))
                .value_or(0);
        SetConstantSurfaceSpeed(s, static_cast<float>(s.CssSValue));
        const int32_t result = sorvexOnline ? p_.drives.svSetSpindleSpeed(rpm, 1)
                               : tecoReady  ? p_.drives.Teco7300_SetSpeed(rpm, true)
                                            : 1;
        if (result == kDriveRefused)
            driveRefused();
        return;
    }
    if (sorvexOnline) {
        if (p_.drives.svSetSpindleSpeed(s.SWord, 1) == kDriveRefused) {
            driveRefused();
            return;
        }
    } else if (tecoReady) {
        if (p_.drives.Teco7300_SetSpeed(s.SWord, true) == kDriveRefused) {
            driveRefused();
            return;
        }
    }
    p_.machine.CommandedRpm = s.SWord;
}

void LineDecoder::TurnSpeedPot(int32_t steps) {
    const MachineSettings& set = p_.settings;
    if (set.Axis4Type != 2)
        return;
    SendSpeedPotTurn(
        p_.commands, p_.link, set, [this](int16_t level) { p_.controller.SetDrivePower(level); },
        steps);
    p_.display.UpdateStatusLabels();
}

bool LineDecoder::SetDriveSpeed(int32_t rpm) {
    const MachineSettings& set = p_.settings;
    if (set.SerialSpindleControl == 1 && p_.spindle.SorvexOnline) {
        flushContourBuffer();
        if (p_.drives.svSetSpindleSpeed(rpm, rpm < 0 ? 0 : 1) == kDriveRefused)
            return driveRefused();
    } else if (set.Teco7300CVSpindle && p_.spindle.Teco7300CVPresent) {
        flushContourBuffer();
        if (p_.drives.Teco7300_SetSpeed(rpm, rpm >= 0) == kDriveRefused)
            return driveRefused();
    } else {
        return true;
    }
    p_.machine.CommandedRpm = rpm;
    return true;
}
