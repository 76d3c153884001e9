/*
 * Provides the base test harness: one SystemState plus fakes for prompts, clock, event pump,
 * syntax window, stopper and run display, wired into the error reporter, syntax dialog, tokenizer,
 * word reader and program variables. Members are built in declaration order, each taking
 * references to those declared above it. lines is the program text the syntax dialog quotes, with
 * an empty entry at index 0 so that program lines count from 1.
 */
#pragma once

#include "interpreter/BlockTokenizer.h"
#include "interpreter/InterpreterPorts.h"
#include "interpreter/ProgramVariables.h"
#include "interpreter/SyntaxErrorDialog.h"
#include "interpreter/WordReader.h"
#include "settings/ErrorReporter.h"
#include "SystemState.h"
#include "TestDoubles.h"

#include <deque>
#include <QStringList>
#include <vector>

// The Syntax Error window answered from a script; unanswered it continues (6).
class ScriptedSyntaxWindow final : public SyntaxErrorPrompt {
public:
    struct Shown {
        QString message;
        bool allowContinueWithoutChecking;
    };
    // Returns queued answers in order and 6 once none are left, so a test that scripts nothing
    // always continues.
    int16_t ShowSyntaxError(const QString& message, bool allowContinueWithoutChecking) override {
        shown.push_back({message, allowContinueWithoutChecking});
        if (answers.empty())
            return 6;
        const int16_t a = answers.front();
        answers.pop_front();
        return a;
    }
    void ClearCheckSyntaxMark() override { ++markCleared; }

    std::deque<int16_t> answers;
    std::vector<Shown> shown;
    int markCleared = 0;
};

class RecordingStopper final : public ProgramStopper {
public:
    explicit RecordingStopper(RunState& run) : run_(run) {}
    // Also clears ProgramRunning, as a real stop would, so code that checks the flag after
    // stopping sees the run ended.
    void StopProgram() override {
        ++stops;
        run_.ProgramRunning = 0;
    }
    int stops = 0;

private:
    RunState& run_;
};

class RecordingRunDisplay final : public RunDisplay {
public:
    void ShowFeedRateText(const QString& text) override { feedText = text; }
    QString feedText;
};

// Every interpreter front-end service wired to one SystemState and its fakes.
struct InterpreterRig {
    SystemState sys;
    QStringList lines{QString()};
    ScriptedPrompts prompts;
    FakeClock clock;
    CountingEventPump pump;
    ScriptedSyntaxWindow window;
    RecordingStopper stopper{sys.Run};
    RecordingRunDisplay display;
    ErrorReporter errors{sys.FileAccessed, prompts};
    SyntaxErrorDialog dialog{sys.Run, lines, window};
    BlockTokenizer tokenizer{clock, sys.Interpreter, dialog};
    WordReader words{sys.Interpreter, sys.Machine, sys.Run, sys.Settings, pump, display, errors};
    ProgramVariables vars{sys.Interpreter, {sys.Settings, sys.Tools, sys.Part, sys.Machine},
                          words,           tokenizer,
                          prompts,         stopper,
                          errors};

    // The run starts as running (-1) in inch units with an unscaled machining feed.
    InterpreterRig() {
        sys.Run.ProgramRunning = -1;
        sys.Settings.Units = QStringLiteral("i");
        sys.Settings.MachiningFeedScale = 1;
    }
    // Loads program lines 1..n so that CurrentLine can point at them.
    void setProgram(const QStringList& programLines) {
        lines = QStringList{QString()} + programLines;
    }
    // Returns a new Evaluator on each call; the dialog is passed by pointer, so errors can open
    // the scripted window.
    Evaluator evaluator() { return Evaluator({clock, sys.Interpreter, &dialog}); }
};
