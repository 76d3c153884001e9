/*
 * Carries out the diagnostics window's actions on the shared settings and results records. Load
 * fills the boxes and keeps the speeds in force at opening. Begin checks every box, clears the log
 * and stores the boxes through readBoxes, then runs X and then Z through runAxis; a
 * DiagnosticsFailure is reported once, and the run flags, operation state and speed limits are
 * restored after the try block. Results, Yes and No work on the speeds the runs left in
 * DiagnosticsState, while Exit and CloseBox return to the speeds kept by Load.
 */
#include "tools/DiagnosticsSession.h"

#include "links/ControllerLink.h"
#include "platform/OperatorPrompts.h"
#include "settings/DiagnosticsState.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MessageTexts.h"
#include "settings/NumberEntry.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <utility>

namespace {
// Yes adopts a result only when it is below the board's cap, so a result at or above the cap
// leaves that setting unchanged.
constexpr int32_t kRx720Cap = 150000;
constexpr int32_t kCardCap = 32000;

// The comparison ignores case; any value other than "M" means inches.
bool millimetres(const MachineSettings& s) {
    return s.Units.toUpper() == QLatin1String("M");
}

// Begin has already refused any box that numericEntry rejects, so this reads the whole typed
// number.
double number(const QString& box) {
    return vbVal(box.trimmed());
}

// A value that does not fit in 32 bits throws Overflow instead of wrapping; inside Begin it is
// reported under Begin's name.
int32_t wholeOf(double value) {
    const std::optional<int32_t> v = toInt32(value);
    if (!v)
        throw DiagnosticsFailure{Err::Overflow};
    return *v;
}
} // namespace

// The opening speeds are copied first so that Exit and CloseBox can return to them whatever Begin
// or Yes changes later.
DiagnosticsBoxes DiagnosticsSession::Load() {
    MachineSettings& s = r_.settings;
    DiagnosticsState& d = r_.diag;
    d.DiagOpenUnrampedSpeed = s.MaximumUnrampedSpeed;
    d.DiagOpenMaximumSpeed = s.MaximumSpeed;
    DiagnosticsBoxes b;
    const bool mm = millimetres(s);
    // A stored positive tolerance wins; otherwise millimetres give 0.127, and inches keep the box
    // default of 0.005.
    if (s.Tolerance > 0)
        b.tolerance = plainSingle(s.Tolerance);
    else if (mm)
        b.tolerance = QStringLiteral("0.127");
    // Both axes need stored positive values, or both boxes fall back. For example, X 0.3 with Z 0
    // gives "6.35" for both in millimetres, or leaves the "0.25" defaults in inches.
    if (s.XDistUnramped > 0 && s.ZDistUnramped > 0) {
        b.xUnramped = plainSingle(s.XDistUnramped);
        b.zUnramped = plainSingle(s.ZDistUnramped);
    } else if (mm) {
        b.xUnramped = b.zUnramped = QStringLiteral("6.35");
    }
    if (s.XDistRamped > 0 && s.ZDistRamped > 0) {
        b.xRamped = plainSingle(s.XDistRamped);
        b.zRamped = plainSingle(s.ZDistRamped);
    } else if (mm) {
        b.xRamped = QStringLiteral("127");
        b.zRamped = QStringLiteral("203.2");
    }
    if (mm) {
        b.distanceLabel = QStringLiteral("Distance (mm)");
        b.toleranceLabel = QStringLiteral("Tolerance (mm):");
    }
    // A stored value of zero or less keeps the box defaults of 700, 300 and 10000.
    if (s.DiagStartSpeed > 0)
        b.startSpeed = QString::number(s.DiagStartSpeed);
    if (s.DiagSpeedIncrement > 0)
        b.speedChange = QString::number(s.DiagSpeedIncrement);
    if (s.DiagAcceleration > 0)
        b.acceleration = QString::number(s.DiagAcceleration);
    return b;
}

