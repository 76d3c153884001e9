/*
 * Measures the per-line cost of the interpreter's front end, one piece at a time and then chained
 * as the decoder runs it, over a small fixed set of typical lines. A Rig wires the tokenizer, word
 * reader, variables and syntax dialog to one SystemState with silent prompts and a do-nothing
 * window. Each benchmark steps through kLines in turn, wrapping after the last, so every line is
 * measured equally often. Several pieces read their input from sys.Interpreter.a2, so that field
 * is set before each call.
 */
#include "interpreter/BlockTokenizer.h"
#include "interpreter/Evaluator.h"
#include "interpreter/InterpreterPorts.h"
#include "interpreter/ProgramVariables.h"
#include "interpreter/SyntaxErrorDialog.h"
#include "interpreter/WordReader.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/ErrorReporter.h"
#include "SilentPrompts.h"
#include "SystemState.h"

#include <benchmark/benchmark.h>
#include <QStringList>

namespace {

// A typical verified program: feed and rapid moves, arcs, modal lines, the odd expression.
const QStringList kLines = {
    QStringLiteral("G01 X1.2345 Z-0.5 F10"),
    QStringLiteral("G02 X1.5 Z-1.25 I0.25 K0"),
    QStringLiteral("G00 X2 Z0.1"),
    QStringLiteral("X1.1 Z-2.2"),
    QStringLiteral("G03 X0.75 Z-1.5 R0.375"),
    QStringLiteral("G01 Z-3.125"),
    QStringLiteral("g1 x0.5 z-0.25 f5"),
    QStringLiteral("G01 X[1.5*2] Z-3"),
};

// Fills the syntax-error, stop and feed-display roles. It shows nothing and always answers 6.
class Quiet final : public SyntaxErrorPrompt, public ProgramStopper, public RunDisplay {
public:
    int16_t ShowSyntaxError(const QString&, bool) override { return 6; }
    void ClearCheckSyntaxMark() override {}
    void StopProgram() override {}
    void ShowFeedRateText(const QString&) override {}
};

// Members are built in declaration order: dialog uses lines, tokenizer uses dialog, and vars uses
// words and tokenizer.
struct Rig {
    SystemState sys;
    // An empty string comes first, so kLines[i] sits at index i + 1 of this list.
    QStringList lines = QStringList{QString()} + kLines;
    SilentPrompts prompts;
    SteadyClock clock;
    QtEventPump pump;
    Quiet quiet;
    ErrorReporter errors{sys.FileAccessed, prompts};
    SyntaxErrorDialog dialog{sys.Run, lines, quiet};
    BlockTokenizer tokenizer{clock, sys.Interpreter, dialog};
    WordReader words{sys.Interpreter, sys.Machine, sys.Run, sys.Settings, pump, quiet, errors};
    ProgramVariables vars{sys.Interpreter, {sys.Settings, sys.Tools, sys.Part, sys.Machine},
                          words,           tokenizer,
                          prompts,         quiet,
                          errors};
    // Inch units, a feed scale of 1 and ProgramRunning = -1, the same run state that
    // DisplayBench's Rig sets.
    Rig() {
        sys.Settings.Units = QStringLiteral("i");
        sys.Settings.MachiningFeedScale = 1;
        sys.Run.ProgramRunning = -1;
    }
};

} // namespace

static void BM_EvaluateBlockExpressions(benchmark::State& state) {
    Rig rig;
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.tokenizer.EvaluateBlockExpressions(kLines[i]));
        i = (i + 1) % kLines.size();
    }
}
BENCHMARK(BM_EvaluateBlockExpressions);

static void BM_CheckBlockSyntax(benchmark::State& state) {
    Rig rig;
    qsizetype i = 0;
    for (auto _ : state) {
        rig.tokenizer.CheckBlockSyntax(kLines[i]);
        i = (i + 1) % kLines.size();
    }
}
BENCHMARK(BM_CheckBlockSyntax);

static void BM_Evaluate(benchmark::State& state) {
    Rig rig;
    const QString expression = QStringLiteral("[(2.5+3)*SIN(0.5)\\4]");
    for (auto _ : state) {
        // A new Evaluator is built on every iteration, so the time includes its construction.
        Evaluator ev({rig.clock, rig.sys.Interpreter, &rig.dialog});
        benchmark::DoNotOptimize(ev.Evaluate(expression, false));
    }
}
BENCHMARK(BM_Evaluate);

static void BM_ReadVars(benchmark::State& state) {
    Rig rig;
    qsizetype i = 0;
    for (auto _ : state) {
        // ReadVars takes no argument and reads the line from a2.
        rig.sys.Interpreter.a2 = kLines[i];
        rig.words.ReadVars();
        i = (i + 1) % kLines.size();
    }
}
BENCHMARK(BM_ReadVars);

// The front end of one decoded line: upper case, variables, expressions, inline arithmetic,
// the G and M look-ups and the words.
static void BM_LineFrontEnd(benchmark::State& state) {
    Rig rig;
    InterpreterState& s = rig.sys.Interpreter;
    qsizetype i = 0;
    for (auto _ : state) {
        // Upper-casing first means the line "g1 x0.5 z-0.25 f5" reaches the look-ups as "G1 X0.5
        // Z-0.25 F5".
        s.a2 = kLines[i].trimmed().toUpper();
        benchmark::DoNotOptimize(rig.words.GetWordValue(QLatin1Char('G'), s.a2));
        benchmark::DoNotOptimize(rig.words.GetWordValue(QLatin1Char('M'), s.a2));
        // PreDecodeVariables runs before DecodeVariables, and both run before the expressions are
        // evaluated.
        rig.vars.PreDecodeVariables(s.a2, u"=", ProgramVariables::Mode::Line);
        rig.vars.DecodeVariables();
        // The evaluated line replaces a2, and the later steps read that result.
        s.a2 = rig.tokenizer.EvaluateBlockExpressions(s.a2);
        rig.vars.EvalInlineArithmetic(s.a2);
        benchmark::DoNotOptimize(rig.words.FindCodeChar(s.a2, QLatin1Char('M')));
        benchmark::DoNotOptimize(rig.words.FindCodeChar(s.a2, QLatin1Char('G')));
        benchmark::DoNotOptimize(rig.words.FindCodeChar(s.a2, QLatin1Char('O')));
        rig.words.ReadVars();
        i = (i + 1) % kLines.size();
    }
}
BENCHMARK(BM_LineFrontEnd);
