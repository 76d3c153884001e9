/*
 * Turns stored machine settings into the texts and selections of the machine parameters dialog,
 * and checks the dialog's boxes before their values are stored. The ParameterText helpers do the
 * number work: they format values, read a box's leading number or whole number within 16- or
 * 32-bit range, map controller port texts, clamp out-of-range settings and move jog resolution and
 * limit boxes between inch and metric. LoadParameterPage reads MachineSettings and PartSetup into
 * a ParameterPage, writing a few corrected defaults back into the settings as it goes.
 * checkParameterPage walks the page's boxes in tab order and reports the first one that cannot
 * become its setting.
 */
#include "parameters/ParameterFields.h"

#include "settings/Helpers.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/NumberEntry.h"
#include "settings/PartSetup.h"
#include "settings/TextCodec.h"
#include "settings/UnitConversion.h"
#include "settings/VbValue.h"

#include <vector>

namespace {
// The inch-to-millimetre factor is single precision in both directions.
constexpr float kMmPerInch = 25.4f;
} // namespace

namespace ParameterText {

// The float and double overloads keep a Single or Double setting in its own precision; every
// integer setting is cast to long long so that one overload covers all of them.
QString decimal(float value) {
    return plainSingle(value);
}
QString decimal(double value) {
    return plainDouble(value);
}
QString decimal(long long value) {
    return QString::number(value);
}
// Zero and above get one leading blank where a negative number has its minus sign: 768 gives "
// 768" and -1 gives "-1".
QString blankLed(float value) {
    return value >= 0 ? QLatin1Char(' ') + plainSingle(value) : plainSingle(value);
}
QString blankLed(long long value) {
    return value >= 0 ? QLatin1Char(' ') + QString::number(value) : QString::number(value);
}

double number(const QString& text) {
    return vbVal(text);
}
// The leading number of the text must fit the target type, or the result is std::nullopt: "40000"
// fails here but passes toLong.
std::optional<int16_t> toInteger(const QString& text) {
    return toInt16(vbVal(text));
}
std::optional<int32_t> toLong(const QString& text) {
    return toInt32(vbVal(text));
}
// The trimmed text must read as a whole number, so a list text that only starts with digits gives
// std::nullopt rather than those digits.
std::optional<int16_t> listInteger(const QString& text) {
    const std::optional<double> value = wholeNumber(text.trimmed());
    if (!value)
        return std::nullopt;
    return toInt16(*value);
}

// The "COM" prefix is matched in any case and stripped: " com3 " gives 3. A text without the
// prefix is read directly, so "USB" gives 0. A number outside the 16-bit range also gives 0.
int16_t comPortNumber(const QString& text) {
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return toInt16(vbVal(t)).value_or(0);
    return toInt16(vbVal(t.mid(3))).value_or(0);
}
// This is the inverse of comPortNumber: 3 gives "COM3", and 0 or any negative port gives "USB".
QString comPortText(int16_t port) {
    return port > 0 ? QStringLiteral("COM%1").arg(port) : QStringLiteral("USB");
}

// An out-of-range value is replaced by the default, not by the nearest bound: 150 gives 1, not
// 100. A NaN fails both comparisons and also gives 1.
float clampFeedScale(float value) {
    return value >= 0.1f && value <= 100.0f ? value : 1.0f;
}
// For example, 3 and 7201 both become 360, while 4 and 7200 stay as they are.
int32_t clampChords(int32_t value) {
    return value >= 4 && value <= 7200 ? value : 360;
}
float clampExtraDelay(float value) {
    return value >= 0.0f && value <= 1.0f ? value : 0.0f;
}
// The text's number is formatted with one decimal place and read back, so "1.23" is stored as 1.2.
float delayTenths(const QString& text) {
    return static_cast<float>(vbVal(formatNumber(vbVal(text), u"###.0")));
}

// Only values from 201 to 10000 are shown; every other value leaves the box's current text, such
// as its designed "400".
std::optional<QString> turretUnrampedText(int32_t value) {
    if (value > 200 && value <= 10000)
        return QString::number(value);
    return std::nullopt;
}
// Values from 201 to 99999 are shown as they are. Positive values below 200 are raised to 200, and
// values above 99999 are lowered to 99999. Zero and negative values leave the box's text.
std::optional<QString> turretSpeedText(int32_t value) {
    if (value > 200 && value <= 99999)
        return QString::number(value);
    if (value > 0 && value < 200)
        return QStringLiteral("200");
    if (value > 99999)
        return QStringLiteral("99999");
    return std::nullopt;
}
// Unlike turretSpeedText, a value outside 201 to 99999 is not pulled into range; it leaves the
// box's text.
std::optional<QString> turretAccelText(int32_t value) {
    if (value > 200 && value <= 99999)
        return QString::number(value);
    return std::nullopt;
}

// The stored value is in inches; metric display multiplies by the single-precision 25.4, then
// RoundJogResolution rounds the result. For example, 0.001 in becomes 0.0254 before rounding.
QString jogResolutionText(const MachineSettings& settings, double inches, bool metric) {
    const double shown = metric ? inches * double(kMmPerInch) : inches;
    return plainDouble(RoundJogResolution(settings, shown));
}
// This divides by the same factor jogResolutionText multiplies by and does no rounding; the value
// is taken from the leading number of the text.
double jogResolutionInches(const QString& text, bool metric) {
    const double value = vbVal(text);
    return metric ? value / double(kMmPerInch) : value;
}
// When toMetric is true the box still holds inches, so it is read with metric false and written
// back with metric true.
QString convertJogResolutionBox(const MachineSettings& settings, const QString& text,
                                bool toMetric) {
    // A box that holds no number keeps its text, for Accept to name.
    if (!numericEntry(text))
        return text;
    // The box holds the other unit until now.
    return jogResolutionText(settings, jogResolutionInches(text, !toMetric), toMetric);
}
// A text with no number stays as it is. So does a value that the scale's apply cannot convert,
// because apply then returns std::nullopt.
QString convertLengthBox(const QString& text, bool toMetric) {
    if (!numericEntry(text))
        return text;
    const LengthScale scale = toMetric
                                  ? LengthScale::between(QStringLiteral("I"), QStringLiteral("M"))
                                  : LengthScale::between(QStringLiteral("M"), QStringLiteral("I"));
    const std::optional<float> converted = scale.apply(static_cast<float>(vbVal(text)));
    return converted ? plainSingle(*converted) : text;
}

} // namespace ParameterText

