/*
 * Checks MachineCommands' mode check, last-move retract and threading-pass abort. Every double
 * appends to one shared Trace, so the whole order of lock, jog stop, counter reads, moves, spindle
 * steps, board commands and boxes is compared in one go. Rig builds each part and passes them as
 * MachineCommands::Parts, along with three callbacks: the offline notice, a Machine-mode selection
 * that sets MachineMode to 1, and the counter display.
 */
#include "mainwindow/MachineCommands.h"
#include "interpreter/InterpreterPorts.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/SpindleDrive.h"
#include "mainwindow/InterfaceLock.h"
#include "QuietServices.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MessageTexts.h"
#include "settings/PartSetup.h"
#include "settings/RunState.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

class TracingLock final : public InterfaceLock {
public:
    explicit TracingLock(Trace& t) : t_(t) {}
    void LockUserInterface() override { t_.push_back("lock"); }
    void UnlockUserInterface() override { t_.push_back("unlock"); }

private:
    Trace& t_;
};

// onRead runs after each counter read is traced, so a test can change the run state, such as
// StopCode, per read.
class TracingController final : public QuietControllerServices {
public:
    explicit TracingController(Trace& t) : t_(t) {}
    void StopJog() override { t_.push_back("stopjog"); }
    void ReadCounters() override {
        t_.push_back("read counters");
        if (onRead)
            onRead();
    }
    std::function<void()> onRead;

private:
    Trace& t_;
};

class TracingMotion final : public QuietMachineServices {
public:
    TracingMotion(Trace& t, MachineState& m, RunState& r) : t_(t), m_(m), r_(r) {}
    // Records the target, plus ProgramRunning and MoveMode as they are during the move, so the
    // trace shows the state set around it.
    void MachineMove(bool force) override {
        t_.push_back("move to " + std::to_string(m_.TargetX) + "," + std::to_string(m_.TargetZ) +
                     " running " + std::to_string(r_.ProgramRunning) + " mode " +
                     std::to_string(r_.MoveMode) + (force ? " forced" : ""));
    }

private:
    Trace& t_;
    MachineState& m_;
    RunState& r_;
};

// Only ramp and stop calls are traced. Float ramps are cut to whole numbers, so 0.5 would show as
// 0.
class TracingDrives final : public NoSpindleDrive {
public:
    explicit TracingDrives(Trace& t) : t_(t) {}
    void svWriteParams12(int16_t a, int16_t d) override {
        t_.push_back("sv ramps " + std::to_string(a) + "," + std::to_string(d));
    }
    void svStopSpindle(int16_t wait) override { t_.push_back("sv stop " + std::to_string(wait)); }
    void Teco7300_SetAccelDecel(float a, float d) override {
        t_.push_back("teco ramps " + std::to_string(int(a)) + "," + std::to_string(int(d)));
    }
    void Teco7300_StopSpindle(bool wait) override {
        t_.push_back(std::string("teco stop") + (wait ? " wait" : ""));
    }

private:
    Trace& t_;
};

class TracingCommands final : public CommandLayer {
public:
    explicit TracingCommands(Trace& t) : t_(t) {}
    void DriverSend(const QString& cmd, bool events) override {
        t_.push_back("send " + cmd.toStdString() + (events ? " events" : ""));
    }
    void DriverGet(const QString& caller, const QString& expected, bool log, bool errors) override {
        t_.push_back("get '" + caller.toStdString() + "' " + expected.toStdString() +
                     (log ? " logged" : "") + (errors ? " errors" : ""));
    }
    // `overdue` lets a test make the board owe a reply.
    bool replyOverdue() const override { return overdue; }
    bool overdue = false;

private:
    Trace& t_;
};

// A straight move in the trace with where it goes; the current position follows the target.
class TracingMoves final : public MoveSink {
public:
    TracingMoves(Trace& t, MachineState& m) : t_(t), m_(m) {}
    // After tracing, the plot position moves to the target, so the next move's "from plot" shows
    // where the previous one ended.
    void LinearMove() override {
        t_.push_back("move " + std::to_string(m_.TargetX) + "," + std::to_string(m_.TargetZ) +
                     " from plot " + std::to_string(m_.PlotX) + "," + std::to_string(m_.PlotZ));
        m_.PlotX = m_.TargetX;
        m_.PlotZ = m_.TargetZ;
    }
    void ExecuteSegment(bool) override {}

private:
    Trace& t_;
    MachineState& m_;
};

