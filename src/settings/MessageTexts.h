#pragma once

#include <QString>

// Operator texts set once at start-up and shown by the runner, the arcs and the cycles.
struct MessageTexts {
    QString LimitClosureMessage = QStringLiteral("Unexpected limit switch closure");
    QString LimitClosureOnMessage = QStringLiteral("Unexpected limit switch closure on: ");
};
