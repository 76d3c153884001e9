#pragma once

// A throw-away data folder with the access password over it, and the message boxes shown.

#include "parameters/ParameterPassword.h"
#include "platform/AppPaths.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <QFileInfo>

struct PasswordFiles {
    TempHome home;
    AppPaths paths{home.path(), {}};
    FakeClock clock;
    ParameterPassword password{paths, clock};
    ScriptedPrompts prompts;

    bool exists(const char* name) const { return QFileInfo::exists(home.file(name)); }
};
