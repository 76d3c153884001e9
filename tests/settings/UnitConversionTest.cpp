/*
 * Tests UnitConversion::ConvertAll, which switches the stored lengths of the settings, tools,
 * part, machine, view and run path from the units in Settings.OldUnits to those in Settings.Units.
 * Converter builds one SystemState and wires its parts, scripted prompts and a counting event pump
 * into a UnitConversion; convert sets both unit letters and calls ConvertAll. Each case builds its
 * own Converter so no value carries over. The checks cover the rounded single-precision results,
 * the scale set, values left alone, the pen and the pump, errors shown as message boxes, and how
 * the run's path and a stopped run are treated.
 */
#include "settings/UnitConversion.h"
#include "settings/ErrorReporter.h"
#include "SystemState.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace {
// Members are built in declaration order, so prompts must come before errors, and state and pump
// before conversion, which takes references into them.
struct Converter {
    SystemState state;
    ScriptedPrompts prompts;
    ErrorReporter errors{state.FileAccessed, prompts};
    CountingEventPump pump;
    UnitConversion conversion{state.Settings, state.Tools,          state.Part, state.Machine,
                              state.Run,      state.View.lengths(), pump,       errors};

    // Only the two unit letters are set; ConvertAll works out the factor and the scale from them
    // itself.
    void convert(const char* from, const char* to) {
        state.Settings.OldUnits = from;
        state.Settings.Units = to;
        conversion.ConvertAll();
    }
};
} // namespace

TEST(ConvertAll, ExactSinglePrecisionResultsBothWays) {
    // The cases show the rounding. Inch to mm multiplies by 25.4 and keeps 5 decimals (0.1234567 ×
    // 25.4 = 3.1358002 → 3.1358). Mm to inch divides and keeps 6 (3 / 25.4 = 0.1181102 → 0.11811).
    // Inch to inch keeps 6 places and mm to mm keeps 5. An empty old unit leaves the value
    // unscaled at 6 places. The letters match without regard to case.
    struct Case {
        const char* from;
        const char* to;
        float value;
        float expected;
    } cases[] = {
        {"I", "M", 1.5f, 38.1f},
        {"I", "M", 0.25f, 6.35f},
        {"I", "M", 0.1234567f, 3.1358f},
        {"i", "m", 0.003f, 0.0762f},
        {"I", "M", -0.0000004f, -0.00001f}, // 5 places after the factor
        {"M", "I", 100.0f, 3.937008f},
        {"M", "I", 3.0f, 0.11811f},
        {"m", "i", 25.4f, 1.0f},
        {"M", "I", -0.0127f, -0.0005f},
        {"I", "I", 0.1234567f, 0.123457f},
        {"I", "I", 0.0078125f, 0.007812f}, // a half goes to the even neighbour
        {"M", "M", 0.015625f, 0.01562f},
        {"M", "M", 1.0000049f, 1.0f},
        {"", "M", 0.1234567f, 0.123457f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "->" + c.to + " " + std::to_string(c.value));
        Converter k;
        // Tools are converted from index 1 up to ToolCount, so with one tool the list takes the
        // offsets and nose radius at index 1.
        k.state.Tools.ToolCount = 1;
        // Every listed field gets the same value and must come out the same, so each case checks
        // all of these lengths at once.
        float* fields[] = {&k.state.Part.PartDimZ,
                           &k.state.Part.PartXDmr,
                           &k.state.Part.PartIDmr,
                           &k.state.Part.XStartPos,
                           &k.state.Part.ZStartPos,
                           &k.state.Settings.XDistance,
                           &k.state.Settings.ZDistance,
                           &k.state.Settings.XLimitPos,
                           &k.state.Settings.ZLimitPos,
                           &k.state.Tools.XToolOffset[1],
                           &k.state.Tools.ZToolOffset[1],
                           &k.state.Tools.ToolNoseRadius[1],
                           &k.state.Settings.MeasuredJogMove[0],
                           &k.state.Settings.MeasuredJogMove[5],
                           &k.state.Settings.XBacklash,
                           &k.state.Settings.ZBacklash,
                           &k.state.Settings.XDistUnramped,
                           &k.state.Settings.ZDistUnramped,
                           &k.state.Settings.XDistRamped,
                           &k.state.Settings.ZDistRamped,
                           &k.state.Settings.Tolerance,
                           &k.state.Machine.PlotX,
                           &k.state.Machine.PlotZ,
                           &k.state.Machine.mxpos,
                           &k.state.Machine.mzpos,
                           &k.state.Machine.ProgramX,
                           &k.state.Machine.ProgramZ,
                           &k.state.Machine.MoveStartX,
                           &k.state.Machine.MoveStartZ,
                           &k.state.Machine.TargetX,
                           &k.state.Machine.TargetZ,
                           &k.state.Machine.CoordOffsetX,
                           &k.state.Machine.CoordOffsetZ,
                           &k.state.View.ViewXMin,
                           &k.state.View.ViewZMin,
                           &k.state.View.ViewXMax,
                           &k.state.View.ViewZMax};
        for (float* f : fields)
            *f = c.value;
        k.convert(c.from, c.to);
        for (float* f : fields)
            EXPECT_EQ(*f, c.expected);
        // No case may raise a message box.
        EXPECT_TRUE(k.prompts.boxes.empty());
    }
}

