/*
 * Assembles the program runner with its real M-code, subprogram, stop, store and record parts over
 * one SystemState, fed by a minimal line decoder and the recording fakes. The rig's members are
 * built in declaration order, each taking references to earlier ones, so reordering them could
 * bind a part to a member not yet built. A test writes files under the temporary home, puts
 * program text in the fake editor, calls run and then inspects the fakes' logs.
 */
#pragma once

#include "interpreter/MCodes.h"
#include "interpreter/ProgramRunner.h"
#include "interpreter/RunSupport.h"
#include "interpreter/SubprogramFlow.h"
#include "InterpreterRig.h"
#include "RunnerFakes.h"
#include "TempHome.h"

#include <map>

// A small stand-in for the line decoder: the stop message, L, M, G25/G26/G27/G95 and straight
// moves, with scripted effects on given lines. G26 jumps unconditionally here.
class MiniDecoder final : public LineDecoderPort {
public:
    MiniDecoder(SystemState& sys, RunWindow& window, MoveSink& moves)
        : sys_(sys), window_(window), moves_(moves) {}
    // Must be called before decoding any line with an M word or G25, G26, G27 or G95, since those
    // go through these two pointers.
    void wire(MCodeHandler& mcodes, ProgramFlow& flow) {
        mcodes_ = &mcodes;
        flow_ = &flow;
    }

    // Logs the raw line and runs any hook keyed by that exact raw text before parsing, so a hook
    // can change state the line then sees.
    void DecodeNC() override {
        InterpreterState& in = sys_.Interpreter;
        decoded << in.a2;
        if (const auto hook = hooks.find(in.a2); hook != hooks.end())
            hook->second();
        in.StopMessage.clear();
        const qsizetype slash = in.a2.indexOf(QLatin1Char('/'));
        // A slash in column 0 skips the whole line; a later slash makes the rest the stop message,
        // so "G1 X2/CHECK" moves to X2 with stop message "CHECK".
        if (slash == 0)
            return;
        if (slash > 0) {
            in.StopMessage = in.a2.mid(slash + 1);
            in.a2 = in.a2.left(slash);
        }
        in.a2 = in.a2.trimmed().toUpper();
        std::map<QChar, double> words;
        // Only the first word of each letter counts and bare letters are ignored; text after a
        // letter that is not a number reads as 0.
        for (const QString& token : in.a2.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token.size() > 1 && token.at(0).isLetter() && !words.count(token.at(0)))
                words[token.at(0)] = token.mid(1).toDouble();
        }
        RunState& run = sys_.Run;
        // An L word starts a loop only when none is running, and shows pass 1.
        if (run.LoopCount == 0 && words.count(QLatin1Char('L')) && words[QLatin1Char('L')] > 0) {
            run.LoopCount = static_cast<int32_t>(words[QLatin1Char('L')]);
            run.LoopTotal = run.LoopCount;
            window_.ShowLoopPass(QStringLiteral("1"));
        }
        // An M word hands the line to the M-code handler and ends decoding, so any G, X or Z on
        // that line is not acted on.
        if (words.count(QLatin1Char('M'))) {
            in.mcode = static_cast<int16_t>(words[QLatin1Char('M')]);
            mcodes_->ProcessMCode();
            return;
        }
        if (in.a2.startsWith(QLatin1Char('#')))
            return;
        // G is modal: without a G word the last G code is reused, so "X3" after "G1 X1" is another
        // straight move.
        if (words.count(QLatin1Char('G')))
            in.CurrentGCode = static_cast<int16_t>(words[QLatin1Char('G')]);
        switch (in.CurrentGCode) {
        case 25:
            flow_->DoSubCall();
            break;
        case 26:
        case 27:
            flow_->DoBranch();
            break;
        case 95:
            flow_->ChainFile();
            break;
        case 0:
        case 1: {
            MachineState& m = sys_.Machine;
            if (words.count(QLatin1Char('X')))
                m.TargetX = static_cast<float>(words[QLatin1Char('X')]);
            if (words.count(QLatin1Char('Z')))
                m.TargetZ = static_cast<float>(words[QLatin1Char('Z')]);
            moves_.LinearMove();
            // Each straight move adds a fixed 1.5 seconds, so two moves estimate 3 seconds.
            run.EstimatedSeconds += 1.5f;
            break;
        }
        default:
            break;
        }
    }

    QStringList decoded;
    std::map<QString, std::function<void()>> hooks;

