/*
 * Runs a speed test for one axis and writes what it sees to a log. EngineDiagnosticsMachine passes
 * each board command on to a part of the engine, and DiagnosticsLog appends each line to a file
 * with CRLF endings and shows it among the messages. DiagnosticsRun::RunDiags homes the axis, then
 * runs an unramped pass and a ramped pass. In each pass the test speed rises by the increment: the
 * axis moves away from its limit switch, HomeAndTimeMove times the return, and the position error
 * is checked against the tolerance. The first failure ends the pass and stores 80% of the speed
 * below the failing one. The steps share the diagnostics, settings, machine and run state in r_,
 * and attempt() retries failing log statements.
 */
#include "tools/DiagnosticsRun.h"

#include "engine/RunEngine.h"
#include "interpreter/RunnerParts.h"
#include "links/ControllerLink.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/FileWrite.h"
#include "platform/OperatorPrompts.h"
#include "settings/DiagnosticsState.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/TextCodec.h"
#include "settings/VbValue.h"

#include <cmath>

namespace {
// Every log line ends with this, and lines() splits the file on it.
const QString kCrLf = QStringLiteral("\r\n");
// The stop replies that tell the board has settled after a move.
constexpr int kStopQueryLimit = 50;

// Plain digits with a "-" only for negatives and no leading blank, unlike strInt.
QString whole(int64_t n) {
    return QString::number(n);
}

// The board's speed profile command: unramped speed, top speed, acceleration.
QString speedProfile(int32_t unramped, int32_t top, int32_t acceleration) {
    // For example, speedProfile(700, 2000, 5000) gives "f700,2000,5000".
    return QStringLiteral("f") + whole(unramped) + QLatin1Char(',') + whole(top) +
           QLatin1Char(',') + whole(acceleration);
}

// A limit direction of 0 gives 0, which makes both the away and the toward distances zero.
float sign(int16_t v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

// The results table has 7-character columns. Longer text, such as 1234567 formatted as
// "1,234,567", throws Overflow, which attempt() then reports.
QString cell(const QString& text) {
    if (text.size() > 7)
        throw DiagnosticsFailure{Err::Overflow};
    return text.rightJustified(7, QLatin1Char(' '));
}
} // namespace

// ---- the engine's side

void EngineDiagnosticsMachine::DriverSend(const QString& command, bool allowEvents) {
    engine_.commands().DriverSend(command, allowEvents);
}

void EngineDiagnosticsMachine::DriverGet(const QString& expected) {
    engine_.commands().DriverGet(QString(), expected, true, true);
}

void EngineDiagnosticsMachine::MachineMove() {
    engine_.machineServices().MachineMove(false);
}

void EngineDiagnosticsMachine::StopJog() {
    engine_.controller().StopJog();
}

void EngineDiagnosticsMachine::QueryStopReason(const QString& query) {
    engine_.controller().QueryStopReason(query);
}

void EngineDiagnosticsMachine::chkRX_Count(const QString& mode) {
    engine_.controller().chkRX_Count(mode);
}

void EngineDiagnosticsMachine::SetDrivePower(int16_t level) {
    engine_.controller().SetDrivePower(level);
}

void EngineDiagnosticsMachine::SetEncoderWindow(int16_t autoFix) {
    // With no board present, the encoder window is left as it was.
    if (ControllerBoard* board = engine_.board())
        board->board().SetEncoderWindow(autoFix);
}

void EngineDiagnosticsMachine::EncoderMaybe() {
    engine_.controller().EncoderMaybe();
}

void EngineDiagnosticsMachine::SendSpeedLimits() {
    engine_.linkStartup().SendSpeedLimits();
}

void EngineDiagnosticsMachine::ResetAfterStop() {
    engine_.stopper().ResetAfterStop();
}

void EngineDiagnosticsMachine::UpdatePositionCounters() {
    engine_.status().UpdatePositionCounters();
}

void EngineDiagnosticsMachine::MovePenTo() {
    engine_.screen().MovePenTo();
}

// ---- the log

DiagnosticsLog::DiagnosticsLog(const AppPaths& paths, DiagnosticsMessages& messages)
    : path_(paths.filePath(QString::fromLatin1(kFileName))), messages_(messages) {}

// Truncates the log to an empty file.
bool DiagnosticsLog::clear() const {
    return replaceFileContents(path_, QByteArray());
}

// The file is written first, and the text reaches the messages only if that write succeeds.
bool DiagnosticsLog::WriteDiagLog(const QString& text) {
    if (!appendFileContents(path_, toCp1252(text + kCrLf)))
        return false;
    messages_.appendMessage(text);
    return true;
}

QStringList DiagnosticsLog::lines() const {
    // A missing or unreadable file reads as empty, so it gives no lines.
    QString text = readCp1252File(path_).value_or(QString());
    // The trailing CRLF is dropped so that split() adds no empty last line: "a\r\nb\r\n" gives
    // ["a", "b"].
    if (text.endsWith(kCrLf))
        text.chop(2);
    if (text.isEmpty())
        return {};
    return text.split(kCrLf);
}

// ---- numbers and tables

QString DiagSignedBlank(double value) {
    // Goes through a single, with a blank before values that are not negative and no zero before
    // the point: 0.0012 gives " .0012".
    return strSingle(static_cast<float>(value));
}

double DiagUnitsPerMinute(int32_t stepRate, int16_t stepsInRev, float screwPitch) {
    // stepRate*60/(stepsInRev*screwPitch), rounded half-even to one decimal. With 2000 steps/s,
    // 200 steps and a pitch of 5, that is 120000/1000 = 120.0. A zero product throws
    // DivisionByZero.
    const float perInch = static_cast<float>(stepsInRev) * screwPitch;
    if (perInch == 0)
        throw DiagnosticsFailure{Err::DivisionByZero};
    return roundDecimalsHalfEven(
        static_cast<double>(static_cast<float>(stepRate) * 60.0f / perInch), 1);
}

int32_t DiagPassResult(int32_t failingSpeed, int32_t increment, bool unramped, bool rx720) {
    // 80% of the speed one increment below the failing one. A failure at 3000 with step 200 gives
    // 2800*0.8 = 2240. An unramped result on an RX720 card is at least 700, so a failure at 900
    // with step 100 gives 640, raised to 700.
    const double result = roundHalfEven((double(failingSpeed) - double(increment)) * 0.8);
    int32_t r = static_cast<int32_t>(result);
    if (unramped && rx720 && r < 700)
        r = 700;
    return r;
}

// A column shows "N/A  " for an axis that is not tested. Speeds are grouped with commas, and IPM
// has one decimal.
QString DiagResultsTable(const MachineSettings& s, const DiagnosticsState& d) {
    auto speed = [](bool tested, int32_t v) {
        return cell(tested ? formatNumber(double(v), u"###,##0") : QStringLiteral("N/A  "));
    };
    auto ipm = [](bool tested, int32_t v, int16_t steps, float pitch) {
        return cell(tested ? formatNumber(DiagUnitsPerMinute(v, steps, pitch), u"#,##0.0")
                           : QStringLiteral("N/A  "));
    };
    const bool x = s.XWillTest != 0, z = s.ZWillTest != 0;
    return kCrLf + QStringLiteral("             X   ") + QStringLiteral("      Z   ") + kCrLf +
           QStringLiteral("          =======") + QStringLiteral("   =======") + kCrLf +
           QStringLiteral("Unramped: ") + speed(x, d.DiagXUnrampedSpeed) + QStringLiteral("   ") +
           speed(z, d.DiagZUnrampedSpeed) + QStringLiteral("  Steps/Sec") + kCrLf +
           QStringLiteral("Ramped:   ") + speed(x, d.DiagXRampedSpeed) + QStringLiteral("   ") +
           speed(z, d.DiagZRampedSpeed) + QStringLiteral("  Steps/Sec") + kCrLf +
           QStringLiteral("IPM:      ") + ipm(x, d.DiagXRampedSpeed, s.XStepsInRev, s.XScrewPitch) +
           QStringLiteral("   ") + ipm(z, d.DiagZRampedSpeed, s.ZStepsInRev, s.ZScrewPitch) +
           QStringLiteral("  Inch/Min");
}

// ---- the run

QString DiagnosticsRun::stamp() const {
    return s_.clock.now().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
}

// A failed write becomes a PathFileAccessError, which the enclosing attempt() catches and retries.
void DiagnosticsRun::log(const QString& text) {
    if (!s_.log.WriteDiagLog(text))
        throw DiagnosticsFailure{Err::PathFileAccessError};
}

// Runs the statement again after each DiagnosticsFailure and reports each one. After kAttempts
// failures it stops the program, tells the operator and sets gaveUp_. From then on, later failures
// in the same run return false without a report. Other exception types are not caught here.
bool DiagnosticsRun::attempt(const std::function<void()>& statement) {
    for (int reports = 0;;) {
        try {
            statement();
            return true;
        } catch (const DiagnosticsFailure& failure) {
            // Once the run has been given up, what is left of it goes on without questions.
            if (gaveUp_)
                return false;
            s_.errors.ReportError(failure.number, QStringLiteral("Diagnostics.RunDiags ( )"),
                                  failure.description());
            // A retry runs the whole statement again, so a log line whose write failed is written
            // once more.
            if (++reports < kAttempts)
                continue;
            gaveUp_ = true;
            r_.run.ProgramRunning = 0;
            s_.prompts.messageBox(
                QStringLiteral("The diagnostics are stopped: a step failed ") + whole(kAttempts) +
                    QStringLiteral(" times (") + failure.description() + QStringLiteral(")."),
                MsgButtons::OkOnly, MsgIcon::Critical, QStringLiteral("Diagnostics"));
            return false;
        }
    }
}

float DiagnosticsRun::GetAxisPosition(const QString& axis, bool readFirst) {
    // Only an RX720 card with readFirst set refreshes the counts before reading; otherwise the
    // stored mxpos/mzpos are returned. The axis letter is case-insensitive, and any other letter
    // gives 0.
    if (isRx720Card(r_.settings.CardType) && readFirst)
        s_.machine.chkRX_Count(QStringLiteral("N"));
    const QString letter = axis.toUpper();
    if (letter == QLatin1String("X"))
        return r_.machine.mxpos;
    if (letter == QLatin1String("Z"))
        return r_.machine.mzpos;
    return 0;
}

// The move's target is the machine position, the tested axis's one replaced; the targets carry
// the coordinate offsets, so that the other axis stays where it is.
void DiagnosticsRun::setTarget(const Axis& a, float axisTarget) {
    MachineState& m = r_.machine;
    // For example, with mxpos 1, CoordOffsetX 0.5 and X as the tested axis at target 3, TargetX
    // becomes 3.5 and TargetZ stays mzpos + CoordOffsetZ.
    m.TargetX = m.mxpos + m.CoordOffsetX;
    m.TargetZ = m.mzpos + m.CoordOffsetZ;
    if (a.name.toUpper() == QLatin1String("X"))
        m.TargetX = axisTarget + m.CoordOffsetX;
    else
        m.TargetZ = axisTarget + m.CoordOffsetZ;
}

void DiagnosticsRun::sendProfile(const QString& profile, const QString& reply) {
    // The board's gaps around the profile's reply: nothing breaks into them.
    MachineWait gap = MachineWait::gap<MachineWait::Gap::CommandGap>(s_.clock);
    s_.machine.DriverSend(profile, true);
    gap.settle(0.01);
    s_.machine.DriverGet(reply);
    gap.settle(0.01);
}

void DiagnosticsRun::RunDiags(Axis a) {
    DiagnosticsState& d = r_.diag;
    RunState& run = r_.run;
    MachineSettings& set = r_.settings;
    const bool rx720 = isRx720Card(set.CardType);
    // Cleared at the start of each run, so a give-up in an earlier run does not silence this one.
    gaveUp_ = false;

    d.DiagTestSpeed = 0;
    d.DiagTestDistance = 0;
    // The homing speed is the earlier unramped result when it lies strictly between 0 and the
    // start speed, and the start speed otherwise. With a start of 1000, a result of 800 gives 800
    // and a result of 0 gives 1000.
    d.DiagHomingSpeed =
        a.unrampedResult >= a.startSpeed || a.unrampedResult <= 0 ? a.startSpeed : a.unrampedResult;
    if (a.speedIncrement > 32767)
        a.speedIncrement = 32767;
    attempt([&] { log(QStringLiteral(" Starting Diagnostics at ") + stamp()); });
    const float runStart = runner::secondsOfDay(s_.clock);
    // Pass 1 moves the start speed up for pass 2, and it is put back at the end.
    const int32_t savedStart = a.startSpeed;
    int32_t lastUnrampedPass = 0, lastRampedPass = 0;

    // If the operation does not report running, the run ends here, with no move and no completion
    // logged.
    OperationState testing(run);
    s_.machine.StopJog();
    if (!testing.running())
        return;
    r_.interp.CurrentGCode = 0;
    d.DiagnosticsRunning = -1;
    s_.machine.DriverSend(QStringLiteral("X1"), false);
    s_.machine.DriverGet(QStringLiteral("X"));
    d.PeakStepRate = 0;
    d.DiagPreviousPeakRate = 0;
    d.SpeedSampleCount = 0;

    // The initial homing is never timed: safe and test speeds are equal and the test speed is 0,
    // so it only completes the homing.
    HomeAndTimeMove(a, 0, d.DiagHomingSpeed, d.DiagHomingSpeed);
    const float away = -sign(a.limitDirection);
    if (a.aborted != 1 && run.ProgramRunning != 0) {
        d.PeakStepRate = 0;
        bool ended = false;
        // Pass 1 is the unramped test over unrampedDistance, and pass 2 is the ramped test over
        // rampedDistance.
        for (int16_t pass = 1; pass <= 2 && !ended; ++pass) {
            d.DiagPreviousSeconds = 1000000;
            d.DiagPreviousPeakRate = 0;
            d.SpeedSampleCount = 0;
            d.DiagTestDistance = pass == 1 ? a.unrampedDistance : a.rampedDistance;
            const int32_t step = a.speedIncrement;
            // The last tried speed stays at or below kTopSpeed - step. 64-bit arithmetic keeps
            // speed += step from overflowing.
            const int64_t limit = int64_t{kTopSpeed} - step;
            // Without a rising speed there is nothing to find; the dialog refuses such a run.
            if (step <= 0)
                continue;
            for (int64_t speed = a.startSpeed; speed <= limit; speed += step) {
                d.DiagTestSpeed = static_cast<int32_t>(speed);
                if (run.ProgramRunning == 0)
                    break;
                if (pass == 2 && !rx720) {
                    d.DiagSpeedProfile = QStringLiteral("n");
                    s_.machine.DriverSend(QStringLiteral("n"), true);
                }
                MachineWait::turn<MachineWait::Turn::BetweenSteps>(s_.pump);
                d.DiagStartPosition = GetAxisPosition(a.name, true);

                // The move away runs two increments below the last passing speed, but never below
                // the homing speed. With a last pass of 3000, a step of 200 and homing at 1000, it
                // runs at 2600. Before any pass it runs at the homing speed.
                set.MaximumUnrampedSpeed = lastUnrampedPass - 2 * step > d.DiagHomingSpeed
                                               ? lastUnrampedPass - 2 * step
                                               : d.DiagHomingSpeed;
                set.MaximumSpeed = set.MaximumUnrampedSpeed;
                // In pass 2 the top speed follows the last ramped pass the same way, when that is
                // higher.
                if (pass == 2 && lastRampedPass - 2 * step > set.MaximumUnrampedSpeed)
                    set.MaximumSpeed = lastRampedPass - 2 * step;
                attempt([&] {
                    log(kCrLf + QStringLiteral(" Moving away from ") + a.name +
                        QStringLiteral(" limit switch.") + kCrLf + QStringLiteral(" Speed: ") +
                        strInt(set.MaximumSpeed) + QStringLiteral(" steps/sec"));
                });
                d.DiagSpeedProfile =
                    speedProfile(set.MaximumUnrampedSpeed, set.MaximumSpeed, a.acceleration);
                attempt([&] { log(QStringLiteral(" Speed Profile: ") + d.DiagSpeedProfile); });
                // The target lies one test distance from the current position, away from the limit
                // switch.
                setTarget(a, GetAxisPosition(a.name, false) + d.DiagTestDistance * away);
                s_.machine.MachineMove();
                s_.machine.DriverSend(QStringLiteral("m0,0,0,-1"), true);
                s_.machine.DriverGet(QStringLiteral("M"));

                HomeAndTimeMove(a, pass, a.unrampedResult, d.DiagTestSpeed);
                // The loop continues from d.DiagTestSpeed, so any change made to it during the
                // move carries into the next step.
                speed = d.DiagTestSpeed;
                if (a.aborted == 1 || run.ProgramRunning == 0) {
                    ended = true;
                    break;
                }

                // The axis should be back where this step started; any difference comes from the
                // moves out and back.
                const float error = GetAxisPosition(a.name, false) - d.DiagStartPosition;
                if (std::fabs(error) > a.allowedError) {
                    if (a.allowedError > 0) {
                        attempt([&] {
                            log((pass == 1 ? QStringLiteral(" Error of ")
                                           : QStringLiteral("Error of ")) +
                                DiagSignedBlank(error) + QStringLiteral(" exceeded tolerance of ") +
                                plainSingle(a.allowedError));
                        });
                    } else if (a.allowedError < 0) {
                        a.allowedError = -a.allowedError;
                    }
                    // For example, a pass-1 failure at 3000 with step 200 stores 2240, and pass 2
                    // starts at 2440.
                    if (pass == 1) {
                        a.unrampedResult = DiagPassResult(d.DiagTestSpeed, step, true, rx720);
                        lastUnrampedPass = a.unrampedResult + step;
                        attempt(
                            [&] { log(QStringLiteral("---Completed Unramped Test---") + kCrLf); });
                        a.startSpeed = a.unrampedResult + step;
                        d.DiagPreviousPeakRate = 0;
                        d.PeakStepRate = 0;
                        d.SpeedSampleCount = 0;
                    } else {
                        a.rampedResult = DiagPassResult(d.DiagTestSpeed, step, false, rx720);
                        attempt(
                            [&] { log(QStringLiteral("---Completed Ramped Test---") + kCrLf); });
                    }
                    // Ends this pass at the first failure. A pass that reaches the top speed
                    // without failing leaves its result unchanged.
                    break;
                }
                attempt([&] {
                    // The error is rounded to four decimals before it is shown: -0.00004 formats
                    // as "0.0000" with no sign, reads back as 0 and is logged as " 0".
                    const QString shown = formatNumber(error, u"#0.0000");
                    log(QStringLiteral(" Passed within ") + DiagSignedBlank(shown.toDouble()) +
                        QStringLiteral(", Tolerance is ") + plainSingle(a.allowedError));
                });
                if (pass == 1)
                    lastUnrampedPass = d.DiagTestSpeed;
                else
                    lastRampedPass = d.DiagTestSpeed;
            }
        }
    }

    a.startSpeed = savedStart;
    testing.restore();
    d.DiagnosticsRunning = 0;
    if (a.allowedError < 0)
        a.allowedError = -a.allowedError;

    // Seconds of the day wrap at midnight: a start at 86390 and an end at 10 give -86380 + 86400 =
    // 20.
    float elapsed = runner::secondsOfDay(s_.clock) - runStart;
    if (elapsed < 0)
        elapsed += 86400;
    // For example, 3725 seconds shows as 01:02:05.
    const auto seconds = static_cast<int32_t>(roundHalfEven(double(elapsed)));
    auto two = [](int32_t n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    attempt([&] {
        log(QStringLiteral("Diagnostics completed at ") + stamp() + kCrLf +
            QStringLiteral("Elapsed time is ") + two(seconds / 3600) + QLatin1Char(':') +
            two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60));
    });
    attempt([&] { axisResultsEntry(a); });
    attempt([&] { log(DiagResultsTable(set, d)); });
}

void DiagnosticsRun::axisResultsEntry(const Axis& a) {
    const MachineSettings& s = r_.settings;
    const DiagnosticsState& d = r_.diag;
    const bool x = a.name.toUpper() == QLatin1String("X");
    const QString is = x ? QStringLiteral("X = ") : QStringLiteral("Z = ");
    // Takes the speeds from the DiagnosticsState fields for the axis, not from the Axis results.
    const int32_t unramped = x ? d.DiagXUnrampedSpeed : d.DiagZUnrampedSpeed;
    const int32_t ramped = x ? d.DiagXRampedSpeed : d.DiagZRampedSpeed;
    const double ipm = x ? DiagUnitsPerMinute(ramped, s.XStepsInRev, s.XScrewPitch)
                         : DiagUnitsPerMinute(ramped, s.ZStepsInRev, s.ZScrewPitch);
    log(kCrLf + QStringLiteral("Unramped:") + QLatin1Char('\t') + is +
        formatNumber(double(unramped), u"###,##0") + kCrLf + QStringLiteral("Ramped:   ") +
        QLatin1Char('\t') + is + formatNumber(double(ramped), u"###,##0") + kCrLf +
        QStringLiteral("IPM:") + QLatin1Char('\t') + QLatin1Char('\t') + is +
        plainSingle(static_cast<float>(ipm)) + kCrLf);
}

void DiagnosticsRun::HomeAndTimeMove(const Axis& a, int16_t pass, int32_t safeSpeed,
                                     int32_t testSpeed) {
    DiagnosticsState& d = r_.diag;
    MachineSettings& set = r_.settings;
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    const bool rx720 = isRx720Card(set.CardType);
    const float toward = sign(a.limitDirection);
    // Lengths of the run are program units; what the machine is told in inches (0.1 short of
    // the sensor, and a target far beyond it) is converted, so a millimetre set-up moves alike.
    const float inch = 1.0f / (set.UnitsScale * set.MachineScale);

    r_.interp.CurrentGCode = 0;
    d.DiagMoveStart = runner::secondsOfDay(s_.clock);
    // A move is timed only when there is a test distance and the test speed exceeds either the
    // start speed or the safe speed.
    const bool timed =
        d.DiagTestDistance > 0 && (d.DiagTestSpeed > a.startSpeed || testSpeed > safeSpeed);
    int32_t samples = 0;
    if (timed) {
        if (pass == 1) {
            // Pass 1 uses the test speed, as SplitStepRate leaves it, for both the unramped limit
            // and the top speed.
            int32_t adjusted = testSpeed;
            SplitStepRate(set, adjusted, m.MaxSpeedWord, kCardStepClock);
            set.MaximumUnrampedSpeed = adjusted;
            set.MaximumSpeed = adjusted;
            d.DiagSpeedProfile =
                speedProfile(set.MaximumUnrampedSpeed, d.DiagTestSpeed, a.acceleration);
            sendProfile(d.DiagSpeedProfile, QStringLiteral("F"));
        } else if (pass == 2) {
            SplitStepRate(set, d.DiagTestSpeed, m.MaxSpeedWord, kCardStepClock);
            // Pass 2 lowers the unramped limit to the safe speed when that is at least 700 and
            // below the current limit. The profile is then sent twice, each time expecting the
            // reply "F".
            if (safeSpeed < set.MaximumUnrampedSpeed && safeSpeed >= 700)
                set.MaximumUnrampedSpeed = safeSpeed;
            set.MaximumSpeed = testSpeed;
            d.DiagSpeedProfile =
                speedProfile(set.MaximumUnrampedSpeed, d.DiagTestSpeed, a.acceleration);
            sendProfile(d.DiagSpeedProfile, QStringLiteral("F"));
            sendProfile(d.DiagSpeedProfile, QStringLiteral("F"));
            if (!rx720) {
                d.DiagSpeedProfile = QStringLiteral("n");
                s_.machine.DriverSend(QStringLiteral("n"), true);
                s_.machine.DriverGet(QStringLiteral("N"));
            }
        }
        attempt([&] {
            log(kCrLf + QStringLiteral(" Homing to ") + a.name + QStringLiteral(" limit sensor.") +
                kCrLf + QStringLiteral(" Homing speed: ") + strInt(set.MaximumSpeed) +
                QStringLiteral(" steps/sec"));
        });
        attempt([&] { log(QStringLiteral(" Speed Profile: ") + d.DiagSpeedProfile); });
        // The timed move stops 0.1 inch short of the test distance toward the sensor. The homing
        // is then completed at a low speed.
        const float distance = (d.DiagTestDistance - 0.1f * inch) * toward;
        setTarget(a, GetAxisPosition(a.name, false) + distance);
        d.SpeedSampleCount = 0;
        s_.machine.MachineMove();
        samples = d.SpeedSampleCount;
    }

    // The completing speed is the safe speed when that lies in (0, start), is below the current
    // limit and is at least 700. When it lies in (0, start) but fails the inner test, the limit
    // stays as it was. Otherwise the start speed is used.
    if (safeSpeed > 0 && safeSpeed < a.startSpeed) {
        if (safeSpeed < set.MaximumUnrampedSpeed && safeSpeed >= 700)
            set.MaximumUnrampedSpeed = safeSpeed;
    } else {
        set.MaximumUnrampedSpeed = a.startSpeed;
    }
    set.MaximumSpeed = set.MaximumUnrampedSpeed;
    attempt([&] {
        log((timed ? QString() : kCrLf) + QStringLiteral(" Completing Homing to ") + a.name +
            QStringLiteral(" limit sensor.") + kCrLf + QStringLiteral(" Homing speed: ") +
            strInt(set.MaximumSpeed) + QStringLiteral(" steps/sec"));
    });
    setTarget(a, 100.0f * inch * toward);
    s_.machine.MachineMove();

    d.DiagMoveEnd = runner::secondsOfDay(s_.clock);
    // The time covers both the timed move and the completing move, from DiagMoveStart on.
    d.DiagMoveSeconds = d.DiagMoveEnd - d.DiagMoveStart;
    if (d.DiagMoveSeconds < 0)
        d.DiagMoveSeconds += 86400;
    attempt([&] {
        log(QStringLiteral(" Elapsed Time:  ") + plainSingle(d.DiagMoveSeconds) +
            QStringLiteral(" seconds"));
    });
    // Called before DiagPreviousSeconds is updated, so the check compares this move with the
    // previous one.
    progressCheck(a, timed, testSpeed, samples);
    d.DiagPreviousSeconds = d.DiagMoveSeconds;

    if (run.MoveMode == 0) {
        a.aborted = 1;
        return;
    }
    if (rx720) {
        const ControllerLink& link = r_.link;
        // Asks for the stop reason up to 50 times. It stops early on an empty reply, a bare "/",
        // or "/" followed by a digit from 0 to 8.
        for (int query = 0; query < kStopQueryLimit; ++query) {
            s_.machine.QueryStopReason(QStringLiteral("/"));
            const QString reply = link.CommandResponse;
            const QString head = reply.left(2);
            if (reply.isEmpty() || reply == QLatin1String("/") ||
                (head.size() == 2 && head.at(0) == QLatin1Char('/') &&
                 head.at(1) >= QLatin1Char('0') && head.at(1) <= QLatin1Char('8')))
                break;
        }
        if (run.MoveMode == 0)
            a.aborted = 1;
    }
}

void DiagnosticsRun::progressCheck(const Axis& a, bool timedMove, int32_t testSpeed,
                                   int32_t samples) {
    DiagnosticsState& d = r_.diag;
    const MachineSettings& s = r_.settings;
    if (isRx720Card(s.CardType)) {
        const bool x = a.name.toUpper() == QLatin1String("X");
        const int16_t steps = x ? s.XStepsInRev : s.ZStepsInRev;
        const float pitch = x ? s.XScrewPitch : s.ZScrewPitch;
        const int32_t peak = d.PeakStepRate;
        attempt([&] {
            // The sampled peak is multiplied by 10 to give steps per second: a peak of 250 logs as
            // 2500.
            log(QStringLiteral(" Actual Top Speed: ") + strInt(int64_t{peak} * 10) +
                QStringLiteral(" @ ") +
                plainSingle(static_cast<float>(DiagUnitsPerMinute(peak * 10, steps, pitch))) +
                QStringLiteral(" IPM"));
        });
        attempt(
            [&] { log(QStringLiteral(" Number of top speed samples takes:  ") + whole(samples)); });
        // A top speed that is no higher than the previous one, at a test speed above the start
        // speed, makes the tolerance negative. RunDiags then counts the step as failed.
        if (peak > 0 && peak <= d.DiagPreviousPeakRate && testSpeed > a.startSpeed) {
            attempt(
                [&] { log(QStringLiteral("Top speed is not faster than previous top speed.")); });
            a.allowedError = -a.allowedError;
        }
        // Sampling restarts for the next move.
        d.DiagPreviousPeakRate = peak;
        d.PeakStepRate = 0;
        d.SpeedSampleCount = 0;
        return;
    }
    // On other cards a timed move that was no faster than the previous one fails the step in the
    // same way.
    if (timedMove && d.DiagMoveSeconds >= d.DiagPreviousSeconds) {
        attempt(
            [&] { log(QStringLiteral("Elapsed time is not less than previous elapsed time.")); });
        a.allowedError = -a.allowedError;
    }
    attempt([&] {
        const double rate = roundDecimalsHalfEven(
            double(d.DiagTestDistance * 60.0f / NonZero(d.DiagMoveSeconds)), 1);
        log(QStringLiteral("Time in move: ") + strSingle(d.DiagMoveSeconds) +
            QStringLiteral(" sec  @") + DiagSignedBlank(rate) + QStringLiteral(" IPM"));
    });
}
