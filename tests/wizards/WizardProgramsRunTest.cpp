// The wizards' programs as the operator uses them: pasted into the editor and run in Graphic
// mode through the whole engine.
#include "engine/EngineRig.h"
#include "settings/VbValue.h"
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

// A fine thread, shallower than the machine's deepest cut: the one pass and the chasing pass
// each cut the whole depth at once.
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

// A coarse thread cut in plunge-angle passes, its passes deeper than the cycle's clearance: each
// pass still cuts where the passes always did (the same depth, from the same Z, once per start),
// in cuts no deeper than the machine takes, and every return along the thread runs clear of the
// crests already cut.
TEST(WizardProgramsRun, PlungePassesReturnClearOfTheCrests) {
    struct Case {
        bool internal;
        int starts;
        float length;
        float deepestCut;
    };
    const Case cases[] = {
        {false, 1, 1, 0.03f}, {true, 1, 1, 0.03f},    {false, 3, -1, 0.03f},
        {true, 3, -1, 0.03f}, {false, 1, -1, 0.012f}, {true, 3, 1, 0.012f},
    };
    for (const Case& c : cases) {
        threading::Input in;
        in.threadName = QStringLiteral("Custom");
        in.threadsPerUnitText = QStringLiteral("5");
        in.internal = c.internal;
        in.diameter = c.internal ? 1.25f : 1.0f;
        in.length = c.length;
        in.lead = 0.2f;
        in.depthPerPass = 0.01f;
        in.plungeMode = true;
        in.multiStart = c.starts > 1;
        in.multistartBox = static_cast<float>(c.starts);
        in.maxDepthPerPass = c.deepestCut;
        const threading::Plan plan = threading::derive(in);
        const int n = plan.numberOfPasses;
        ASSERT_EQ(n, c.internal ? 11 : 12);
        const QString sub = threading::generate(in, plan);
        SCOPED_TRACE(QStringLiteral("%1, %2 starts, length %3, deepest cut %4:\n%5")
                         .arg(c.internal ? "internal" : "external")
                         .arg(c.starts)
                         .arg(c.length)
                         .arg(c.deepestCut)
                         .arg(sub)
                         .toStdString());

        const double side = c.internal ? 1 : -1;
        const double surface =
            c.internal ? in.diameter / 2.0 - plan.depthOfThread : in.diameter / 2.0;
        const double startX = surface - side * 0.05;
        const double startZ = c.length > 0 ? -0.1 : 0.1;
        EngineRig rig;
        rig.sys.Settings.MaxDepthPerPass = c.deepestCut;
        struct Point {
            double z, x;
            bool rapid, thread;
        };
        std::vector<Point> path{{startZ, startX, true, false}};
        std::vector<Point> passStarts; // where each thread pass began
        rig.pump.onYield = [&] {
            const double x = rig.sys.Machine.TargetX;
            const double z = rig.sys.Machine.TargetZ;
            const bool thread = rig.sys.Run.ThreadingMove != 0;
            if (path.back().x == x && path.back().z == z)
                return;
            if (thread && !path.back().thread)
                passStarts.push_back(path.back());
            path.push_back({z, x, rig.sys.Interpreter.CurrentGCode == 0, thread});
        };
        const QString at = QStringLiteral("G0 X") + numberText(static_cast<float>(startX)) +
                           QStringLiteral(" Z") + numberText(static_cast<float>(startZ));
        rig.autoRun(QStringList{"G70", "G90", "S300", at, "G25 #THREADINGSUB", "G90", "M2", sub});
        expectCleanRun(rig);

        // The passes as they were: pass k of start j from Z0 + k x the flank step, less j x the
        // lead over the starts against the cutting direction, down to k + 1 depth steps (the
        // depth's equal share, within the 0.01 given).
        const double step = plan.passDepth;
        ASSERT_LE(step, 0.01);
        ASSERT_GE(step * n, plan.depthOfThread);
        const double w = std::round(step * std::tan(29 * 3.1415926535898 / 180) * 1e6) / 1e6 *
                         (c.length > 0 ? 1 : -1);
        const double shift = (c.length > 0 ? -1 : 1) * 0.2 / c.starts;
        const double tol = 2e-5;
        size_t matched = 0;
        for (int k = 0; k < n; ++k) {
            for (int j = 0; j < c.starts; ++j) {
                const double z = startZ + k * w + j * shift;
                const double x = startX + side * 0.05 + side * step * (k + 1);
                double deepest = startX;
                for (const Point& p : passStarts) {
                    if (std::fabs(p.z - z) < tol && side * (p.x - deepest) > 0)
                        deepest = p.x;
                }
                EXPECT_NEAR(deepest, x, tol) << "pass " << k + 1 << ", start " << j + 1;
                for (const Point& p : passStarts)
                    matched += std::fabs(p.z - z) < tol;
            }
        }
        EXPECT_EQ(matched, passStarts.size()) << "a thread pass from a Z no pass started at";

        // No cut deeper than the machine takes: each pass's cuts step down from the level the
        // cycle measures from, 0.05 inside its start.
        for (size_t i = 1; i < passStarts.size(); ++i) {
            const Point& a = passStarts[i - 1];
            const Point& b = passStarts[i];
            if (std::fabs(a.z - b.z) < tol) {
                EXPECT_LE(side * (b.x - a.x), c.deepestCut + 1e-6) << "cut " << i + 1;
            }
        }

        // Every rapid along the thread runs outside its surface.
        const double lo = std::min(0.0, startZ + c.length);
        const double hi = std::max(0.0, startZ + c.length);
        for (size_t i = 1; i < path.size(); ++i) {
            const Point& a = path[i - 1];
            const Point& b = path[i];
            if (!b.rapid || a.z == b.z || std::max(a.z, b.z) <= lo || std::min(a.z, b.z) >= hi)
                continue;
            EXPECT_LT(std::max(side * (a.x - surface), side * (b.x - surface)), -0.009)
                << "a rapid from Z " << a.z << " X " << a.x << " to Z " << b.z << " X " << b.x;
        }
    }
}

} // namespace