// Reads the boxes into the settings; a start speed too low for the board is raised.
void DiagnosticsSession::readBoxes(DiagnosticsBoxes& b, DiagnosticsWindowView& view) {
    MachineSettings& s = r_.settings;
    // The start speed is kept as a double so that the board floors are applied before it is
    // converted.
    double start = number(b.startSpeed);
    const int32_t change = wholeOf(number(b.speedChange));
    const int32_t acceleration = wholeOf(number(b.acceleration));
    const auto xUnramped = static_cast<float>(number(b.xUnramped));
    const auto zUnramped = static_cast<float>(number(b.zUnramped));
    const auto xRamped = static_cast<float>(number(b.xRamped));
    const auto zRamped = static_cast<float>(number(b.zRamped));
    const auto tolerance = static_cast<float>(number(b.tolerance));

    // The RX720 floor is 700 and is announced. Other boards are silently raised to 126 when
    // start/2 is 63 or less: 100 gives 50 and becomes 126, while 127 gives 63.5 and is kept.
    if (r_.link.RX720InUse != 0) {
        if (start < 700) {
            start = 700;
            b.startSpeed = QStringLiteral("700");
            // The box behind the message already shows what the message says.
            view.showStartSpeed(b.startSpeed);
            s_.prompts.messageBox(QString::fromLatin1(kStartSpeedMessage), MsgButtons::OkOnly,
                                  MsgIcon::Information, QStringLiteral("Diagnostics"));
        }
    } else if (start / 2 <= 63) {
        start = 126;
    }
    const int32_t startSpeed = wholeOf(start);
    // The ticks are held as 0 or 1 so they compare with the stored XWillTest and ZWillTest values.
    const int16_t x = b.xAxis ? 1 : 0, z = b.zAxis ? 1 : 0;

    // The settings are offered for saving at the end only when one of them really changes.
    if (x != s.XWillTest || z != s.ZWillTest || startSpeed != s.DiagStartSpeed ||
        change != s.DiagSpeedIncrement || acceleration != s.DiagAcceleration ||
        tolerance != s.Tolerance || xUnramped != s.XDistUnramped || zUnramped != s.ZDistUnramped ||
        xRamped != s.XDistRamped || zRamped != s.ZDistRamped)
        s.ParametersChanged = -1;
    // The settings are stored whether or not anything changed; ParametersChanged is only ever set
    // here, never cleared.
    s.DiagAcceleration = acceleration;
    s.XWillTest = x;
    s.ZWillTest = z;
    s.DiagStartSpeed = startSpeed;
    s.DiagSpeedIncrement = change;
    s.Tolerance = tolerance;
    s.XDistUnramped = xUnramped;
    s.ZDistUnramped = zUnramped;
    s.XDistRamped = xRamped;
    s.ZDistRamped = zRamped;
}

// The function returns when Stop has cleared the session flag, so a stop during X skips Z, or when
// the axis is not ticked.
void DiagnosticsSession::runAxis(bool x, float& unrampedCopy, float& toleranceCopy) {
    MachineSettings& s = r_.settings;
    DiagnosticsState& d = r_.diag;
    if (r_.run.DiagSessionActive != -1 || (x ? s.XWillTest : s.ZWillTest) == 0)
        return;
    // A direction of zero means no limit sensor is set for the axis; the run needs a sensor to
    // home onto.
    int16_t& direction = x ? s.XLimitDir : s.ZLimitDir;
    if (direction == 0) {
        s_.prompts.messageBox((x ? QStringLiteral(" X") : QStringLiteral(" Z")) +
                                  messages_.NoLimitSensorMessage,
                              MsgButtons::OkOnly, MsgIcon::None, QString());
        return;
    }
    // A fresh run for each axis starts with gaveUp_ false, so giving up on X does not carry over
    // to Z.
    DiagnosticsRun run(r_, s_);
    // The unramped distance and the tolerance are passed as Begin's copies, while the ramped
    // distance, limit direction, speeds and results are references the run can change in place.
    run.RunDiags({x ? QStringLiteral("X") : QStringLiteral("Z"), s.DiagStartSpeed,
                  s.DiagSpeedIncrement, s.DiagAcceleration, unrampedCopy,
                  x ? s.XDistRamped : s.ZDistRamped, direction,
                  x ? d.DiagXUnrampedSpeed : d.DiagZUnrampedSpeed, toleranceCopy,
                  x ? d.DiagXRampedSpeed : d.DiagZRampedSpeed, d.DiagAborted});
}

