#include "motion/NewToolPosition.h"

#include "interpreter/RunnerPorts.h"
#include "links/CommandLayer.h"
#include "motion/MoveSeams.h"
#include "settings/MachineState.h"
#include "settings/VbValue.h"

QString NewToolPosition::xText() const {
    return formatNumber(machine.mxpos, u"#0.0000");
}

QString NewToolPosition::zText() const {
    return formatNumber(machine.mzpos, u"#0.0000");
}

void NewToolPosition::accept(const QString& x, const QString& z) {
    MachineState& m = machine;
    m.mxpos = static_cast<float>(vbVal(x));
    m.mzpos = static_cast<float>(vbVal(z));
    m.CoordOffsetX = 0;
    m.CoordOffsetZ = 0;
    // The operator has said where the tool is.
    m.PositionUnknown = false;
    m.TargetX = m.ProgramX = m.mxpos;
    m.TargetZ = m.ProgramZ = m.mzpos;
    plotter.MovePenTo();
    commands.DriverSend(QStringLiteral("l") + QString::number(motion.XToSteps(m.mxpos)) +
                            QLatin1Char(',') + QString::number(motion.ZToSteps(m.mzpos)) +
                            QStringLiteral(",0,0"),
                        true);
    m.RoundingErrors.ClearAccumulatedErrors();
    syncEncoderBoard();
    counters.UpdatePositionCounters();
}