namespace {

// A thread of the table: a coarse one deeper than the shipped machine's deepest cut (0.03 inch)
// and a fine one within it, in each unit.
struct TableThread {
    const char* name;
    bool millimetres;
    const char* perUnit;
    float lead;
    float diameter;
    float length;
};

// How the operator gave the passes: the count, or the depth per pass as a share of the thread's
// depth; `leftOver` is what the passes box still shows from an earlier Compute.
struct TablePasses {
    const char* name;
    int16_t entered;
    int16_t passes;
    float shareOfDepth;
    int16_t leftOver;
};

struct ThreadRun {
    QStringList boxes;
    float depthReached = 0; // the deepest thread pass, below the surface
};

// The subroutine called from a part program in its units, with the tool standing where the cycle
// expects it: 0.05 inch off the surface the thread is cut into.
ThreadRun runThreadProgram(const QString& seeded, const threading::Input& in, float depth,
                           const QString& sub) {
    const float c = in.millimetres ? 1.27f : 0.05f;
    const float side = in.internal ? 1.0f : -1.0f;
    const float surface = in.internal ? in.diameter / 2 - depth : in.diameter / 2;
    const float startX = surface - side * c;
    const double startZ = in.millimetres ? 2.5 : 0.1;
    const QString start = QStringLiteral("G0 X") + QString::number(startX) +
                          (in.millimetres ? QStringLiteral(" Z2.5") : QStringLiteral(" Z0.1"));
    // The surface rises along the taper: a pass that starts farther along starts from there.
    const double rise =
        std::round(in.length * std::tan(in.taperAngle * 3.1415926535898 / 180) * 1e4) / 1e4;
    const double slope = rise / in.length;
    EngineRig rig(seeded);
    double deepest = -1e9; // below the surface, less the cycle's clearance
    // Every move is drawn after a yield, the thread passes with their pass X set.
    rig.pump.onYield = [&] {
        if (rig.sys.Run.ThreadingMove == 0)
            return;
        const double surfaceStart = startX + slope * (rig.sys.Machine.MoveStartZ - startZ);
        deepest = std::max(deepest, side * (rig.sys.Interpreter.ThreadPassX - surfaceStart));
    };
    rig.autoRun(QStringList{in.millimetres ? "G71" : "G70", "G90", "S300", start,
                            "G25 #THREADINGSUB", "G90", start, "M25", "M2", sub});
    ThreadRun run;
    run.boxes = rig.boxTexts();
    if (rig.sys.Run.ProgramRunning != 0)
        run.boxes << QStringLiteral("(still running)");
    run.depthReached = static_cast<float>(deepest - c);
    return run;
}

// Whatever the operator enters, the threading wizard's program runs to its end in Graphic mode
// and cuts the thread to its depth, no more than 0.0002 inch (0.005 mm) beyond it.
TEST(WizardProgramsRun, EveryThreadingProgramRunsToItsEnd) {
    const TableThread threads[] = {
        {"10 TPI", false, "10", 0.1f, 0.75f, -0.75f},
        {"28 TPI", false, "28", 0.035714f, 0.25f, -0.5f},
        {"M12 x 1.75", true, "0.5714", 1.75f, 12, -20},
        {"M6 x 0.5", true, "2", 0.5f, 6, -10},
    };
    const TablePasses passes[] = {
        {"one pass", threading::NumberOfPassesGiven, 1, 0, 0},
        {"six passes", threading::NumberOfPassesGiven, 6, 0, 0},
        {"a ninth of the depth", threading::DepthPerPassGiven, 0, 1.0f / 9, 0},
        {"nine tenths of the depth", threading::DepthPerPassGiven, 0, 0.9f, 0},
        {"the whole depth", threading::DepthPerPassGiven, 0, 1, 0},
        {"twice the depth", threading::DepthPerPassGiven, 0, 2, 0},
        {"twice the depth, 6 left in the passes box", threading::DepthPerPassGiven, 0, 2, 6},
        {"no depth", threading::DepthPerPassGiven, 0, 0, 0},
    };
    EngineRig seed;
    const float deepestCut = seed.sys.Settings.MaxDepthPerPass;
    ASSERT_FLOAT_EQ(deepestCut, 0.03f);

    const auto check = [&](const TableThread& t, bool internal, const TablePasses& p, bool plunge,
                           float taper, bool extras) {
        threading::Input in;
        in.threadName = QStringLiteral("Custom");
        in.threadsPerUnitText = QString::fromLatin1(t.perUnit);
        in.millimetres = t.millimetres;
        in.internal = internal;
        in.diameter = t.diameter;
        in.length = t.length;
        in.lead = t.lead;
        in.taperAngle = taper;
        in.plungeMode = plunge;
        in.sharpEdgePass = extras;
        in.chasingPass = extras;
        in.multiStart = extras;
        in.multistartBox = 3;
        in.maxDepthPerPass = deepestCut;
        const float depth = threading::derive(in).depthOfThread;
        in.passesEntered = p.entered;
        in.numberOfPasses = p.passes != 0 ? p.passes : p.leftOver;
        // As the box would hold it.
        in.depthPerPass = std::round(depth * p.shareOfDepth * 10000) / 10000;
        const threading::Plan plan = threading::derive(in);
        const QString sub = threading::generate(in, plan);
        SCOPED_TRACE(QStringLiteral("%1 %2, %3, %4, taper %5%6:\n%7")
                         .arg(QString::fromLatin1(t.name), internal ? "internal" : "external",
                              QString::fromLatin1(p.name), plunge ? "plunge angle" : "canned cycle")
                         .arg(taper)
                         .arg(extras ? ", sharp edge, chasing, 3 starts" : "")
                         .arg(sub)
                         .toStdString());
        const ThreadRun run = runThreadProgram(seed.folder, in, depth, sub);
        if (run.boxes.size() != 1 || !run.boxes[0].startsWith(QStringLiteral("End of Program."))) {
            ADD_FAILURE() << run.boxes.join(QStringLiteral(" | ")).toStdString();
            return;
        }
        const float tolerance = t.millimetres ? 0.005f : 0.0005f;
        EXPECT_GT(run.depthReached, depth - tolerance);
        EXPECT_LT(run.depthReached, depth + (t.millimetres ? 0.005f : 0.0002f));
    };
    for (const TableThread& t : threads)
        for (bool internal : {false, true})
            for (const TablePasses& p : passes)
                for (bool plunge : {false, true})
                    for (float taper : {0.0f, 1.78f})
                        for (bool extras : {false, true})
                            check(t, internal, p, plunge, taper, extras);
}

// A depth per pass that does not divide the thread's depth: the plunge-angle passes share the
// depth equally, no deeper each than the depth per pass given, and together cut the thread's
// depth and no more. As many passes of the depth per pass would cut up to twice the depth.
TEST(WizardProgramsRun, PlungePassesOfAGivenDepthStopAtTheThreadsDepth) {
    struct Case {
        const char* name;
        bool millimetres;
        float diameter, lead, length, dive, depthPerPass;
        float depth;
        int passes;
        const char* passDepthLine;
        float tolerance; // past the depth, as the property test allows
    };
    const Case cases[] = {
        // 3 x 0.0283 would be 0.0849 for a depth of 0.0595.
        {"0.75 x 0.1", false, 0.75f, 0.1f, -1, 29, 0.0283f, 0.0595f, 3,
         "G28 (KV_Depth_Per_Pass) = -0.01983334  / I Parameter", 0.0002f},
        // 2 x 0.7423 would be 1.4846 mm for a depth of 0.7442 mm.
        {"M8 x 1.25", true, 8, 1.25f, -12, 25.6f, 0.7423f, 0.7442f, 2,
         "G28 (KV_Depth_Per_Pass) = -0.3721  / I Parameter", 0.005f},
        // A share below 0.001 is written in plain decimals, as the interpreter reads numbers.
        {"43 TPI", false, 0.7748f, 0.023256f, -1.9414f, 30.3f, 0.001f, 0.0138f, 14,
         "G28 (KV_Depth_Per_Pass) = -0.0009857144  / I Parameter", 0.0002f},
    };
    EngineRig seed;
    for (const Case& c : cases) {
        threading::Input in;
        in.threadName = QString::fromLatin1(c.name);
        in.threadsPerUnitText = c.millimetres ? QStringLiteral("0.8") : QStringLiteral("10");
        in.millimetres = c.millimetres;
        in.diameter = c.diameter;
        in.lead = c.lead;
        in.length = c.length;
        in.diveAngle = c.dive;
        in.depthPerPass = c.depthPerPass;
        in.plungeMode = true;
        in.maxDepthPerPass = seed.sys.Settings.MaxDepthPerPass;
        const threading::Plan plan = threading::derive(in);
        const QString sub = threading::generate(in, plan);
        SCOPED_TRACE(QStringLiteral("%1:\n%2").arg(QString::fromLatin1(c.name), sub).toStdString());
        EXPECT_FLOAT_EQ(plan.depthOfThread, c.depth);
        EXPECT_FLOAT_EQ(plan.depthPerPass, c.depthPerPass); // the box keeps what was typed
        EXPECT_LE(plan.passDepth, c.depthPerPass);
        EXPECT_TRUE(sub.contains(QString::fromLatin1(c.passDepthLine) + QStringLiteral("\r\n")));
        EXPECT_TRUE(sub.contains(QStringLiteral("G25 #SingleThreadPass L%1\r\n").arg(c.passes)));
        const ThreadRun run = runThreadProgram(seed.folder, in, plan.depthOfThread, sub);
        ASSERT_EQ(run.boxes.size(), 1) << run.boxes.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(run.boxes[0].startsWith(QStringLiteral("End of Program.")));
        EXPECT_GT(run.depthReached, c.depth - (c.millimetres ? 2.5e-4f : 1e-5f));
        EXPECT_LT(run.depthReached, c.depth + c.tolerance);
    }
}

} // namespace
