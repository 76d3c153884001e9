#include "wizards/Threading.h"
#include "wizards/PreviewPicture.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace {

using namespace threading;

// The worked example: inch, external, lead 0.1 (10 threads an inch), diameter 0.75, length 1,
// no taper, 0.003 a pass.
Input example() {
    Input in;
    in.threadName = QStringLiteral("Custom");
    in.threadsPerUnitText = QStringLiteral("10");
    in.diameter = 0.75f;
    in.length = 1;
    in.lead = 0.1f;
    in.depthPerPass = 0.003f;
    return in;
}

QStringList split(const QString& text) {
    return text.split(QStringLiteral("\r\n"));
}

TEST(ThreadingPlan, WorkedExample) {
    const Plan p = derive(example());
    EXPECT_FLOAT_EQ(p.depthOfThread, 0.0595f);
    EXPECT_EQ(p.numberOfPasses, 20);
    EXPECT_TRUE(p.passesRewritten);
    EXPECT_FLOAT_EQ(p.minorDiameter, 0.631f);
    EXPECT_EQ(p.starts, 1);
}

TEST(ThreadingPlan, DepthFactorsAndPassPlans) {
    struct Case {
        const char* name;
        bool internal;
        float lead;
        float depthPerPass;
        int16_t passes;
        int16_t entered;
        float depth;
        int16_t planPasses;
        float planDepthPerPass;
    };
    const Case cases[] = {
        {"Custom", false, 0.1f, 0.0065f, 0, 0, 0.0595f, 10, 0.0065f}, // 9.15 -> 9 falls short
        {"Custom", false, 0.1f, 0.005f, 0, 0, 0.0595f, 12, 0.005f},   // 11.9 -> 12 covers it
        // No depth per pass, or one at least as deep as the thread: one pass of the thread's
        // depth, whatever the passes box still says.
        {"Custom", false, 0.1f, 0, 0, 0, 0.0595f, 1, 0.0595f},
        {"Custom", false, 0.1f, 0.1f, 7, 0, 0.0595f, 1, 0.0595f},
        {"Custom", false, 0.1f, 0.0595f, 7, 0, 0.0595f, 1, 0.0595f},
        {"Custom", false, 0.1f, 0, 0, 1, 0.0595f, 1, 0.0595f}, // no count and no depth
        {"Custom", true, 0.1f, 0.003f, 0, 0, 0.0541f, 19, 0.003f},
        {"NPT 1/2-14", false, 0.1f, 0.003f, 0, 0, 0.08f, 27, 0.003f},
        {"NPT 1/2-14", true, 0.1f, 0.003f, 0, 0, 0.08f, 27, 0.003f},
        {"npt 1/2-14", false, 0.1f, 0.003f, 0, 0, 0.0595f, 20, 0.003f},
        {"Custom", false, 0.1f, 0, 4, 1, 0.0595f, 4, 0.0149f}, // passes given
        {"Custom", false, 0.1f, 0.003f, 4, 1, 0.0595f, 4, 0.0149f},
        {"Custom", false, 0.1f, 0.003f, 0, 1, 0.0595f, 20, 0.003f}, // 0 passes: depth mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.depthPerPass) + " " +
                     std::to_string(c.passes));
        Input in = example();
        in.threadName = QString::fromLatin1(c.name);
        in.internal = c.internal;
        in.lead = c.lead;
        in.depthPerPass = c.depthPerPass;
        in.numberOfPasses = c.passes;
        in.passesEntered = c.entered;
        const Plan p = derive(in);
        EXPECT_FLOAT_EQ(p.depthOfThread, c.depth);
        EXPECT_EQ(p.numberOfPasses, c.planPasses);
        EXPECT_FLOAT_EQ(p.depthPerPass, c.planDepthPerPass);
    }
}

