// A part program file's bytes split into the line list that runs, and its meta-command lines
// read as a load reads them.
#include "FuzzInput.h"
#include "interpreter/MetaCommands.h"
#include "InterpreterRig.h"
#include "mainwindow/ProgramFileReader.h"
#include "settings/UnitConversion.h"

#include <cstdlib>
#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzText(data, size);
    const ParsedProgram parsed = parseProgramFile(text);
    if (parsed.headerLength < 0 || parsed.headerLength > text.size())
        std::abort();
    if ((parsed.headerDigit == -1) != (parsed.headerLength == 0))
        std::abort();
    // One program line is one line of the editor: a line break inside one would make the
    // editor and the line list disagree.
    for (const QString& line : parsed.lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            std::abort();
    }
    for (const QString& meta : parsed.metaLines) {
        if (!meta.startsWith(QLatin1Char('/')))
            std::abort();
    }

    InterpreterRig rig;
    UnitConversion units{rig.sys.Settings, rig.sys.Tools,          rig.sys.Part, rig.sys.Machine,
                         rig.sys.Run,      rig.sys.View.lengths(), rig.pump,     rig.errors};
    MetaCommands meta(rig.sys.Part, rig.sys.Settings, rig.sys.Tools, units, rig.vars, rig.prompts);
    bool toolPromptShown = false;
    for (const QString& line : parsed.metaLines)
        meta.ParseMetaCommands(line, toolPromptShown);
    return 0;
}
