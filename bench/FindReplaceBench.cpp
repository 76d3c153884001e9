// Replace All over a long program in the G-code editor widget on the offscreen platform, as the
// Find/Replace window runs it: one pass over the text and one edit of the editor, then the
// editor's own layout. Reports the wall time per Replace All for 20,000 and 100,000 lines, for a
// letter on every line (any case) and for a whole word, and the pass over the text alone. For
// scale: loading the same 100,000 lines into the editor (setPlainText) takes longer than their
// Replace All.
#include "mainwindow/FindReplace.h"
#include "mainwindow/forms/EditorSearch.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/ProgramText.h"
#include "SilentPrompts.h"

#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QPlainTextEdit>

namespace {

class NoStatus final : public StatusSink {
public:
    void setPanelText(int, const QString&) override {}
};

QString program(int lines) {
    QString text;
    for (int n = 1; n <= lines; ++n)
        text += QStringLiteral("N%1 G01 X%2.125 Z-%3.5 F100\n").arg(n).arg(n % 40).arg(n % 70);
    return text;
}

void replaceAll(benchmark::State& state, const QString& what, const QString& with, bool wholeWord) {
    const int lines = static_cast<int>(state.range(0));
    const QString text = program(lines);
    QPlainTextEdit editor;
    editor.resize(800, 600);
    editor.show();
    EditorSearch search;
    search.setEditor(&editor, [] {});
    ProgramText record;
    SilentPrompts prompts;
    NoStatus status;
    FindReplace findReplace(record, search, prompts, status);
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor.setPlainText(text);
        QApplication::processEvents();
        state.ResumeTiming();
        count = findReplace.ReplaceAll(what, with, wholeWord);
        // The editor lays out and paints what changed before the operator sees it.
        QApplication::processEvents();
    }
    if (count == 0)
        state.SkipWithError("nothing was replaced");
    state.counters["lines"] = lines;
    state.counters["replacements"] = count;
}

void BM_ReplaceAllLetter(benchmark::State& state) {
    replaceAll(state, QStringLiteral("x"), QStringLiteral("U"), false);
}
void BM_ReplaceAllWholeWord(benchmark::State& state) {
    replaceAll(state, QStringLiteral("g01"), QStringLiteral("G02"), true);
}

// The pass over the text alone, without the editor.
void BM_ReplaceAllInText(benchmark::State& state) {
    const QString text = program(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const Replacements r =
            replaceAllInText(text, QStringLiteral("x"), QStringLiteral("U"), false);
        benchmark::DoNotOptimize(r.count);
    }
}

} // namespace

BENCHMARK(BM_ReplaceAllInText)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllLetter)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllWholeWord)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runOffscreenBenchmarks<QApplication>(argc, argv);
}
