/*
 * Times the line decoder on a fixed mix of ten program lines, with every neighbour it calls
 * replaced by one object that does nothing but count moves. Rig builds the state, the links and
 * the decoder's helpers in declaration order, each handed the ones above it, and the decoder last.
 * Each benchmark writes a line into the interpreter state's a2 field and calls DecodeNC, which
 * decodes whatever that field holds. One benchmark measures a single line at a time; the other
 * measures a 100,000-line program built from the same mix.
 */
#include "interpreter/BlockTokenizer.h"
#include "interpreter/CannedCycles.h"
#include "interpreter/CircularMove.h"
#include "interpreter/DecoderPorts.h"
#include "interpreter/Dwell.h"
#include "interpreter/InterpreterPorts.h"
#include "interpreter/LineDecoder.h"
#include "interpreter/ProgramVariables.h"
#include "interpreter/SyntaxErrorDialog.h"
#include "interpreter/WordReader.h"
#include "links/ControllerLink.h"
#include "links/OfflineCommandLayer.h"
#include "links/SpindleDrive.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/ErrorReporter.h"
#include "settings/MessageTexts.h"
#include "settings/UnitConversion.h"
#include "SystemState.h"

#include "SilentPrompts.h"

#include <benchmark/benchmark.h>
#include <QStringList>

namespace {

// A typical verified program: straight moves, modal lines, arcs by I and K and by R, the odd
// expression and variable.
const QStringList kLines = {
    QStringLiteral("G00 X1.2345 Z0.1"),
    QStringLiteral("G01 Z-0.5 F10"),
    QStringLiteral("X1.1 Z-1.2"),
    QStringLiteral("G02 X1.5 Z-1.45 I0.4 K-0.25"),
    QStringLiteral("G01 Z-2.125"),
    QStringLiteral("G03 X1.2 Z-2.425 R0.3"),
    QStringLiteral("g1 x1.25 z-3 f5"),
    QStringLiteral("G01 X[1.5*2] Z-3.25"),
    QStringLiteral("X1.3"),
    QStringLiteral("G00 X2 Z0.1"),
};

// Every neighbour of the decoder, doing nothing; the moves are only counted.
class Quiet final : public SyntaxErrorPrompt,
                    public ProgramStopper,
                    public RunDisplay,
                    public MoveSink,
                    public MCodeHandler,
                    public ProgramFlow,
                    public ControllerServices,
                    public MotionServices,
                    public DecoderDisplay,
                    public StatusSink {
public:
    // Returns the same answer each time without showing anything, so a syntax error never stops
    // the timed loop to wait for the operator.
    int16_t ShowSyntaxError(const QString&, bool) override { return 6; }
    void ClearCheckSyntaxMark() override {}
    void StopProgram() override {}
    void ShowFeedRateText(const QString&) override {}
    // Straight moves and arc segments both add to one count, so an arc cut into chords counts each
    // chord.
    void LinearMove() override { ++moves; }
    void ExecuteSegment(bool) override { ++moves; }
    void ProcessMCode() override {}
    void DoSubCall() override {}
    void DoBranch() override {}
    void ChainFile() override {}
    void SetDrivePower(int16_t) override {}
    void ReadCounters() override {}
    void RefreshCounters() override {}
    void ResetContourBuffer() override {}
    void WaitForReply(const QString&) override {}
    void NewHvControl(int16_t, int16_t) override {}
    void QueryStopReason(const QString&) override {}
    void chkRX_Count(const QString&) override {}
    void EncoderMaybe() override {}
    void StopJog() override {}
    void ResendAfterStop() override {}
    void LogRawCommand(const QString&) override {}
    void CloseControllerPort() override {}
    // Step conversion gives zero steps and the step-rate split leaves its arguments alone; no
    // board is behind these calls.
    int32_t XToSteps(float) override { return 0; }
    int32_t ZToSteps(float) override { return 0; }
    void SplitStepRate(int32_t&, int16_t&, int32_t) override {}
    void WatchMove(bool) override {}
    void SetEncoderWindow(int16_t) override {}
    void CheckShield() override {}
    QString LimitSwitchName(int32_t) override { return QString(); }
    QString EncoderErrorText(int32_t) override { return QString(); }
    void ShowKeyPause() override {}
    void UpdateStatusLabels() override {}
    void UpdatePositionCounters() override {}
    void ShowLoopPass(const QString&) override {}
    void setPanelText(int, const QString&) override {}
    long long moves = 0;
};

// Members are built in declaration order, and the brace initialisers name members declared above
// them, so a member must stay below everything it takes; the decoder is last because it takes
// nearly all of them.
struct Rig {
    SystemState sys;
    // An empty first entry puts the mix's first line at index 1 of the list the syntax dialog is
    // given.
    QStringList lines = QStringList{QString()} + kLines;
    // Any question a helper asks through these prompts is answered Yes, without a box.
    SilentPrompts prompts{AnswerYes};
    SteadyClock clock;
    QtEventPump pump;
    Quiet quiet;
    ControllerLink link;
    SpindleDriveLink spindle;
    MessageTexts messages;
    OfflineCommandLayer commands{link};
    NoSpindleDrive drives;
    ErrorReporter errors{sys.FileAccessed, prompts};
    SyntaxErrorDialog dialog{sys.Run, lines, quiet};
    BlockTokenizer tokenizer{clock, sys.Interpreter, dialog};
    WordReader words{sys.Interpreter, sys.Machine, sys.Run, sys.Settings, pump, quiet, errors};
    ProgramVariables vars{sys.Interpreter, {sys.Settings, sys.Tools, sys.Part, sys.Machine},
                          words,           tokenizer,
                          prompts,         quiet,
                          errors};
    UnitConversion units{sys.Settings, sys.Tools,          sys.Part, sys.Machine,
                         sys.Run,      sys.View.lengths(), pump,     errors};
    DwellTimer dwell{words, sys.Run, quiet, clock, pump};
    ArcMover arcs{{sys.Interpreter, sys.Machine, sys.Run, sys.Settings, link, messages, quiet,
                   commands, quiet, quiet, quiet, quiet, prompts, clock, pump, errors}};
    CannedCycles cycles{{sys.Interpreter, sys.Machine, sys.Run, sys.Settings, spindle, messages,
                         words, quiet, quiet, quiet, drives, dwell, quiet, quiet, prompts, pump,
                         errors}};
    LineDecoder decoder{{sys.Interpreter, sys.Machine, sys.Run,   sys.Settings, link,  spindle,
                         words,           vars,        tokenizer, units,        arcs,  cycles,
                         dwell,           quiet,       quiet,     quiet,        quiet, commands,
                         quiet,           drives,      quiet,     prompts,      clock, pump,
                         errors}};
    Rig() {
        // Inch units, with the feed scale at 1, so feeds are taken as written in the lines.
        sys.Settings.Units = QStringLiteral("i");
        sys.Settings.MachiningFeedScale = 1;
        sys.Settings.UseChords = true;
        // Arcs go out as chords: 72 a circle is 360 / 72 = 5 degrees a chord, as the benchmark
        // below states.
        sys.Settings.ChordsPerCircle = 72;
        // Marks a program as running before any line is decoded, and no benchmark changes it
        // afterwards.
        sys.Run.ProgramRunning = -1;
    }
};

} // namespace