TEST(ConvertAll, SetsTheScaleAndLeavesOtherValuesAlone) {
    Converter k;
    k.state.Tools.ToolCount = 2;
    // Indexes 0 and 3 lie outside tools 1 to ToolCount and must stay as they are; XCutPoint is not
    // converted at all.
    k.state.Tools.XToolOffset[0] = 1;
    k.state.Tools.XToolOffset[3] = 1;
    k.state.Tools.XCutPoint[1] = 12;
    k.state.Settings.MaxDepthPerPass = 0.05f; // always inches
    k.state.Settings.ParametersChanged = 0;
    k.convert("I", "M");
    // The scale follows the new unit alone: 1/25.4 for mm, 1 for inches, even when the old unit is
    // empty.
    EXPECT_EQ(k.state.Settings.UnitsScale, 1.0f / 25.4f);
    EXPECT_EQ(k.state.Tools.XToolOffset[0], 1.0f);
    EXPECT_EQ(k.state.Tools.XToolOffset[3], 1.0f);
    EXPECT_EQ(k.state.Tools.XCutPoint[1], 12);
    EXPECT_EQ(k.state.Settings.MaxDepthPerPass, 0.05f);
    EXPECT_EQ(k.state.Settings.ParametersChanged, 0);
    EXPECT_EQ(k.state.Settings.OldUnits, "I");
    EXPECT_EQ(k.state.Settings.Units, "M");

    k.convert("M", "I");
    EXPECT_EQ(k.state.Settings.UnitsScale, 1.0f);
    k.convert("", "M");
    EXPECT_EQ(k.state.Settings.UnitsScale, 1.0f / 25.4f);
}

TEST(ConvertAll, ThePenTakesTheConvertedPlottedPositionAndEventsRunBeforeEachTool) {
    Converter k;
    k.state.Tools.ToolCount = 3;
    k.state.Machine.PlotX = 0.5f;
    k.state.Machine.PlotZ = -0.25f;
    // The pen does not scale its own 7s: PenX and PenZ take the converted plot position (0.5 ×
    // 25.4 = 12.7, -0.25 × 25.4 = -6.35), while PenPrevX keeps 7.
    k.state.View.PenX = 7;
    k.state.View.PenZ = 7;
    k.state.View.PenPrevX = 7;
    k.state.Machine.mapos = 2; // a rotary position in degrees
    k.convert("I", "M");
    EXPECT_EQ(k.state.View.PenX, 12.7f);
    EXPECT_EQ(k.state.View.PenZ, -6.35f);
    EXPECT_EQ(k.state.View.PenPrevX, 7.0f);
    EXPECT_EQ(k.state.Machine.mapos, 2.0f);
    // The pump yields once before each tool, three times for ToolCount 3.
    EXPECT_EQ(k.pump.yields, 3);
}

