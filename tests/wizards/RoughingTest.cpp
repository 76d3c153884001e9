#include "wizards/Roughing.h"
#include "TestDoubles.h"
#include "wizards/PreviewPicture.h"

#include <gtest/gtest.h>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace roughing;

QString lines(const QStringList& l) {
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The external taper from (X 0.25, Z 0) to (X 0.5, Z -0.5): depth 0.1, clearance 0.01, feeds
// 5 and 2.
Request taper() {
    Request r;
    r.startX = 0.25f;
    r.startZ = 0;
    r.endX = 0.5f;
    r.endZ = -0.5f;
    r.geometry = ComputeTaperLengthAngle(r.startX, r.startZ, r.endX, r.endZ);
    r.depthPerPass = 0.1f;
    r.clearance = 0.01f;
    r.feedRough = 5;
    r.feedFinish = 2;
    return r;
}

Request outsideConvexArc(ScriptedPrompts& prompts) {
    Request r;
    r.arc = true;
    r.convex = true;
    r.startX = 0;
    r.startZ = 0;
    r.endX = 0.5f;
    r.endZ = -0.5f;
    r.arcRadius = 0.5f;
    r.geometry =
        ComputeArcLengthAngle(r.startX, r.startZ, r.endX, r.endZ, r.arcRadius, true, true, prompts);
    r.depthPerPass = 0.1f;
    r.clearance = 0.01f;
    r.feedRough = 5;
    r.feedFinish = 2;
    return r;
}

QString generate(const Request& r, ScriptedPrompts& prompts) {
    PreviewPicture preview;
    return GenerateRoughingGCode(r, preview, prompts).program;
}

TEST(RoughingGeometry, TaperLengthAndAngle) {
    struct Case {
        float sx, sz, ex, ez, length, angle;
    };
    for (const Case& c :
         {Case{0.25f, 0, 0.5f, -0.5f, 0.559f, 26.56f}, Case{0.5f, 0, 0.25f, -0.5f, 0.559f, -26.56f},
          Case{0.25f, 0, 0.25f, -1, 1, 0}, Case{0.25f, 0, 0.5f, 0, 0.25f, 90}}) {
        const Geometry g = ComputeTaperLengthAngle(c.sx, c.sz, c.ex, c.ez);
        EXPECT_FLOAT_EQ(g.length, c.length);
        EXPECT_FLOAT_EQ(g.angle, c.angle) << c.sx << " " << c.ex << " " << c.ez;
    }
}

TEST(RoughingGeometry, ArcCentreSweepAndLengthFollowSideAndType) {
    ScriptedPrompts prompts;
    const Geometry convex = ComputeArcLengthAngle(0, 0, 0.5f, -0.5f, 0.5f, true, true, prompts);
    EXPECT_EQ(convex.status, Good);
    EXPECT_NEAR(convex.centreX, 0, 1e-6);
    EXPECT_FLOAT_EQ(convex.centreZ, -0.5f);
    EXPECT_FLOAT_EQ(convex.angle, 90);
    EXPECT_FLOAT_EQ(convex.length, 0.7854f);
    // Concave outside takes the other centre, the one with the larger X.
    const Geometry concave = ComputeArcLengthAngle(0, 0, 0.5f, -0.5f, 0.5f, true, false, prompts);
    EXPECT_FLOAT_EQ(concave.centreX, 0.5f);
    EXPECT_NEAR(concave.centreZ, 0, 1e-6);
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST(RoughingGeometry, TooSmallARadiusNamesTheSmallestThatFits) {
    ScriptedPrompts prompts;
    const Geometry g = ComputeArcLengthAngle(0, 0, 0.5f, -0.5f, 0.2f, true, true, prompts);
    EXPECT_EQ(g.status, RadiusTooSmall);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text,
              QStringLiteral("The Arc Radius entered is too small.\r\nThe minimum value for the "
                             "endpoints entered is 0.3536."));
    EXPECT_EQ(prompts.boxes[0].title, QStringLiteral("Taper & Arc Roughing"));
    EXPECT_EQ(prompts.boxes[0].buttons, MsgButtons::OkCancel);
}

TEST(RoughingGeometry, PointAnglesAndArcDirection) {
    EXPECT_FLOAT_EQ(GetPointAngle(0, 0, 1, 0), 0);
    EXPECT_FLOAT_EQ(GetPointAngle(0, 0, 0, 1), 90);
    EXPECT_FLOAT_EQ(GetPointAngle(0, 0, -1, 0), 180);
    EXPECT_FLOAT_EQ(GetPointAngle(0, 0, 0, -1), 270);
    EXPECT_EQ(GetArcDirection(1, 0, 0, 1, 0, 0), QStringLiteral("G3"));
    EXPECT_EQ(GetArcDirection(0, 1, 1, 0, 0, 0), QStringLiteral("G2"));
    EXPECT_EQ(GetArcDirection(0, -1, 1, 0, 0, 0), QStringLiteral("G3"));
    EXPECT_FLOAT_EQ(NormalizeAngle(190, false), -170);
    EXPECT_FLOAT_EQ(NormalizeAngle(-190, false), 170);
}

TEST(RoughingProgram, GoldenTexts) {
    ScriptedPrompts prompts;
    const QStringList head{"G90    /Absolute Mode", "G75    /Multiple Quadrant Mode"};
    struct Case {
        const char* name;
        Request request;
        QStringList expected;
    };
    Request bidirectional = taper();
    bidirectional.bidirectional = true;
    Request extended = taper();
    extended.extendCuts = true;
    extended.extendZ = 0.05f;
    const std::vector<Case> cases{
        {"unidirectional taper", taper(),
         QStringList{"/ External 26.56 degree taper with Unidirectional Roughing."} + head +
             QStringList{"G0 X0.5 Z0  / Move to initial cutting position",
                         "",
                         "G1 X0.4  F50",
                         "G1 Z-0.28",
                         "G0 X0.42",
                         "G0 Z0",
                         "G1 X0.3",
                         "G1 Z-0.08",
                         "G0 X0.32",
                         "G0 Z0",
                         "",
                         "/ Perform first finishing pass",
                         "G1 X0.26",
                         "G1 X0.5 Z-0.48",
                         "",
                         "/ Perform final pass",
                         "G1 X0.5 Z0",
                         "G1 X0.25",
                         "G1 X0.5 Z-0.5  F20",
                         "",
                         "/ Return Tool to Start",
                         "M25"}},
        {"bidirectional taper", bidirectional,
         QStringList{"/ External 26.56 degree taper with Bidirectional Roughing."} + head +
             QStringList{"G0 X0.5 Z0  / Move to initial cutting position", "", "G1 X0.4  F50",
                         "G1 Z-0.28", "G0 X0.42", "G0 Z-0.08", "G1 X0.3", "G1 Z0", "",
                         "/ Perform first finishing pass", "G1 X0.26", "G1 X0.5 Z-0.48", "",
                         "/ Perform final pass", "G1 Z-0.5", "G1 X0.25 Z0  F20", "",
                         "/ Return Tool to Start", "M25"}},
        {"extended taper", extended,
         QStringList{"/ External 26.56 degree taper with Unidirectional Roughing."} + head +
             QStringList{"G0 X0.5 Z0.05  / Move to initial cutting position",
                         "",
                         "G1 X0.4  F50",
                         "G1 Z-0.28",
                         "G0 X0.42",
                         "G0 Z0.05",
                         "G1 X0.3",
                         "G1 Z-0.08",
                         "G0 X0.32",
                         "G0 Z0.05",
                         "",
                         "/ Perform first finishing pass",
                         "G1 X0.26",
                         "G1 Z0",
                         "G1 X0.5 Z-0.48",
                         "",
                         "/ Perform final pass",
                         "G1 X0.5 Z0",
                         "G1 X0.25",
                         "G1 X0.5 Z-0.5  F20",
                         "",
                         "/ Return Tool to Start",
                         "M25"}},
        {"outside convex arc", outsideConvexArc(prompts),
         QStringList{"/ Outside 90 degree arc with Unidirectional Roughing."} + head +
             QStringList{"G0 X0.5 Z0  / Move to initial cutting position",
                         "",
                         "G1 X0.4  F50",
                         "G1 Z-0.194",
                         "G0 X0.42",
                         "G0 Z0",
                         "G1 X0.3",
                         "G1 Z-0.092",
                         "G0 X0.32",
                         "G0 Z0",
                         "G1 X0.2",
                         "G1 Z-0.0326",
                         "G0 X0.22",
                         "G0 Z0",
                         "G1 X0.1",
                         "G1 Z-0.0003",
                         "G0 X0.12",
                         "G0 Z0",
                         "",
                         "/ Perform first finishing pass",
                         "G1 Z0",
                         "G1 X0",
                         "G3 X0.5 Z-0.5 R0.5  F20",
                         "",
                         "/ Return Tool to Start",
                         "M25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate(c.request, prompts), lines(c.expected));
    }
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST(RoughingProgram, FinalPassWhenTheStartIsTheRoughingEnd) {
    ScriptedPrompts prompts;
    Request r = taper();
    std::swap(r.startX, r.endX); // from X 0.5 at Z 0 down to X 0.25 at Z -0.5
    r.geometry = ComputeTaperLengthAngle(r.startX, r.startZ, r.endX, r.endZ);
    QString text = generate(r, prompts);
    EXPECT_TRUE(text.startsWith(QStringLiteral("/ External -26.56 degree taper")));
    EXPECT_TRUE(text.contains(QStringLiteral("G0 X0.5 Z-0.5  / Move to initial cutting position")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "/ Perform final pass\r\nG1 X0.5 Z-0.5\r\nG1 X0.25\r\nG1 X0.5 Z0  F20\r\n")));
    r.bidirectional = true;
    text = generate(r, prompts);
    EXPECT_TRUE(
        text.contains(QStringLiteral("/ Perform final pass\r\nG1 Z0\r\nG1 X0.25 Z-0.5  F20\r\n")));
}

TEST(RoughingProgram, NoRoughingLevelWhenTheSpanIsWithinOneDepth) {
    ScriptedPrompts prompts;
    Request r = taper();
    r.depthPerPass = 0.3f;
    const QString text = generate(r, prompts);
    EXPECT_TRUE(text.contains(QStringLiteral(
        "  / Move to initial cutting position\r\n\r\n\r\n/ Perform first finishing pass")));
    EXPECT_FALSE(text.contains(QStringLiteral("F50")));
}

// A taper whose X span is no more than the finishing clearance: its clearance line meets the
// stock's X only far beyond the face (837 mm for the first case), so the first finishing pass
// stays on the stock's X within the profile's Z range. Every Z the program moves to, from its
// initial cutting position to the return, stays within that range and the clearance.
TEST(RoughingProgram, TapersNarrowerThanTheClearanceStayWithinTheirZRange) {
    struct Case {
        const char* name;
        bool millimetres, external, bidirectional;
        float sx, sz, ex, ez, depth, clearance;
        const char* firstFinishEnd;
    };
    const Case cases[] = {
        {"mm, 0.02 over 60", true, true, true, 15, 0, 15.02f, -60, 0.8f, 0.3f,
         "G1 X15.02 Z0\r\n"},
        {"inch, 0.001 over 2", false, true, false, 0.5f, 0, 0.501f, -2, 0.02f, 0.01f,
         "G1 X0.501 Z0\r\n"},
        {"inch, 0.001 over 2, bidirectional", false, true, true, 0.5f, 0, 0.501f, -2, 0.02f, 0.01f,
         "G1 X0.501 Z0\r\n"},
        {"inch, internal", false, false, false, 0.501f, 0, 0.5f, -2, 0.02f, 0.01f,
         "G1 X0.5 Z0\r\n"},
        {"inch, a thousandth of a degree", false, true, false, 0.5f, 0, 0.500175f, -10, 0.01f,
         0.003f, "G1 X0.500175 Z0\r\n"},
        {"mm, a thousandth of a degree", true, true, true, 0.5f, 0, 0.500175f, -10, 0.2f, 0.08f,
         "G1 X0.500175 Z0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        Request r = taper();
        r.millimetres = c.millimetres;
        r.external = c.external;
        r.bidirectional = c.bidirectional;
        r.startX = c.sx;
        r.startZ = c.sz;
        r.endX = c.ex;
        r.endZ = c.ez;
        r.depthPerPass = c.depth;
        r.clearance = c.clearance;
        r.geometry = ComputeTaperLengthAngle(r.startX, r.startZ, r.endX, r.endZ);
        const QString text = generate(r, prompts);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(prompts.boxes.empty());
        const QStringList l = text.split(QStringLiteral("\r\n"));
        const int finishing = l.indexOf(QStringLiteral("/ Perform first finishing pass"));
        ASSERT_GE(finishing, 0);
        EXPECT_TRUE(text.contains(QLatin1String("/ Perform first finishing pass\r\n")));
        const QString pass = l.mid(finishing).join(QStringLiteral("\r\n"));
        EXPECT_TRUE(pass.contains(QLatin1String(c.firstFinishEnd))) << text.toStdString();
        const double lo = std::min(c.sz, c.ez) - double(c.clearance);
        const double hi = std::max(c.sz, c.ez) + double(c.clearance);
        bool started = false;
        for (const QString& line : l) {
            started = started || line.contains(QLatin1String("Move to initial cutting position"));
            if (!started || line.startsWith(QLatin1String("M25")))
                continue;
            for (const QString& word :
                 line.section(QLatin1Char('/'), 0, 0).split(QLatin1Char(' '))) {
                if (!word.startsWith(QLatin1Char('Z')))
                    continue;
                const double z = word.mid(1).toDouble();
                EXPECT_TRUE(z >= lo - 1e-6 && z <= hi + 1e-6)
                    << line.toStdString() << " leaves Z " << lo << " to " << hi;
            }
        }
    }
}

TEST(RoughingProgram, FeedWordsFollowTheProgramUnits) {
    ScriptedPrompts prompts;
    Request r = taper();
    r.feedRough = 0;
    EXPECT_TRUE(generate(r, prompts).contains(QStringLiteral("\r\nG1 X0.4\r\n")));
    // Millimetres: the interpreter reads F as millimetres a minute, so the feed goes in as it is.
    r.feedRough = 150;
    r.feedFinish = 62.5f;
    r.millimetres = true;
    const QString mm = generate(r, prompts);
    EXPECT_TRUE(mm.contains(QStringLiteral("G1 X0.4  F150\r\n")));
    EXPECT_TRUE(mm.contains(QStringLiteral("G1 X0.5 Z-0.5  F62.5\r\n")));
    EXPECT_EQ(feedWord(5, false), QStringLiteral("  F50"));
    EXPECT_EQ(feedWord(0.25f, false), QStringLiteral("  F2")); // 2.5 goes to the even 2
    EXPECT_EQ(feedWord(0, true), QString());
}

TEST(RoughingProgram, ACylinderOrAFaceIsRefusedWithAMessage) {
    for (bool face : {false, true}) {
        ScriptedPrompts prompts;
        Request r = taper();
        if (face)
            r.endZ = r.startZ;
        else
            r.endX = r.startX;
        PreviewPicture preview;
        const Result result = GenerateRoughingGCode(r, preview, prompts);
        EXPECT_TRUE(result.program.isEmpty());
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_TRUE(prompts.boxes[0].text.contains(face ? QStringLiteral("face")
                                                        : QStringLiteral("cylinder")));
        EXPECT_EQ(prompts.boxes[0].title, QStringLiteral("Taper & Arc Roughing"));
    }
}

TEST(RoughingProgram, AnExtensionOnTheWrongSideIsGivenUpOnce) {
    ScriptedPrompts prompts;
    Request r = taper();
    r.extendCuts = true;
    r.extendZ = -0.05f; // inside the cut, which runs from Z 0 towards -0.5
    PreviewPicture preview;
    const Result result = GenerateRoughingGCode(r, preview, prompts);
    EXPECT_TRUE(result.extensionCleared);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text,
              QStringLiteral("The value entered for 'Extend Cuts (Z-Axis)' is on the wrong side of "
                             "the cut.  For this roughing cut, the Z-Axis will back out to the "
                             "start of the cut."));
    EXPECT_EQ(result.program, generate(taper(), prompts));
}

// An arc from the cases: the geometry as the dialog computes it, then the program.
Request arcRequest(bool external, bool convex, float sx, float sz, float ex, float ez, float radius,
                   float depth, float clearance, ScriptedPrompts& prompts) {
    Request r;
    r.arc = true;
    r.external = external;
    r.convex = convex;
    r.startX = sx;
    r.startZ = sz;
    r.endX = ex;
    r.endZ = ez;
    r.arcRadius = radius;
    r.geometry = ComputeArcLengthAngle(sx, sz, ex, ez, radius, external, convex, prompts);
    r.depthPerPass = depth;
    r.clearance = clearance;
    return r;
}

// The roughing levels of a program: each "G1 X" with the "G1 Z" that follows it.
std::vector<std::pair<float, float>> levelEnds(const QString& program) {
    std::vector<std::pair<float, float>> ends;
    const QStringList l = program.split(QStringLiteral("\r\n"));
    const int finishing = l.indexOf(QStringLiteral("/ Perform first finishing pass"));
    for (int i = 0; i + 1 < finishing; ++i) {
        if (l[i].startsWith(QLatin1String("G1 X")) && l[i + 1].startsWith(QLatin1String("G1 Z")))
            ends.push_back(
                {l[i].mid(4).section(QLatin1Char(' '), 0, 0).toFloat(), l[i + 1].mid(4).toFloat()});
    }
    return ends;
}

// Inside arcs: the levels stopped past the wall, the clearance taken on the material's side.
// Each level must end on the bore's side of the arc, short of it.
TEST(RoughingProgram, InsideArcLevelsStopShortOfTheWall) {
    for (bool convex : {false, true}) {
        SCOPED_TRACE(convex ? "convex" : "concave");
        ScriptedPrompts prompts;
        const Request r =
            arcRequest(false, convex, 0.4f, 0, 0.2f, -0.5f, 0.6f, 0.05f, 0.02f, prompts);
        const QString program = generate(r, prompts);
        const auto ends = levelEnds(program);
        ASSERT_GE(ends.size(), 3u) << program.toStdString();
        for (const auto& [x, z] : ends) {
            const double fromCentre = std::hypot(x - r.geometry.centreX, z - r.geometry.centreZ);
            // A concave inside arc turns about a centre in the bore, a convex one about a centre
            // in the wall: the level's end lies inside the first's circle, outside the second's.
            const double gap = convex ? fromCentre - r.arcRadius : r.arcRadius - fromCentre;
            EXPECT_GT(gap, 0.001) << "X " << x << " Z " << z;
        }
    }
    // The level: X 0.25 ended at Z -0.4635, 0.012 inch into the wall at X 0.2377.
    ScriptedPrompts prompts;
    const QString concave = generate(
        arcRequest(false, false, 0.4f, 0, 0.2f, -0.5f, 0.6f, 0.05f, 0.02f, prompts), prompts);
    EXPECT_TRUE(concave.contains(QStringLiteral("G1 X0.25\r\nG1 Z-0.4369\r\n")))
        << concave.toStdString();
}

// An arc whose start is its far end: reached over the stock, not through the part; an arc
// rising above both its ends is roughed from its crest.
TEST(RoughingProgram, TheArcStartIsReachedFromOutsideThePart) {
    ScriptedPrompts prompts;
    // The crest (X 0.343) lies between the ends; the approach ran along X 0.32 under it.
    const QString crest = generate(
        arcRequest(true, true, 0.32f, -0.568f, 0.181f, 0, 0.588f, 0.0411f, 0.0043f, prompts),
        prompts);
    EXPECT_TRUE(crest.contains(QStringLiteral("G0 X0.343 Z0  / Move to initial cutting position")))
        << crest.toStdString();
    EXPECT_TRUE(crest.contains(QStringLiteral("/ Perform first finishing pass\r\nG1 X0.35122\r\n"
                                              "G1 Z-0.568\r\nG1 X0.32\r\nG2 X0.181 Z0 R0.588\r\n")))
        << crest.toStdString();
    // The start at the larger X end, roughed from the other: the approach ran along Z at the
    // last level's X (0.27) to the start at Z 0.
    const QString larger = generate(
        arcRequest(true, true, 0.4f, 0, 0.2f, -0.5f, 0.6f, 0.05f, 0.02f, prompts), prompts);
    EXPECT_TRUE(larger.contains(QStringLiteral("/ Perform first finishing pass\r\nG1 X0.4222\r\n"
                                               "G1 Z0\r\nG1 X0.4\r\nG3 X0.2 Z-0.5 R0.6\r\n")))
        << larger.toStdString();
    // Inside, under an arc that dips to X 0.147 between its ends, with a clearance (0.187)
    // deeper than that: the way round stays in the bore, short of the centre line.
    Request dip = arcRequest(false, true, 0.5401f, -1.311f, 0.6536f, -0.1975f, 0.5732f, 0.6393f,
                             0.187f, prompts);
    dip.bidirectional = true;
    const QString inside = generate(dip, prompts);
    EXPECT_TRUE(inside.contains(QStringLiteral("/ Perform first finishing pass\r\nG1 X0.0735\r\n"
                                               "G1 Z-1.311\r\nG1 X0.5401\r\n")))
        << inside.toStdString();
    EXPECT_TRUE(prompts.boxes.empty());
}

// Inside work: in from the wall, out past the face, then the return with Z first; and into a
// bore whose cuts start deep inside, in line with the bore first.
TEST(RoughingProgram, InsideProgramsLeaveTheBoreBeforeTheReturn) {
    struct Case {
        const char* name;
        float sx, ex;
        bool bidirectional;
        const char* approach;
        const char* ending;
    };
    const Case cases[] = {
        // Ends deep at X 0.2: the narrowest part between it and the mouth is itself.
        {"wide mouth", 0.4f, 0.2f, false, "Mode\r\nG0 X0.2 Z0  / Move",
         "/ Return Tool to Start\r\nG0 X0.19\r\nG0 Z0.01\r\nM25 Z X\r\n"},
        // Ends at the mouth.
        {"wide mouth, bidirectional", 0.4f, 0.2f, true, "Mode\r\nG0 X0.2 Z0  / Move",
         "/ Return Tool to Start\r\nG0 X0.39\r\nG0 Z0.01\r\nM25 Z X\r\n"},
        // Cut from the deep end outwards; ends deep at X 0.4 behind a mouth of 0.2.
        {"narrow mouth", 0.2f, 0.4f, true, "\r\nG0 X0.19\r\nG0 X0.2 Z-0.5  / Move",
         "/ Return Tool to Start\r\nG0 X0.19\r\nG0 Z0.01\r\nM25 Z X\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        Request r = taper();
        r.external = false;
        r.startX = c.sx;
        r.endX = c.ex;
        r.depthPerPass = 0.05f;
        r.bidirectional = c.bidirectional;
        r.geometry = ComputeTaperLengthAngle(r.startX, r.startZ, r.endX, r.endZ);
        const QString text = generate(r, prompts);
        EXPECT_TRUE(text.contains(QLatin1String(c.approach))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QLatin1String(c.ending))) << text.toStdString();
    }
}

TEST(RoughingProgram, ProfilesOnOrBelowTheCentreLineAreRefused) {
    struct Case {
        const char* name;
        Request request;
        const char* message;
    };
    ScriptedPrompts geometry;
    Request negative = taper();
    negative.startX = -0.1f; // a negative diameter passes the dialog's checks
    Request solid = taper();
    solid.external = false;
    solid.startX = 0;
    const Case cases[] = {
        {"outside concave arc dipping across the axis",
         arcRequest(true, false, 0.147f, 0, 0.233f, -1.251f, 0.823f, 0.05f, 0.005f, geometry),
         "The profile reaches X -0.1011 at Z -0.5889, on or below the centre line (X 0): the "
         "part would be cut through there.\r\nCheck the diameters, the arc radius and the type "
         "of arc."},
        {"outside taper from a negative X", negative,
         "The profile reaches X -0.1 at Z 0, on or below the centre line (X 0): the part would be "
         "cut through there.\r\nCheck the diameters."},
        {"inside taper from the axis", solid,
         "The inside profile reaches X 0 at Z 0, on or below the centre line (X 0): there is no "
         "bore there for the tool.\r\nCheck the diameters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        PreviewPicture preview;
        const Result result = GenerateRoughingGCode(c.request, preview, prompts);
        EXPECT_TRUE(result.program.isEmpty());
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].text, QLatin1String(c.message));
        EXPECT_EQ(prompts.boxes[0].title, QStringLiteral("Taper & Arc Roughing"));
    }
}

// Roughing levels run along Z from the profile's end: beside a convex arc that bulges back along
// Z beyond an end they went through the bulge (0.054 inch deep in the first case). A concave arc
// that turns back is an undercut the levels stop short of, and a quarter dome whose end lies on
// the circle's extreme is no bulge.
TEST(RoughingProgram, ConvexArcsThatBulgeBackAlongZAreRefused) {
    struct Case {
        const char* name;
        Request request;
        const char* message; // none: a program
    };
    ScriptedPrompts geometry;
    const Case cases[] = {
        {"outside, beyond the deeper end",
         arcRequest(true, true, 0.115f, -0.2152f, 0.8677f, 0, 0.4231f, 0.0803f, 0.0703f, geometry),
         "The arc reaches Z -0.3763 at X 0.4472, beyond both its ends: it bulges back along Z "
         "there, and the roughing cuts, which run along Z, would cut through it.\r\nCheck the "
         "diameters, the arc radius and the type of arc."},
        {"inside, towards the mouth",
         arcRequest(false, true, 1.1274f, -0.1492f, 1.0033f, -0.2434f, 0.0785f, 0.0093f, 0.0092f,
                    geometry),
         "The arc reaches Z -0.1255 at X 1.0712, beyond both its ends: it bulges back along Z "
         "there, and the roughing cuts, which run along Z, would cut through it.\r\nCheck the "
         "diameters, the arc radius and the type of arc."},
        {"outside concave undercut",
         arcRequest(true, false, 0.2f, 0, 0.5f, -0.3f, 0.25f, 0.05f, 0.005f, geometry), nullptr},
        {"quarter dome", outsideConvexArc(geometry), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        PreviewPicture preview;
        const Result result = GenerateRoughingGCode(c.request, preview, prompts);
        if (!c.message) {
            EXPECT_FALSE(result.program.isEmpty());
            EXPECT_TRUE(prompts.boxes.empty());
            continue;
        }
        EXPECT_TRUE(result.program.isEmpty());
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].text.toStdString(), c.message);
        EXPECT_EQ(prompts.boxes[0].title, QStringLiteral("Taper & Arc Roughing"));
    }
}

// A retract below 0.1 inch with seven significant digits (0.3624 - 0.2928) was written as
// "6.959999E-02", which the interpreter took for X 6.959999.
TEST(RoughingProgram, NumbersAreWrittenWithoutAnExponent) {
    ScriptedPrompts prompts;
    Request r = taper();
    r.external = false;
    r.startX = 0.8038f;
    r.startZ = -0.0542f;
    r.endX = 0.0653f;
    r.endZ = 0;
    r.depthPerPass = 0.2971f;
    r.clearance = 0.2928f;
    r.geometry = ComputeTaperLengthAngle(r.startX, r.startZ, r.endX, r.endZ);
    const QString text = generate(r, prompts);
    EXPECT_TRUE(
        text.contains(QStringLiteral("G1 X0.3624  F50\r\nG1 Z-0.0433\r\nG0 X0.06959999\r\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('E'))) << text.toStdString();
}

TEST(RoughingPreview, AxesProfileMovesAndArc) {
    ScriptedPrompts prompts;
    PreviewPicture preview(QSizeF(3300, 2300));
    GenerateRoughingGCode(taper(), preview, prompts);
    const auto& l = preview.lines();
    ASSERT_GE(l.size(), 3u);
    // Scale: W 0.5 and H 0.25 in a 3000 x 2000 frame gives 6000 twips an inch. The spindle axis
    // (X 0) lies 0.5 inch below the larger X.
    EXPECT_EQ(l[0].colour, qRgb(255, 0, 0));
    EXPECT_DOUBLE_EQ(l[0].from.y(), 2300 - (0.5 * 6000 + 150));
    // The profile in black from the start (Z 0, X 0.25) to the end (Z -0.5, X 0.5).
    EXPECT_EQ(l[2].colour, qRgb(0, 0, 0));
    EXPECT_EQ(l[2].from, QPointF(0.5 * 6000 + 150, 2300 - (0.25 * 6000 + 150)));
    EXPECT_EQ(l[2].to, QPointF(150, 2300 - 150));
    // The first roughing move is a feed (solid), its retract a rapid (dotted).
    EXPECT_FALSE(l[3].dotted);
    EXPECT_TRUE(l[5].dotted);

    PreviewPicture arcPreview;
    GenerateRoughingGCode(outsideConvexArc(prompts), arcPreview, prompts);
    ASSERT_EQ(arcPreview.arcs().size(), 1u);
    // G3 runs on the screen from the end's angle (straight down, 270) to the start's (0).
    EXPECT_NEAR(arcPreview.arcs()[0].startAngle, 3 * M_PI / 2, 1e-4);
    EXPECT_NEAR(arcPreview.arcs()[0].endAngle, 0, 1e-4);
}

TEST(RoughingPreview, ArrowsOnlyWhenAskedAndLongEnough) {
    ScriptedPrompts prompts;
    PreviewPicture plain(QSizeF(3300, 2300)), arrows(QSizeF(3300, 2300));
    Request r = taper();
    GenerateRoughingGCode(r, plain, prompts);
    r.arrows = true;
    GenerateRoughingGCode(r, arrows, prompts);
    EXPECT_GT(arrows.lines().size(), plain.lines().size());
}

} // namespace
