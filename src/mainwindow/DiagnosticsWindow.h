#pragma once

#include "motion/MoveSeams.h"

// The axis speed diagnostics window, which the tools subsystem owns: shown modally over the main
// window, and while it shows, the speed readout that move supervision writes.
class DiagnosticsWindowLauncher {
public:
    virtual ~DiagnosticsWindowLauncher() = default;
    virtual void showDiagnostics() = 0;
    virtual DiagnosticsSpeedView& speedView() = 0;
};
