/*
 * Checks the conversion between lengths and motor steps, and the carry of rounding errors from one
 * move to the next. StepConversion reads scale and polarity from the settings, and the machine and
 * run modes decide whether the rounded-off fraction is kept in the machine's AccumulatedErrors.
 * That carry is added to the next conversion on the same axis and persists across calls, so tests
 * clear it before each case. Errors reach the scripted prompts through the ErrorReporter as boxes
 * instead of exceptions.
 */
#include "motion/StepConversion.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace {

struct StepFixture : ::testing::Test {
    StepFixture() {
        settings.XPolarity = 1;
        settings.ZPolarity = 1;
        // 100 steps per revolution, with pitch and scales of 1, make a length of 0.103 exactly
        // 10.3 steps.
        settings.XStepsInRev = 100;
        settings.ZStepsInRev = 100;
        settings.XScrewPitch = 1;
        settings.ZScrewPitch = 1;
        settings.UnitsScale = 1;
        settings.MachineScale = 1;
        machine.MachineMode = 1; // a driven machine, no program running: manual moves carry
    }
    MachineSettings settings;
    MachineState machine;
    RunState run;
    QString fileAccessed;
    ScriptedPrompts prompts;
    ErrorReporter errors{fileAccessed, prompts};
    StepConversion steps{settings, machine, run, errors};
};

// Three conversions in a row, so the carry left by one shows up in the next.
std::vector<int32_t> threeX(StepConversion& s, float length) {
    return {s.XToSteps(length), s.XToSteps(length), s.XToSteps(length)};
}

TEST_F(StepFixture, ManualMovesCarryTheRoundedFraction) {
    struct Case {
        float steps;
        std::vector<int32_t> expected;
    } cases[] = {
        {10.3f, {10, 11, 10}},
        {10.5f, {11, 10, 11}},
        {-10.3f, {-10, -11, -10}},
        {10.0f, {10, 10, 10}},
    };
    for (const auto& c : cases) {
        machine.RoundingErrors.ClearAccumulatedErrors();
        // For 10.3 steps, the first call gives 10 and leaves 0.3. The second sees 10.6, rounds to
        // 11 and leaves −0.4, and the third sees 9.9 and gives 10. For 10.5, the first call rounds
        // up to 11, the −0.5 left makes the next exactly 10, and the third is 10.5 again.
        EXPECT_EQ(threeX(steps, c.steps / 100.0f), c.expected) << c.steps;
    }
}

// The owed fraction is reduced as the exact two-decimal value: -0.73 leaves the single nearest
// 0.27, so a following 0.225-step move owes a hair over 0.495 and takes its step. Reduced from
// -0.73f it would leave a hair under 0.27 and the step would be lost.
TEST_F(StepFixture, TheCarryIsWrittenFromTheExactOwedValue) {
    settings.XStepsInRev = 1; // the length is the step count
    EXPECT_EQ(steps.XToSteps(-10.3f), -10);
    EXPECT_EQ(steps.XToSteps(-10.43f), -11);
    EXPECT_EQ(machine.RoundingErrors.XAccumulatedError(), 0.27f);
    EXPECT_EQ(steps.XToSteps(0.225f), 1);
}

TEST_F(StepFixture, CarryOnlyForManualMovesOfADrivenMachine) {
    struct Case {
        int16_t machineMode, programRunning, moveMode;
        std::vector<int32_t> expected;
    } cases[] = {
        {0, 0, 0, {10, 10, 10}},  // graphic mode
        {1, -1, 0, {10, 10, 10}}, // a program runs
        {1, -1, 3, {10, 11, 10}}, // manual positioning inside a run
        {1, 0, 0, {10, 11, 10}},  // idle machine
    };
    for (const auto& c : cases) {
        machine.RoundingErrors.ClearAccumulatedErrors();
        machine.MachineMode = c.machineMode;
        run.ProgramRunning = c.programRunning;
        run.MoveMode = c.moveMode;
        EXPECT_EQ(threeX(steps, 0.103f), c.expected)
            << c.machineMode << " " << c.programRunning << " " << c.moveMode;
    }
}

TEST_F(StepFixture, InhibitedCarryNeitherUsesNorChangesIt) {
    steps.ZToSteps(0.103f); // stores 0.3
    machine.RoundingErrors.setInhibitCalcs(true);
    EXPECT_EQ(steps.ZToSteps(0.103f), 10);
    machine.RoundingErrors.setInhibitCalcs(false);
    // The 0.3 stored before the inhibit is still there, so 10.3 + 0.3 = 10.6 gives 11.
    EXPECT_EQ(steps.ZToSteps(0.103f), 11);
}

