#pragma once

#include "display/DisplayFixture.h"
#include "engine/RunEngine.h"
#include "InterpreterRig.h"
#include "links/ControllerLink.h"
#include "links/ControllerPorts.h"
#include "links/SpindleDrive.h"
#include "platform/AppPaths.h"
#include "RunnerFakes.h"
#include "settings/SetupFile.h"
#include "SystemState.h"
#include "TempHome.h"
#include "TestDoubles.h"
#include "TestPaths.h"

#include <cmath>
#include <deque>
#include <functional>

// The event pump with a hook, so that a test can press Stop part-way through a run.
class HookedPump final : public EventPump {
public:
    void yield() override {
        ++yields;
        if (onYield)
            onYield();
    }
    int yields = 0;
    std::function<void()> onYield;
};

// The Syntax Error window answered from a script; its answer 2 takes the Check Syntax tick off
// the run controls, as the Run menu item would lose it.
class ScriptedSyntaxErrors final : public SyntaxErrorPrompt {
public:
    explicit ScriptedSyntaxErrors(RecordingRunWindow& controls) : controls_(controls) {}
    int16_t ShowSyntaxError(const QString& message, bool) override {
        shown << message;
        if (answers.empty())
            return 6;
        const int16_t a = answers.front();
        answers.pop_front();
        return a;
    }
    void ClearCheckSyntaxMark() override { controls_.checkSyntax = false; }
    std::deque<int16_t> answers;
    QStringList shown;

private:
    RecordingRunWindow& controls_;
};

// The records of an engine: a data folder (a temporary one of its own, or one seeded before
// and shared by many rigs in turn) and the SystemState.
struct EngineRecords {
    explicit EngineRecords(const QString& seededFolder)
        : folder(seededFolder.isEmpty() ? home.path() : seededFolder) {}
    TempHome home;
    QString folder;
    SystemState sys;
};

// Fakes for every window the engine talks to.
struct EngineFakes {
    EngineFakes(SystemState& sys, const QString& folder)
        : errors{sys.FileAccessed, prompts}, paths{folder, {testpaths::in(testpaths::defaultsDir)}},
          host{sys.Program}, controls{sys.Run}, syntax{controls} {}
    RunEngine::Ports ports(Clock& clock, const ControllerPorts* controller = nullptr) {
        return {host,      controls, dialogs, syntax,  runDisplay, screenHost, statusView,
                statusBar, prompts,  pump,    clock,   errors,     paths,      canvas,
                link,      spindle,  nullptr, nullptr, controller};
    }
    // The shipped inch set-up (a 1 inch bar, 3 long) read into the records, the operating mode
    // set, and the screen fitted to it.
    void loadShippedSetup(SystemState& sys, RunEngine& engine, int16_t machineMode,
                          int16_t graphicsMode) {
        RecordingUnitsLabel units;
        SetupFile setup(sys.Settings, sys.Tools, sys.Part, sys.Run, sys.Interpreter,
                        sys.FileAccessed, units, errors, paths);
        setup.SetupKVP(QStringLiteral("L"), QStringLiteral("rx720lathe.kvs"), QString());
        sys.Settings.PromptReturnToStart = false;
        sys.Part.ToolOrigin = QStringLiteral("BOTTOM");
        sys.Machine.MachineMode = machineMode;
        sys.Machine.GraphicsMode = graphicsMode;
        sys.Machine.CurrentTool = 1;
        sys.Program.ProgramPath = paths.dataFolder() + QStringLiteral("/PART.CNC");
        engine.screen().SetupDrawingArea();
        engine.screen().ComputeLatheScreenScale(false);
        controls.progressMax = 1000;
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& b : prompts.boxes)
            texts << b.text;
        return texts;
    }

    ScriptedPrompts prompts;
    HookedPump pump;
    RecordingStatusSink statusBar;
    ErrorReporter errors;
    AppPaths paths;
    ControllerLink link;
    SpindleDriveLink spindle;
    FakeProgramHost host;
    RecordingRunWindow controls;
    ScriptedRunDialogs dialogs;
    ScriptedSyntaxErrors syntax;
    RecordingRunDisplay runDisplay;
    FakeHost screenHost;
    RecordingStatusView statusView;
    RecordingCanvas canvas{QSize(600, 300)};
};

// The whole Graphic-mode engine over one SystemState, the shipped inch set-up in a temporary
// data folder and fakes for every window.
struct EngineRig : EngineRecords, EngineFakes {
    FakeClock clock;
    RunEngine engine{sys, ports(clock)};

    EngineRig() : EngineRig(QString()) {}
    // Over a data folder already seeded by an earlier rig (empty: a new folder of its own), so
    // that a program that builds thousands of rigs copies the defaults once.
    explicit EngineRig(const QString& seededFolder)
        : EngineRecords(seededFolder), EngineFakes(sys, folder) {
        if (seededFolder.isEmpty())
            paths.seed();
        loadShippedSetup(sys, engine, 0, 1);
    }

    // Auto Run from line 1 of the program in the editor, as the main window starts it.
    void autoRun(const QString& program) {
        host.editor = program;
        canvas.ops.clear();
        engine.StartRunTimes();
        engine.ArmRun(false);
        int16_t fresh = 0;
        engine.runner().RunProgram(fresh);
    }
    void autoRun(const QStringList& lines) { autoRun(lines.join(QStringLiteral("\r\n")) + "\r\n"); }

    // The drawn line ends in drawing units (Z across, X from the centre line).
    std::vector<QPointF> drawnEnds() {
        std::vector<QPointF> ends;
        for (const auto& op : canvas.lines())
            ends.push_back(engine.screen().mapping().toDrawing(QPointF(op.to)));
        return ends;
    }
};
