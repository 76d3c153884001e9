#pragma once

#include "interpreter/InterpreterState.h"
#include "interpreter/MachineState.h"
#include "interpreter/RunState.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "settings/ToolTable.h"

#include <QString>

// Every shared record of the program in one place. main() builds exactly one; each test builds
// its own. Services take references to the records they use, never the whole aggregate.
struct SystemState {
    MachineSettings Settings;
    ToolTable Tools;
    PartSetup Part;
    MachineState Machine;
    RunState Run;
    InterpreterState Interpreter;
    // The file a procedure is about to read, load as a picture or delete; the error reporter
    // names it when that file is missing.
    QString FileAccessed;
};
