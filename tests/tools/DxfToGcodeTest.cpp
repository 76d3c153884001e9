#include "tools/DxfToGcode.h"
#include "DxfFixtures.h"
#include "tools/DxfReader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

DxfDrawing read(const char* fixture) {
    DxfReadResult r = readDxfFile(dxfFixture(fixture));
    EXPECT_TRUE(r.drawing.has_value()) << fixture << ": " << r.problem.toStdString();
    return r.drawing.value_or(DxfDrawing{});
}

const DxfCutSettings kToolAt4And1{4.0f, 1.0f, 100};

DxfEntity line(double x0, double y0, double x1, double y1) {
    DxfEntity e;
    e.type = "LINE";
    e.kind = DxfEntity::Kind::Line;
    e.p0 = {x0, y0};
    e.p1 = {x1, y1};
    return e;
}

DxfEntity arc(double cx, double cy, double r, double a1, double a2) {
    DxfEntity e;
    e.type = "ARC";
    e.kind = DxfEntity::Kind::Arc;
    e.p0 = {cx, cy};
    e.radius = r;
    e.startAngle = a1;
    e.endAngle = a2;
    return e;
}

DxfEntity polyline(std::vector<DxfVertex> v, int flags, const char* type = "LWPOLYLINE") {
    DxfEntity e;
    e.type = type;
    e.kind = DxfEntity::Kind::Polyline;
    e.vertices = std::move(v);
    e.flags = flags;
    return e;
}

DxfEntity other(const char* type) {
    DxfEntity e;
    e.type = type;
    return e;
}

// The lines between the G92 line and the trailer.
QStringList body(const DxfProgram& p) {
    QStringList lines = QString::fromLatin1(p.text).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last CR LF
    qsizetype g92 = 0;
    while (g92 < lines.size() && !lines[g92].startsWith(QLatin1String("G92 ")))
        ++g92;
    return lines.mid(g92 + 1, lines.size() - g92 - 4);
}

QStringList bodyOf(std::vector<DxfEntity> entities, DxfCutSettings s = kToolAt4And1) {
    DxfDrawing d;
    d.entities = std::move(entities);
    return body(convertDxfToGcode(d, s));
}

TEST(DxfToGcode, TheWorkedExampleComesOutByteForByte) {
    DxfDrawing drawing = read("worked_example.dxf");
    // The drawing says it is in inches, so the program says so after G90.
    DxfProgram p = convertDxfToGcode(drawing, kToolAt4And1);
    EXPECT_EQ(p.text, programText(withHeaderAndTrailer(
                          "G92 Z4. X1.", {"G0 Z3.0 X0.5", "G1 Z1.0 F 100"}, kInchUnitsLine)));
    EXPECT_TRUE(p.unconverted.isEmpty());
    // A drawing that does not say: no units line.
    drawing.units = DxfUnits::Unknown;
    p = convertDxfToGcode(drawing, kToolAt4And1);
    EXPECT_EQ(p.text, programText({"G90   /-- Absolute Programming Mode",
                                   "G75   /-- Multiple Quadrant Arc Mode", "M3", "G92 Z4. X1.",
                                   "G0 Z3.0 X0.5", "G1 Z1.0 F 100", "M5   /-- Stop Spindle",
                                   "M25  /-- Return Tool to Start", "M2   /-- End of Program"}));
}

