// A program opened in the real main window on the offscreen platform by File > Open and verified
// by Auto Run in Graphic mode: the path drawn, the running lines shown, the counters and the
// progress bar kept up. The program is a generated 100,000-line one of straight moves and arcs,
// or the file given by --program=FILE. Reports the open and run wall times, their sum, when the
// editor held the whole program (counted from the open), lines run per second and how much the
// resident memory grew from before the open: to the end of the run, and to when the editor held
// the program.
#include "links/CardTransport.h"
#include "links/CommLogSink.h"
#include "links/ModbusLine.h"
#include "links/OfflineDialog.h"
#include "mainwindow/forms/frmMain.h"
#include "mainwindow/NoStartupWindows.h"
#include "mainwindow/StartupSequence.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/EncoderBoard.h"
#include "platform/EventPump.h"
#include "platform/FileDialog.h"
#include "platform/HidapiDevice.h"
#include "platform/OperatorPrompts.h"
#include "platform/PrinterInfo.h"
#include "platform/SerialPort.h"
#include "ProgramGenerator.h"
#include "settings/ErrorReporter.h"
#include "settings/SetupFile.h"
#include "SystemState.h"

#include "BenchPaths.h"
#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

// Picks the program to open, as the operator does in the Open dialog.
class ChosenFile final : public FileDialog {
public:
    std::optional<QString> show(const FileDialogRequest&) override { return path; }
    QString path;
};

// Opens `program` (or, when it is empty, a generated program of `generatedLines` lines) and runs
// it once per iteration.
void verifyInWindow(benchmark::State& state, const QString& program, int generatedLines) {
    QTemporaryDir home;
    const QDir defaults(QString::fromUtf8(benchpaths::defaultsDir));
    for (const QString& name : defaults.entryList({"*.ico", "*.gif"}, QDir::Files))
        QFile::copy(defaults.filePath(name), home.filePath(name));
    SystemState sys;
    AppPaths paths{home.path(), {QString::fromUtf8(benchpaths::defaultsDir)}};
    paths.seed();
    QSettings placement{home.filePath(QStringLiteral("placement.ini")), QSettings::IniFormat};
    ScriptedAnswers prompts;
    ErrorReporter errors{sys.FileAccessed, prompts};
    ChosenFile files;
    NoRunDialogs dialogs;
    NoEncoderBoard encoderBoard;
    TermiosSerialPort noPort{[](int) { return QString(); }};
    DeviceFileCardTransport noCard{QStringLiteral("/nonexistent/HVDRV")};
    ContinueOffline offline{sys.Link};
    NoCommLog noLog;
    HidapiDevice noUsb; // this machine has no board plugged in
    TermiosSerialPort noSpindlePort{[](int) { return QString(); }};
    LibModbusLine noTecoLine;
    frmMain w{sys,
              paths,
              placement,
              errors,
              prompts,
              files,
              frmMain::MachineDevices{noPort, noCard, offline, noLog, encoderBoard, noUsb,
                                      noSpindlePort, noTecoLine, nullptr}};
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
    files.path = program;
    if (program.isEmpty()) {
        files.path = home.filePath(QStringLiteral("BENCH.CNC"));
        QFile f(files.path);
        f.open(QIODevice::WriteOnly);
        f.write(GenerateVerifierProgram(generatedLines).toLatin1());
    }
    QAction* open = w.findChild<QAction*>(QStringLiteral("mnuFileOpen"));
    QAction* autoRun = w.findChild<QAction*>(QStringLiteral("mnuRunAutoRun"));

    double loadSeconds = 0, runSeconds = 0, editorSeconds = 0, runGrowth = 0, growth = 0;
    for (auto _ : state) {
        const double rssBefore = residentMegabytes();
        QElapsedTimer clock;
        clock.start();
        open->trigger();
        loadSeconds = clock.nsecsElapsed() / 1e9;
        const bool loaded = sys.Program.ProgramPath == files.path;
        const qint64 runStart = clock.nsecsElapsed();
        sys.Part.ProgramTested = 0;
        autoRun->trigger();
        runSeconds = (clock.nsecsElapsed() - runStart) / 1e9;
        runGrowth = residentMegabytes() - rssBefore;
        state.SetIterationTime(loadSeconds + runSeconds);
        while (w.editorDocumentPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        editorSeconds = clock.nsecsElapsed() / 1e9;
        growth = residentMegabytes() - rssBefore;
        if (!loaded || sys.Part.ProgramTested != 1 ||
            !prompts.last.startsWith(QStringLiteral("End of Program.")))
            state.SkipWithError("the run did not reach its end");
    }
    const int lineCount = sys.Program.ProgramLineCount;
    state.counters["lines"] = lineCount;
    state.counters["load_s"] = loadSeconds;
    state.counters["run_s"] = runSeconds;
    state.counters["total_s"] = loadSeconds + runSeconds;
    state.counters["editor_s"] = editorSeconds;
    state.counters["lines_per_s"] = runSeconds > 0 ? lineCount / runSeconds : 0;
    state.counters["rss_growth_run_MB"] = runGrowth;
    state.counters["rss_growth_MB"] = growth;
}

// Takes "--program=FILE" out of the arguments, so that the benchmark library does not see it.
QString takeProgramOption(int& argc, char** argv) {
    const QByteArray option("--program=");
    QString program;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (i > 0 && arg.startsWith(option))
            program = QFileInfo(QString::fromLocal8Bit(arg.mid(option.size()))).absoluteFilePath();
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return program;
}
} // namespace

int main(int argc, char** argv) {
    const QString program = takeProgramOption(argc, argv);
    if (!program.isEmpty() && !QFileInfo(program).isFile()) {
        std::fprintf(stderr, "no such program file: %s\n", qPrintable(program));
        return 2;
    }
    auto* bench = program.isEmpty()
                      ? benchmark::RegisterBenchmark(
                            "BM_WindowVerifiesGeneratedProgram/lines:100000",
                            [](benchmark::State& s) { verifyInWindow(s, {}, 100000); })
                      : benchmark::RegisterBenchmark(
                            "BM_WindowVerifiesProgram",
                            [program](benchmark::State& s) { verifyInWindow(s, program, 0); });
    bench->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseManualTime();
    return runOffscreenBenchmarks<QApplication>(argc, argv);
}
