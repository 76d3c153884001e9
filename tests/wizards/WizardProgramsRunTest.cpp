// The wizards' programs as the operator uses them: pasted into the editor and run in Graphic
// mode through the whole engine.
#include "engine/EngineRig.h"
#include "TestDoubles.h"
#include "wizards/PreviewPicture.h"
#include "wizards/Roughing.h"
#include "wizards/Threading.h"

#include <gtest/gtest.h>

namespace {

bool passesNear(const std::vector<QPointF>& ends, double z, double x) {
    for (const QPointF& p : ends) {
        // Within a pixel or two of the 600 x 300 picture of a 3 inch bar.
        if (std::fabs(p.x() - z) < 0.015 && std::fabs(p.y() - x) < 0.015)
            return true;
    }
    return false;
}

void expectCleanRun(EngineRig& rig) {
    ASSERT_EQ(rig.prompts.boxes.size(), 1u)
        << rig.boxTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(QStringLiteral("End of Program.")));
    EXPECT_EQ(rig.sys.Run.ProgramRunning, 0);
}

roughing::Request taperRequest(bool arc) {
    ScriptedPrompts prompts;
    roughing::Request r;
    r.arc = arc;
    r.convex = arc;
    r.startX = arc ? 0.2f : 0.25f;
    r.startZ = 0;
    r.endX = 0.45f;
    r.endZ = -0.5f;
    r.arcRadius = 0.5f;
    r.geometry = arc ? roughing::ComputeArcLengthAngle(r.startX, r.startZ, r.endX, r.endZ,
                                                       r.arcRadius, true, true, prompts)
                     : roughing::ComputeTaperLengthAngle(r.startX, r.startZ, r.endX, r.endZ);
    r.depthPerPass = 0.05f;
    r.clearance = 0.005f;
    r.feedRough = 5;
    r.feedFinish = 2;
    return r;
}

TEST(WizardProgramsRun, RoughingProgramsDrawTheirProfile) {
    for (bool arc : {false, true}) {
        for (bool both : {false, true}) {
            SCOPED_TRACE(std::string(arc ? "arc" : "taper") + (both ? " bidirectional" : ""));
            roughing::Request r = taperRequest(arc);
            r.bidirectional = both;
            ScriptedPrompts prompts;
            PreviewPicture preview;
            const QString program = roughing::GenerateRoughingGCode(r, preview, prompts).program;
            ASSERT_FALSE(program.isEmpty());
            EngineRig rig;
            rig.autoRun(QStringLiteral("G70\r\n") + program + QStringLiteral("M2\r\n"));
            expectCleanRun(rig);
            const auto ends = rig.drawnEnds();
            // The finished profile's end and the return to the start position.
            EXPECT_TRUE(passesNear(ends, -0.5, 0.45));
            EXPECT_TRUE(passesNear(ends, 0, arc ? 0.2 : 0.25));
            EXPECT_NEAR(rig.sys.Machine.PlotX, rig.sys.Part.XStartPos, 1e-5);
        }
    }
}

TEST(WizardProgramsRun, MillimetreFeedsRunAtTheirOwnSpeed) {
    roughing::Request r = taperRequest(false);
    r.millimetres = true;
    r.feedRough = 127;
    r.feedFinish = 127;
    ScriptedPrompts prompts;
    PreviewPicture preview;
    const QString program = roughing::GenerateRoughingGCode(r, preview, prompts).program;
    EngineRig rig;
    rig.sys.Settings.Units = QStringLiteral("M");
    rig.autoRun(program);
    expectCleanRun(rig);
    // 127 mm a minute is 5 inches a minute, 1/12 inch a second (before the machine's feed scale).
    double expected = 5.0 / 60;
    const float scale = rig.sys.Settings.MachiningFeedScale;
    if (scale >= 0.1f && scale <= 100.0f)
        expected *= scale;
    EXPECT_NEAR(rig.sys.Machine.FeedSpeed, expected, 1e-6);
}

QString threadCall(const QString& sub) {
    return QStringLiteral("G70\r\nG90\r\nS300\r\nG0 X0.25 Z0.1\r\nG25 #THREADINGSUB\r\nG90\r\n"
                          "G0 X0.5 Z0.1\r\nM25\r\nM2\r\n") +
           sub + QStringLiteral("\r\n");
}

threading::Input halfInchUnc() {
    threading::Input in;
    in.threadName = QStringLiteral("1/2-13 UNC");
    in.threadsPerUnitText = QStringLiteral("13");
    in.diameter = 0.5f;
    in.length = -0.75f;
    in.lead = 0.076923f;
    in.depthPerPass = 0.005f;
    return in;
}

TEST(WizardProgramsRun, ThreadingFormsRunAsASubroutine) {
    for (bool plunge : {false, true}) {
        SCOPED_TRACE(plunge ? "plunge angle" : "canned cycle");
        threading::Input in = halfInchUnc();
        in.plungeMode = plunge;
        const QString sub = threading::generate(in, threading::derive(in));
        EngineRig rig;
        rig.autoRun(threadCall(sub));
        expectCleanRun(rig);
        // The passes reach the minor radius (the picture draws each pass's crests below it).
        const double minorRadius = 0.25 - threading::derive(in).depthOfThread;
        double deepest = 1;
        for (const QPointF& p : rig.drawnEnds()) {
            if (p.y() > 0.1) // the picture mirrors every move about the axis
                deepest = std::min(deepest, p.y());
        }
        EXPECT_LT(deepest, minorRadius + 0.015);
        EXPECT_TRUE(passesNear(rig.drawnEnds(), -0.65, 0.25 - 0.0458) ||
                    passesNear(rig.drawnEnds(), -0.65, minorRadius));
    }
}

TEST(WizardProgramsRun, AStraightThreadAfterATaperedOneIsCutStraight) {
    threading::Input tapered = halfInchUnc();
    tapered.taperAngle = 1.78f;
    const QString first = threading::generate(tapered, threading::derive(tapered));
    threading::Input straight = halfInchUnc();
    QString second = threading::generate(straight, threading::derive(straight));
    second.replace(QStringLiteral("#THREADINGSUB"), QStringLiteral("#STRAIGHT"));
    EngineRig rig;
    rig.autoRun(QStringLiteral("G70\r\nG90\r\nS300\r\nG0 X0.25 Z0.1\r\nG25 #THREADINGSUB\r\nG90\r\n"
                               "G0 X0.25 Z0.1\r\nG25 #STRAIGHT\r\nG90\r\nM25\r\nM2\r\n") +
                first + QStringLiteral("\r\n") + second + QStringLiteral("\r\n"));
    expectCleanRun(rig);
    EXPECT_FLOAT_EQ(rig.sys.Interpreter.ThreadTaper, 0);
}

// A chasing pass cuts the whole depth in one pass, so it runs where the machine's deepest cut
// allows that: a fine thread here.
TEST(WizardProgramsRun, AOnePassThreadAndAChasingPassRun) {
    threading::Input in = halfInchUnc();
    in.threadName = QStringLiteral("1/4-28 UNF");
    in.lead = 0.035714f;
    in.chasingPass = true;
    in.numberOfPasses = 1;
    in.passesEntered = threading::NumberOfPassesGiven;
    in.depthPerPass = 0;
    EngineRig rig;
    rig.autoRun(threadCall(threading::generate(in, threading::derive(in))));
    expectCleanRun(rig);
}

} // namespace