private:
    SystemState& sys_;
    RunWindow& window_;
    MoveSink& moves_;
    MCodeHandler* mcodes_ = nullptr;
    ProgramFlow* flow_ = nullptr;
};

// The runner, the M codes and the subprogram code over one SystemState, real files in a
// temporary program folder and recording fakes for everything around them.
struct RunnerRig {
    TempHome home;
    InterpreterRig ir;
    SystemState& sys = ir.sys;
    ControllerLink link;
    RecordingStatusSink status;
    FakeProgramHost host{sys.Program};
    RecordingRunWindow window{sys.Run};
    ScriptedRunDialogs dialogs;
    RecordingMachineServices machine{sys.Machine};
    ScriptedController controller{link};
    RecordingMoves moves{sys.Machine};
    RunLog log{home.path()};
    // The controller fake is passed twice, once for its controller services and once for its
    // command layer.
    RunnerParts parts{sys.Run,   sys.Interpreter, sys.Machine, sys.Settings, sys.Part,
                      sys.Tools, sys.Program,     link,        ir.prompts,   ir.pump,
                      ir.clock,  status,          ir.errors,   host,         window,
                      dialogs,   machine,         controller,  controller,   home.path()};
    MainProgramStore store{parts};
    RunStopper stopper{parts, store};
    RunRecords records{parts, log};
    SubprogramFlow flow{parts, ir.words, stopper, store};
    MCodes mcodes{parts, {ir.words, ir.vars, moves, stopper, flow, records}};
    MiniDecoder decoder{sys, window, moves};
    ProgramRunner runner{parts, {decoder, mcodes, ir.tokenizer, stopper, flow, store, records}};

    // Wires the decoder to the M codes and flow, then sets a stopped run, machine mode 0, graphics
    // mode 1 and PART.CNC in the temporary home as the program path.
    RunnerRig() {
        decoder.wire(mcodes, flow);
        sys.Run.ProgramRunning = 0;
        sys.Settings.CardType = QStringLiteral("strobel plus");
        sys.Settings.PromptReturnToStart = false;
        sys.Machine.MachineMode = 0;
        sys.Machine.GraphicsMode = 1;
        sys.Program.ProgramPath = home.file(QStringLiteral("PART.CNC"));
    }

    // The main window's Auto Run: the editor holds the program, the run starts fresh.
    void run(const QString& programText) {
        host.editor = programText;
        startAndRun(0);
    }
    // Marks the run as started with ProgramRunning -1 and a pending summary, takes the start time
    // in whole seconds from the rig's clock and clears the run times and estimate before running.
    void startAndRun(int16_t skipChecks) {
        sys.Run.ProgramRunning = -1;
        sys.Run.RunSummaryPending = 1;
        sys.Run.RunStartTime = runner::wholeSecondsOfDay(ir.clock);
        sys.Run.RunTimes.ResetRunTimes();
        sys.Run.EstimatedSeconds = 0;
        runner.RunProgram(skipChecks);
    }
    // Creates any missing folders under the home first, so a relative path such as "SUB/A.CNC" can
    // be written.
    void writeFile(const QString& relative, const QString& text) {
        QDir(home.path()).mkpath(QFileInfo(home.file(relative)).path());
        writeCp1252File(home.file(relative), text);
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& b : ir.prompts.boxes)
            texts << b.text;
        return texts;
    }
};
