#include "platform/EventPump.h"
#include "settings/MachineWait.h"
#include "settings/VbValue.h"

#include <benchmark/benchmark.h>

// Number reading and writing sit on the interpreter's per-word path.
static void BM_VbVal(benchmark::State& state) {
    const QString text = QStringLiteral("-12.3456E2");
    for (auto _ : state)
        benchmark::DoNotOptimize(vbVal(text));
}
BENCHMARK(BM_VbVal);

static void BM_StrSingle(benchmark::State& state) {
    float v = 0.1234567f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(strSingle(v));
        v += 1.0f;
    }
}
BENCHMARK(BM_StrSingle);

// A loop that yields per character must cost little more than the loop itself.
static void BM_EventPumpYield(benchmark::State& state) {
    QtEventPump pump(10);
    for (auto _ : state)
        MachineWait::turn<MachineWait::Turn::Decoding>(pump);
}
BENCHMARK(BM_EventPumpYield);
