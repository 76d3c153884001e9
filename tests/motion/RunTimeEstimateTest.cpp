/*
 * Checks the run-time estimate of single moves, and the tool-change and output handling used when
 * no controller is attached. Each case builds a fresh rig and sets the G code on the fake decoder
 * along with feed, target, ramp rate and move mode. It then compares the seconds from
 * EstimateMoveTime. 800 steps per revolution times a pitch of 10 gives 8000 steps per inch, so
 * every step count is easy to trace.
 */
#include "motion/RunTimeEstimate.h"
#include "motion/NoControllerServices.h"
#include "motion/StepConversion.h"
#include "MotionFakes.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace {
// 8000 steps per inch on both axes, 1000 steps per second unramped, 5000 at most.
struct EstimateRig {
    MachineSettings settings;
    MachineState machine;
    RunState run;
    FakeDecoder decoder;
    ScriptedPrompts prompts;
    QString fileAccessed;
    ErrorReporter errors{fileAccessed, prompts};
    StepConversion steps{settings, machine, run, errors};
    RunTimeBook book{settings, machine, run, decoder, steps};

    EstimateRig() {
        settings.CardType = "rx720";
        settings.XStepsInRev = settings.ZStepsInRev = 800;
        settings.XScrewPitch = settings.ZScrewPitch = 10;
        settings.XPolarity = settings.ZPolarity = 1;
        settings.MachineScale = 1;
        settings.UnitsScale = 1;
        settings.BoardMaxRate = 150000;
        settings.MaximumUnrampedSpeed = 1000;
        settings.MaximumSpeed = 5000;
        settings.AccelerationRate = 0;
        // 0.125 × 8000 = 1000 steps per second, equal to the unramped limit.
        machine.FeedSpeed = 0.125f; // 1000 steps per second
    }
};
} // namespace

TEST(EstimateMoveTime, TableOfMoves) {
    const struct {
        const char* name;
        int16_t g;
        float feed;
        float targetX, targetZ;
        int32_t accel;
        int16_t moveMode;
        float seconds;
    } cases[] = {
        {"1 inch at 1000 steps/s", 1, 0.125f, 1, 0, 0, 0, 8.0f},
        {"ramp added", 1, 0.375f, 1, 0, 10000, 0, 8.0f / 3 + 0.2f},
        {"ramp longer than the move doubles it", 1, 0.375f, 1, 0, 100, 0, 16.0f / 3},
        {"rapid at the top speed", 0, 0.125f, 1, 0, 10000, 0, 1.6f + 0.4f},
        {"top speed caps a feed", 1, 1.0f, 1, 0, 0, 0, 1.6f},
        {"return to start is not capped", 1, 1.0f, 1, 0, 0, 1, 1.0f},
        {"arc segment by path steps", 2, 0.125f, 0.3f, 0.4f, 0, 0, 5.0f},
        {"empty move", 1, 0.125f, 0, 0, 0, 0, 0.0f},
    };
    for (const auto& c : cases) {
        EstimateRig r;
        r.decoder.gCode = c.g;
        r.machine.FeedSpeed = c.feed;
        r.machine.TargetX = c.targetX;
        r.machine.TargetZ = c.targetZ;
        r.settings.AccelerationRate = c.accel;
        r.run.MoveMode = c.moveMode;
        // Traced at 8000 steps per inch: a feed of 0.375 is 3000 steps/s, so the inch takes 8/3 s,
        // and the ramp adds (3000 − 1000)/10000 = 0.2 s. A rapid runs at the 5000 top speed for
        // 1.6 s plus (5000 − 1000)/10000 = 0.4 s. A feed of 1.0 would be 8000 steps/s; it is
        // capped to 5000 unless MoveMode is 1.
        EXPECT_NEAR(r.book.EstimateMoveTime(), c.seconds, 1e-4) << c.name;
    }
}

