/*
 * Builds a test harness that runs the line decoder against recording fakes for every neighbour it
 * calls. DecoderRig extends InterpreterRig with the controller link, spindle link, message texts
 * and fakes, then wires them into a DwellTimer, an ArcMover, CannedCycles and finally a
 * LineDecoder, each built from members declared above it. Most fakes append to one shared log
 * vector, so a test can check the order of calls across services. RecordingMoveSink also keeps
 * each move and moves the plotted tool to the target, much as drawing would. run() puts each
 * program line into the interpreter's a2 and calls DecodeNC once per line, and expectMoves
 * compares the recorded moves with an expected list.
 */
#pragma once

#include "interpreter/CannedCycles.h"
#include "interpreter/CircularMove.h"
#include "interpreter/DecoderPorts.h"
#include "interpreter/Dwell.h"
#include "interpreter/LineDecoder.h"
#include "InterpreterRig.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/SpindleDrive.h"
#include "QuietServices.h"
#include "settings/MessageTexts.h"
#include "settings/UnitConversion.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// One move handed to motion execution, as the decoder, the arcs and the cycles set it up.
struct Move {
    char kind;     // 'L' straight move, 'S' arc segment
    int16_t gCode; // CurrentGCode at the call
    float x, z;    // target
    // The flag ExecuteSegment was given; LinearMove always records false.
    bool skipMachine = false;
    // True when RunState::ThreadingMove was non-zero at the moment of the call.
    bool threading = false;
    // Copy of the interpreter's ThreadStartOffset at the call, so cycle tests can see the offset
    // used for each pass.
    int16_t startOffset = 0;
};

// Records every move and, as drawing does, leaves the tool at the target (minus the offsets).
class RecordingMoveSink final : public MoveSink {
public:
    // Holds references only, so the state objects and the log must outlive the sink; in DecoderRig
    // they are the base's sys and the log member declared before it.
    RecordingMoveSink(MachineState& m, const InterpreterState& s, const RunState& r,
                      std::vector<std::string>& log)
        : m_(m), s_(s), r_(r), log_(log) {}
    void LinearMove() override { record('L', false); }
    void ExecuteSegment(bool skipMachine) override { record('S', skipMachine); }

    // Kept in call order; tests index into it and read back() for the closing move.
    std::vector<Move> moves;
    // Stops the run after this many moves (0: never), as the operator's stop button would.
    size_t stopAfter = 0;
    // A stop needs both this and stopAfter; with a null pointer, stopAfter has no effect.
    RunState* runToStop = nullptr;

private:
    // Field order in the braced initialiser follows Move's declaration order. The plot position is
    // target minus offset, so a target X of 1 with CoordOffsetX -1 plots at 2.
    void record(char kind, bool skip) {
        moves.push_back({kind, s_.CurrentGCode, m_.TargetX, m_.TargetZ, skip, r_.ThreadingMove != 0,
                         s_.ThreadStartOffset});
        log_.push_back(kind == 'L' ? "LinearMove" : "ExecuteSegment");
        m_.PlotX = m_.TargetX - m_.CoordOffsetX;
        m_.PlotZ = m_.TargetZ - m_.CoordOffsetZ;
        // The check comes after the push, so the move that triggers the stop is still recorded:
        // stopAfter 2 leaves exactly two moves.
        if (stopAfter != 0 && moves.size() == stopAfter && runToStop)
            runToStop->ProgramRunning = 0;
    }
    MachineState& m_;
    const InterpreterState& s_;
    const RunState& r_;
    std::vector<std::string>& log_;
};

class RecordingMCodes final : public MCodeHandler {
public:
    explicit RecordingMCodes(const InterpreterState& s, std::vector<std::string>& log)
        : s_(s), log_(log) {}
    // Reads mcode at call time, so each entry is the code the decoder had set just before
    // dispatching.
    void ProcessMCode() override {
        codes.push_back(s_.mcode);
        log_.push_back("ProcessMCode " + std::to_string(s_.mcode));
    }
    std::vector<int16_t> codes;

private:
    const InterpreterState& s_;
    std::vector<std::string>& log_;
};

class RecordingFlow final : public ProgramFlow {
public:
    explicit RecordingFlow(std::vector<std::string>& log) : log_(log) {}
    void DoSubCall() override { log_.push_back("DoSubCall"); }
    void DoBranch() override { log_.push_back("DoBranch"); }
    void ChainFile() override { log_.push_back("ChainFile"); }

private:
    std::vector<std::string>& log_;
};