class TracingDialogs final : public RunDialogs {
public:
    explicit TracingDialogs(Trace& t) : t_(t) {}
    void ShowKeyPause() override { t_.push_back("pause box"); }
    // Returns a default-built choice and is not traced.
    StopChoice ShowStopWindow(const QString&, const QString&, bool) override { return {}; }
    void ShowJogWindow(bool) override {}
    void ShowKeyAbort() override { t_.push_back("abort box"); }

private:
    Trace& t_;
};

// Members are built in declaration order, so state, fakes and link exist before machineCommands
// takes them.
struct Rig {
    Trace trace;
    MachineState machine;
    RunState run;
    ScriptedPrompts prompts;
    TracingLock lock{trace};
    RecordingStatusSink status;
    TracingController controller{trace};
    TracingMotion motion{trace, machine, run};
    MachineSettings settings;
    PartSetup part;
    MessageTexts messages;
    SpindleDriveLink spindle;
    TracingDrives drives{trace};
    TracingCommands commands{trace};
    TracingMoves moves{trace, machine};
    TracingDialogs dialogs{trace};
    ControllerLink link;
    // Selecting the Machine option switches the mode, as its handler does with the controller
    // on line.
    MachineCommands machineCommands{
        MachineCommands::Parts{machine, run, prompts, lock, status, controller, motion,
                               [this] { trace.push_back("offline notice"); },
                               [this] {
                                   trace.push_back("select machine");
                                   machine.MachineMode = 1;
                               },
                               [this] { trace.push_back("counters"); }, settings, part, messages,
                               spindle, drives, commands, moves, dialogs, link}};
};

