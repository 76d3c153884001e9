// A whole program text run in Graphic mode by the engine the main window drives, over the
// shipped inch setup and fakes for every window. The operator's Stop ends a run after a bound on
// the event-pump yields (two for every line executed, one more for every pass of a cycle and
// every move drawn), so that loops, jumps and endless cycles in the input end.
#include "EngineRig.h"
#include "FuzzInput.h"

#include <QGuiApplication>

namespace {

constexpr int kMaxYields = 4000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first rig's data folder, seeded once, serves every later run.
    static EngineRig first;
    EngineRig rig(first.folder);
    rig.pump.onYield = [&rig] {
        if (rig.pump.yields >= kMaxYields && rig.sys.Run.ProgramRunning != 0)
            rig.engine.stopper().StopProgram();
    };
    rig.autoRun(fuzzText(data, size));
    return 0;
}