// The command layer with scripted replies: each DriverGet takes the next reply.
class RecordingCommands final : public CommandLayer {
public:
    struct Reply {
        QString response;
        // Value-initialised, so any status entry a test does not set reads as zero.
        std::array<int32_t, 7> status{};
    };
    RecordingCommands(ControllerLink& link, std::vector<std::string>& log)
        : link_(link), log_(log) {}
    // Every send copies the current skipReplies flag into the link, so a test can change the flag
    // between lines.
    void DriverSend(const QString& cmd, bool) override {
        sent.push_back(cmd);
        log_.push_back("send " + cmd.toStdString());
        link_.Contour.SkipReply = skipReplies;
    }
    // With an empty queue a default Reply is written, so the previous response and status are
    // overwritten rather than kept.
    void DriverGet(const QString&, const QString& expected, bool, bool) override {
        log_.push_back("get " + expected.toStdString());
        Reply r;
        if (!replies.empty()) {
            r = replies.front();
            replies.pop_front();
        }
        link_.CommandResponse = r.response;
        link_.StatusArray = r.status;
    }
    QStringList sent;
    std::deque<Reply> replies;
    bool skipReplies = false;

private:
    ControllerLink& link_;
    std::vector<std::string>& log_;
};

class RecordingController final : public QuietControllerServices {
public:
    explicit RecordingController(std::vector<std::string>& log) : log_(log) {}
    void SetDrivePower(int16_t level) override {
        log_.push_back("SetDrivePower " + std::to_string(level));
    }
    // Runs and removes the front scripted action, if any; once the queue is empty, a call is only
    // logged.
    void ReadCounters() override {
        log_.push_back("ReadCounters");
        if (!counters.empty()) {
            counters.front()();
            counters.pop_front();
        }
    }
    void RefreshCounters() override { log_.push_back("RefreshCounters"); }
    void ResetContourBuffer() override { log_.push_back("ResetContourBuffer"); }
    // Returns at once after logging; nothing waits.
    void WaitForReply(const QString& e) override {
        log_.push_back("WaitForReply " + e.toStdString());
    }
    // What each ReadCounters does to the machine position, in turn.
    std::deque<std::function<void()>> counters;

private:
    std::vector<std::string>& log_;
};

// Motion services over a fixed 2000 steps per unit on both axes.
class FakeMotion final : public MotionServices {
public:
    explicit FakeMotion(std::vector<std::string>& log) : log_(log) {}
    // lround rounds halves away from zero, so 0.00025 units (0.5 steps) becomes 1 step and
    // -0.00025 becomes -1.
    int32_t XToSteps(float x) override { return static_cast<int32_t>(std::lround(x * 2000.0)); }
    int32_t ZToSteps(float z) override { return static_cast<int32_t>(std::lround(z * 2000.0)); }
    // Raises the rate until the divisor fits an int16 for a positive clock. Example: clock 100000
    // and rate 1 give rate 100000 / 32767 + 1 = 4 and divisor round(100000 / 4) = 25000.
    void SplitStepRate(int32_t& rate, int16_t& divisor, int32_t clock) override {
        rate = std::max(rate, clock / 32767 + 1);
        divisor = static_cast<int16_t>(std::lround(static_cast<double>(clock) / rate));
    }
    void WatchMove(bool wait) override { log_.push_back(wait ? "WatchMove 1" : "WatchMove 0"); }
    void SetEncoderWindow(int16_t a) override {
        log_.push_back("SetEncoderWindow " + std::to_string(a));
    }
    void CheckShield() override { log_.push_back("CheckShield"); }
    QString LimitSwitchName(int32_t) override { return QStringLiteral("X+"); }
    QString EncoderErrorText(int32_t) override { return QStringLiteral("Encoder error on X axis"); }
    // Logs first, then lets the test act as the operator through onKeyPause, if set.
    void ShowKeyPause() override {
        log_.push_back("KeyPause");
        if (onKeyPause)
            onKeyPause();
    }
    // What the operator does in the pause box.
    std::function<void()> onKeyPause;

private:
    std::vector<std::string>& log_;
};

class RecordingDrives final : public SpindleDrives {
public:
    explicit RecordingDrives(std::vector<std::string>& log) : log_(log) {}
    // Always reports success (1), while the no-wait variant always returns 0.
    int32_t svSetSpindleSpeed(int32_t rpm, int16_t wait) override {
        log_.push_back("sv " + std::to_string(rpm) + "," + std::to_string(wait));
        return 1;
    }
    int32_t svSetSpindleSpeedNoWait(int32_t rpm, bool) override {
        log_.push_back("svNoWait " + std::to_string(rpm));
        return 0;
    }
    void svWriteParams12(int16_t a, int16_t d) override {
        log_.push_back("svRamp " + std::to_string(a) + "," + std::to_string(d));
    }
    int16_t Teco7300_SetSpeed(int32_t rpm, bool wait) override {
        log_.push_back("teco " + std::to_string(rpm) + "," + std::to_string(wait));
        return 1;
    }
    void Teco7300_ReadAccelTime() override { log_.push_back("tecoReadAccel"); }
    void Teco7300_ReadDecelTime() override { log_.push_back("tecoReadDecel"); }
    void Teco7300_SetAccelDecel(float a, float d) override {
        // Ramp times are truncated to whole numbers in the log, so 2.9 is logged as 2.
        log_.push_back("tecoRamp " + std::to_string(static_cast<int>(a)) + "," +
                       std::to_string(static_cast<int>(d)));
    }
    void svStopSpindle(int16_t wait) override { log_.push_back("svStop " + std::to_string(wait)); }
    void svStopAndClose() override {}
    void Teco7300_StopSpindle(bool) override {}
    void Teco7300_CloseComm() override {}
    int16_t svRunSpindle(int16_t, int16_t) override { return 0; }
    int16_t Teco7300_StartSpindle(int16_t, bool) override { return 1; }

private:
    std::vector<std::string>& log_;
};

