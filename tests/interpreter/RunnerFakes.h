/*
 * Test doubles for everything around the program runner: the program host over real files, the run
 * window and dialogs, the motion services, the controller and the move sink. Each fake logs its
 * calls into public lists or counters that tests inspect afterwards. Most offer optional hooks
 * that run at a fixed point inside a call, letting a test change state in the middle of a run. The
 * host, window, machine services, controller and move sink keep references to shared ProgramText,
 * RunState, MachineState or ControllerLink records, which must outlive them. Scripted replies and
 * stop choices are taken front first and fall back to defaults once used up.
 */
#pragma once

#include "interpreter/InterpreterPorts.h"
#include "interpreter/ProgramHost.h"
#include "interpreter/RunnerPorts.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/ControllerServices.h"
#include "settings/MachineState.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "settings/TextCodec.h"

#include <deque>
#include <functional>
#include <QFileInfo>
#include <QStringList>

// The main window's program side over real files: the editor is a string, the line list the
// shared record.
class FakeProgramHost final : public ProgramHost {
public:
    explicit FakeProgramHost(ProgramText& program) : program_(program) {}
    QString editorText() const override { return editor; }
    void setEditorText(const QString& text) override { editor = text; }
    // Reads the file in cp1252 and rebuilds the trimmed line list with an empty entry 0, so
    // program line n sits at index n and the count is one less than the list size: text "a\nb"
    // gives {"", "a", "b"} and count 2. An unreadable file returns 53 and leaves the list
    // untouched; only a zero skipDispLoad replaces the editor text.
    int16_t load2(int16_t skipDispLoad) override {
        ++loads;
        if (beforeLoad)
            beforeLoad(program_.ProgramPath);
        const auto text = readCp1252File(program_.ProgramPath);
        if (!text)
            return 53;
        QStringList lines{QString()};
        for (const QString& l : splitTextLines(*text))
            lines << l.trimmed();
        program_.ProgramLines = lines;
        program_.ProgramLineCount = static_cast<int32_t>(lines.size() - 1);
        if (skipDispLoad == 0)
            editor = *text;
        return 0;
    }
    // Writes the editor text to the program path; only reload 1 reads it back, without touching
    // the editor. A failed write returns false before any reload.
    bool Save2(int16_t reload) override {
        if (!writeCp1252File(program_.ProgramPath, editor))
            return false;
        if (reload == 1)
            load2(1);
        return true;
    }
    // Unlike Save2 it always reloads after a successful write, again leaving the editor text as it
    // is.
    bool SmartSave(int16_t) override {
        if (!writeCp1252File(program_.ProgramPath, editor))
            return false;
        load2(1);
        return true;
    }
    void AddProgramLine(int32_t& capacity) override { ++capacity; }
    void ExtractFilename(const QString& file) override {
        program_.ShortFileName = QFileInfo(file).fileName();
    }
    void ShowProgramName() override {}

    QString editor;
    int loads = 0;
    // Runs as each load begins, with the path about to be read: what another program does to
    // the file meanwhile.
    std::function<void(const QString&)> beforeLoad;

private:
    ProgramText& program_;
};

// The main window's run controls: every call is logged by name.
class RecordingRunWindow final : public RunWindow {
public:
    explicit RecordingRunWindow(RunState& run) : run_(run) {}
    void HighLightLine() override {
        ++highlights;
        if (onHighLight)
            onHighLight();
    }
    void UpdateStatusLabels() override { ++statusLabels; }
    void UpdateOutputButtons() override { ++outputButtons; }
    void UpdatePositionCounters() override { ++counters; }
    int32_t PlotMove() override {
        calls << QStringLiteral("PlotMove");
        return 0;
    }
    void MovePenTo() override { calls << QStringLiteral("MovePenTo"); }
    void SyncCanvell() override { calls << QStringLiteral("SyncCanvell"); }
    // Besides logging the reload flag, marks the run as stopped by setting ProgramRunning to 0.
    void CleanUp(int16_t reload) override {
        calls << QStringLiteral("CleanUp %1").arg(reload);
        run_.ProgramRunning = 0;
    }
    int32_t progressValue() const override { return progress; }
    int32_t progressMaximum() const override { return progressMax; }
    void setProgressValue(int32_t v) override { progress = v; }
    void setProgressVisible(bool v) override { progressVisible = v; }
    void ShowLoopPass(const QString& text) override { passes << text; }
    bool checkSyntaxTicked() const override { return checkSyntax; }
    QString programFileLabel() const override { return fileLabel; }
    void clearTag() override { calls << QStringLiteral("clearTag"); }
    void selectEditorText(int32_t start, int32_t length) override {
        calls << QStringLiteral("select %1 %2").arg(start).arg(length);
    }