TEST(EstimateMoveTime, MeasuresFromTheMachineWhenNotDrawingAndLessTheOffsets) {
    EstimateRig r;
    r.machine.GraphicsMode = 0;
    r.machine.mxpos = 0.5f;
    r.machine.PlotX = 5;
    r.machine.TargetX = 1.25f;
    r.machine.CoordOffsetX = 0.25f;
    // With GraphicsMode 0 the start is mxpos, not PlotX, and the target loses the offset: 1.25 −
    // 0.25 − 0.5 = 0.5 inch, which is 4000 steps, or 4 s at 1000 per second.
    EXPECT_FLOAT_EQ(r.book.EstimateMoveTime(), 4.0f);
}

TEST(EstimateMoveTime, BusCardsHaveAMinimumRateAndFailuresGiveZero) {
    EstimateRig r;
    r.settings.CardType = "db25";
    r.machine.FeedSpeed = 0.001f; // 8 steps per second
    r.machine.TargetX = 1;
    // The db25 card raises 8 steps per second to 62, so 8000 steps take 8000/62 s. The velocity
    // word is 2000000/62 rounded.
    EXPECT_NEAR(r.book.EstimateMoveTime(), 8000.0f / 62, 1e-3);
    EXPECT_EQ(r.machine.VelocityWord, 32258);

    EstimateRig zero;
    zero.settings.XStepsInRev = 0;
    zero.machine.TargetX = 1;
    // With zero steps per revolution the estimate comes back as 0.
    EXPECT_EQ(zero.book.EstimateMoveTime(), 0.0f);
}

TEST(EstimateMoveTime, BookingGoesIntoTheRunTable) {
    EstimateRig r;
    r.book.AddRunTime(4, 2.5f);
    // Category 4 is expected in entry 3 of the run table, together with its seconds.
    EXPECT_EQ(r.run.RunTimes.entry(3).Category, 4);
    EXPECT_FLOAT_EQ(r.run.RunTimes.entry(3).Seconds, 2.5f);
}

TEST(NoControllerMachineServices, ToolChangeTakesTheTWordOrAsks) {
    MachineState machine;
    ToolTable tools;
    tools.ToolCount = 4;
    tools.XToolOffset[1] = 0.5f;
    tools.XToolOffset[3] = 0.75f;
    tools.ZToolOffset[3] = -1;
    machine.CurrentTool = 1;
    ScriptedPrompts prompts;
    MachineSettings settings;
    RunState run;
    QString fileAccessed;
    ErrorReporter errors{fileAccessed, prompts};
    StepConversion steps{settings, machine, run, errors};
    NoControllerMachineServices s{machine, tools, prompts, steps};

    int16_t tool = 0;
    float x = 0, z = 0;
    // The offsets of T3 are taken relative to the current tool 1: X is 0.75 − 0.5 = 0.25 and Z is
    // −1 − 0 = −1. The current tool then becomes 3.
    EXPECT_EQ(s.ToolChange("M06 T3", tool, x, z), 0);
    EXPECT_EQ(tool, 3);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(z, -1);
    EXPECT_EQ(machine.CurrentTool, 3);

    prompts.answer(AnswerNo);
    // T9 is past the four tools, and answering No to the prompt ends the change with −1.
    EXPECT_EQ(s.ToolChange("M06 T9", tool, x, z), -1);

    prompts.answerInput(QString("7"));
    prompts.answerInput(QString("2"));
    // Without a T word the tool is asked for. 7 is past the tool count, so it is asked again, and
    // then 2 is taken.
    EXPECT_EQ(s.ToolChange("M06", tool, x, z), 0);
    EXPECT_EQ(machine.CurrentTool, 2);
    prompts.answerInput(std::nullopt);
    // A T inside parentheses is not read as a T word, and a cancelled input gives −1.
    EXPECT_EQ(s.ToolChange("M06 (T3)", tool, x, z), -1);

    machine.SpindleState = 1;
    machine.CoolantOn = 1;
    machine.Aux3On = 1;
    s.AllOutputsOff();
    // AllOutputsOff clears the spindle, coolant and Aux3 states.
    EXPECT_EQ(machine.SpindleState + machine.CoolantOn + machine.Aux3On, 0);
}
