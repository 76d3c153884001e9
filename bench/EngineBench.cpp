// A generated 100,000-line program of straight moves and arcs verified in Graphic mode through the
// whole engine: runner, decoder, arcs, move execution, run-time estimate and the path drawn
// into the persistent picture (offscreen). Reports the wall time, lines per second and how much
// the resident memory grew.
#include "display/QImageCanvas.h"
#include "display/ScreenHost.h"
#include "engine/RunEngine.h"
#include "links/ControllerLink.h"
#include "links/SpindleDrive.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "ProgramGenerator.h"
#include "RunnerFakes.h"
#include "settings/ErrorReporter.h"
#include "settings/SetupFile.h"
#include "SystemState.h"

#include "OffscreenBenchMain.h"

#include "BenchPaths.h"
#include "SilentPrompts.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// A setup read with no window to show its units in.
class NoUnitsLabel final : public UnitsLabel {
public:
    void showUnits(const QString&) override {}
};

// One object fills the five window roles that RunEngine is given. ShowSyntaxError shows nothing
// and always returns 6.
class QuietWindow final : public SyntaxErrorPrompt,
                          public RunDisplay,
                          public ScreenHost,
                          public StatusView,
                          public StatusSink {
public:
    int16_t ShowSyntaxError(const QString&, bool) override { return 6; }
    void ClearCheckSyntaxMark() override {}
    void ShowFeedRateText(const QString&) override {}
    void ShowProgramName() override {}
    void UnlockUserInterface() override {}
    void refreshScreen() override {}
    void setOutputButton(int, const QString&, const QString&) override {}
    void setCounters(const QString&, const QString&) override {}
    void setStatusLabel(StatusLabel, const QString&) override {}
    void setPanelText(int, const QString&) override {}
};

// Takes the lines and draws nothing: what the verification costs without putting pixels.
class NoPixelsCanvas final : public Canvas {
public:
    // The size matches the 900 x 420 picture, so both modes plot at the same scale. textSize
    // assumes 7 pixels per character and 12 in height.
    QSize size() const override { return QSize(900, 420); }
    void line(QPoint, QPoint, const CanvasPen&) override { ++lines; }
    void fillRect(const QRect&, int) override {}
    void text(QPoint, const QString&, int, int) override {}
    QSize textSize(const QString& t) const override { return QSize(7 * int(t.size()), 12); }
    void image(const QRect&, const QImage&) override {}
    long long lines = 0;
};

void BM_VerifyGeneratedProgram(benchmark::State& state) {
    // range(0) is the program's line count. A nonzero range(1) draws into the QImageCanvas.
    const int lineCount = static_cast<int>(state.range(0));
    const bool pixels = state.range(1) != 0;
    QTemporaryDir dir;
    SystemState sys;
    SilentPrompts prompts;
    SteadyClock clock;
    QtEventPump pump;
    QuietWindow quiet;
    ErrorReporter errors{sys.FileAccessed, prompts};
    // seed() runs before SetupKVP below reads the setup under these paths.
    AppPaths paths{dir.path(), {QString::fromUtf8(benchpaths::defaultsDir)}};
    paths.seed();
    ControllerLink link;
    SpindleDriveLink spindle;
    FakeProgramHost host{sys.Program};
    RecordingRunWindow controls{sys.Run};
    ScriptedRunDialogs dialogs;
    QImageCanvas picture{QSize(900, 420)};
    NoPixelsCanvas noPixels;
    // The canvas is chosen once, before the engine that takes it is built, and stays fixed for the
    // whole benchmark.
    Canvas& canvas = pixels ? static_cast<Canvas&>(picture) : noPixels;
    RunEngine engine{sys,
                     {host, controls, dialogs, quiet, quiet, quiet, quiet, quiet, prompts, pump,
                      clock, errors, paths, canvas, link, spindle}};
    NoUnitsLabel units;
    SetupFile setup(sys.Settings, sys.Tools, sys.Part, sys.Run, sys.Interpreter, sys.FileAccessed,
                    units, errors, paths);
    setup.SetupKVP(QStringLiteral("L"), QStringLiteral("rx720lathe.kvs"), QString());
    // These are set after SetupKVP, so they hold whatever the setup file contained.
    sys.Settings.PromptReturnToStart = false;
    sys.Part.ToolOrigin = QStringLiteral("BOTTOM");
    sys.Program.ProgramPath = dir.filePath(QStringLiteral("BENCH.CNC"));
    controls.progressMax = lineCount;
    engine.screen().SetupDrawingArea();

    // The program is generated before the memory baseline is taken, so its own text does not count
    // toward rss_growth_MB.
    host.editor = GenerateVerifierProgram(lineCount);
    const double rssBefore = residentMegabytes();
    double growth = 0;
    for (auto _ : state) {
        // Each iteration resets the scale and the plot position to zero and restarts the run
        // times. Every run therefore starts from the same state.
        engine.screen().ComputeLatheScreenScale(false);
        sys.Machine.PlotX = sys.Machine.PlotZ = 0;
        engine.StartRunTimes();
        engine.ArmRun(false);
        int16_t fresh = 0;
        engine.runner().RunProgram(fresh);
        // Keeps the largest growth seen over all iterations rather than the last one.
        growth = std::max(growth, residentMegabytes() - rssBefore);
        // A run counts as complete only if the part is marked tested and at least one prompt box
        // was shown.
        if (sys.Part.ProgramTested != 1 || prompts.boxes == 0)
            state.SkipWithError("the run did not reach its end");
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
    state.counters["rss_growth_MB"] = growth;
    // Only NoPixelsCanvas counts lines, so the average number of lines drawn per run is reported
    // only when pixels are left out.
    if (!pixels)
        state.counters["lines_per_run"] = static_cast<double>(noPixels.lines) / state.iterations();
}
} // namespace

// Second argument 1: drawn into the persistent picture; 0: the same run with the pixels left out.
BENCHMARK(BM_VerifyGeneratedProgram)
    ->ArgNames({"lines", "pixels"})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    return runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