    int highlights = 0, statusLabels = 0, outputButtons = 0, counters = 0;
    int32_t progress = 1, progressMax = 100;
    bool progressVisible = true;
    bool checkSyntax = false;
    QString fileLabel = QStringLiteral("PART.CNC");
    QStringList passes;
    QStringList calls;
    // Runs as each line begins (the run loop highlights it before it runs it).
    std::function<void()> onHighLight;

private:
    RunState& run_;
};

// Dialogs driven by a script: stop-window answers come from stopChoices in order, and each dialog
// call can run a hook.
class ScriptedRunDialogs final : public RunDialogs {
public:
    void ShowKeyPause() override {
        ++keyPauses;
        if (onKeyPause)
            onKeyPause();
    }
    // Logs "title|message", with "|step" added in single-step mode, then runs the hook before
    // taking a choice, so the hook may still push choices; with the queue empty a default
    // StopChoice is returned.
    StopChoice ShowStopWindow(const QString& title, const QString& message,
                              bool singleStep) override {
        stopWindows << title + QLatin1Char('|') + message +
                           (singleStep ? QStringLiteral("|step") : QString());
        if (onStopWindow)
            onStopWindow();
        if (stopChoices.empty())
            return {};
        const StopChoice c = stopChoices.front();
        stopChoices.pop_front();
        return c;
    }
    void ShowJogWindow(bool rx720) override {
        jogWindows << (rx720 ? QStringLiteral("rx720Jog") : QStringLiteral("frmJogTool2"));
        if (onJog)
            onJog();
    }
    void ShowKeyAbort() override { ++keyAborts; }

    int keyPauses = 0;
    int keyAborts = 0;
    std::function<void()> onKeyPause, onStopWindow, onJog;
    QStringList stopWindows, jogWindows;
    std::deque<StopChoice> stopChoices;
};

// Motion services that log their calls; steps are thousandths.
class RecordingMachineServices final : public MachineServices {
public:
    explicit RecordingMachineServices(MachineState& machine) : machine_(machine) {}
    // Clears SpindleState and CoolantOn as well as logging, so later code sees the outputs as off.
    void AllOutputsOff() override {
        calls << QStringLiteral("AllOutputsOff");
        machine_.SpindleState = 0;
        machine_.CoolantOn = 0;
    }
    void SpindleCommand(int16_t d) override { calls << QStringLiteral("SpindleCommand %1").arg(d); }
    void StartSpindle() override {
        calls << QStringLiteral("StartSpindle %1").arg(machine_.SpindleState);
    }
    // Always reports tool 2 and returns toolChangeResult; the hook runs before either is set, and
    // both float outputs are left untouched.
    int16_t ToolChange(const QString& line, int16_t& toolNo, float&, float&) override {
        calls << QStringLiteral("ToolChange ") + line;
        if (onToolChange)
            onToolChange();
        toolNo = 2;
        return toolChangeResult;
    }
    void HomeToLimits(int16_t x, int16_t z) override {
        calls << QStringLiteral("HomeToLimits %1 %2").arg(x).arg(z);
    }
    void WatchMove(bool wait) override { calls << QStringLiteral("WatchMove %1").arg(wait); }
    void ZeroSpindleSpeed(int32_t steps) override {
        calls << QStringLiteral("ZeroSpindleSpeed %1").arg(steps);
    }
    void MachineMove(bool) override {
        calls << QStringLiteral("MachineMove %1 %2").arg(machine_.TargetX).arg(machine_.TargetZ);
        if (onMachineMove)
            onMachineMove();
    }
    // Truncates toward zero: 1.2345 gives 1234 steps and -0.0019 gives -1.
    int32_t XToSteps(float x) override { return static_cast<int32_t>(x * 1000); }
    int32_t ZToSteps(float z) override { return static_cast<int32_t>(z * 1000); }