class RecordingDecoderDisplay final : public DecoderDisplay {
public:
    // Counters only; tests compare them to the number of status refreshes or position updates.
    void UpdateStatusLabels() override { ++labels; }
    void UpdatePositionCounters() override { ++counters; }
    void ShowLoopPass(const QString& text) override { loopText = text; }
    int labels = 0;
    int counters = 0;
    QString loopText;
};

// The line decoder with every neighbour recorded; programs run line by line as the runner would.
struct DecoderRig : InterpreterRig {
    // Declared first because members initialise in declaration order and every fake below takes a
    // reference to it.
    std::vector<std::string> log;
    ControllerLink link;
    SpindleDriveLink spindle;
    MessageTexts messages;
    RecordingStatusSink status;
    RecordingMoveSink moves{sys.Machine, sys.Interpreter, sys.Run, log};
    RecordingMCodes mcodes{sys.Interpreter, log};
    RecordingFlow flow{log};
    RecordingCommands commands{link, log};
    RecordingController controller{log};
    FakeMotion motion{log};
    RecordingDrives drives{log};
    RecordingDecoderDisplay screen;
    UnitConversion units{sys.Settings, sys.Tools,          sys.Part, sys.Machine,
                         sys.Run,      sys.View.lengths(), pump,     errors};
    DwellTimer dwell{words, sys.Run, status, clock, pump};
    // ArcMover, CannedCycles and LineDecoder take references to members above them; moving a
    // declaration below its user would hand over an unconstructed object.
    ArcMover arcs{{sys.Interpreter, sys.Machine, sys.Run, sys.Settings, link, messages, moves,
                   commands, controller, motion, screen, stopper, prompts, clock, pump, errors}};
    CannedCycles cycles{{sys.Interpreter, sys.Machine, sys.Run, sys.Settings, spindle, messages,
                         words, moves, controller, motion, drives, dwell, status, stopper, prompts,
                         pump, errors}};
    LineDecoder decoder{{sys.Interpreter, sys.Machine, sys.Run,   sys.Settings, link,    spindle,
                         words,           vars,        tokenizer, units,        arcs,    cycles,
                         dwell,           moves,       mcodes,    flow,         stopper, commands,
                         controller,      drives,      screen,    prompts,      clock,   pump,
                         errors}};

    // Defaults most tests rely on; individual tests override them before running lines, such as
    // ChordsPerCircle or UseChords.
    DecoderRig() {
        sys.Settings.UseChords = true;
        sys.Settings.ChordsPerCircle = 8;
        sys.Settings.MaxDepthPerPass = 0.1f;
        sys.Settings.SpindleEncoderResolution = 100;
        sys.Interpreter.ModalGCode = 0;
    }
    // The decoder reads its line from a2, so each line overwrites it first; afterwards a2 holds
    // whatever the decoder left of the last line, which some tests inspect.
    void run(const QStringList& program) {
        for (const QString& line : program) {
            sys.Interpreter.a2 = line;
            decoder.DecodeNC();
        }
    }
    void run(const char* line) { run(QStringList{QString::fromLatin1(line)}); }
    // Starts from a point without recording the move there.
    void startAt(float x, float z) {
        sys.Machine.ProgramX = sys.Machine.TargetX = x;
        sys.Machine.ProgramZ = sys.Machine.TargetZ = z;
        sys.Machine.PlotX = sys.Machine.mxpos = x;
        sys.Machine.PlotZ = sys.Machine.mzpos = z;
    }
};

// Compares a move list with the expected kinds, codes and targets (to 1e-5).
inline void expectMoves(const std::vector<Move>& actual, const std::vector<Move>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].kind, expected[i].kind) << "move " << i;
        EXPECT_EQ(actual[i].gCode, expected[i].gCode) << "move " << i;
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5) << "move " << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-5) << "move " << i;
    }
}