// Offline gives 0 with only the notice. Online in Graphic mode asks OK or Cancel: Cancel gives
// nullopt and leaves the mode at 0, while OK selects Machine mode and gives 1. Already in Machine
// mode gives 1 with no box.
TEST(MachineCommands, CheckProgModeAnswers) {
    Rig off;
    EXPECT_EQ(off.machineCommands.CheckProgMode(), int16_t{0});
    EXPECT_EQ(off.trace, Trace{"offline notice"});
    EXPECT_TRUE(off.prompts.boxes.empty());

    Rig graphic;
    graphic.machine.ControllerOnline = 1;
    graphic.prompts.answer(AnswerCancel);
    EXPECT_EQ(graphic.machineCommands.CheckProgMode(), std::nullopt);
    ASSERT_EQ(graphic.prompts.boxes.size(), 1u);
    EXPECT_EQ(graphic.prompts.boxes[0].text,
              "This feature requires Machine Mode.  Turn on Machine Mode?");
    EXPECT_EQ(graphic.prompts.boxes[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(graphic.prompts.boxes[0].title, "System Message");
    EXPECT_EQ(graphic.machine.MachineMode, 0);

    graphic.prompts.answer(AnswerOk);
    EXPECT_EQ(graphic.machineCommands.CheckProgMode(), int16_t{1});
    EXPECT_EQ(graphic.machine.MachineMode, 1);

    Rig machine;
    machine.machine.ControllerOnline = 1;
    machine.machine.MachineMode = 1;
    EXPECT_EQ(machine.machineCommands.CheckProgMode(), int16_t{1});
    EXPECT_TRUE(machine.prompts.boxes.empty());
}

// Back along the move the board stands on, to where the board began it, in the offsets in
// force: what the interpreter last read (MoveStartX, MoveStartZ) plays no part.
TEST(MachineCommands, RetractGoesBackAlongTheSentMoveTheBoardStandsOn) {
    struct Case {
        const char* name;
        float atX, atZ;   // the counters
        bool pastFirst;   // the board was seen at the first move's end before
        const char* move; // empty: refused
    } const cases[] = {
        {"part-way through the last move", 0.4f, -1.625f, true,
         "move to 1.500000,-0.250000 running -1 mode 3"},
        {"at the last move's end", 0.3f, -2.0f, true,
         "move to 1.500000,-0.250000 running -1 mode 3"},
        {"part-way through an earlier move of the block", 0.6f, -0.75f, false,
         "move to 1.700000,0.750000 running -1 mode 3"},
        {"moved off both since", 0.45f, -1.0f, true, ""},
    };
    // The two sent moves run from (0.7,-0.25) to (0.5,-1.25), then from there to (0.3,-2.0).
    // Halfway through the second move is (0.4,-1.625), and back to its start plus offset 1 is
    // (1.5,-0.25). Halfway through the first move is (0.6,-0.75), which leads back to (1.7,0.75).
    // The point (0.45,-1.0) lies on neither move, so the retract is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.machine.ControllerOnline = 1;
        r.machine.MachineMode = 1;
        r.machine.CoordOffsetX = 1.0f;
        r.machine.CoordOffsetZ = 1.0f;
        r.machine.MoveStartX = 2.0f; // a line read after the stop
        r.machine.MoveStartZ = 2.0f;
        r.machine.BoardMoves.record({0.7f, -0.25f, 0.5f, -1.25f}, false, 0.001f);
        r.machine.BoardMoves.record({0.5f, -1.25f, 0.3f, -2.0f}, true, 0.001f);
        if (c.pastFirst)
            r.machine.BoardMoves.boardAt(0.5f, -1.25f);
        r.machine.BoardMoves.boardAt(c.atX, c.atZ);
        r.machine.mxpos = c.atX;
        r.machine.mzpos = c.atZ;
        // Copied before the retract to show it adds no move to BoardMoves.
        const SentMoves before = r.machine.BoardMoves;
        r.machineCommands.RetractLastMove();
        // A refusal reads the counters and shows the box, and never locks or moves.
        if (*c.move == 0) {
            EXPECT_EQ(r.trace, Trace{"read counters"});
            ASSERT_EQ(r.prompts.boxes.size(), 1u);
            EXPECT_EQ(r.prompts.boxes[0].text,
                      "Unable to retract last move: the tool has been moved off the path of the "
                      "last move the controller was sent.");
            continue;
        }
        // The move runs between lock and unlock with the jog stopped first, and it is forced to
        // neither the read counters nor the counter display.
        const Trace expected{"read counters", "lock", "stopjog", c.move, "counters", "unlock"};
        EXPECT_EQ(r.trace, expected);
        EXPECT_TRUE(r.prompts.boxes.empty());
        // After the move, the running flag and move mode are back to 0, and the status reads Idle.
        EXPECT_EQ(r.run.ProgramRunning, 0);
        EXPECT_EQ(r.run.MoveMode, 0);
        EXPECT_EQ(r.status.panels[2], "STATUS: Idle");
        // The way back is no move of its own to go back along.
        EXPECT_EQ(r.machine.BoardMoves.moves.size(), before.moves.size());
    }
}

// Offline brings only the notice. A declined mode question leaves the trace empty. With no sent
// move, even a non-zero MoveStartX ends in the coordinates box, with no trace and no status.
TEST(MachineCommands, RetractDoesNothingWithoutMachineModeOrAStartPoint) {
    Rig offline;
    offline.machine.MoveStartX = 1;
    offline.machineCommands.RetractLastMove();
    EXPECT_EQ(offline.trace, Trace{"offline notice"});

    // Declined at the Machine-mode question.
    Rig declined;
    declined.machine.ControllerOnline = 1;
    declined.machine.MoveStartX = 1;
    declined.prompts.answer(AnswerCancel);
    declined.machineCommands.RetractLastMove();
    EXPECT_TRUE(declined.trace.empty());

    // No move sent: a start the interpreter read is none the board began.
    Rig origin;
    origin.machine.ControllerOnline = 1;
    origin.machine.MachineMode = 1;
    origin.machine.MoveStartX = 0.5f;
    origin.machineCommands.RetractLastMove();
    ASSERT_EQ(origin.prompts.boxes.size(), 1u);
    EXPECT_EQ(origin.prompts.boxes[0].text, "Unable to retract last move, XZ coordinates = 0");
    EXPECT_TRUE(origin.trace.empty());
    EXPECT_TRUE(origin.status.panels.empty());
}

// Back across to the start diameter, then along to the start point, whichever drive is in use.
TEST(MachineCommands, ThreadingAbortStopsTheSpindleAndRetractsAcrossThenAlong) {
    struct Case {
        int16_t sorvex;
        bool teco;
        bool tecoPresent;
        Trace spindleSteps;
    } const cases[] = {
        {1, false, false, {"sv ramps 2,2", "sv stop 1"}},
        {0, true, true, {"teco ramps 0,0", "teco stop wait"}},
        {0, true, false, {}},
        {0, false, false, {}},
    };
    // Serial spindle control uses ramps 2,2 and a stop with wait 1. The other drive is used only
    // when it is both chosen and present, and otherwise no spindle step runs. Either way, the
    // board gets Q and must answer Q.
    for (const Case& c : cases) {
        Rig r;
        r.settings.SerialSpindleControl = c.sorvex;
        r.settings.Teco7300CVSpindle = c.teco;
        r.spindle.Teco7300CVPresent = c.tecoPresent;
        r.part.XStartPos = 0.6f;
        r.part.ZStartPos = 0.2f;
        r.run.ThreadingMove = -1;
        r.machine.mzpos = -0.75f;
        r.machine.PlotX = 0.45f;
        r.machine.PlotZ = -0.5f;
        r.machine.CoordOffsetX = 0.1f;
        r.machine.CoordOffsetZ = 0.1f;
        // The targets are the start values as they stand: first across to X 0.6 at the counters' Z
        // of -0.75, then along to Z 0.2. The offsets of 0.1 are not added.
        r.machineCommands.AbortThreadingPass();

        Trace expected = c.spindleSteps;
        // In Graphic mode the drawing starts again from the start point.
        for (const char* step :
             {"send Q", "get '' Q errors", "move 0.600000,-0.750000 from plot 0.600000,0.200000",
              "read counters", "move 0.600000,0.200000 from plot 0.600000,-0.750000",
              "read counters", "abort box"})
            expected.push_back(step);
        // The plot starts at (0.6,0.2) instead of the (0.45,-0.5) set above, because Graphic mode
        // restarts the drawing at the start point.
        EXPECT_EQ(r.trace, expected);
        EXPECT_EQ(r.run.ThreadingMove, 0);
        EXPECT_FLOAT_EQ(r.machine.ProgramX, 0.6f);
        EXPECT_FLOAT_EQ(r.machine.ProgramZ, 0.2f);
        // After the abort, the program position is the start point, the coordinate offsets are
        // zero and ThreadingMove is 0.
        EXPECT_EQ(r.machine.CoordOffsetX, 0.0f);
        EXPECT_EQ(r.machine.CoordOffsetZ, 0.0f);
        EXPECT_TRUE(r.prompts.boxes.empty());
    }
}

// The board late with a reply can take neither the abort's stop nor its way back: the key is
// the pause box's, which takes it as its Stop, and nothing of the abort is done.
TEST(MachineCommands, ThreadingAbortWhileTheBoardOwesAReplyIsThePauseBoxsStop) {
    // Serial spindle control is on, and still no spindle step, Q or move is traced; only the pause
    // box appears.
    Rig r;
    r.settings.SerialSpindleControl = 1;
    r.machine.MachineMode = 1;
    r.run.ThreadingMove = -1;
    r.commands.overdue = true;
    r.machineCommands.AbortThreadingPass();
    EXPECT_EQ(r.trace, Trace{"pause box"});
    EXPECT_TRUE(r.prompts.boxes.empty());
}

TEST(MachineCommands, ThreadingAbortReportsALimitAfterEitherRetract) {
    Rig r;
    r.machine.MachineMode = 1;
    r.machine.PlotX = 0.45f;
    int reads = 0;
    // StopCode is 3 only at the first counter read, after the first retract, and 0 at every later
    // read.
    r.controller.onRead = [&] { r.run.StopCode = ++reads == 1 ? 3 : 0; };
    r.machineCommands.AbortThreadingPass();
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text, "Unexpected limit switch closure");
    EXPECT_EQ(r.prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(r.prompts.boxes[0].title, "System Message");
    // In Machine mode the plot position is the machine's own.
    EXPECT_EQ(r.trace[2], "move 0.000000,0.000000 from plot 0.450000,0.000000");
    EXPECT_EQ(r.trace.back(), "abort box");
}

} // namespace
