// A whole program text run in Graphic mode by the engine the main window drives, over the
// shipped inch setup and fakes for every window. A run is stopped after a bound on the lines
// it executes, as the operator's Stop would, so that loops and jumps in the input end.
#include "EngineRig.h"
#include "FuzzInput.h"

#include <QGuiApplication>

namespace {

// The runner yields twice for every line it executes.
constexpr int kMaxLinesRun = 2000;
constexpr int kMaxYields = 2 * kMaxLinesRun;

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
        if (rig.pump.yields >= kMaxYields)
            rig.sys.Run.AbortRequest = 1;
    };
    rig.autoRun(fuzzText(data, size));
    return 0;
}
