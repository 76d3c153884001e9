// A generated 100,000-line program of straight moves and arcs loaded into the real main window
// on the offscreen platform, as File > Open loads it, and verified by Auto Run in Graphic mode:
// the path drawn, the running lines shown, the counters and the progress bar kept up. Reports
// the load and run wall times, lines per second and how much the resident memory grew.
#include "links/CardTransport.h"
#include "links/CommLogSink.h"
#include "links/OfflineDialog.h"
#include "mainwindow/forms/frmMain.h"
#include "mainwindow/NoStartupWindows.h"
#include "mainwindow/StartupSequence.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/EncoderBoard.h"
#include "platform/EventPump.h"
#include "platform/FileDialog.h"
#include "platform/OperatorPrompts.h"
#include "platform/PrinterInfo.h"
#include "platform/SerialPort.h"
#include "ProgramGenerator.h"
#include "settings/ErrorReporter.h"
#include "settings/SetupFile.h"
#include "SystemState.h"

#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// A setup read with no window to show its units in.
class NoUnitsLabel final : public UnitsLabel {
public:
    void showUnits(const QString&) override {}
};

// Yes to "Restore Graphics?", OK to the run summary, the offered text to any input box.
class ScriptedAnswers final : public OperatorPrompts {
public:
    MsgAnswer messageBox(const QString& text, MsgButtons buttons, MsgIcon, const QString&,
                         int) override {
        last = text;
        ++boxes;
        return buttons == MsgButtons::YesNo ? AnswerYes : AnswerOk;
    }
    std::optional<QString> inputBox(const QString&, const QString&,
                                    const QString& defaultText) override {
        return defaultText;
    }
    int boxes = 0;
    QString last;
};

// The generated program holds no M00 or M01, so the stop and pause windows never come up.
class NoRunDialogs final : public RunDialogs {
public:
    void ShowKeyPause() override {}
    StopChoice ShowStopWindow(const QString&, const QString&, bool) override { return {}; }
    void ShowJogWindow(bool) override {}
    void ShowKeyAbort() override {}
};

// The board never answers: the window goes on offline at once, as the operator's Continue
// Offline would leave it.
class ContinueOffline final : public OfflineDialog {
public:
    explicit ContinueOffline(ControllerLink& link) : link_(link) {}
    void showRX720CommError() override { link_.OfflineChoice = 2; }

private:
    ControllerLink& link_;
};

class NoFileDialog final : public FileDialog {
public:
    std::optional<QString> show(const FileDialogRequest&) override { return std::nullopt; }
};

void BM_WindowVerifiesGeneratedProgram(benchmark::State& state) {
    const int lineCount = static_cast<int>(state.range(0));
    QTemporaryDir home;
    const QDir defaults(QStringLiteral(CORVANE_DEFAULTS_DIR));
    for (const QString& name : defaults.entryList({"*.ico", "*.gif"}, QDir::Files))
        QFile::copy(defaults.filePath(name), home.filePath(name));
    SystemState sys;
    AppPaths paths{home.path(), {QStringLiteral(CORVANE_DEFAULTS_DIR)}};
    paths.seed();
    QSettings placement{home.filePath(QStringLiteral("placement.ini")), QSettings::IniFormat};
    ScriptedAnswers prompts;
    ErrorReporter errors{sys.FileAccessed, prompts};
    NoFileDialog files;
    NoRunDialogs dialogs;
    NoEncoderBoard encoderBoard;
    TermiosSerialPort noPort{[](int) { return QString(); }};
    DeviceFileCardTransport noCard{QStringLiteral("/nonexistent/HVDRV")};
    ContinueOffline offline{sys.Link};
    NoCommLog noLog;
    frmMain w{sys,
              paths,
              placement,
              errors,
              prompts,
              files,
              frmMain::MachineDevices{noPort, noCard, offline, noLog, encoderBoard}};
    NoUnitsLabel units;
    SetupFile setup(sys.Settings, sys.Tools, sys.Part, sys.Run, sys.Interpreter, sys.FileAccessed,
                    units, errors, paths);
    setup.SetupKVP(QStringLiteral("L"), QStringLiteral("rx720lathe.kvs"), QString());
    sys.Settings.PromptReturnToStart = false;
    sys.Part.ToolOrigin = QStringLiteral("BOTTOM");
    w.setRunDialogs(&dialogs);
    {
        // The window's start as the program runs it, with nothing on line and no printer.
        struct NoPrinter final : PrinterInfo {
            std::optional<QString> defaultPrinterName() const override { return std::nullopt; }
        } printers;
        NoStartupWindows windows;
        SteadyClock clock;
        QtEventPump pump;
        StartupSequence startup(w.startupRecords(), w.startupServices(),
                                {windows, paths, printers, clock, pump}, {}, {});
        w.loadRecentFiles();
        startup.Load();
    }
    if (!w.screenStarted()) {
        state.SkipWithError("the lathe screen did not start");
        return;
    }
    const QString path = home.filePath(QStringLiteral("BENCH.CNC"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(GenerateVerifierProgram(lineCount).toLatin1());
    }
    QAction* autoRun = w.findChild<QAction*>(QStringLiteral("mnuRunAutoRun"));

    double loadSeconds = 0, runSeconds = 0, growth = 0;
    for (auto _ : state) {
        const double rssBefore = residentMegabytes();
        QElapsedTimer clock;
        clock.start();
        sys.Program.ProgramPath = path;
        const bool loaded = w.load2(0) == 0;
        w.ShowProgramName();
        loadSeconds = clock.nsecsElapsed() / 1e9;
        clock.restart();
        sys.Part.ProgramTested = 0;
        autoRun->trigger();
        runSeconds = clock.nsecsElapsed() / 1e9;
        growth = residentMegabytes() - rssBefore;
        state.SetIterationTime(loadSeconds + runSeconds);
        if (!loaded || sys.Part.ProgramTested != 1 ||
            !prompts.last.startsWith(QStringLiteral("End of Program.")))
            state.SkipWithError("the run did not reach its end");
    }
    state.counters["load_s"] = loadSeconds;
    state.counters["run_s"] = runSeconds;
    state.counters["lines_per_s"] = runSeconds > 0 ? lineCount / runSeconds : 0;
    state.counters["rss_growth_MB"] = growth;
}
} // namespace

BENCHMARK(BM_WindowVerifiesGeneratedProgram)
    ->ArgName("lines")
    ->Arg(100000)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

int main(int argc, char** argv) {
    return runOffscreenBenchmarks<QApplication>(argc, argv);
}