void DiagnosticsSession::Begin(DiagnosticsBoxes& b, DiagnosticsWindowView& view) {
    MachineSettings& s = r_.settings;
    RunState& run = r_.run;
    DiagnosticsMachine& machine = s_.machine;
    // The speed change is checked first; a value that overflows or is 0 or less is refused before
    // any other box is examined.
    const std::optional<int32_t> change = toInt32(number(b.speedChange));
    if (!change || *change <= 0) {
        s_.prompts.messageBox(QStringLiteral("The Speed Change must be more than 0 steps/sec."),
                              MsgButtons::OkOnly, MsgIcon::Exclamation,
                              QStringLiteral("Diagnostics"));
        return;
    }
    // A box read only by its leading number ("0,25" as 0) would move the axes by other
    // distances than typed: it is named, and nothing runs or is stored.
    const std::pair<const char*, const QString*> boxes[] = {
        {"X Unramped Distance", &b.xUnramped}, {"Z Unramped Distance", &b.zUnramped},
        {"X Ramped Distance", &b.xRamped},     {"Z Ramped Distance", &b.zRamped},
        {"Start Speed", &b.startSpeed},        {"Speed Change", &b.speedChange},
        {"Acceleration", &b.acceleration},     {"Tolerance", &b.tolerance}};
    // The first box rejected, in the listed order, is named and Begin returns before the view is
    // made busy or anything is stored.
    for (const auto& [label, text] : boxes) {
        if (numericEntry(*text))
            continue;
        s_.prompts.messageBox(notNumericMessage(QLatin1String(label), *text), MsgButtons::OkOnly,
                              MsgIcon::Exclamation, QStringLiteral("Diagnostics"));
        return;
    }

    view.setBusy(true);
    view.resetMessages();
    r_.diag.DiagAborted = 0;
    OperationState testing(run);
    try {
        // A log that cannot be cleared stops the test before the machine is touched, but the
        // restoring steps after the catch still run.
        if (!s_.log.clear())
            throw DiagnosticsFailure{Err::PathFileAccessError};
        r_.machine.EncoderMask = 0;
        machine.SetEncoderWindow(s.EncoderAutoCorrect);
        readBoxes(b, view);
        // A zero unramped distance becomes 0.1 only in the copy handed to the run; the stored
        // setting stays 0.
        float xCopy = s.XDistUnramped == 0 ? 0.1f : s.XDistUnramped;
        float zCopy = s.ZDistUnramped == 0 ? 0.1f : s.ZDistUnramped;
        float toleranceCopy = s.Tolerance;

        // The flag must be set before runAxis, which refuses to run without it.
        run.DiagSessionActive = -1;
        testing.moveMode(1);
        // These become the speeds that No returns to, which are the speeds at Begin rather than at
        // Load.
        r_.diag.AcceptedUnrampedSpeed = s.MaximumUnrampedSpeed;
        r_.diag.AcceptedMaximumSpeed = s.MaximumSpeed;
        machine.SetDrivePower(15);
        runAxis(true, xCopy, toleranceCopy);
        runAxis(false, zCopy, toleranceCopy);
        machine.UpdatePositionCounters();
    } catch (const DiagnosticsFailure& failure) {
        s_.errors.ReportError(failure.number, QStringLiteral("frmDiags.cmdBegin_Click ( )"),
                              failure.description());
    }
    run.DiagSessionActive = 0;
    run.ProgramRunning = 0;
    testing.restore();
    machine.EncoderMaybe();
    // Results from an earlier Begin are not cleared here, so the window can also show those.
    if (hasResults())
        view.showResults();
    view.setBusy(false);
    // The speed limits are sent last, once the run flags and operation state are restored.
    machine.SendSpeedLimits();
}

void DiagnosticsSession::Exit() {
    r_.run.ProgramRunning = 0;
    CloseBox();
    s_.machine.ResetAfterStop();
}

void DiagnosticsSession::CloseBox() {
    r_.settings.MaximumUnrampedSpeed = r_.diag.DiagOpenUnrampedSpeed;
    r_.settings.MaximumSpeed = r_.diag.DiagOpenMaximumSpeed;
}

// The session flag is cleared before the run stops; on the RX720 a "Q" is then sent and a reply
// beginning with "Q" is read.
void DiagnosticsSession::Stop() {
    r_.run.DiagSessionActive = 0;
    r_.run.stop();
    if (r_.link.RX720InUse != 0) {
        s_.machine.DriverSend(QStringLiteral("Q"), false);
        s_.machine.DriverGet(QStringLiteral("Q"));
    }
}