TEST(ConvertAll, FailuresAreReportedAndTheRestConverted) {
    Converter k;
    // With ToolCount 100, tool 99 converts, but each of tool 100's three values reports Error #9,
    // Subscript out of range.
    k.state.Tools.ToolCount = 100;
    // 3e38 × 25.4 is beyond a float, so PartDimZ keeps its value and an Error #6 box is shown, yet
    // the conversion goes on to the next value.
    k.state.Part.PartDimZ = 3e38f;
    k.state.Part.PartXDmr = 1;
    k.state.Tools.XToolOffset[99] = 1;
    k.convert("I", "M");
    EXPECT_EQ(k.state.Part.PartDimZ, 3e38f);
    EXPECT_EQ(k.state.Part.PartXDmr, 25.4f);
    EXPECT_EQ(k.state.Tools.XToolOffset[99], 25.4f);
    ASSERT_EQ(k.prompts.boxes.size(), 4u); // the overflow, then tool 100's three values
    // The box text starts with the routine name, a blank line, then the error number and its
    // message.
    EXPECT_TRUE(k.prompts.boxes[0].text.startsWith("ConvertAll ( )\r\n\r\nError #6 :  Overflow"));
    EXPECT_TRUE(k.prompts.boxes[3].text.contains("Error #9 :  Subscript out of range"));
}

// The path a run gave the board is kept in the units the board's position is read in: a switch
// converts its pieces (lengths, not angles). Outside a run a switch gives up a stopped run, with
// its reason; inside one (a G71 of the program) it does not, and a "switch" to the same units
// changes nothing.
TEST(ConvertAll, ConvertsTheRunsPathAndGivesUpAStoppedRunOutsideARun) {
    // The last case shows that letters differing only in case are no switch: the path keeps scale
    // 1 and the stopped run stays held.
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        bool runUnderWay;
        float scale;  // of the path's lengths
        bool dropped; // the stopped run given up
    } cases[] = {
        {"inch to mm after the stop", "I", "M", false, 25.4f, true},
        {"mm to inch after the stop", "M", "I", false, 1 / 25.4f, true},
        {"G71 inside the run", "I", "M", true, 25.4f, false},
        {"the same units", "I", "i", false, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Converter k;
        RunState& run = k.state.Run;
        PathPiece arc;
        arc.kind = PathPiece::Kind::Arc;
        arc.line = 5;
        arc.startX = 0.5f, arc.startZ = -0.25f, arc.endX = 0.25f, arc.endZ = -0.5f;
        arc.centreX = 0.25f, arc.centreZ = -0.25f, arc.radius = 0.25f;
        // The angles must come out unchanged while the positions, the centre and the radius scale.
        arc.startAngle = 1.5f, arc.sweep = -1.5f;
        run.Path.pieces = {arc};
        // When the run is given up, held turns false, runAgainLine moves to droppedRunAgainLine,
        // and the path is emptied.
        run.Stopped.held = true;
        run.Stopped.runAgainLine = 5;
        run.RunUnderWay = c.runUnderWay;
        k.convert(c.from, c.to);
        EXPECT_EQ(run.Stopped.held, !c.dropped);
        if (c.dropped) {
            EXPECT_EQ(run.Stopped.dropped, QStringLiteral("The units have been switched"));
            EXPECT_EQ(run.Stopped.droppedRunAgainLine, 5);
            EXPECT_TRUE(run.Path.empty()) << "the path went on without its run";
            continue;
        }
        ASSERT_EQ(run.Path.pieces.size(), 1u);
        const PathPiece& p = run.Path.pieces[0];
        EXPECT_NEAR(p.startX, 0.5f * c.scale, 1e-4);
        EXPECT_NEAR(p.endZ, -0.5f * c.scale, 1e-4);
        EXPECT_NEAR(p.centreX, 0.25f * c.scale, 1e-4);
        EXPECT_NEAR(p.radius, 0.25f * c.scale, 1e-4);
        EXPECT_FLOAT_EQ(p.startAngle, 1.5f);
        EXPECT_FLOAT_EQ(p.sweep, -1.5f);
    }
}