// One line of the mix through the whole decoder, arcs cut into chords of 5 degrees.
static void BM_DecodeNC(benchmark::State& state) {
    Rig rig;
    qsizetype i = 0;
    for (auto _ : state) {
        // The decoder reads its line from a2, so the line has to be stored there before each
        // DecodeNC call.
        rig.sys.Interpreter.a2 = kLines[i];
        rig.decoder.DecodeNC();
        // Wraps around the ten lines: after index 9 comes 0, so an iteration count that is a
        // multiple of 10 decodes each line equally often.
        i = (i + 1) % kLines.size();
    }
    // kAvgIterations divides the total move count by the number of iterations, which gives moves
    // per decoded line; every arc line adds as many moves as it has chords.
    state.counters["moves/line"] = benchmark::Counter(static_cast<double>(rig.quiet.moves),
                                                      benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DecodeNC);

// A 100,000-line program of the same mix, decoded once per iteration.
static void BM_Decode100kLines(benchmark::State& state) {
    Rig rig;
    QStringList program;
    // The program is built once, before timing, so only decoding falls inside the loop.
    program.reserve(100000);
    // n % 10 repeats the mix 10,000 times, in the same order as the single-line benchmark.
    for (int n = 0; n < 100000; ++n)
        program.push_back(kLines[n % kLines.size()]);
    for (auto _ : state) {
        // All 100,000 lines go through the same Rig, so modal state carries from one line to the
        // next and across iterations.
        for (const QString& line : program) {
            rig.sys.Interpreter.a2 = line;
            rig.decoder.DecodeNC();
        }
    }
}
BENCHMARK(BM_Decode100kLines)->Unit(benchmark::kMillisecond);