bool DiagnosticsSession::hasResults() const {
    const DiagnosticsState& d = r_.diag;
    // An axis counts only when both of its speeds are positive.
    return (d.DiagXUnrampedSpeed > 0 && d.DiagXRampedSpeed > 0) ||
           (d.DiagZUnrampedSpeed > 0 && d.DiagZRampedSpeed > 0);
}

DiagnosticsResultTexts DiagnosticsSession::Results() const {
    const MachineSettings& s = r_.settings;
    const DiagnosticsState& d = r_.diag;
    DiagnosticsResultTexts t;
    const QString na = QStringLiteral("N/A");
    // Counts are formatted with grouping, so 12345 becomes "12,345". An untested axis shows N/A in
    // all three texts.
    auto fill = [&](bool tested, int32_t unramped, int32_t ramped, int16_t steps, float pitch,
                    QString& u, QString& r, QString& ipm) {
        if (!tested) {
            u = r = ipm = na;
            return;
        }
        u = formatNumber(double(unramped), u"###,##0");
        r = formatNumber(double(ramped), u"###,##0");
        try {
            ipm = plainSingle(static_cast<float>(DiagUnitsPerMinute(ramped, steps, pitch)));
        } catch (const DiagnosticsFailure&) {
            ipm = na; // no steps per inch to turn the rate into a feed
        }
    };
    fill(s.XWillTest != 0, d.DiagXUnrampedSpeed, d.DiagXRampedSpeed, s.XStepsInRev, s.XScrewPitch,
         t.xUnramped, t.xRamped, t.xIpm);
    fill(s.ZWillTest != 0, d.DiagZUnrampedSpeed, d.DiagZRampedSpeed, s.ZStepsInRev, s.ZScrewPitch,
         t.zUnramped, t.zRamped, t.zIpm);
    // Adoption is offered only when both test flags are exactly 1.
    if (s.XWillTest != 1 || s.ZWillTest != 1) {
        t.adoptable = false;
        t.question = QStringLiteral(
            "Results are for information purposes only unless both axes are tested.");
    }
    return t;
}

void DiagnosticsSession::Yes() {
    MachineSettings& s = r_.settings;
    MachineState& m = r_.machine;
    DiagnosticsState& d = r_.diag;
    const int32_t cap = isRx720Card(s.CardType) ? kRx720Cap : kCardCap;
    // The function starts at the cap, takes Z when it is tested and positive, then takes X when it
    // is tested, positive and lower. With a cap of 32000, X 9000 and Z 12000 give 9000; X 0 and Z
    // 12000 give 12000; neither gives the cap, so nothing is adopted.
    auto adopted = [&](int32_t x, int32_t z) {
        int32_t v = cap;
        if (z > 0 && s.ZWillTest != 0)
            v = z;
        if (x > 0 && x < v && s.XWillTest != 0)
            v = x;
        return v;
    };
    const int32_t unramped = adopted(d.DiagXUnrampedSpeed, d.DiagZUnrampedSpeed);
    if (unramped < cap)
        s.MaximumUnrampedSpeed = unramped;
    const int32_t ramped = adopted(d.DiagXRampedSpeed, d.DiagZRampedSpeed);
    if (ramped < cap)
        s.MaximumSpeed = ramped;
    // The adopted speeds replace both the Load and the Begin records, so Exit, CloseBox and No
    // keep them.
    d.AcceptedUnrampedSpeed = d.DiagOpenUnrampedSpeed = s.MaximumUnrampedSpeed;
    d.AcceptedMaximumSpeed = d.DiagOpenMaximumSpeed = s.MaximumSpeed;
    SplitStepRate(s, s.MaximumSpeed, m.MaxSpeedWord, kCardStepClock);
    // The target is the current counted position plus the coordinate offset, so MovePenTo goes to
    // where the machine already is.
    m.TargetX = m.mxpos + m.CoordOffsetX;
    m.TargetZ = m.mzpos + m.CoordOffsetZ;
    s_.machine.MovePenTo();
    s_.machine.SetDrivePower(10);
    r_.run.DiagSessionActive = 0;
}

void DiagnosticsSession::No() {
    MachineSettings& s = r_.settings;
    // Restores the speeds recorded at Begin and not those from Load.
    s.MaximumUnrampedSpeed = r_.diag.AcceptedUnrampedSpeed;
    s.MaximumSpeed = r_.diag.AcceptedMaximumSpeed;
    s_.machine.SetDrivePower(10);
    r_.run.DiagSessionActive = 0;
}