// Only the first character of the line settings, the parity letter, enters the signature. For
// example, Teco on, Sorvex off, port 3, "9600" and "E,7,1" give "True039600E".
QString spindleSignature(bool teco, bool sorvex, int16_t port, const QString& baud,
                         const QString& lineSettings) {
    return (teco ? QStringLiteral("True") : QStringLiteral("False")) +
           (sorvex ? QStringLiteral("1") : QStringLiteral("0")) + QString::number(port) + baud +
           lineSettings.left(1);
}

void LoadParameterPage(MachineSettings& s, PartSetup& part, MachineState& machine,
                       ParameterPage& page) {
    using namespace ParameterText;
    using Card = ParameterPage::Card;

    page.baseAddress = decimal(static_cast<long long>(s.CardAddress));
    // The stored card type is compared in upper case, so "brindle" also selects Brindle.
    const QString card = s.CardType.toUpper();
    if (card == QLatin1String("STROBEL PLUS"))
        page.card = Card::StrobelPlus;
    else if (card == QLatin1String("BRINDLE"))
        page.card = Card::Brindle;
    else if (card == QLatin1String("RX720"))
        page.card = Card::Rx720;
    else
        // A type none of the options names stays as stored until the operator picks one.
        page.card.reset();
    page.comPort = comPortText(s.RX720ComPort);
    // A stored rate below 9600, including 0, is shown as 9600.
    page.baudRate = s.RX720BaudRate < 9600 ? QStringLiteral("9600")
                                           : decimal(static_cast<long long>(s.RX720BaudRate));
    // A spindle port of 0 or below shows 1.
    page.spindlePort = s.SpindleControlComPort > 0
                           ? decimal(static_cast<long long>(s.SpindleControlComPort))
                           : QStringLiteral("1");
    page.continuousContouring = s.RX720ContinuousContouring;
    page.trackPanel = s.TrackExternalControls;

    page.maxUnramped = decimal(static_cast<long long>(s.MaximumUnrampedSpeed));
    page.maxRamped = decimal(static_cast<long long>(s.MaximumSpeed));
    page.rampSpeed = decimal(static_cast<long long>(s.AccelerationRate));
    page.fastJog = decimal(static_cast<long long>(s.FastJogSpeed));
    page.slowJog = decimal(static_cast<long long>(s.SlowJogSpeed));
    page.spindleEncoder = decimal(static_cast<long long>(s.SpindleEncoderResolution));
    // Any stored value other than 1 clears the check box and is written back as 0, so the setting
    // leaves loading as exactly 0 or 1.
    page.externalCutSpeed = s.ExternalSyncActive == 1;
    s.ExternalSyncActive = page.externalCutSpeed ? 1 : 0;

    page.xPitch = decimal(s.XScrewPitch);
    page.zPitch = decimal(s.ZScrewPitch);
    page.xStepsRev = decimal(static_cast<long long>(s.XStepsInRev));
    page.zStepsRev = decimal(static_cast<long long>(s.ZStepsInRev));
    page.xPolarityNormal = s.XPolarity == 1;
    page.zPolarityNormal = s.ZPolarity == 1;

    page.xMinus = decimal(static_cast<long long>(s.XMinus));
    page.xPlus = decimal(static_cast<long long>(s.XPlus));
    page.zMinus = decimal(static_cast<long long>(s.ZMinus));
    page.zPlus = decimal(static_cast<long long>(s.ZPlus));
    page.jogTapSteps = decimal(static_cast<long long>(s.JogTapSteps));

    // Only "I", in either case, selects inches; any other units text, including an empty one,
    // shows the page in metric.
    page.unitsInch = s.Units.toUpper() == QLatin1String("I");
    const bool metric = !page.unitsInch;
    const double res[4] = {s.JogResolution1, s.JogResolution2, s.JogResolution3, s.JogResolution4};
    for (size_t i = 0; i < 4; ++i)
        page.jogRes[i] = jogResolutionText(s, res[i], metric);

    page.originLeft = part.ZOrigin == 1;
    page.machiningScale = blankLed(s.MachineScale);
    // A tool origin that is neither TOP nor BOTTOM leaves toolTop as it came in, which may be with
    // no option selected.
    const QString toolOrigin = part.ToolOrigin.toUpper();
    if (toolOrigin == QLatin1String("TOP"))
        page.toolTop = true;
    else if (toolOrigin == QLatin1String("BOTTOM"))
        page.toolTop = false;
    // Loading the page always turns the coolant state off.
    machine.CoolantOn = 0;

    page.xLimit = decimal(s.XLimitPos);
    page.zLimit = decimal(s.ZLimitPos);
    // Only -1, 0 and 1 select an option; any other stored direction leaves the page's current
    // selection unchanged.
    const auto limitOption = [](int16_t dir, std::optional<int16_t>& option) {
        if (dir == 1 || dir == -1 || dir == 0)
            option = dir;
    };
    limitOption(s.XLimitDir, page.xLimitDir);
    limitOption(s.ZLimitDir, page.zLimitDir);

    page.xBacklash = decimal(s.XBacklash);
    page.zBacklash = decimal(s.ZBacklash);
    // Any direction other than 1, including 0, selects Negative.
    page.xBacklashDir = s.XBacklashDirection == 1 ? int16_t(1) : int16_t(-1);
    page.zBacklashDir = s.ZBacklashDirection == 1 ? int16_t(1) : int16_t(-1);
    page.xEncoder = s.XEncoderActive == 1;
    page.zEncoder = s.ZEncoderActive == 1;
    page.encoderTolerance = decimal(static_cast<long long>(s.EncoderTolerance));
    page.encoderAddress = blankLed(static_cast<long long>(s.CanvellAddress));
    page.encoderAutoFix = s.EncoderAutoCorrect == 1;

    // A Teco drive takes precedence: when both Teco and serial control are set, the page shows
    // Teco.
    if (s.Teco7300CVSpindle)
        page.drive = ParameterPage::Drive::Teco;
    else if (s.SerialSpindleControl != 0)
        page.drive = ParameterPage::Drive::Sorvex;
    else
        page.drive = ParameterPage::Drive::None;
    page.spindleBaud =
        s.SerialSpindleBaudRate.isEmpty() ? QStringLiteral("9600") : s.SerialSpindleBaudRate;
    // Only the first letter decides: E gives "E,7,1", O gives "O,7,1", and anything else,
    // including an empty text, gives "N,8,1".
    if (s.SerialSpindleCommSettings.startsWith(QLatin1Char('E')))
        page.spindleSettings = QStringLiteral("E,7,1");
    else if (s.SerialSpindleCommSettings.startsWith(QLatin1Char('O')))
        page.spindleSettings = QStringLiteral("O,7,1");
    else
        page.spindleSettings = QStringLiteral("N,8,1");
    // A zero in these three settings is replaced by its default in the settings themselves, not
    // only on the page.
    if (s.ThreadingStartRpm == 0)
        s.ThreadingStartRpm = 100;
    page.threadingStartRpm = decimal(static_cast<long long>(s.ThreadingStartRpm));
    if (s.AccelDecelTime == 0)
        s.AccelDecelTime = 1;
    page.accelDecelTime = decimal(s.AccelDecelTime);
    if (s.GearSelectionRpm == 0)
        s.GearSelectionRpm = 780;
    page.gearRpm = decimal(static_cast<long long>(s.GearSelectionRpm));

    // Axis 3 accepts 0, 1 and 2, while axis 4 accepts only 0 and 2; any other value keeps the
    // page's current option.
    if (s.Axis3Type == 0 || s.Axis3Type == 1 || s.Axis3Type == 2)
        page.axis3 = s.Axis3Type;
    if (s.Axis4Type == 0 || s.Axis4Type == 2)
        page.axis4 = s.Axis4Type;
    // Only 0 and 1 change a check box; any other stored value leaves the box as it came in.
    const auto flag = [](int16_t value, bool& box) {
        if (value == 0 || value == 1)
            box = value == 1;
    };
    flag(s.FeedholdMode, page.feedHold);
    flag(s.SpindlePulseMode, page.spindlePulse);
    flag(s.SpindleSpeedPause, page.spindleSpeedPause);
    page.toolChangeLock = s.ToolChangeLock;
    // An output number below 2 shows the default output 6.
    page.lockOutput = s.ToolChangeLockOutput >= 2
                          ? decimal(static_cast<long long>(s.ToolChangeLockOutput))
                          : QStringLiteral("6");
    page.inPositionInput = s.ToolChangeWaitForInPosInput;
    // An input number outside 1 to 8 shows the default input 2.
    page.inPositionNumber = s.ToolChangeInPositionInput >= 1 && s.ToolChangeInPositionInput <= 8
                                ? decimal(static_cast<long long>(s.ToolChangeInPositionInput))
                                : QStringLiteral("2");
    page.inPositionDelay = decimal(s.ToolChangeInPositionExtraDelay);
    flag(s.ToolChangePause, page.toolChangePause);

    page.useChords = s.UseChords;
    // clampChords serves here as a range test; an out-of-range count is written back as 360 before
    // it is shown.
    if (clampChords(s.ChordsPerCircle) != s.ChordsPerCircle)
        s.ChordsPerCircle = 360;
    page.chords = decimal(static_cast<long long>(s.ChordsPerCircle));
    page.multiplex = decimal(static_cast<long long>(s.Multiplex));
    page.homeSpeedPotSteps = decimal(static_cast<long long>(s.HomeSpeedPotSteps));
    page.stepsPerDegRpm = decimal(s.StepsPerDegRpm);
    // In the same way, a scale outside 0.1 to 100 is stored back as 1.
    if (clampFeedScale(s.MachiningFeedScale) != s.MachiningFeedScale)
        s.MachiningFeedScale = 1;
    page.feedScale = decimal(s.MachiningFeedScale);

    // A zero step count leaves the box's designed default, "5840" or "2400"; the same holds for a
    // tool count of 0 or below.
    if (s.StepsPerToolStation != 0)
        page.stepsPerStation = decimal(static_cast<long long>(s.StepsPerToolStation));
    if (s.StepsReverseLock != 0)
        page.stepsReverseLock = decimal(static_cast<long long>(s.StepsReverseLock));
    page.unidirectional = s.UnidirectionalTurret;
    if (s.ToolsPerTurret > 0)
        page.toolsPerTurret = decimal(static_cast<long long>(s.ToolsPerTurret));
    if (const auto text = turretUnrampedText(s.Axis3TurretUnrampedSpeed))
        page.turretUnramped = *text;
    if (const auto text = turretSpeedText(s.Axis3TurretSpeed))
        page.turretSpeed = *text;
    if (const auto text = turretAccelText(s.Axis3TurretAccel))
        page.turretAccel = *text;

    page.extraDelay = decimal(s.ExtraCommDelay);
    // Outputs run from 1 to 8; element 0 of each array is never read or written.
    for (size_t n = 1; n <= 8; ++n) {
        page.outputName[n] = s.OutputName[n];
        page.delayOn[n] = decimal(s.DelayAfterOn[n]);
        page.delayOff[n] = decimal(s.DelayAfterOff[n]);
    }
    page.promptReturnToStart = s.PromptReturnToStart;
}