// The threading cycle refuses a pass deeper than the machine's deepest cut, so the plan never
// asks for one: not in its passes, not in the chasing line.
TEST(ThreadingPlan, NoPassDeeperThanTheMachineCuts) {
    struct Case {
        const char* why;
        bool millimetres;
        float lead;
        float deepest; // inches
        int16_t entered;
        float depthPerPass;
        int16_t passes;
        int16_t planPasses;
        float planDepthPerPass;
        const char* line;
        const char* chasing;
    };
    const Case cases[] = {
        {"one pass given", false, 0.1f, 0.03f, 1, 0, 1, 2, 0.0298f, "G33 X-0.0595 Z1 Q2 K0.1 A0",
         "G33 X-0.0595 Z1 Q2 K0.1 A0"},
        {"depth over the deepest cut", false, 0.1f, 0.03f, 0, 0.04f, 0, 2, 0.0298f,
         "G33 X-0.0595 Z1 Q2 K0.1 A0", "G33 X-0.0595 Z1 Q2 K0.1 A0"},
        {"whole depth", false, 0.1f, 0.02f, 0, 0.0595f, 0, 3, 0.0198f, "G33 X-0.0595 Z1 Q3 K0.1 A0",
         "G33 X-0.0595 Z1 Q3 K0.1 A0"},
        {"passes within the cut", false, 0.1f, 0.03f, 0, 0.01f, 0, 6, 0.01f,
         "G33 X-0.0595 Z1 I0.01 K0.1 A0", "G33 X-0.0595 Z1 Q2 K0.1 A0"},
        {"count within the cut", false, 0.1f, 0.03f, 1, 0, 6, 6, 0.0099f,
         "G33 X-0.0595 Z1 Q6 K0.1 A0", "G33 X-0.0595 Z1 Q2 K0.1 A0"},
        // 0.0504 x 0.59539 is 0.03 to 4 places: the cycle takes a pass as deep as its limit.
        {"depth at the deepest cut", false, 0.0504f, 0.03f, 1, 0, 1, 1, 0.03f,
         "G33 X-0.03 Z1 Q1 K0.0504 A0", "G33 X-0.03 Z1 Q1 K0.0504 A0"},
        {"no deepest cut known", false, 0.1f, 0, 1, 0, 1, 1, 0.0595f, "G33 X-0.0595 Z1 Q1 K0.1 A0",
         "G33 X-0.0595 Z1 Q1 K0.1 A0"},
        // 0.03 inch is 0.762 mm; 1.75 x 0.59539 is 1.0419.
        {"millimetres", true, 1.75f, 0.03f, 1, 0, 1, 2, 0.521f, "G33 X-1.0419 Z1 Q2 K1.75 A0",
         "G33 X-1.0419 Z1 Q2 K1.75 A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Input in = example();
        in.chasingPass = true;
        in.millimetres = c.millimetres;
        in.lead = c.lead;
        in.maxDepthPerPass = c.deepest;
        in.passesEntered = c.entered;
        in.depthPerPass = c.depthPerPass;
        in.numberOfPasses = c.passes;
        const Plan p = derive(in);
        EXPECT_EQ(p.numberOfPasses, c.planPasses);
        EXPECT_FLOAT_EQ(p.depthPerPass, c.planDepthPerPass);
        const QStringList l = split(GenerateThreadingCommand(in, p));
        EXPECT_EQ(l[4], QString::fromLatin1(c.line));
        EXPECT_EQ(l[7], QString::fromLatin1(c.chasing));
        // The plunge-angle passes and its chasing line likewise.
        in.plungeMode = true;
        const QString sub = GenerateThreadingSubProgram(in, p);
        EXPECT_TRUE(
            sub.contains(QStringLiteral("G25 #SingleThreadPass L%1\r\n").arg(c.planPasses)));
        const QString chasingPasses = QString::fromLatin1(c.chasing).section(' ', 3, 3);
        EXPECT_TRUE(sub.contains(QStringLiteral("K(KV_Lead_Of_Thread) ") + chasingPasses +
                                 QStringLiteral(" A0\r\n")));
    }
}

TEST(ThreadingPlan, StartsOnlyInPlungeModeWithMultistart) {
    Input in = example();
    in.multistartBox = 3;
    in.multiStart = true;
    EXPECT_EQ(derive(in).starts, 1);
    in.plungeMode = true;
    EXPECT_EQ(derive(in).starts, 3);
    in.multiStart = false;
    EXPECT_EQ(derive(in).starts, 1);
}

TEST(ThreadingCommand, WorkedExampleWithItsTaperWord) {
    const Input in = example();
    // Byte for byte as the worked example, with the taper word every G33 line now carries.
    EXPECT_EQ(GenerateThreadingCommand(in, derive(in)),
              QStringLiteral("#THREADINGSUB\r\nG91  /Use Relative Offsets\r\n\r\n/ External 10 TPI "
                             "Threading Command\r\nG33 X-0.0595 Z1 I0.003 K0.1 A0\r\n\r\nM17  "
                             "/Return"));
}

TEST(ThreadingCommand, EveryCycleLineHasAPassWordAndATaperWord) {
    struct Case {
        float depthPerPass;
        int16_t passes;
        int16_t entered;
        float taper;
        float length;
        const char* line;
    };
    const Case cases[] = {
        {0.003f, 0, 0, 0, 1, "G33 X-0.0595 Z1 I0.003 K0.1 A0"},
        {0, 0, 0, 0, 1, "G33 X-0.0595 Z1 Q1 K0.1 A0"},    // no depth: one pass
        {0.1f, 0, 0, 0, 1, "G33 X-0.0595 Z1 Q1 K0.1 A0"}, // deeper than the thread
        {0, 1, 1, 0, 1, "G33 X-0.0595 Z1 Q1 K0.1 A0"},    // one pass given
        {0, 5, 1, 0, 1, "G33 X-0.0595 Z1 Q5 K0.1 A0"},
        {0.003f, 0, 0, 1.78f, 1, "G33 X-0.0595 Z1 I0.003 K0.1 A0.0311"},
        {0.003f, 0, 0, 1.78f, -1, "G33 X-0.0595 Z-1 I0.003 K0.1 A-0.0311"},
        {0.003f, 0, 0, 0, -1, "G33 X-0.0595 Z-1 I0.003 K0.1 A0"},
        // Going into the depth by less than a thousandth over a whole number of times: the cycle
        // would cut that whole number of passes, short of the depth; the plan's count reaches it.
        {0.05945f, 0, 0, 0, 1, "G33 X-0.0595 Z1 Q2 K0.1 A0"},
        {0.01983f, 0, 0, 0, 1, "G33 X-0.0595 Z1 Q4 K0.1 A0"},
        {0.0119f, 0, 0, 0, 1, "G33 X-0.0595 Z1 I0.0119 K0.1 A0"}, // five times exactly
    };
    for (const Case& c : cases) {
        Input in = example();
        in.depthPerPass = c.depthPerPass;
        in.numberOfPasses = c.passes;
        in.passesEntered = c.entered;
        in.taperAngle = c.taper;
        in.length = c.length;
        EXPECT_EQ(split(GenerateThreadingCommand(in, derive(in)))[4], QString::fromLatin1(c.line));
    }
}

TEST(ThreadingCommand, SharpEdgeAndChasingPasses) {
    Input in = example();
    in.sharpEdgePass = true;
    in.chasingPass = true;
    QStringList l = split(GenerateThreadingCommand(in, derive(in)));
    // e = -0.125 x 0.0595 = -0.0074, less 0.05.
    EXPECT_EQ(l.mid(5), (QStringList{"", "/ Sharp Edge Breaker Pass", "G1 X-0.0574", "G1 Z1",
                                     "G0 X0.0574", "G0 Z-1", "", "/ Thread Chasing Cleanup Pass",
                                     "G33 X-0.0595 Z1 Q1 K0.1 A0", "", "M17  /Return"}));
    in.internal = true;
    in.millimetres = true;
    in.threadsPerUnitText = QStringLiteral("0.5");
    l = split(GenerateThreadingCommand(in, derive(in)));
    EXPECT_EQ(l[3], QStringLiteral("/ Internal 0.5 TPI Threading Command"));
    // Internal: e = 0.125 x 0.0541 = 0.0068, less 1.27 in millimetres.
    EXPECT_EQ(l[7], QStringLiteral("G1 X-1.2632"));
}

TEST(ThreadingSubProgram, PlungeAngleForm) {
    Input in = example();
    in.plungeMode = true;
    in.maxDepthPerPass = 0.03f;
    const QString text = GenerateThreadingSubProgram(in, derive(in));
    EXPECT_TRUE(text.endsWith(QStringLiteral("M17  /Return\r\n")));
    const QStringList l = split(text);
    const QStringList expected{
        "#THREADINGSUB",
        "G91  /Use Relative Offsets",
        "",
        "/ Setup Initial Parameters (adjustable as necessary)",
        "G28 (KV_Length_Of_Thread) = 1  / Z Parameter",
        // 20 passes of 0.003 would cut 0.06: they share the depth of 0.0595, rounded up in the
        // last digit the single-precision sum needs.
        "G28 (KV_Depth_Per_Pass) = -0.002975001  / I Parameter",
        "G28 (KV_Width_Per_Pass) = 0.001649   / Z offset per pass",
        "G28 (KV_Lead_Of_Thread) = 0.1   / K Parameter",
        "G28 (KV_Loop_Counter) = 0",
        "",
        "/ Call the Single-Thread subroutine ",
        "G25 #SingleThreadPass L20",
        "",
        "/ Return to starting position before the incremental offsets. ",
        "G00 X[-1 * (KV_Depth_Per_Pass)* (KV_Loop_Counter)]",
        "G00 Z[-1 * (KV_Width_Per_Pass)* (KV_Loop_Counter)]",
        "",
        "M17",
        "",
        "/ TPI Threading Command using 29 deg incremental passes.",
        "#SingleThreadPass",
        "",
        // Once the start has come within 0.01 of the surface, out by as much and that much
        // deeper, in cuts the machine takes, and back in.
        "/ Keep the return clear of the crests cut so far",
        "G28 (KV_Retract) = [ABS[(KV_Depth_Per_Pass) * (KV_Loop_Counter)] - 0.04]",
        "G28 (KV_Retract) = [[(KV_Retract) + ABS[(KV_Retract)]] \\ 2]",
        "G28 (KV_Pass_Depth) = [(KV_Depth_Per_Pass) - (KV_Retract)]",
        "G28 (KV_Pass_Cuts) = [0 - INT[-1 * ABS[(KV_Pass_Depth)] \\ 0.03]]",
        "G00 X(KV_Retract)",
        "G33 X(KV_Pass_Depth) Z(KV_Length_Of_Thread) I[(KV_Pass_Depth) \\ (KV_Pass_Cuts)] "
        "K(KV_Lead_Of_Thread) Q1 A0",
        "G00 X[-1 * (KV_Retract)]",
        "G00 X(KV_Depth_Per_Pass) Z(KV_Width_Per_Pass)",
        "G28 (KV_Loop_Counter) = [(KV_Loop_Counter) + 1]",
        "",
        "M17  /Return",
        ""};
    EXPECT_EQ(l, expected) << text.toStdString();
}

TEST(ThreadingSubProgram, MultiStartAndNegativeLength) {
    Input in = example();
    in.plungeMode = true;
    in.multiStart = true;
    in.multistartBox = 3;
    in.length = -1;
    const QString text = GenerateThreadingSubProgram(in, derive(in));
    EXPECT_TRUE(text.contains(QStringLiteral("G28 (KV_Multi_Start_Threads) = 3\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("G28 (KV_Width_Per_Pass) = -0.001649")));
    EXPECT_EQ(text.count(QStringLiteral("G01 Z[(KV_Lead_Of_Thread) \\ (KV_Multi_Start_Threads)]")),
              2);
    // Every start is cut from the start moved out, and the tool comes back in after the last.
    EXPECT_TRUE(text.contains(
        QStringLiteral("G01 Z[ [-1 * [(KV_Multi_Start_Threads) - 1] * (KV_Lead_Of_Thread)] \\ "
                       "(KV_Multi_Start_Threads)]\r\n\r\nG00 X[-1 * (KV_Retract)]\r\n"
                       "G00 X(KV_Depth_Per_Pass)")));
    EXPECT_EQ(text.count(QStringLiteral("G33 X(KV_Pass_Depth) ")), 3);
    // Without a known limit each pass is one cut; an internal thread moves out toward the axis.
    in.internal = true;
    const QStringList l = split(GenerateThreadingSubProgram(in, derive(in)));
    const qsizetype at = l.indexOf(QStringLiteral("#SingleThreadPass"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(l.mid(at + 5, 3),
              (QStringList{"G28 (KV_Pass_Depth) = [(KV_Depth_Per_Pass) + (KV_Retract)]",
                           "G00 X[-1 * (KV_Retract)]",
                           "G33 X(KV_Pass_Depth) Z(KV_Length_Of_Thread) I(KV_Pass_Depth) "
                           "K(KV_Lead_Of_Thread) Q1 A0"}));
    const QString backIn = QStringLiteral("G00 X(KV_Retract)\r\nG00 X(KV_Depth_Per_Pass)");
    EXPECT_FALSE(text.contains(backIn));
    EXPECT_TRUE(l.join(QStringLiteral("\r\n")).contains(backIn));
}

// A taper entered with the plunge-angle form: every pass, the chasing pass and the sharp-edge
// pass run along it, and every step along the thread rises with it (the engine runs of
// WizardProgramsRunTest and the property test judge where the tool goes).
TEST(ThreadingSubProgram, TaperedPlungeAngleForm) {
    Input in = example();
    in.plungeMode = true;
    in.taperAngle = 1.78f;
    in.multiStart = true;
    in.multistartBox = 2;
    in.sharpEdgePass = true;
    in.chasingPass = true;
    const QString text = GenerateThreadingSubProgram(in, derive(in));
    EXPECT_FALSE(text.contains(QStringLiteral(" A0"))) << text.toStdString();
    const QStringList l = split(text);
    for (const char* line :
         {"G28 (KV_Taper_Of_Thread) = 0.0311   / A Parameter",
          "G28 (KV_Taper_Per_Pass) = [[(KV_Width_Per_Pass) * (KV_Taper_Of_Thread)] \\ "
          "(KV_Length_Of_Thread)]",
          "G00 X[-1 * [(KV_Depth_Per_Pass) + (KV_Taper_Per_Pass)]* (KV_Loop_Counter)]",
          "G1 X0.0311 Z1", "G0 X-0.0311 Z-1",
          "G33 X-0.0595 Z(KV_Length_Of_Thread) K(KV_Lead_Of_Thread) Q1 A(KV_Taper_Of_Thread)",
          "G01 X[[ [-1 * (KV_Lead_Of_Thread)] \\ (KV_Multi_Start_Threads)] * "
          "(KV_Taper_Of_Thread) \\ (KV_Length_Of_Thread)] Z[ [-1 * (KV_Lead_Of_Thread)] \\ "
          "(KV_Multi_Start_Threads)]",
          "G00 X[(KV_Depth_Per_Pass) + (KV_Taper_Per_Pass)] Z(KV_Width_Per_Pass)"})
        EXPECT_TRUE(l.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral(" Q1 A(KV_Taper_Of_Thread)")), 3); // chasing, two starts
}

TEST(ThreadingPreview, BlankAndCrests) {
    PreviewPicture p(QSizeF(2300, 1300));
    drawPreview(p, 1, 0.5f, 0.25f, true);
    // The blank's four edges, then one crest per lead.
    ASSERT_EQ(p.lines().size(), 8u);
    // Scale: |0.5 / 1000| = |1 / 2000|, so the width decides: 2000 twips an inch.
    EXPECT_EQ(p.lines()[0].from, QPointF(150, 1300 - 150));
    EXPECT_EQ(p.lines()[0].to, QPointF(2150, 1300 - 150));
    EXPECT_EQ(p.lines()[4].from, QPointF(150, 1300 - (0.5 * 2000 + 150)));
    EXPECT_EQ(p.lines()[4].to, QPointF(0.125 * 2000 + 150, 1300 - 150));

    PreviewPicture back(QSizeF(2300, 1300));
    drawPreview(back, -1, 0.5f, 0.25f, true);
    // A negative length is shifted right by its length, so it stays in view.
    EXPECT_EQ(back.lines()[0].from, QPointF(2150, 1300 - 150));
}

TEST(ThreadingEntries, ReciprocalText) {
    EXPECT_EQ(reciprocalText(20), QStringLiteral("0.05"));
    EXPECT_EQ(reciprocalText(0.076923), QStringLiteral("13"));
    EXPECT_EQ(reciprocalText(0), QString());
    EXPECT_EQ(reciprocalText(-3), QString());
}

} // namespace
