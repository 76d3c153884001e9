/*
 * Converts X and Z program lengths to motor steps and back with the axis settings of the moment.
 * Both axes share toSteps and fromSteps, and the AxisCarry tables pick the axis's error fields.
 * carryApplies decides at each call whether the rounded-away fraction carries over, and
 * TargetSteps suppresses that carry through the inhibit flag of AccumulatedErrors.
 */
#include "motion/StepConversion.h"

#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

#include <cmath>

namespace {

// Member pointers to one axis's carried fraction and pending whole-step correction, so one toSteps
// serves X and Z alike.
struct AxisCarry {
    float (AccumulatedErrors::*readError)();
    void (AccumulatedErrors::*writeError)(double);
    int16_t (AccumulatedErrors::*stepsError)() const;
    void (AccumulatedErrors::*setStepsError)(int16_t);
};

const AxisCarry kXCarry{&AccumulatedErrors::XAccumulatedError,
                        &AccumulatedErrors::setXAccumulatedError, &AccumulatedErrors::XStepsError,
                        &AccumulatedErrors::setXStepsError};
const AxisCarry kZCarry{&AccumulatedErrors::ZAccumulatedError,
                        &AccumulatedErrors::setZAccumulatedError, &AccumulatedErrors::ZStepsError,
                        &AccumulatedErrors::setZStepsError};

int32_t toSteps(float product, bool carry, AccumulatedErrors& acc, const AxisCarry& axis,
                ErrorReporter& errors, const char* procName) {
    // A step count that does not fit is reported as an overflow under procName and converts to 0
    // steps.
    const auto rounded = toInt32(product);
    if (!rounded) {
        errors.ReportError(Err::Overflow, QString::fromLatin1(procName));
        return 0;
    }
    int32_t steps = *rounded;
    // Carries only when rounding lost something and the carry is not inhibited; an exact product
    // leaves both stored errors as they are.
    if (carry && static_cast<double>(product) != static_cast<double>(steps) &&
        !acc.InhibitCalcs()) {
        const float e = (acc.*axis.readError)();
        // The fraction owed includes what was already owed: product 10.3, stored 0.4 and steps 10
        // store 0.7 back.
        const double owed = static_cast<double>(product) + e - steps;
        (acc.*axis.writeError)(roundDecimalsHalfEven(owed, 2));
        // A pending whole-step correction is added once and then cleared, so it is never applied
        // twice.
        steps += (acc.*axis.stepsError)();
        (acc.*axis.setStepsError)(0);
    }
    return steps;
}

float fromSteps(int32_t steps, int16_t polarity, int16_t stepsInRev, float pitch, float unitsScale,
                float machineScale, ErrorReporter& errors, const char* procName) {
    // Polarity times steps per revolution is taken in 32 bits before the pitch and the scales: 1 ×
    // 200 × 2 × 1 × 1 gives 400, so 400 steps read as 1.0.
    const float divisor = static_cast<float>(static_cast<int32_t>(polarity) * stepsInRev) * pitch *
                          unitsScale * machineScale;
    // A zero factor is reported as a division by zero and yields 0.
    if (divisor == 0.0f) {
        errors.ReportError(Err::DivisionByZero, QString::fromLatin1(procName));
        return 0;
    }
    return static_cast<float>(steps) / divisor;
}

} // namespace

StepConversion::StepConversion(const MachineSettings& settings, MachineState& machine,
                               const RunState& run, ErrorReporter& errors)
    : settings_(settings), machine_(machine), run_(run), errors_(errors) {}

bool StepConversion::carryApplies() const {
    // The original test is a 16-bit bitwise And/Or/Not over -1/0 flags; kept bit for bit so that
    // a flag holding another value behaves as it always did. A line typed in the Interactive
    // Command window is a program line: its moves get a run's steps, not a manual move's carry.
    const int16_t manual = run_.MoveMode == 3 ? int16_t(-1) : int16_t(0);
    const int16_t idle =
        run_.typedLineRunning() ? int16_t(0) : static_cast<int16_t>(~run_.ProgramRunning);
    // A typed line leaves idle at 0 whatever ProgramRunning holds. With MachineMode -1 and
    // MoveMode 1, ProgramRunning -1 gives no carry; ProgramRunning 0 makes idle -1, and the carry
    // applies.
    return static_cast<int16_t>(machine_.MachineMode & (manual | idle)) != 0;
}