    QStringList calls;
    int16_t toolChangeResult = 0;
    std::function<void()> onToolChange, onMachineMove;

private:
    MachineState& machine_;
};

// The controller: commands and their scripted replies.
class ScriptedController final : public ControllerServices, public CommandLayer {
public:
    explicit ScriptedController(ControllerLink& link) : link_(link) {}

    // One scripted controller answer: the response text and the seven status values copied into
    // the link.
    struct Reply {
        QString text;
        std::array<int32_t, 7> status{};
    };
    void DriverSend(const QString& cmd, bool) override { sent << cmd; }
    // Logs the expected reply and advances the script by one reply, whatever the command.
    void DriverGet(const QString&, const QString& expected, bool, bool) override {
        gets << expected;
        nextReply();
    }
    // As the command layer's: reads again only while the reply holds another letter.
    void WaitForReply(const QString& expected) override {
        // Stops after 11 further reads, on an empty response, or once the first letters match
        // ignoring case; with expected "R" and response "s0", one more reply is taken.
        for (int reads = 0; reads < 11 && !link_.CommandResponse.isEmpty() &&
                            link_.CommandResponse.left(1).toUpper() != expected.left(1).toUpper();
             ++reads) {
            gets << expected;
            nextReply();
        }
    }
    void ReadCounters() override {
        calls << QStringLiteral("ReadCounters");
        if (onRead)
            onRead();
    }
    void RefreshCounters() override {
        calls << QStringLiteral("RefreshCounters");
        if (onRead)
            onRead();
    }
    // What happens while the counters are read: the events of the wait, a stop among them.
    std::function<void()> onRead;
    void ResetContourBuffer() override { calls << QStringLiteral("ResetContourBuffer"); }
    void NewHvControl(int16_t o, int16_t s) override {
        calls << QStringLiteral("NewHvControl %1 %2").arg(o).arg(s);
    }
    void SetDrivePower(int16_t l) override { calls << QStringLiteral("SetDrivePower %1").arg(l); }
    // Also consumes one reply, so the scripted stop reason lands in CommandResponse.
    void QueryStopReason(const QString& q) override {
        calls << QStringLiteral("QueryStopReason ") + q;
        nextReply();
    }
    void chkRX_Count(const QString&) override { calls << QStringLiteral("chkRX_Count"); }
    void EncoderMaybe() override { calls << QStringLiteral("EncoderMaybe"); }
    void StopJog() override { calls << QStringLiteral("StopJog"); }
    void ResendAfterStop() override { calls << QStringLiteral("ResendAfterStop"); }
    void LogRawCommand(const QString& c) override { commLog << c; }
    void CloseControllerPort() override { calls << QStringLiteral("CloseControllerPort"); }

    std::deque<Reply> replies;
    // Used when the script has run out; nothing when empty.
    std::optional<Reply> steadyReply;
    std::function<void()> onReply;
    QStringList sent, gets, calls, commLog;

private:
    // Runs onReply first, then takes the next scripted reply, else the steady one, else empty text
    // with all-zero status; the chosen reply overwrites both CommandResponse and StatusArray.
    void nextReply() {
        if (onReply)
            onReply();
        Reply r;
        if (!replies.empty()) {
            r = replies.front();
            replies.pop_front();
        } else if (steadyReply) {
            r = *steadyReply;
        }
        link_.CommandResponse = r.text;
        link_.StatusArray = r.status;
    }
    ControllerLink& link_;
};

// Moves as motion execution receives them; the drawn position follows the target.
class RecordingMoves final : public MoveSink {
public:
    explicit RecordingMoves(MachineState& machine) : machine_(machine) {}
    // Logs the move as "X<x> Z<z>" from the current target before copying the target into the plot
    // position.
    void LinearMove() override {
        moves << QStringLiteral("X%1 Z%2").arg(machine_.TargetX).arg(machine_.TargetZ);
        machine_.PlotX = machine_.TargetX;
        machine_.PlotZ = machine_.TargetZ;
    }
    void ExecuteSegment(bool) override {}
    QStringList moves;

private:
    MachineState& machine_;
};
