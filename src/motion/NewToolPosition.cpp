/*
 * Sets the tool position the operator types without moving the tool. The position is converted to
 * steps and loaded into the board with an "l" command. Only once the board has taken it do the
 * machine position, targets and program position change; G92 offsets are cleared, the plot pen is
 * moved and the encoder board is synced. The text methods show the current machine position to
 * four decimals for the window's boxes.
 */
#include "motion/NewToolPosition.h"

#include "interpreter/RunnerPorts.h"
#include "links/CommandLayer.h"
#include "motion/MoveSeams.h"
#include "motion/StepConversion.h"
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
    return beyondStepCounter(settings, field, xAxis, position);
}

void NewToolPosition::accept(const QString& x, const QString& z) {
    MachineState& m = machine;
    const auto newX = static_cast<float>(vbVal(x));
    const auto newZ = static_cast<float>(vbVal(z));
    const int32_t xSteps = motion.XToSteps(newX);
    const int32_t zSteps = motion.ZToSteps(newZ);
    // The command carries the X and Z steps followed by two zero fields. Its reply is awaited
    // under "L".
    commands.DriverSend(QStringLiteral("l") + QString::number(xSteps) + QLatin1Char(',') +
                            QString::number(zSteps) + QStringLiteral(",0,0"),
                        true);
    commands.DriverGet(QString(), QStringLiteral("L"), true, true);
    // Accumulated rounding errors are cleared whether or not the board takes the load.
    m.RoundingErrors.ClearAccumulatedErrors();
    // The tool is where the operator says only once the board holds it there: a board given up
    // meanwhile has said so, and the program keeps the position it knew.
    if (!commands.loadTaken(xSteps, zSteps)) {
        counters.UpdatePositionCounters();
        return;
    }
    m.mxpos = newX;
    m.mzpos = newZ;
    // With the offsets cleared, the program coordinates equal the new machine position.
    m.CoordOffsetX = 0;
    m.CoordOffsetZ = 0;
    m.PositionUnknown = false;
    m.TargetX = m.ProgramX = m.mxpos;
    m.TargetZ = m.ProgramZ = m.mzpos;
    plotter.MovePenTo();
    syncEncoderBoard();
    counters.UpdatePositionCounters();
}