// A drawing in metres is cut in millimetres: its 50 mm line as 50, its arc of 10 mm radius
// with its centre offsets in millimetres; the numbers go through the same patterns as any
// (five decimals at most, rounded), and the list names the unit the lengths came in.
TEST(DxfToGcode, ADrawingInAnotherLengthUnitIsCutScaled) {
    DxfProgram p = convertDxfToGcode(read("metres.dxf"), kToolAt4And1);
    EXPECT_EQ(p.text,
              programText(withHeaderAndTrailer(
                  "G92 Z4. X1.",
                  {"G0 Z0.0 X0.0", "G1 Z-50.0 F 100", "G0 Z-60. X-10.", "G2 Z-70. X0. I10. K0."},
                  QStringLiteral("G71   /-- Millimetre Units"))));
    EXPECT_TRUE(p.unconverted.isEmpty()) << p.unconverted.toStdString();
    EXPECT_EQ(p.unitNote, QStringLiteral("The drawing's lengths are in metres; they were "
                                         "converted to millimetres."));
    EXPECT_FLOAT_EQ(p.pathZMin, -70);
    EXPECT_FLOAT_EQ(p.pathXMin, -10);

    struct Case {
        double scale;
        const char* name;
        DxfUnits units;
        std::vector<DxfEntity> entities;
        QStringList body;
        const char* note;
    };
    const Case cases[] = {
        {12,
         "feet",
         DxfUnits::Inch,
         {line(0.123456, -0.5, 1, -0.5), polyline({{0, 0, 0}, {0.25, -0.0000011, 1}}, 0)},
         {"G0 Z1.48147 X6.0", "G1 Z12.0 F 100", "G0 Z0.0 X0.0", "G1 Z3.0 X0.00001"},
         "The drawing's lengths are in feet; they were converted to inches."},
        {1e-3,
         "microns",
         DxfUnits::Millimetre,
         {arc(0, 0, 2500, 0, 90)},
         {"G0 Z2.5 X0.", "G2 Z0. X-2.5 I0. K-2.5"},
         "The drawing's lengths are in microns; they were converted to millimetres."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DxfDrawing d;
        d.entities = c.entities;
        d.unitScale = c.scale;
        d.unitName = c.name;
        d.units = c.units;
        p = convertDxfToGcode(d, kToolAt4And1);
        EXPECT_EQ(body(p), c.body);
        EXPECT_EQ(p.unitNote, QLatin1String(c.note));
    }
}

// Lines, an arc, open and closed light polylines, one with a bulge, 2D polylines with flags 1
// and 129, circles, a text and a block insert, as ezdxf writes them.
TEST(DxfToGcode, EveryKindOfEntityFromARealWriter) {
    const DxfProgram p = convertDxfToGcode(read("all_entities.dxf"), kToolAt4And1);
    EXPECT_EQ(p.text, programText(withHeaderAndTrailer(
                          "G92 Z4. X1.",
                          {// line, reached from its nearer end; the first cut carries F
                           "G0 Z2.0 X0.0", "G1 Z0.0 F 100",
                           // vertical line: only X changes
                           "G0 Z2.0 X0.0", "G1 X-0.5",
                           // arc from its start, always positioned first
                           "G0 Z2. X-3.", "G2 Z1. X-4. I0. K-1.",
                           // open light polyline
                           "G0 Z3.0 X0.0", "G1 X1.0", "G1 Z4.0",
                           // closed light polyline: back to the first vertex
                           "G0 Z5.0 X0.0", "G1 Z6.0", "G1 X-1.0", "G1 Z5.0 X0.0",
                           // the bulge's segment cut as a chord
                           "G0 Z7.0 X0.0", "G1 Z8.0", "G1 X-1.0",
                           // 2D polylines, flags 1 and 129: both closed
                           "G0 Z0.0 X-2.0", "G1 Z1.0", "G1 X-3.0", "G1 Z0.0 X-2.0", "G0 Z2.0 X-2.0",
                           "G1 Z3.0", "G1 X-3.0", "G1 Z2.0 X-2.0"},
                          kInchUnitsLine)));
    EXPECT_EQ(p.unconverted, QStringLiteral("LWPOLYLINE arc segments (cut as straight lines)\r\n"
                                            "CIRCLE\r\nTEXT\r\nINSERT\r\n"));
    // Every point of the converted entities counts, and 0 is always inside: the arc reaches
    // X -4, the bulge's half circle X 0.5, short of the polyline's X 1.
    EXPECT_EQ(p.pathZMax, 8.0f);
    EXPECT_EQ(p.pathZMin, 0.0f);
    EXPECT_EQ(p.pathXMax, 1.0f);
    EXPECT_EQ(p.pathXMin, -4.0f);
}

TEST(DxfToGcode, ABlocksOwnEntitiesAreNotCutWhereTheBlockIsDefined) {
    const DxfProgram p = convertDxfToGcode(read("block_insert.dxf"), kToolAt4And1);
    EXPECT_EQ(body(p), (QStringList{"G0 Z1.0 X0.0", "G1 Z0.0 F 100"}));
    EXPECT_EQ(p.unconverted, QStringLiteral("INSERT\r\n"));
}

TEST(DxfToGcode, AnArcOver180DegreesIsCutAlongItsDrawnSweep) {
    // Three quarters counterclockwise from (1, 0) to (0, -1): G2 as the quarter arcs are, with
    // the same end point and centre offsets the short way round would have.
    EXPECT_EQ(body(convertDxfToGcode(read("arc_270.dxf"), kToolAt4And1)),
              (QStringList{"G0 Z1. X0.", "G2 Z0. X1. I0. K-1."}));
    // Reached from its end it runs back, clockwise in the drawing.
    EXPECT_EQ(bodyOf({arc(0, 0, 1, 0, 270)}, {0.0f, 2.0f, 100}),
              (QStringList{"G0 Z0. X1.", "G3 Z1. X0. I-1. K0."}));
}

// Angles that many turns from 0 name the same arc as within the first turn: a whole circle
// given at -972,000,000 degrees starts at 0 degrees and runs the drawn way round.
TEST(DxfToGcode, AnglesManyTurnsOutNameTheSameArc) {
    EXPECT_EQ(bodyOf({arc(0, 0, 1000, -972000000.0, -972000000.0)}),
              bodyOf({arc(0, 0, 1000, 0, 0)}));
    EXPECT_EQ(bodyOf({arc(0, 0, 1, 90 + 360.0 * 2000000, 180 - 360.0 * 3000000)}),
              bodyOf({arc(0, 0, 1, 90, 180)}));
}

struct ArcCase {
    const char* name;
    double a1, a2;
    float zStart, xStart;
    const char* position;
    const char* cut;
};

void PrintTo(const ArcCase& c, std::ostream* os) {
    *os << c.name;
}

class ArcDirection : public testing::TestWithParam<ArcCase> {};

TEST_P(ArcDirection, FollowsTheDrawnSweepFromWhicheverEndIsNearer) {
    const ArcCase& c = GetParam();
    EXPECT_EQ(bodyOf({arc(0, 0, 1, c.a1, c.a2)}, {c.zStart, c.xStart, 100}),
              (QStringList{QLatin1String(c.position), QLatin1String(c.cut)}));
}

// The tool at (Z 2, X 0.1) is nearer to the 350 degree end, at (Z 2, X -0.1) to the 10 degree one.
INSTANTIATE_TEST_SUITE_P(
    DxfToGcode, ArcDirection,
    testing::Values(ArcCase{"Through0FromStart", 350, 10, 2, 0.5f, "G0 Z0.98481 X0.17365",
                            "G2 Z0.98481 X-0.17365 I-0.17365 K-0.98481"},
                    ArcCase{"Through0FromEnd", 350, 10, 2, -0.5f, "G0 Z0.98481 X-0.17365",
                            "G3 Z0.98481 X0.17365 I0.17365 K-0.98481"},
                    ArcCase{"HalfFromStart", 0, 180, 2, 0, "G0 Z1. X0.", "G2 Z-1. X0. I0. K-1."},
                    ArcCase{"HalfFromEnd", 0, 180, -2, 0, "G0 Z-1. X0.", "G3 Z1. X0. I0. K1."}),
    [](const testing::TestParamInfo<ArcCase>& info) { return std::string(info.param.name); });

TEST(DxfToGcode, AnArcCarriesNoFeedWordTheFirstStraightCutDoes) {
    // The arc's end is a few binary digits away from (0, 1), so the line is positioned first.
    EXPECT_EQ(
        bodyOf({arc(0, 0, 1, 0, 90), line(0, 1, -1, 1)}),
        (QStringList{"G0 Z1. X0.", "G2 Z0. X-1. I0. K-1.", "G0 Z0.0 X-1.0", "G1 Z-1.0 F 100"}));
    // A line that starts exactly where the arc ended is not.
    const double k = static_cast<double>(360.0f / 6.2831855f);
    const double z = std::cos(90.0 / k), y = std::sin(90.0 / k);
    EXPECT_EQ(bodyOf({arc(0, 0, 1, 0, 90), line(z, y, z, 2)})[2], QStringLiteral("G1 X-2.0 F 100"));
    // Only arcs: no line carries F.
    EXPECT_FALSE(
        QString::fromLatin1(
            convertDxfToGcode(DxfDrawing{{arc(0, 0, 1, 0, 90), arc(5, 0, 1, 0, 90)}, {}, {}},
                              kToolAt4And1)
                .text)
            .contains(QLatin1Char('F')));
}

TEST(DxfToGcode, StraightCutsCarryOnlyTheAxesThatChange) {
    EXPECT_EQ(bodyOf({line(4, -1, 4, -1)}), (QStringList{"G1 F 100"}));
    EXPECT_EQ(bodyOf({line(4, -1, 4, -1), line(4, -1, 4, -1)}), (QStringList{"G1 F 100", "G1"}));
    // Two ends at the same distance: the drawing's order.
    EXPECT_EQ(bodyOf({line(4, 0, 4, -2)}), (QStringList{"G0 Z4.0 X0.0", "G1 X2.0 F 100"}));
    // A polyline always starts with its positioning line, even from where the tool is.
    EXPECT_EQ(bodyOf({polyline({{4, -1}, {5, -1}}, 0)}),
              (QStringList{"G0 Z4.0 X1.0", "G1 Z5.0 F 100"}));
}

TEST(DxfToGcode, APolylineIsClosedWhenBitZeroOfItsFlagsIsSet) {
    for (int flags : {1, 129, 9}) {
        const QStringList lines = bodyOf({polyline({{0, 0}, {1, 0}, {1, 1}}, flags, "POLYLINE")});
        EXPECT_EQ(lines.last(), QStringLiteral("G1 Z0.0 X0.0")) << flags;
    }
    for (int flags : {0, 128}) {
        const QStringList lines = bodyOf({polyline({{0, 0}, {1, 0}, {1, 1}}, flags, "POLYLINE")});
        EXPECT_EQ(lines.last(), QStringLiteral("G1 X-1.0")) << flags;
    }
}

TEST(DxfToGcode, BulgesAreNamedInTheWarningOncePerPolylineType) {
    DxfDrawing d;
    d.entities = {polyline({{0, 0, 0.5}, {1, 0}}, 0), polyline({{0, 0, 1}, {1, 0}}, 0),
                  polyline({{0, 0}, {1, 0, 1}}, 1, "POLYLINE"),
                  // the last vertex's bulge bends nothing unless the polyline is closed
                  polyline({{0, 0}, {1, 0, 1}}, 0, "POLYLINE2")};
    EXPECT_EQ(convertDxfToGcode(d, kToolAt4And1).unconverted,
              QStringLiteral("LWPOLYLINE arc segments (cut as straight lines)\r\n"
                             "POLYLINE arc segments (cut as straight lines)\r\n"));
}

TEST(DxfToGcode, OtherTypesAreListedOnceInOrderOfFirstAppearance) {
    DxfDrawing d;
    d.entities = {other("CIRCLE"), other("CIRCLE"), other("CIRCLE"),
                  other("MTEXT"),  other("TEXT"),   other("SPLINE")};
    const DxfProgram p = convertDxfToGcode(d, kToolAt4And1);
    // "TEXT" is found inside "MTEXT", so it is not listed again.
    EXPECT_EQ(p.unconverted, QStringLiteral("CIRCLE\r\nMTEXT\r\nSPLINE\r\n"));
    EXPECT_TRUE(body(p).isEmpty());
}

// A drawing of 50 invented types of 950 characters (48,063 characters of warning, named
// whole): the first few types are named by the start of their names, the rest counted, and a
// type named twice, or shortened to a name already listed, is listed once.
TEST(DxfToGcode, LongTypeNamesAreShortenedAndManyTypesCounted) {
    DxfDrawing d;
    std::vector<std::string> types;
    for (int k = 0; k < 50; ++k) {
        types.push_back("TYPE" + std::to_string(k + 10) + std::string(944, 'X'));
        d.entities.push_back(other(types.back().c_str()));
        d.entities.push_back(other(types.back().c_str()));
    }
    // Differs from the first only beyond what is shown of it.
    d.entities.push_back(other((types[0] + "Y").c_str()));
    d.entities.push_back(line(0, 0, 1, 0));
    const DxfProgram p = convertDxfToGcode(d, kToolAt4And1);
    QString expected;
    for (int k = 0; k < kDxfMostNamedTypes; ++k)
        expected += QString::fromStdString(types[static_cast<size_t>(k)])
                        .left(kDxfLongestTypeName) +
                    QStringLiteral("...\r\n");
    expected += QStringLiteral("%1 more types of entity\r\n").arg(50 - kDxfMostNamedTypes);
    EXPECT_EQ(p.unconverted, expected);
    const QString warning = dxfUnconvertedWarning(QStringLiteral("types.dxf"), p.unconverted);
    EXPECT_TRUE(warning.contains(QStringLiteral("\r\n\r\n") + expected)) << warning.toStdString();
    EXPECT_LT(warning.size(), 1000);
    // A name of the bound's length is shown whole; a character beyond a 16-bit unit is never
    // cut in half.
    EXPECT_EQ(dxfShownTypeName(std::string(kDxfLongestTypeName, 'A')),
              QString(kDxfLongestTypeName, QLatin1Char('A')));
    const QString shown =
        dxfShownTypeName(std::string(kDxfLongestTypeName - 1, 'A') + "\xF0\x9F\x94\xA9" + "B");
    EXPECT_EQ(shown, QString(kDxfLongestTypeName - 1, QLatin1Char('A')) + QStringLiteral("..."));
}

TEST(DxfToGcode, ToolStartInTheSetupLinePattern) {
    DxfDrawing d;
    EXPECT_TRUE(convertDxfToGcode(d, {-1.25f, 0.5f, 0}).text.contains("G92 Z-1.25 X0.5\r\n"));
    EXPECT_TRUE(convertDxfToGcode(d, {0.123456f, 0, 0}).text.contains("G92 Z0.1235 X0.\r\n"));
}

TEST(DxfToGcode, FeedWordFromTheFeedRateText) {
    struct Case {
        const char* text;
        bool millimetres;
        std::optional<int16_t> word;
    };
    const Case cases[] = {
        {"10", false, 100},
        {"1.25", false, 12},
        {"1.35", false, 14},
        {"abc", false, 0},
        {" 2 5", false, 250},
        {"3276.7", false, 32767},
        {"3276.8", false, std::nullopt},
        {"-3", false, -30},
        // Millimetre drawings: the interpreter reads F as millimetres per minute there.
        {"10", true, 254},
        {"1290", true, 32766},
        {"1291", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dxfFeedWord(QLatin1String(c.text), c.millimetres), c.word) << c.text;
    EXPECT_EQ(bodyOf({line(4, -1, 5, -1)}, {4, 1, -30}), (QStringList{"G1 Z5.0 F-30"}));
}

TEST(DxfToGcode, TheWarningText) {
    EXPECT_EQ(dxfUnconvertedWarning(QStringLiteral("shaft.dxf"), QStringLiteral("CIRCLE\r\n")),
              QStringLiteral("The following drawing entities were found in shaft.dxf but were not "
                             "able to be converted.  The resulting .CNC file may not be complete."
                             "\r\n\r\nCIRCLE\r\n\r\nTo insure that all drawing entities are "
                             "converted, convert your drawing to only lines and arcs before "
                             "saving it as a .DXF file."));
}

// Hundreds of arcs named one by one would make a box no screen holds: the first few of each
// kind are named and the rest counted, after every type and note; the unit comes last, apart.
TEST(DxfToGcode, TheWarningNamesAFewOfEachKindAndCountsTheRest) {
    QString unconverted = QStringLiteral("CIRCLE\r\n");
    for (int n = 0; n < 400; ++n)
        unconverted += QStringLiteral("ARC (handle %1, line %2) cut in straight moves: too far "
                                      "from the origin for an arc line to give it\r\n")
                           .arg(n)
                           .arg(10 * n + 4);
    unconverted += QStringLiteral("ARC (line 7) too far from the origin for an arc line to give it "
                                  "exactly\r\n3 entities of a layout (paper space)\r\n");
    QString expected = QStringLiteral("CIRCLE\r\n");
    for (int n = 0; n < kDxfMostNamedEntities; ++n)
        expected += QStringLiteral("ARC (handle %1, line %2) cut in straight moves: too far from "
                                   "the origin for an arc line to give it\r\n")
                        .arg(n)
                        .arg(10 * n + 4);
    expected += QStringLiteral("ARC (line 7) too far from the origin for an arc line to give it "
                               "exactly\r\n3 entities of a layout (paper space)\r\n") +
                QString::number(400 - kDxfMostNamedEntities) +
                QStringLiteral(" more ARCs cut in straight moves: too far from the origin for an "
                               "arc line to give it\r\n");
    EXPECT_EQ(dxfUnconvertedList(unconverted), expected);
    const QString note = QStringLiteral("The drawing's lengths are in metres; they were "
                                        "converted to millimetres.");
    const QString warning = dxfUnconvertedWarning(QStringLiteral("far.dxf"), unconverted, note);
    EXPECT_TRUE(warning.contains(QStringLiteral("\r\n\r\n") + expected)) << warning.toStdString();
    EXPECT_TRUE(warning.endsWith(QStringLiteral("as a .DXF file.\r\n\r\n") + note));
    EXPECT_LT(warning.size(), 2000);
    EXPECT_EQ(dxfUnconvertedWarning(QStringLiteral("far.dxf"), QString(), note), note);
}

} // namespace

namespace {

// Where an arc lies so far out that single precision steps by whole millimetres, no arc line
// reads back as it within what the interpreter asks of its end: it is cut along its sweep in
// straight moves and named, never as its chord.
TEST(DxfToGcode, AnArcNoArcLineCanGiveIsCutAlongItInStraightMovesAndNamed) {
    DxfEntity e = arc(1.2e7, 3e6, 1000, 30, 200);
    e.handle = "9F";
    e.line = 1234;
    DxfDrawing d;
    d.units = DxfUnits::Millimetre;
    d.entities = {e};
    const DxfProgram p = convertDxfToGcode(d, kToolAt4And1);
    const QStringList cut = body(p);
    ASSERT_GT(cut.size(), 2) << cut.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(p.unconverted.contains(QStringLiteral("ARC (handle 9F, line 1234) cut in "
                                                      "straight moves")))
        << p.unconverted.toStdString();
    // Every point cut to lies on the circle, as closely as the numbers of that size tell.
    for (const QString& line : cut.mid(1)) {
        ASSERT_TRUE(line.startsWith(QLatin1String("G1 "))) << line.toStdString();
        const QStringList words = line.split(QLatin1Char(' '));
        ASSERT_GE(words.size(), 3);
        const double z = words[1].mid(1).toDouble(), x = words[2].mid(1).toDouble();
        EXPECT_NEAR(std::hypot(z - 1.2e7, x + 3e6), 1000, 12) << line.toStdString();
        // Along the drawn sweep, within 85 degrees of its middle at 115 degrees: never on the
        // side of its chord towards 295 degrees.
        const double angle = std::atan2(-(x + 3e6), z - 1.2e7);
        EXPECT_GE(std::cos(angle - 115 * M_PI / 180), std::cos(85 * M_PI / 180) - 0.01)
            << line.toStdString();
    }
}

// A few kilobytes of such arcs never make a program of gigabytes: the straight moves are
// bounded over the drawing, and beyond them an arc gets its arc line, named as well.
TEST(DxfToGcode, StraightMovesForArcsNoArcLineGivesAreBounded) {
    DxfDrawing d;
    d.units = DxfUnits::Millimetre;
    for (int n = 0; n < 2000; ++n) {
        DxfEntity e = arc(1.2e7 + n, 3e6, 1e6 + n * 0.37, 30 + n % 7, 200);
        e.handle = std::to_string(n);
        e.line = 10 * n + 2;
        d.entities.push_back(e);
    }
    const DxfProgram p = convertDxfToGcode(d, kToolAt4And1);
    const QStringList cut = body(p);
    EXPECT_LE(cut.size(), 100'000 + 2 * 2000);
    int arcLines = 0, named = 0;
    for (const QString& line : cut)
        arcLines += line.startsWith(QLatin1String("G2 ")) || line.startsWith(QLatin1String("G3 "));
    for (const QString& note : p.unconverted.split(QStringLiteral("\r\n")))
        named += note.startsWith(QLatin1String("ARC (handle ")) ? 1 : 0;
    EXPECT_GT(named, 0);
    EXPECT_GT(arcLines, 0);
    // Each arc is an arc line or a run of straight moves along it, never one straight move.
    for (qsizetype i = 1; i + 1 < cut.size(); ++i) {
        if (cut[i - 1].startsWith(QLatin1String("G0")) && cut[i].startsWith(QLatin1String("G1"))) {
            EXPECT_TRUE(cut[i + 1].startsWith(QLatin1String("G1"))) << i;
        }
    }
}

} // namespace
