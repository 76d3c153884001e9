// The run loop's own cost per line in Graphic mode, with a decoder that does nothing: what the
// runner adds to the verification of a long program.
#include "interpreter/BlockTokenizer.h"
#include "interpreter/MCodes.h"
#include "interpreter/ProgramRunner.h"
#include "interpreter/ProgramVariables.h"
#include "interpreter/RunSupport.h"
#include "interpreter/SubprogramFlow.h"
#include "interpreter/SyntaxErrorDialog.h"
#include "interpreter/WordReader.h"
#include "links/OfflineCommandLayer.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "RunnerFakes.h"
#include "settings/ErrorReporter.h"
#include "SilentPrompts.h"
#include "SystemState.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

namespace {
// One object answers every display, status, event, syntax and M-code port the runner calls, so the
// timing holds only the runner's own work.
class Quiet final : public SyntaxErrorPrompt,
                    public RunDisplay,
                    public StatusSink,
                    public EventPump,
                    public LineDecoderPort,
                    public MCodeHandler {
public:
    int16_t ShowSyntaxError(const QString&, bool) override { return 6; }
    void ClearCheckSyntaxMark() override {}
    void ShowFeedRateText(const QString&) override {}
    void setPanelText(int, const QString&) override {}
    void yield() override {}
    // Reads the current line's length through `a2`, so that the call keeps an effect that cannot
    // be optimised away.
    void DecodeNC() override { benchmark::DoNotOptimize(a2->size()); }
    void ProcessMCode() override {}
    // Points at the interpreter's current-line text and must be set before any run, since DecodeNC
    // reads through it.
    const QString* a2 = nullptr;
};

void BM_RunLoop(benchmark::State& state) {
    const int lineCount = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    SystemState sys;
    ControllerLink link;
    SilentPrompts prompts;
    SteadyClock clock;
    Quiet quiet;
    quiet.a2 = &sys.Interpreter.a2;
    ErrorReporter errors{sys.FileAccessed, prompts};
    FakeProgramHost host{sys.Program};
    RecordingRunWindow window{sys.Run};
    window.progressMax = lineCount;
    ScriptedRunDialogs dialogs;
    RecordingMachineServices machine{sys.Machine};
    OfflineControllerServices controller{link};
    OfflineCommandLayer commands{link};
    RecordingMoves moves{sys.Machine};
    RunLog log{dir.path()};
    // The same Quiet object fills several ports, as it implements each of their interfaces.
    RunnerParts parts{sys.Run,   sys.Interpreter, sys.Machine, sys.Settings, sys.Part,
                      sys.Tools, sys.Program,     link,        prompts,      quiet,
                      clock,     quiet,           errors,      host,         window,
                      dialogs,   machine,         controller,  commands,     dir.path()};
    SyntaxErrorDialog syntax{sys.Run, sys.Program.ProgramLines, quiet};
    BlockTokenizer tokenizer{clock, sys.Interpreter, syntax};
    WordReader words{sys.Interpreter, sys.Machine, sys.Run, sys.Settings, quiet, quiet, errors};
    MainProgramStore store{parts};
    RunStopper stopper{parts, store};
    RunRecords records{parts, log};
    SubprogramFlow flow{parts, words, stopper, store};
    // The runner takes the parts built above by reference, so they must outlive it; all of them
    // live in this function's scope.
    ProgramRunner runner{parts, {quiet, quiet, tokenizer, stopper, flow, store, records}};

    QString text;
    for (int i = 0; i < lineCount; ++i)
        text += QStringLiteral("G01 X%1 Z-0.5\r\n").arg(i % 100);
    // The runner takes its program from the host's editor text.
    host.editor = text;
    for (auto _ : state) {
        // Reset before every pass so that each iteration starts from the same running state,
        // whatever the last pass left.
        sys.Run.ProgramRunning = -1;
        int16_t fresh = 0;
        runner.RunProgram(fresh);
    }
    // Items are program lines: 3 iterations of 100000 lines report 300000 items, giving lines per
    // second.
    state.SetItemsProcessed(state.iterations() * lineCount);
}
} // namespace

// Includes writing and reading back the run copy of the program.
BENCHMARK(BM_RunLoop)->Arg(100000)->Unit(benchmark::kMillisecond);