int32_t StepConversion::XToSteps(float position) {
    const float product = XStepProduct(settings_, position);
    return toSteps(product, carryApplies(), machine_.RoundingErrors, kXCarry, errors_,
                   "XToSteps ( )");
}

int32_t StepConversion::ZToSteps(float position) {
    const float product = ZStepProduct(settings_, position);
    return toSteps(product, carryApplies(), machine_.RoundingErrors, kZCarry, errors_,
                   "ZToSteps ( )");
}

float StepConversion::XStepsToUnits(int32_t steps) {
    return fromSteps(steps, settings_.XPolarity, settings_.XStepsInRev, settings_.XScrewPitch,
                     settings_.UnitsScale, settings_.MachineScale, errors_, "XStepsToUnits ( )");
}

float StepConversion::ZStepsToUnits(int32_t steps) {
    return fromSteps(steps, settings_.ZPolarity, settings_.ZStepsInRev, settings_.ZScrewPitch,
                     settings_.UnitsScale, settings_.MachineScale, errors_, "ZStepsToUnits ( )");
}

StepConversion::AxisSteps StepConversion::TargetSteps() {
    MachineState& m = machine_;
    // While the flag is set, toSteps neither stores a fraction nor uses up the pending steps; it
    // must be cleared afterwards, or later moves would not carry.
    m.RoundingErrors.setInhibitCalcs(true);
    const AxisSteps target{XToSteps(m.TargetX - m.CoordOffsetX),
                           ZToSteps(m.TargetZ - m.CoordOffsetZ)};
    m.RoundingErrors.setInhibitCalcs(false);
    return target;
}

namespace {
float homePosition(float limitPos, const std::array<float, ToolTable::kSize>& offsets, int16_t tool,
                   ErrorReporter& errors, const char* procName) {
    // An out-of-range tool is reported, and the limit position is returned without any offset.
    if (tool < 0 || tool >= ToolTable::kSize) {
        errors.ReportError(Err::SubscriptOutOfRange, QString::fromLatin1(procName));
        return limitPos;
    }
    return limitPos - offsets[static_cast<size_t>(tool)];
}
} // namespace

float XHomePosition(const MachineSettings& settings, const ToolTable& tools, int16_t tool,
                    ErrorReporter& errors) {
    return homePosition(settings.XLimitPos, tools.XToolOffset, tool, errors, "XHomePosition ( )");
}

float ZHomePosition(const MachineSettings& settings, const ToolTable& tools, int16_t tool,
                    ErrorReporter& errors) {
    return homePosition(settings.ZLimitPos, tools.ZToolOffset, tool, errors, "ZHomePosition ( )");
}

std::optional<QString> beyondStepCounter(const MachineSettings& settings, const QString& field,
                                         bool xAxis, float position) {
    const auto product = [&](float length) {
        return xAxis ? XStepProduct(settings, length) : ZStepProduct(settings, length);
    };
    if (toInt32(product(position)))
        return std::nullopt;
    // The largest position the counter holds as the boxes read it: a single-precision number
    // whose steps fit, cut down to four decimals.
    const double perUnit = std::abs(double(product(1.0f)));
    // Starts near INT32_MAX divided by the steps per unit and steps down one float at a time until
    // the product fits or the value reaches 0.
    auto largest = static_cast<float>(double(INT32_MAX) / perUnit);
    while (largest > 0 && !toInt32(product(largest)))
        largest = std::nextafter(largest, 0.0f);
    // Floored rather than rounded, so the bound shown does not lie beyond the largest value found.
    const double shown = std::floor(double(largest) * 1e4) / 1e4;
    const QString bound = formatNumber(shown, u"#0.0000");
    return field + QStringLiteral(" lies beyond what the ") + QLatin1String(xAxis ? "X" : "Z") +
           QStringLiteral(" step counter holds: it must lie between -") + bound +
           QStringLiteral(" and ") + bound + QLatin1Char('.');
}
