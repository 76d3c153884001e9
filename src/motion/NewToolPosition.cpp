#include "motion/NewToolPosition.h"

#include "interpreter/RunnerPorts.h"
#include "links/CommandLayer.h"
#include "motion/MoveSeams.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/VbValue.h"

#include <cmath>
#include <cstdint>

QString NewToolPosition::xText() const {
    return formatNumber(machine.mxpos, u"#0.0000");
}

QString NewToolPosition::zText() const {
    return formatNumber(machine.mzpos, u"#0.0000");
}

std::optional<QString> NewToolPosition::beyondCounter(const QString& field, bool xAxis,
                                                      float position) const {
    const auto product = [&](float length) {
        return xAxis ? XStepProduct(settings, length) : ZStepProduct(settings, length);
    };
    if (toInt32(product(position)))
        return std::nullopt;
    // The largest position the counter holds as the box reads it: a single-precision number
    // whose steps fit, cut down to the box's four decimals.
    const double perUnit = std::abs(double(product(1.0f)));
    auto largest = static_cast<float>(double(INT32_MAX) / perUnit);
    while (largest > 0 && !toInt32(product(largest)))
        largest = std::nextafter(largest, 0.0f);
    const double shown = std::floor(double(largest) * 1e4) / 1e4;
    const QString bound = formatNumber(shown, u"#0.0000");
    return field + QStringLiteral(" lies beyond what the ") + QLatin1String(xAxis ? "X" : "Z") +
           QStringLiteral(" step counter holds: it must lie between -") + bound +
           QStringLiteral(" and ") + bound + QLatin1Char('.');
}

void NewToolPosition::accept(const QString& x, const QString& z) {
    MachineState& m = machine;
    const auto newX = static_cast<float>(vbVal(x));
    const auto newZ = static_cast<float>(vbVal(z));
    const int32_t xSteps = motion.XToSteps(newX);
    const int32_t zSteps = motion.ZToSteps(newZ);
    commands.DriverSend(QStringLiteral("l") + QString::number(xSteps) + QLatin1Char(',') +
                            QString::number(zSteps) + QStringLiteral(",0,0"),
                        true);
    commands.DriverGet(QString(), QStringLiteral("L"), true, true);
    m.RoundingErrors.ClearAccumulatedErrors();
    // The tool is where the operator says only once the board holds it there: a board given up
    // meanwhile has said so, and the program keeps the position it knew.
    if (!commands.loadTaken(xSteps, zSteps)) {
        counters.UpdatePositionCounters();
        return;
    }
    m.mxpos = newX;
    m.mzpos = newZ;
    m.CoordOffsetX = 0;
    m.CoordOffsetZ = 0;
    m.PositionUnknown = false;
    m.TargetX = m.ProgramX = m.mxpos;
    m.TargetZ = m.ProgramZ = m.mzpos;
    plotter.MovePenTo();
    syncEncoderBoard();
    counters.UpdatePositionCounters();
}
