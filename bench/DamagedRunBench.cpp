// What damaged replies cost a run: every example in Machine mode against the board simulator,
// once clean and once with every 40th reply damaged in each of the simulator's five forms (the
// check byte of the acknowledge, of the reply or of both, a replaced letter, an earlier command's
// reply in front). The time is the board's: every wait of the program runs on the simulator's
// clock, so a read that waits out a time limit costs its seconds here as it would at the machine,
// and the runs are the same on a loaded machine as on an idle one. The goal is a damaged run at
// most 1.2 times as long as the clean one ("ratio").
//
// Each benchmark is one run; its time column is the board's seconds. Counters: ratio (to the
// clean run of the same example), spoilt (replies the board damaged), questions (the link's
// error boxes, answered Yes), ended (1 when the run ended with "End of Program."), wall_s.

#include "BenchPaths.h"
#include "MachineRig.h"
#include "OffscreenBenchMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace {

using Fault = BoardSimulator::Fault;

const char* const kExamples[] = {"arc-profile.cnc",    "facing-turning.cnc", "roughing-cycle.cnc",
                                 "subprogram.cnc",     "taper.cnc",          "thread.cnc"};

const struct {
    const char* name;
    Fault fault;
} kForms[] = {{"AcknowledgeCheckByte", Fault::BadAckCheck},
              {"ReplyCheckByte", Fault::BadCheck},
              {"BothCheckBytes", Fault::BadBothCheck},
              {"ReplacedLetter", Fault::WrongLetter},
              {"StrayEarlierPacket", Fault::StrayPacket}};

struct RunResult {
    double boardSeconds = 0;
    double wallSeconds = 0;
    int spoilt = 0;
    int questions = 0;
    bool ended = false;
};

QString exampleProgram(const char* name) {
    QFile f(QString::fromUtf8(benchpaths::examplesDir) + "/" + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

RunResult runExample(const char* name, std::optional<Fault> fault) {
    MachineRig r(true);
    r.host.editor = exampleProgram(name);
    if (fault)
        r.sim.faultEvery(*fault, 40);
    const double start = r.clock.seconds();
    const auto wall = std::chrono::steady_clock::now();
    r.engine.StartRunTimes();
    r.engine.ArmRun(false);
    int16_t fresh = 0;
    r.engine.runner().RunProgram(fresh);
    RunResult out;
    out.boardSeconds = r.clock.seconds() - start;
    out.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    for (const auto& a : r.sim.answers())
        out.spoilt += a.faulted;
    for (const QString& text : r.boxTexts())
        out.questions += text.startsWith(QStringLiteral("RX720 Communication Error."));
    out.ended = !r.boxTexts().isEmpty() &&
                r.boxTexts().back().startsWith(QStringLiteral("End of Program."));
    return out;
}

const RunResult& cleanRun(const char* name) {
    static std::map<std::string, RunResult> runs;
    auto it = runs.find(name);
    if (it == runs.end())
        it = runs.emplace(name, runExample(name, std::nullopt)).first;
    return it->second;
}

void report(benchmark::State& state, const RunResult& run, double clean) {
    state.SetIterationTime(run.boardSeconds);
    state.counters["ratio"] = run.boardSeconds / clean;
    state.counters["spoilt"] = run.spoilt;
    state.counters["questions"] = run.questions;
    state.counters["ended"] = run.ended ? 1 : 0;
    state.counters["wall_s"] = run.wallSeconds;
}

void registerRuns() {
    for (const char* example : kExamples) {
        benchmark::RegisterBenchmark((std::string("Clean/") + example).c_str(),
                                     [example](benchmark::State& state) {
                                         for (auto _ : state) {
                                             const RunResult& run = cleanRun(example);
                                             report(state, run, run.boardSeconds);
                                         }
                                     })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        for (const auto& form : kForms) {
            const Fault fault = form.fault;
            benchmark::RegisterBenchmark(
                (std::string(form.name) + "/" + example).c_str(),
                [example, fault](benchmark::State& state) {
                    for (auto _ : state)
                        report(state, runExample(example, fault), cleanRun(example).boardSeconds);
                })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    registerRuns();
    return runOffscreenBenchmarks<QApplication>(argc, argv);
}
