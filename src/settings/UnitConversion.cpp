#include "settings/UnitConversion.h"

#include "platform/EventPump.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/PartSetup.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

#include <cmath>
#include <limits>

namespace {
const QString kLabel = QStringLiteral("ConvertAll ( )");
} // namespace

LengthScale LengthScale::between(const QString& oldUnits, const QString& units) {
    const QString from = oldUnits.toUpper();
    const QString to = units.toUpper();
    const QLatin1String inch("I");
    const QLatin1String mm("M");
    if (from == inch && to == mm)
        return {25.4f, 5};
    if (from == mm && to == inch)
        return {1.0f / 25.4f, 6};
    if (from == mm && to == mm)
        return {1.0f, 5};
    return {1.0f, 6};
}

std::optional<float> LengthScale::apply(float value) const {
    const float product = value * factor;
    if (!std::isfinite(product))
        return std::nullopt;
    const double rounded = roundDecimalsHalfEven(product, decimals);
    if (std::fabs(rounded) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(rounded);
}

UnitConversion::UnitConversion(MachineSettings& settings, ToolTable& tools, PartSetup& part,
                               MachineState& machine, RunState& run, ViewLengths view,
                               EventPump& pump, ErrorReporter& errors)
    : settings_(settings), tools_(tools), part_(part), machine_(machine), run_(run), view_(view),
      pump_(pump), errors_(errors) {}

void UnitConversion::convert(float& value, const LengthScale& scale) {
    if (const auto converted = scale.apply(value))
        value = *converted;
    else
        errors_.ReportError(Err::Overflow, kLabel);
}

void UnitConversion::ConvertAll() {
    const LengthScale scale = LengthScale::between(settings_.OldUnits, settings_.Units);

    for (float* v : {&part_.PartDimZ, &part_.PartXDmr, &part_.PartIDmr})
        convert(*v, scale);
    for (float* v : {&settings_.XDistance, &settings_.ZDistance, &part_.XStartPos, &part_.ZStartPos,
                     &machine_.PlotX, &machine_.PlotZ, &machine_.mxpos, &machine_.mzpos,
                     &settings_.XLimitPos, &settings_.ZLimitPos})
        convert(*v, scale);
    view_.PenX = machine_.PlotX;
    view_.PenZ = machine_.PlotZ;

    for (int t = 1; t <= tools_.ToolCount; ++t) {
        MachineWait::turn<MachineWait::Turn::Converting>(pump_);
        if (t >= ToolTable::kSize) {
            for (int k = 0; k < 3; ++k)
                errors_.ReportError(Err::SubscriptOutOfRange, kLabel);
            continue;
        }
        const auto i = static_cast<size_t>(t);
        convert(tools_.XToolOffset[i], scale);
        convert(tools_.ZToolOffset[i], scale);
        convert(tools_.ToolNoseRadius[i], scale);
    }
    for (float& move : settings_.MeasuredJogMove)
        convert(move, scale);

    // These are lengths in the current units too; unconverted they would be off by 25.4 after a
    // change, and the backlash reaches the controller as steps.
    for (float* v : {&settings_.XBacklash, &settings_.ZBacklash, &settings_.XDistUnramped,
                     &settings_.ZDistUnramped, &settings_.XDistRamped, &settings_.ZDistRamped,
                     &settings_.Tolerance})
        convert(*v, scale);

    settings_.UnitsScale = unitsScaleFor(settings_.Units);

    for (float* v : {&view_.XMin, &view_.ZMin, &view_.XMax, &view_.ZMax})
        convert(*v, scale);
    // The G92 offsets are positions too: left alone, the displayed position and the next move
    // would mix the two units.
    for (float* v :
         {&machine_.ProgramX, &machine_.ProgramZ, &machine_.MoveStartX, &machine_.MoveStartZ,
          &machine_.TargetX, &machine_.TargetZ, &machine_.CoordOffsetX, &machine_.CoordOffsetZ,
          &machine_.MoveStartOffsetX, &machine_.MoveStartOffsetZ})
        convert(*v, scale);
    // So are the moves the board was sent: they are measured against mxpos, mzpos.
    for (SentMove& move : machine_.BoardMoves.moves)
        for (float* v : {&move.startX, &move.startZ, &move.endX, &move.endZ, &move.centreX,
                         &move.centreZ, &move.sag})
            convert(*v, scale);
    convert(machine_.BoardMoves.tolerance, scale);

    if (settings_.OldUnits.compare(settings_.Units, Qt::CaseInsensitive) == 0)
        return;
    // The path the board was given is kept in the units it is compared in: a G71 inside a contour
    // block would otherwise leave its inch pieces to be measured against millimetres.
    for (PathPiece& p : run_.Path.pieces)
        for (float* v : {&p.startX, &p.startZ, &p.endX, &p.endZ, &p.centreX, &p.centreZ, &p.radius})
            convert(*v, scale);
    run_.dropStopped(QStringLiteral("The units have been switched"));
}