TEST_F(StepFixture, ZeroLengthLeavesTheCarryAlone) {
    steps.XToSteps(0.103f);
    EXPECT_EQ(steps.XToSteps(0.0f), 0);
    // A zero length returns 0 and keeps the earlier 0.3.
    EXPECT_FLOAT_EQ(machine.RoundingErrors.XAccumulatedError(), 0.3f);
}

TEST_F(StepFixture, PolarityAndStepsBackToUnits) {
    settings.XPolarity = -1;
    settings.XScrewPitch = 5;
    settings.UnitsScale = 1.0f / 25.4f;
    machine.MachineMode = 0;
    const int32_t s = steps.XToSteps(25.4f);
    // A pitch of 5 at 100 steps is 500 steps per inch. 25.4 scaled by 1/25.4 is one inch, negative
    // polarity gives −500, and MachineMode 0 keeps the carry out of it.
    EXPECT_EQ(s, -500);
    EXPECT_NEAR(steps.XStepsToUnits(s), 25.4f, 1e-4);
}

TEST_F(StepFixture, FailuresAreReportedNotThrown) {
    settings.ZScrewPitch = 0;
    EXPECT_EQ(steps.ZStepsToUnits(100), 0.0f);
    settings.XScrewPitch = 1e30f;
    // 1e10 × 1e30 × 100 overflows the step count, so the result is 0 and a box says Overflow. The
    // zero pitch before it likewise gave 0 and a box naming ZStepsToUnits.
    EXPECT_EQ(steps.XToSteps(1e10f), 0);
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_TRUE(prompts.boxes[0].text.contains("ZStepsToUnits ( )"));
    EXPECT_TRUE(prompts.boxes[1].text.contains("Overflow"));
}

TEST(AccumulatedErrorsTest, WritingTurnsHalfStepsIntoCorrections) {
    struct Case {
        double written;
        int16_t stepsError;
        float stored;
    } cases[] = {{0.5f, 1, -0.5f},    {-0.5f, -1, 0.5f}, {1.99f, 1, 0.99f}, {0.3f, 0, 0.3f},
                 {-0.49f, 0, -0.49f}, {0.51, 1, -0.49f}, {-0.73, -1, 0.27f}};
    for (const auto& c : cases) {
        AccumulatedErrors e;
        e.setXAccumulatedError(c.written);
        EXPECT_EQ(e.XStepsError(), c.stepsError) << c.written;
        // Once an error reaches half a step, writing it takes one whole step out toward zero: 1.99
        // becomes one step with 0.99 left, −0.73 becomes −1 with 0.27 stored, and −0.49 stays as
        // it is.
        EXPECT_EQ(e.XAccumulatedError(), c.stored) << c.written;
    }
}

TEST(AccumulatedErrorsTest, TwoStepsClearEveryAxis) {
    AccumulatedErrors e;
    e.setZAccumulatedError(0.7f);
    e.setInhibitCalcs(true);
    e.setXAccumulatedError(2.0f);
    EXPECT_EQ(e.ZStepsError(), 0);
    // Writing an error of 2.0 on X wipes the carry and steps of every axis and also drops the
    // inhibit flag.
    EXPECT_EQ(e.ZAccumulatedError(), 0.0f);
    EXPECT_FALSE(e.InhibitCalcs());
}

TEST(StepHelpersTest, NonZeroAndHomePositions) {
    // NonZero replaces exactly zero with 1e−07 and passes other values through.
    EXPECT_EQ(NonZero(0.0f), 1e-07f);
    EXPECT_EQ(NonZero(-0.5f), -0.5f);

    MachineSettings settings;
    settings.XLimitPos = 5;
    settings.ZLimitPos = 12;
    ToolTable tools;
    tools.XToolOffset[3] = 0.25f;
    tools.ZToolOffset[3] = -1.5f;
    QString fileAccessed;
    ScriptedPrompts prompts;
    ErrorReporter errors(fileAccessed, prompts);
    EXPECT_FLOAT_EQ(XHomePosition(settings, tools, 3, errors), 4.75f);
    // Home is the limit position minus the tool's offset: 5 − 0.25 = 4.75 and 12 − (−1.5) = 13.5.
    EXPECT_FLOAT_EQ(ZHomePosition(settings, tools, 3, errors), 13.5f);
    // Tool 100 is past the offset tables, and the error is reported as a box rather than thrown.
    ZHomePosition(settings, tools, 100, errors);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_TRUE(prompts.boxes[0].text.contains("Subscript out of range"));
}

} // namespace
