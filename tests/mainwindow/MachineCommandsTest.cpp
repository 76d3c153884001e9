#include "mainwindow/InterfaceLock.h"
#include "mainwindow/MachineCommands.h"
#include "QuietServices.h"
#include "settings/MachineState.h"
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

class TracingController final : public QuietControllerServices {
public:
    explicit TracingController(Trace& t) : t_(t) {}
    void StopJog() override { t_.push_back("stopjog"); }

private:
    Trace& t_;
};

class TracingMotion final : public QuietMachineServices {
public:
    TracingMotion(Trace& t, MachineState& m, RunState& r) : t_(t), m_(m), r_(r) {}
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

struct Rig {
    Trace trace;
    MachineState machine;
    RunState run;
    ScriptedPrompts prompts;
    TracingLock lock{trace};
    RecordingStatusSink status;
    TracingController controller{trace};
    TracingMotion motion{trace, machine, run};
    // Selecting the Machine option switches the mode, as its handler does with the controller
    // on line.
    MachineCommands commands{MachineCommands::Parts{
        machine, run, prompts, lock, status, controller, motion,
        [this] { trace.push_back("offline notice"); },
        [this] {
            trace.push_back("select machine");
            machine.MachineMode = 1;
        },
        [this] { trace.push_back("counters"); }}};
};

TEST(MachineCommands, CheckProgModeAnswers) {
    Rig off;
    EXPECT_EQ(off.commands.CheckProgMode(), int16_t{0});
    EXPECT_EQ(off.trace, Trace{"offline notice"});
    EXPECT_TRUE(off.prompts.boxes.empty());

    Rig graphic;
    graphic.machine.ControllerOnline = 1;
    graphic.prompts.answer(AnswerCancel);
    EXPECT_EQ(graphic.commands.CheckProgMode(), std::nullopt);
    ASSERT_EQ(graphic.prompts.boxes.size(), 1u);
    EXPECT_EQ(graphic.prompts.boxes[0].text,
              "This feature requires Machine Mode.  Turn on Machine Mode?");
    EXPECT_EQ(graphic.prompts.boxes[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(graphic.prompts.boxes[0].title, "System Message");
    EXPECT_EQ(graphic.machine.MachineMode, 0);

    graphic.prompts.answer(AnswerOk);
    EXPECT_EQ(graphic.commands.CheckProgMode(), int16_t{1});
    EXPECT_EQ(graphic.machine.MachineMode, 1);

    Rig machine;
    machine.machine.ControllerOnline = 1;
    machine.machine.MachineMode = 1;
    EXPECT_EQ(machine.commands.CheckProgMode(), int16_t{1});
    EXPECT_TRUE(machine.prompts.boxes.empty());
}

TEST(MachineCommands, RetractMovesBackToTheLastMoveStart) {
    Rig r;
    r.machine.ControllerOnline = 1;
    r.machine.MachineMode = 1;
    r.machine.MoveStartX = 0.5f;
    r.machine.MoveStartZ = -1.25f;
    r.commands.RetractLastMove();
    const Trace expected{"lock", "stopjog", "move to 0.500000,-1.250000 running -1 mode 3",
                         "counters", "unlock"};
    EXPECT_EQ(r.trace, expected);
    EXPECT_EQ(r.run.ProgramRunning, 0);
    EXPECT_EQ(r.run.MoveMode, 0);
    EXPECT_EQ(r.status.panels[2], "STATUS: Idle");
}

TEST(MachineCommands, RetractDoesNothingWithoutMachineModeOrAStartPoint) {
    Rig offline;
    offline.machine.MoveStartX = 1;
    offline.commands.RetractLastMove();
    EXPECT_EQ(offline.trace, Trace{"offline notice"});

    // Declined at the Machine-mode question.
    Rig declined;
    declined.machine.ControllerOnline = 1;
    declined.machine.MoveStartX = 1;
    declined.prompts.answer(AnswerCancel);
    declined.commands.RetractLastMove();
    EXPECT_TRUE(declined.trace.empty());

    Rig origin;
    origin.machine.ControllerOnline = 1;
    origin.machine.MachineMode = 1;
    origin.commands.RetractLastMove();
    ASSERT_EQ(origin.prompts.boxes.size(), 1u);
    EXPECT_EQ(origin.prompts.boxes[0].text, "Unable to retract last move, XZ coordinates = 0");
    EXPECT_TRUE(origin.trace.empty());
    EXPECT_TRUE(origin.status.panels.empty());
}

} // namespace