std::optional<FieldProblem> checkParameterPage(const ParameterPage& p) {
    // Decimal: a number box of a Single or Double setting. The lists the operator only picks
    // from (BAUD Rate, Com Port) hold what the program put there; every other box is typed.
    enum class Kind { Integer, Long, List, Decimal };
    // text refers into the page passed in, so the field list is valid only while that page lives.
    struct Field {
        const char* control;
        QString caption;
        const QString& text;
        Kind kind;
        // The two pick-only lists clear this flag; they skip the whole-text numeric test but still
        // go through the range test.
        bool typed = true;
    };
    // The empty entry at index 0 lets output n index box n directly.
    static const char* const delayOnBoxes[] = {"",
                                               "txtDelayOn1",
                                               "txtDelayOn2",
                                               "txtDelayOn3",
                                               "txtDelayOn4",
                                               "txtDelayOn5",
                                               "txtDelayOn6",
                                               "txtDelayOn7",
                                               "txtDelayOn8"};
    static const char* const delayOffBoxes[] = {"",
                                                "txtDelayOff1",
                                                "txtDelayOff2",
                                                "txtDelayOff3",
                                                "txtDelayOff4",
                                                "txtDelayOff5",
                                                "txtDelayOff6",
                                                "txtDelayOff7",
                                                "txtDelayOff8"};
    const auto caption = [](const char* text) { return QString::fromLatin1(text); };
    std::vector<Field> fields = {
        {"txtMachiningScale", caption("Machining Scale"), p.machiningScale, Kind::Decimal},
        {"txtMachFeedScale", caption("Feed Rate Scale"), p.feedScale, Kind::Decimal},
        {"txtBaseAddress", caption("Base Address"), p.baseAddress, Kind::Integer},
        {"lstBAUDRate", caption("BAUD Rate"), p.baudRate, Kind::Long, false},
        {"txtMU", caption("Max Unramped"), p.maxUnramped, Kind::Long},
        {"txtRM", caption("Ramped Moves"), p.maxRamped, Kind::Long},
        {"txtRS", caption("Ramp Speed"), p.rampSpeed, Kind::Long},
        {"txtFastJS", caption("Fast Jog Speed"), p.fastJog, Kind::Long},
        {"txtSlowJS", caption("Slow Jog Speed"), p.slowJog, Kind::Long},
        {"txtSpindleEncRes", caption("Spindle Encoder Resolution"), p.spindleEncoder,
         Kind::Integer},
        {"txtXLSP", caption("X Lead Screw Pitch"), p.xPitch, Kind::Decimal},
        {"txtZLSP", caption("Z Lead Screw Pitch"), p.zPitch, Kind::Decimal},
        {"txtXLSPR", caption("X Logical Steps per Revolution"), p.xStepsRev, Kind::Integer},
        {"txtZLSPR", caption("Z Logical Steps per Revolution"), p.zStepsRev, Kind::Integer},
        {"txtXlimit", caption("X-Limit"), p.xLimit, Kind::Decimal},
        {"txtZlimit", caption("Z-Limit"), p.zLimit, Kind::Decimal},
        {"txtJKXminus", caption("X Jog Key Code (-)"), p.xMinus, Kind::Integer},
        {"txtJKXplus", caption("X Jog Key Code (+)"), p.xPlus, Kind::Integer},
        {"txtJKZminus", caption("Z Jog Key Code (-)"), p.zMinus, Kind::Integer},
        {"txtJKZplus", caption("Z Jog Key Code (+)"), p.zPlus, Kind::Integer},
        {"txtJogTapSteps", caption("Jog Tap Steps"), p.jogTapSteps, Kind::Integer},
        {"txtjogres1", caption("Jog Res High"), p.jogRes[0], Kind::Decimal},
        {"txtjogres2", caption("Jog Res Med-High"), p.jogRes[1], Kind::Decimal},
        {"txtjogres3", caption("Jog Res Med-Low"), p.jogRes[2], Kind::Decimal},
        {"txtjogres4", caption("Jog Res Low"), p.jogRes[3], Kind::Decimal},
        {"txtXbacklash", caption("X-Backlash"), p.xBacklash, Kind::Decimal},
        {"txtZbacklash", caption("Z-Backlash"), p.zBacklash, Kind::Decimal},
        {"txtEncoderTol", caption("Encoder Tolerance"), p.encoderTolerance, Kind::Integer},
        {"txtEncoderAddr", caption("Encoder Base Address"), p.encoderAddress, Kind::Integer},
        {"txtHomeSpeedpotSteps", caption("Spindle Speed Control Reset"), p.homeSpeedPotSteps,
         Kind::Long},
        {"txtStepsPerDegRPM", caption("Steps per RPM"), p.stepsPerDegRpm, Kind::Decimal},
        {"txtChordsPerCircle", caption("# Chords per Circle"), p.chords, Kind::Long},
        {"txtMultiplexRes", caption("MultiPlex Resolution"), p.multiplex, Kind::Integer},
        {"txtExtraCommDelay", caption("Extra Delay During Mach Moves"), p.extraDelay,
         Kind::Decimal},
        {"txtToolsPerTurret", caption("# of Tools Per Turret"), p.toolsPerTurret, Kind::Integer},
        {"txtStepsPerToolStation", caption("Steps per Tool Station"), p.stepsPerStation,
         Kind::Long},
        {"txtStepsRevLock", caption("Reverse Lock Steps"), p.stepsReverseLock, Kind::Long},
        {"cmbToolChangeLockOutput", caption("Lock Tool Changer - Output"), p.lockOutput,
         Kind::List},
        {"cmbToolChangeInPosInput", caption("In-Position Status - Input"), p.inPositionNumber,
         Kind::List},
        {"txtInPositionDelay", caption("Extra Delay after In-Position"), p.inPositionDelay,
         Kind::Decimal},
        {"txtTurretUnramped", caption("Turret Unramped Speed"), p.turretUnramped, Kind::Long},
        {"txtTurretSpeed", caption("Turret Ramped Speed"), p.turretSpeed, Kind::Long},
        {"txtTurretAccel", caption("Turret Accel"), p.turretAccel, Kind::Long},
        {"CmbCOMPort", caption("Com Port"), p.spindlePort, Kind::Integer, false},
        {"txtThrStr", caption("Threading Start Speed"), p.threadingStartRpm, Kind::Integer},
        {"txtAcc", caption("Accel/Decel Time"), p.accelDecelTime, Kind::Decimal},
        {"txtGear", caption("Gear Selection"), p.gearRpm, Kind::Long},
    };
    // The eight on-delays and then the eight off-delays follow the fixed boxes, so they are
    // checked last and in that order.
    for (size_t n = 1; n <= 8; ++n)
        fields.push_back({delayOnBoxes[n], QStringLiteral("Output %1 Delay After On").arg(n),
                          p.delayOn[n], Kind::Decimal});
    for (size_t n = 1; n <= 8; ++n)
        fields.push_back({delayOffBoxes[n], QStringLiteral("Output %1 Delay After Off").arg(n),
                          p.delayOff[n], Kind::Decimal});
    for (const Field& f : fields) {
        // A typed box is read as a whole: "0,5" would otherwise go in as 0 without a word. A
        // whole-number field names its own range for a number too large.
        const bool whole = f.kind == Kind::Integer || f.kind == Kind::Long;
        // A typed non-list box fails when its whole text is not a number. A whole-number box whose
        // text is numeric but beyond single range skips this test and instead gets the range
        // message below. For example, "0,5" in a decimal box is reported as not numeric.
        if (f.typed && f.kind != Kind::List && !numericEntry(f.text) &&
            !(whole && beyondSingleEntry(f.text)))
            return FieldProblem{f.control, notNumericMessage(f.caption, f.text)};
        // Decimal boxes always fit. Integer boxes must fit 16 bits, Long boxes 32 bits, and list
        // boxes must be a 16-bit whole number.
        const bool fits = f.kind == Kind::Decimal   ? true
                          : f.kind == Kind::Integer ? bool(ParameterText::toInteger(f.text))
                          : f.kind == Kind::Long    ? bool(ParameterText::toLong(f.text))
                                                    : bool(ParameterText::listInteger(f.text));
        if (fits)
            continue;
        // The message names the 32-bit range for Long fields and the 16-bit range otherwise. For
        // example, "40000" in Jog Tap Steps gives: Jog Tap Steps: "40000" is too large. Enter a
        // whole number from -32768 to 32767.
        const QString range = f.kind == Kind::Long ? QStringLiteral("-2147483648 to 2147483647")
                                                   : QStringLiteral("-32768 to 32767");
        const QString what =
            f.kind == Kind::List
                ? QStringLiteral("is not a whole number from ") + range
                : QStringLiteral("is too large. Enter a whole number from ") + range;
        return FieldProblem{f.control, f.caption + QStringLiteral(": \"") + f.text +
                                           QStringLiteral("\" ") + what + QLatin1Char('.')};
    }
    // The setup file keeps Windows-1252 only: any other letter of a name would come back as "?".
    static const char* const nameBoxes[] = {"",
                                            "txtOutputName1",
                                            "txtOutputName2",
                                            "txtOutputName3",
                                            "txtOutputName4",
                                            "txtOutputName5",
                                            "txtOutputName6",
                                            "txtOutputName7",
                                            "txtOutputName8"};
    // Output names are checked only after every number box has passed, and only the first name
    // with characters outside Windows-1252 is reported.
    for (size_t n = 1; n <= 8; ++n) {
        if (charactersOutsideCp1252(p.outputName[n]).isEmpty())
            continue;
        // The refusal text is followed by a blank line and an instruction; "\r\r" makes that
        // paragraph break.
        return FieldProblem{nameBoxes[n],
                            unstorableTextRefusal(QStringLiteral("Output %1 Name").arg(n),
                                                  QStringLiteral("setup file"), p.outputName[n]) +
                                QStringLiteral("\r\rType the name without them.")};
    }
    // Every box converts and every name can be stored.
    return std::nullopt;
}
