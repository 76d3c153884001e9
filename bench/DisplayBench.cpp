// Plotting long programs of short moves into the persistent picture: the path drawing has to
// keep up with a decoder that verifies 100,000 lines in a fraction of a second.
#include "display/LatheScreen.h"
#include "display/QImageCanvas.h"
#include "display/ScreenHost.h"
#include "display/StatusDisplay.h"
#include "display/ViewWindow.h"
#include "motion/MoveSeams.h"
#include "platform/AppPaths.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/PartSetup.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"

#include "OffscreenBenchMain.h"

#include "SilentPrompts.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <QDir>
#include <QGuiApplication>

namespace {

// Reports gCode as the current G code, which BM_PlotShortMoves sets before each PlotMove to choose
// a rapid (0), a feed (1) or an arc (2). It always reports M code 0 and an empty thread cycle.
struct Decoder final : DecoderValues {
    int16_t CurrentGCode() const override { return gCode; }
    int16_t mcode() const override { return 0; }
    ThreadCycleValues threadCycle() const override { return {}; }
    int16_t gCode = 1;
};
// Host, View, Sink and Pump do nothing, so the screen and status display run with no window and no
// event loop.
struct Host final : ScreenHost {
    void ShowProgramName() override {}
    void UnlockUserInterface() override {}
    void refreshScreen() override {}
};
struct View final : StatusView {
    void setOutputButton(int, const QString&, const QString&) override {}
    void setCounters(const QString&, const QString&) override {}
    void setStatusLabel(StatusLabel, const QString&) override {}
};
struct Sink final : StatusSink {
    void setPanelText(int, const QString&) override {}
};
struct Pump final : EventPump {
    void yield() override {}
};
// Owns every part that StatusDisplay and LatheScreen take, and keeps them alive. C++ builds
// members in declaration order, so errors, status and screen must stay declared after everything
// they are given.
struct Rig {
    // ComputeLatheScreenScale is called last, after the units, part, tool and run values it could
    // depend on are set.
    Rig() {
        settings.Units = QStringLiteral("I");
        part.PartDimZ = 10;
        part.PartXDmr = 3;
        part.ZOrigin = 1;
        part.ToolOrigin = QStringLiteral("BOTTOM");
        tools.ToolNoseRadius[1] = 0.03f;
        machine.CurrentTool = 1;
        run.ProgramRunning = -1;
        screen.ComputeLatheScreenScale(false);
    }
    QImageCanvas canvas{QSize(800, 500)};
    AppPaths paths{QDir::tempPath(), {}};
    MachineSettings settings;
    ToolTable tools;
    PartSetup part;
    MachineState machine;
    RunState run;
    ViewWindow view;
    QString fileAccessed;
    Decoder decoder;
    Host host;
    View statusView;
    Sink sink;
    Pump pump;
    SilentPrompts prompts{AnswerYes};
    ErrorReporter errors{fileAccessed, prompts};
    StatusDisplay status{StatusDisplay::Parts{machine, settings, run, decoder, paths, fileAccessed,
                                              statusView, prompts}};
    LatheScreen screen{LatheScreen::Parts{view, machine, part, tools, run, decoder, canvas, status,
                                          host, sink, pump, prompts, errors, paths, fileAccessed}};
};

// A roughing pattern: feed passes of a few pixels each, rapids back, and arcs cut into chords.
void BM_PlotShortMoves(benchmark::State& state) {
    Rig rig;
    // The band of the finished segments is range(1) pixels wide.
    rig.tools.ToolNoseRadius[1] =
        2.0f * static_cast<float>(state.range(1)) * rig.view.UnitsPerPixelZ;
    // Each move advances Z by range(0) pixels, so the Args give moves of 1, 3 and 10 pixels.
    const float step = static_cast<float>(state.range(0)) * rig.view.UnitsPerPixelZ;
    int i = 0;
    for (auto _ : state) {
        // k runs from 0 to 399 and then wraps, so Z climbs from 1 to 1 + 399 steps and the pattern
        // starts over.
        const int k = i++ % 400;
        const float z = 1 + static_cast<float>(k) * step;
        // In each block of 50 moves, the first 25 are feeds whose X steps down by 0.002 in a cycle
        // of 7. The other 25 are G2 moves to points on a circle of radius 0.2 around (z, 0.8). For
        // example, k = 30 gives a = 0.3, so TargetZ is about z + 0.191 and TargetX about 0.859.
        if (k % 50 < 25) {
            rig.decoder.gCode = 1;
            rig.machine.TargetZ = z;
            rig.machine.TargetX = 1.2f - 0.002f * static_cast<float>(k % 7);
        } else {
            rig.decoder.gCode = 2;
            const float a = static_cast<float>(k % 25) * 0.06f;
            rig.machine.TargetZ = z + 0.2f * std::cos(a);
            rig.machine.TargetX = 0.8f + 0.2f * std::sin(a);
        }
        // k = 0 has already taken the feed branch (X = 1.2). It is turned into a rapid back to Z =
        // 1, which ends each 400-move pass.
        if (k == 0) {
            rig.decoder.gCode = 0;
            rig.machine.TargetZ = 1;
        }
        benchmark::DoNotOptimize(rig.screen.PlotMove());
    }
    state.SetItemsProcessed(state.iterations());
}
// Each pair is the move length in pixels, then the band width in pixels.
BENCHMARK(BM_PlotShortMoves)->Args({1, 1})->Args({3, 1})->Args({10, 1})->Args({3, 4});

// Times one full redraw of the lathe screen per iteration, with the Rig's starting part and scale.
void BM_RedrawWithGrid(benchmark::State& state) {
    Rig rig;
    for (auto _ : state)
        rig.screen.RedrawLatheScreen();
}
BENCHMARK(BM_RedrawWithGrid);

} // namespace

int main(int argc, char** argv) {
    return runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
