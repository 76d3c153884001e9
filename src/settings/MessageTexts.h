#pragma once

#include <QString>

// Operator texts set once at start-up and shown by the file commands, the runner, the arcs, the
// cycles and the diagnostics.
struct MessageTexts {
    QString ProgramNotSavedMessage = QStringLiteral("Part program not saved! Save now?");
    QString LimitClosureMessage = QStringLiteral("Unexpected limit switch closure");
    QString LimitClosureOnMessage = QStringLiteral("Unexpected limit switch closure on: ");
    // The diagnostics put " X" or " Z" in front.
    QString NoLimitSensorMessage = QStringLiteral("-axis cannot be tested. No limit sensor!");
};
