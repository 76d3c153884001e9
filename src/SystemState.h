#pragma once

#include "display/ViewWindow.h"
#include "links/ControllerLink.h"
#include "links/SpindleDrive.h"
#include "mainwindow/AppState.h"
#include "settings/DiagnosticsState.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MessageTexts.h"
#include "settings/PartSetup.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"

#include <QString>

// Every shared record of the program in one place. main() builds exactly one; each test builds
// its own. Services take references to the records they use, never the whole aggregate.
struct SystemState {
    MachineSettings Settings;
    ToolTable Tools;
    PartSetup Part;
    ProgramText Program;
    AppState App;
    MachineState Machine; // holds the step rounding errors (AccumulatedErrors)
    RunState Run;
    InterpreterState Interpreter;
    ViewWindow View;
    MessageTexts Messages;
    DiagnosticsState Diagnostics;
    // The run-time state of the controller link and of the serial spindle drive links.
    ControllerLink Link;
    SpindleDriveLink SpindleLink;
    // The file a procedure is about to read, load as a picture or delete; the error reporter
    // names it when that file is missing.
    QString FileAccessed;
};
