#include "tools/DxfReader.h"
#include "DxfFixtures.h"
#include "TempHome.h"
#include "TestPaths.h"
#include "tools/DxfOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <sys/resource.h>

namespace {

QByteArray fixtureBytes(const char* name) {
    QFile f(dxfFixture(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// A drawing of the given groups: code, value, code, value, ...
QByteArray groups(std::initializer_list<const char*> items) {
    QByteArray out;
    for (const char* item : items)
        out += QByteArray(item) + "\r\n";
    return out;
}

std::vector<std::string> types(const std::vector<DxfEntity>& list) {
    std::vector<std::string> out;
    for (const DxfEntity& e : list)
        out.push_back(e.type);
    return out;
}

TEST(DxfReader, ReadsTheEntitiesOfARealWriterInTheirOrder) {
    const DxfReadResult r = readDxfFile(dxfFixture("all_entities.dxf"));
    ASSERT_TRUE(r.drawing) << r.problem.toStdString();
    const DxfDrawing& d = *r.drawing;
    EXPECT_EQ(types(d.entities),
              (std::vector<std::string>{"LINE", "LINE", "ARC", "LWPOLYLINE", "LWPOLYLINE",
                                        "LWPOLYLINE", "POLYLINE", "POLYLINE", "CIRCLE", "CIRCLE",
                                        "CIRCLE", "TEXT", "INSERT"}));
    EXPECT_EQ(d.units, DxfUnits::Inch);
    const DxfEntity& arc = d.entities[2];
    EXPECT_EQ(arc.kind, DxfEntity::Kind::Arc);
    EXPECT_EQ(arc.p0.x, 1);
    EXPECT_EQ(arc.p0.y, 3);
    EXPECT_EQ(arc.radius, 1);
    EXPECT_EQ(arc.endAngle, 90);
    const DxfEntity& bulged = d.entities[5];
    ASSERT_EQ(bulged.vertices.size(), 3u);
    EXPECT_EQ(bulged.vertices[0].bulge, 1);
    EXPECT_EQ(bulged.vertices[1].bulge, 0);
    EXPECT_EQ(d.entities[4].flags & 1, 1);
    EXPECT_EQ(d.entities[6].flags, 1);
    EXPECT_EQ(d.entities[7].flags, 129);
    ASSERT_EQ(d.entities[7].vertices.size(), 3u);
    EXPECT_EQ(d.entities[7].vertices[2].x, 3);
    EXPECT_EQ(d.entities[7].vertices[2].y, 3);
    EXPECT_EQ(d.entities[11].text, "SHAFT");
    EXPECT_EQ(d.entities[12].text, "PIN");
    EXPECT_EQ(d.entities[12].p0.x, 9);
    // The block's entities stay with the block.
    ASSERT_EQ(d.blocks.count("PIN"), 1u);
    EXPECT_EQ(types(d.blocks.at("PIN").entities), (std::vector<std::string>{"LINE", "CIRCLE"}));
}

TEST(DxfReader, TheDrawingsUnitsFromItsHeader) {
    struct Case {
        const char* fixture;
        DxfUnits units;
    };
    for (const Case& c :
         {Case{"worked_example.dxf", DxfUnits::Inch}, Case{"millimetres.dxf", DxfUnits::Millimetre},
          Case{"no_units.dxf", DxfUnits::Unknown}}) {
        const DxfReadResult r = readDxfFile(dxfFixture(c.fixture));
        ASSERT_TRUE(r.drawing) << c.fixture;
        EXPECT_EQ(r.drawing->units, c.units) << c.fixture;
    }
}

// A length unit other than inches and millimetres is converted to the unit of its own system
// by its size; a unit of neither system as $MEASUREMENT says, else to millimetres; no unit, or
// a code of none, keeps $MEASUREMENT's units.
TEST(DxfReader, OtherLengthUnitsAreScaledToInchesOrMillimetres) {
    struct Case {
        const char* insUnits; // nullptr: not in the header
        const char* measurement;
        DxfUnits units;
        double scale;
        const char* name;
    };
    constexpr double kSurveyFoot = 1200.0 / 3937.0 / 0.0254; // inches
    const Case cases[] = {
        {"6", "0", DxfUnits::Millimetre, 1000, "metres"},
        {"6", "1", DxfUnits::Millimetre, 1000, "metres"},
        {"6", nullptr, DxfUnits::Millimetre, 1000, "metres"},
        {"2", "1", DxfUnits::Inch, 12, "feet"},
        {"3", "0", DxfUnits::Inch, 63360, "miles"},
        {"5", "0", DxfUnits::Millimetre, 10, "centimetres"},
        {"7", "1", DxfUnits::Millimetre, 1e6, "kilometres"},
        {"8", "0", DxfUnits::Inch, 1e-6, "microinches"},
        {"9", "1", DxfUnits::Inch, 1e-3, "mils"},
        {"10", "0", DxfUnits::Inch, 36, "yards"},
        {"11", "1", DxfUnits::Millimetre, 1e-7, "angstroms"},
        {"12", "1", DxfUnits::Millimetre, 1e-6, "nanometres"},
        {"13", "0", DxfUnits::Millimetre, 1e-3, "microns"},
        {"14", "1", DxfUnits::Millimetre, 100, "decimetres"},
        {"15", "1", DxfUnits::Millimetre, 1e4, "decametres"},
        {"16", "1", DxfUnits::Millimetre, 1e5, "hectometres"},
        {"17", "1", DxfUnits::Millimetre, 1e12, "gigametres"},
        {"18", "1", DxfUnits::Millimetre, 1.495978707e14, "astronomical units"},
        {"18", "0", DxfUnits::Inch, 1.495978707e14 / 25.4, "astronomical units"},
        {"19", nullptr, DxfUnits::Millimetre, 9.4607304725808e18, "light years"},
        {"20", "1", DxfUnits::Millimetre, 3.0856775814913673e19, "parsecs"},
        {"21", "1", DxfUnits::Inch, kSurveyFoot, "US survey feet"},
        {"22", "0", DxfUnits::Inch, kSurveyFoot / 12, "US survey inches"},
        {"23", "0", DxfUnits::Inch, 3 * kSurveyFoot, "US survey yards"},
        {"24", "0", DxfUnits::Inch, 5280 * kSurveyFoot, "US survey miles"},
        // Inches and millimetres as they are, whatever $MEASUREMENT says.
        {"1", "1", DxfUnits::Inch, 1, ""},
        {"4", "0", DxfUnits::Millimetre, 1, ""},
        // No length: $MEASUREMENT, else unknown.
        {"0", "1", DxfUnits::Millimetre, 1, ""},
        {"0", nullptr, DxfUnits::Unknown, 1, ""},
        {"25", "0", DxfUnits::Inch, 1, ""},
        {"-3", "1", DxfUnits::Millimetre, 1, ""},
        {nullptr, "0", DxfUnits::Inch, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.insUnits ? c.insUnits : "none") + " with $MEASUREMENT " +
                     (c.measurement ? c.measurement : "none"));
        QByteArray header = groups({"0", "SECTION", "2", "HEADER"});
        if (c.insUnits)
            header += groups({"9", "$INSUNITS", "70", c.insUnits});
        if (c.measurement)
            header += groups({"9", "$MEASUREMENT", "70", c.measurement});
        const DxfReadResult r =
            readDxf(header + groups({"0",    "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0",
                                     "LINE", "10",     "0", "20",      "0", "11",       "1",
                                     "21",   "1",      "0", "ENDSEC",  "0", "EOF"}));
        ASSERT_TRUE(r.drawing) << r.problem.toStdString();
        EXPECT_EQ(r.drawing->units, c.units);
        EXPECT_NEAR(r.drawing->unitScale, c.scale, c.scale * 1e-12);
        EXPECT_EQ(r.drawing->unitName, c.name);
        // The drawing keeps its own lengths; the conversion scales them.
        EXPECT_EQ(r.drawing->entities[0].p1.x, 1);
    }
}

// Inserts keep the array the file gives and come in the drawing's coordinates: one in the
// mirrored plane (extrusion (0, 0, -1)) as the same insert with its x negated (its point, its
// turn, its x scale and its column spacing); one in a tilted plane is marked.
TEST(DxfReader, InsertsKeepTheirArraysAndComeInTheDrawingsPlane) {
    const QByteArray bytes =
        groups({"0",   "SECTION", "2",   "ENTITIES", "0",  "INSERT", "2",  "K",      "10",  "10",
                "20",  "2",       "41",  "2",        "42", "3",      "50", "30",     "70",  "4",
                "71",  "5",       "44",  "1.5",      "45", "2.5",    "0",  "INSERT", "2",   "K",
                "10",  "10",      "20",  "2",        "41", "2",      "42", "3",      "50",  "30",
                "70",  "4",       "71",  "5",        "44", "1.5",    "45", "2.5",    "210", "0",
                "220", "0",       "230", "-1",       "0",  "INSERT", "2",  "K",      "210", "1",
                "220", "0",       "230", "0",        "0",  "ENDSEC", "0",  "EOF"});
    const DxfReadResult r = readDxf(bytes);
    ASSERT_TRUE(r.drawing) << r.problem.toStdString();
    ASSERT_EQ(r.drawing->entities.size(), 3u);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "in the drawing's plane" : "mirrored");
        const DxfEntity& e = r.drawing->entities[static_cast<size_t>(k)];
        const double x = k == 0 ? 1 : -1;
        EXPECT_EQ(e.p0.x, 10 * x);
        EXPECT_EQ(e.p0.y, 2);
        EXPECT_EQ(e.scaleX, 2 * x);
        EXPECT_EQ(e.scaleY, 3);
        EXPECT_EQ(e.rotation, 30 * x);
        EXPECT_EQ(e.columns, 4);
        EXPECT_EQ(e.rows, 5);
        EXPECT_EQ(e.columnSpacing, 1.5 * x);
        EXPECT_EQ(e.rowSpacing, 2.5);
        EXPECT_FALSE(e.outOfPlane);
    }
    EXPECT_TRUE(r.drawing->entities[2].outOfPlane);
    // An array's spacing places what is drawn: it is held to the drawing's bound.
    const DxfReadResult far = readDxf(groups({"0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2",
                                              "K", "44", "1e20", "0", "ENDSEC", "0", "EOF"}));
    EXPECT_FALSE(far.drawing);
    EXPECT_TRUE(far.problem.contains(QLatin1String("is too large"))) << far.problem.toStdString();
}

// Light polylines whose vertex count is wrong or whose bulge comes before any vertex: the
// vertices are the ones the file gives, nothing is written outside them.
TEST(DxfReader, LightPolylinesAreReadByTheirRealVertices) {
    const QByteArray bytes = groups(
        {"0",  "SECTION", "2",  "ENTITIES",   "0",  "LWPOLYLINE", "90", "1",      "42", "0.5",
         "10", "1",       "20", "2",          "10", "3",          "20", "4",      "42", "0.25",
         "10", "5",       "20", "6",          "0",  "LWPOLYLINE", "90", "100000", "10", "7",
         "20", "8",       "0",  "LWPOLYLINE", "42", "1",          "0",  "ENDSEC", "0",  "EOF"});
    const DxfReadResult r = readDxf(bytes);
    ASSERT_TRUE(r.drawing) << r.problem.toStdString();
    const auto& e = r.drawing->entities;
    ASSERT_EQ(e.size(), 3u);
    ASSERT_EQ(e[0].vertices.size(), 3u);
    EXPECT_EQ(e[0].vertices[0].bulge, 0);
    EXPECT_EQ(e[0].vertices[1].bulge, 0.25);
    EXPECT_EQ(e[0].vertices[2].x, 5);
    ASSERT_EQ(e[1].vertices.size(), 1u);
    EXPECT_EQ(e[1].vertices[0].y, 8);
    EXPECT_TRUE(e[2].vertices.empty());
}

TEST(DxfReader, AFileWithoutHeaderAndWithBareLineFeedsReads) {
    const DxfReadResult r = readDxf("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4\n"
                                    "0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(r.drawing) << r.problem.toStdString();
    ASSERT_EQ(r.drawing->entities.size(), 1u);
    EXPECT_EQ(r.drawing->entities[0].p1.y, 4);
}

// Only the values that place or size what is drawn and cut are held to the drawing's bound; a
// value nothing reads may be as large as a writer leaves it, and a bulge beyond the bound (an
// arc of nearly a whole circle on its chord) is a straight segment.
TEST(DxfReader, OnlyValuesThatPlaceOrSizeWhatIsCutAreBounded) {
    const auto entities = [](const QByteArray& body) {
        return groups({"0", "SECTION", "2", "ENTITIES"}) + body +
               groups({"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1", "0", "ENDSEC", "0",
                       "EOF"});
    };
    const auto bulges = [](const DxfDrawing& d) {
        std::vector<double> out;
        for (const DxfVertex& v : d.entities.front().vertices)
            out.push_back(v.bulge);
        return out;
    };
    const QByteArray unusedBlock =
        groups({"0",  "SECTION",    "2",  "BLOCKS", "0",  "BLOCK",
                "2",  "UNUSED",     "10", "0",      "20", "0",
                "0",  "LWPOLYLINE", "90", "2",      "70", "1",
                "10", "1",          "20", "1",      "42", "0.5",
                "10", "1",          "20", "1",      "42", "1.633177872838384e+016",
                "0",  "ENDBLK",     "0",  "ENDSEC"});
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* problem;             // the start of the reason; nullptr for a drawing
        std::vector<double> bulges = {}; // of the first entity's vertices, for a drawing
    };
    const Case cases[] = {
        {"a line's thickness and elevation",
         entities(groups({"0", "LINE", "10", "0", "20", "0", "30", "-1e300", "11", "1", "21", "1",
                          "39", "1e300"})),
         nullptr},
        {"a light polyline's widths, one beyond a double",
         entities(groups({"0", "LWPOLYLINE", "43", "1e400", "10", "0", "20", "0", "40", "1e20",
                          "10", "1", "20", "1"})),
         nullptr,
         {0, 0}},
        {"light polyline bulges",
         entities(groups(
             {"0",  "LWPOLYLINE", "10", "0",      "20", "0",   "42", "1.633177872838384e+016",
              "10", "1",          "20", "0",      "42", "0.5", "10", "2",
              "20", "1",          "42", "-1e400", "10", "3",   "20", "1",
              "42", "-2"})),
         nullptr,
         {0, 0.5, 0, -2}},
        {"vertex bulges",
         entities(
             groups({"0",  "POLYLINE", "70", "0",      "0",  "VERTEX", "10", "0",     "20", "0",
                     "42", "0.5",      "0",  "VERTEX", "10", "1",      "20", "0",     "42", "1e20",
                     "0",  "VERTEX",   "10", "2",      "20", "0",      "0",  "SEQEND"})),
         nullptr,
         {0.5, 0, 0}},
        {"a bulge in a block nothing inserts", unusedBlock + entities({}), nullptr},
        {"a line's end", entities(groups({"0", "LINE", "11", "1e20"})),
         "Line 8: the number \"1e20\" is too large"},
        {"an insert's y scale", entities(groups({"0", "INSERT", "2", "B", "42", "1e20"})),
         "Line 10: the number \"1e20\" is too large"},
        {"a text's width factor",
         entities(groups({"0", "TEXT", "10", "0", "20", "0", "40", "1", "41", "1e20", "1", "A"})),
         "Line 14: the number \"1e20\" is too large"},
        {"a block's base point",
         groups({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "10", "1e20"}) +
             groups({"0", "ENDBLK", "0", "ENDSEC"}) + entities({}),
         "Line 10: the number \"1e20\" is too large"},
        {"a bulge that is no number", entities(groups({"0", "LWPOLYLINE", "42", "one"})),
         "Line 8: \"one\" is not a number."},
    };
    for (const Case& c : cases) {
        const DxfReadResult r = readDxf(c.bytes);
        if (c.problem) {
            EXPECT_FALSE(r.drawing) << c.name;
            EXPECT_TRUE(r.problem.startsWith(QLatin1String(c.problem)))
                << c.name << ": " << r.problem.toStdString();
            continue;
        }
        ASSERT_TRUE(r.drawing) << c.name << ": " << r.problem.toStdString();
        EXPECT_EQ(r.drawing->entities.back().p1.x, 1) << c.name;
        if (!c.bulges.empty()) {
            EXPECT_EQ(bulges(*r.drawing), c.bulges) << c.name;
        }
    }
}

// Groups a writer puts ahead of the first section are passed over and counted; anywhere else
// a group outside a section is damage, and a file without any section is no drawing.
TEST(DxfReader, GroupsBeforeTheFirstSectionArePassedOver) {
    const QByteArray entities =
        groups({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "0", "20", "0", "11", "1", "21",
                "1", "0", "ENDSEC", "0", "EOF"});
    const DxfReadResult r = readDxf(
        groups({"999", "Version 1.0, a writer.", "9", "$ACADVER", "1", "AC1009"}) + entities);
    ASSERT_TRUE(r.drawing) << r.problem.toStdString();
    EXPECT_EQ(r.drawing->groupsBeforeFirstSection, 2);
    EXPECT_EQ(r.drawing->entities.back().p1.x, 1);
    EXPECT_EQ(readDxf(entities).drawing->groupsBeforeFirstSection, 0);

    const DxfReadResult between = readDxf(
        groups({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "1", "AC1009"}) + entities);
    EXPECT_FALSE(between.drawing);
    EXPECT_TRUE(between.problem.startsWith(
        QStringLiteral("Line 7: \"AC1009\" stands outside any section.")))
        << between.problem.toStdString();
}

// Older writers close the header after $HANDSEED and write its other variables after it,
// outside any section, closing that run with an ENDSEC of its own: they are read as the
// header's ($INSUNITS among them gives the units). Between sections only such variables and
// the one ENDSEC that closes them stand; any other group there is damage.
TEST(DxfReader, HeaderVariablesAfterTheHeaderAreRead) {
    const QByteArray header = groups({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1",
                                      "AC1009", "9", "$HANDSEED", "5", "FFFF", "0", "ENDSEC"});
    const QByteArray entities = groups({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "0",
                                        "20", "0", "11", "1", "21", "1", "0", "ENDSEC"});
    const QByteArray variables =
        groups({"9", "$DIMASZ", "40", "2.5", "999", "a comment", "9", "$INSUNITS", "70", "4",
                "9", "$EXTMIN", "10", "0", "20", "0", "30", "0"});
    const QByteArray closed = variables + groups({"0", "ENDSEC"});
    const QByteArray end = groups({"0", "EOF"});
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* problem; // nullptr for a millimetre drawing of one line
    };
    const Case cases[] = {
        {"closed by an ENDSEC of their own, as the writers wrote them",
         header + closed + entities + end, nullptr},
        {"not closed", header + variables + entities + end, nullptr},
        {"after the last section, closed", header + entities + closed + end, nullptr},
        {"after the last section", header + entities + variables + end, nullptr},
        {"after the last section, no EOF", header + entities + variables, nullptr},
        {"a value without its variable", header + groups({"40", "2.5"}) + entities,
         "Line 15: \"2.5\" stands outside any section."},
        {"an entity after the variables",
         header + groups({"9", "$DIMASZ", "40", "2.5", "0", "LINE"}) + entities,
         "Line 19: \"LINE\" stands outside any section."},
        {"an ENDSEC with no variables before it", header + groups({"0", "ENDSEC"}) + entities,
         "Line 15: \"ENDSEC\" stands outside any section."},
        {"a second ENDSEC after the variables' own",
         header + groups({"9", "$DIMASZ", "40", "2.5", "0", "ENDSEC", "0", "ENDSEC"}) + entities,
         "Line 21: \"ENDSEC\" stands outside any section."},
        {"a variable's value that is no number",
         header + groups({"9", "$INSUNITS", "70", "mm", "9", "$MEASUREMENT", "70", "1"}) + entities,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DxfReadResult r = readDxf(c.bytes);
        if (c.problem) {
            EXPECT_FALSE(r.drawing);
            EXPECT_EQ(r.problem, QLatin1String(c.problem));
            continue;
        }
        ASSERT_TRUE(r.drawing) << r.problem.toStdString();
        ASSERT_EQ(types(r.drawing->entities), std::vector<std::string>{"LINE"});
        EXPECT_EQ(r.drawing->entities[0].p1.x, 1);
        EXPECT_EQ(r.drawing->units, DxfUnits::Millimetre);
    }
}

// A drawing of one INSERT of block TAG and its attribute of the given groups.
QByteArray insertWithAttribute(const std::vector<const char*>& attribute) {
    QByteArray out = groups({"0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "TAG", "10", "0",
                             "20", "0", "66", "1", "0", "ATTRIB"});
    for (const char* item : attribute)
        out += QByteArray(item) + "\r\n";
    return out + groups({"0", "SEQEND", "0", "ENDSEC", "0", "EOF"});
}

// An attribute with a multi-line text of its own (group 101 "Embedded Object" and the groups
// after it) keeps its own point, height, width factor, justification, alignment point and
// text. One justified without its alignment point is placed at its insertion point, not at the
// drawing's origin.
TEST(DxfReader, AnAttributeKeepsItsOwnValues) {
    const DxfReadResult embedded = readDxf(insertWithAttribute(
        {"10", "5",       "20", "7",     "40", "1.5",     "41",  "0.8",
         "1",  "PART-42", "72", "1",     "11", "6",       "21",  "7",
         "2",  "PART",    "70", "0",     "74", "2",       "101", "Embedded Object",
         "10", "1000",    "20", "-1000", "40", "40",      "41",  "2000",
         "46", "0",       "71", "9",     "72", "6",       "1",   "SECOND LINE",
         "11", "-1",      "21", "0",     "7",  "STANDARD"}));
    ASSERT_TRUE(embedded.drawing) << embedded.problem.toStdString();
    ASSERT_EQ(types(embedded.drawing->entities), (std::vector<std::string>{"INSERT", "ATTRIB"}));
    const DxfEntity& a = embedded.drawing->entities[1];
    EXPECT_EQ(a.p0.x, 5);
    EXPECT_EQ(a.p0.y, 7);
    EXPECT_EQ(a.height, 1.5);
    EXPECT_EQ(a.scaleY, 0.8);
    EXPECT_EQ(a.text, "PART-42");
    EXPECT_EQ(a.alignH, 1);
    EXPECT_EQ(a.alignV, 2);
    EXPECT_EQ(a.textFlags, 0);
    EXPECT_EQ(a.p1.x, 6);
    EXPECT_EQ(a.p1.y, 7);
    EXPECT_FALSE(a.invisible);

    for (const char* without : {"11", "21", "both"}) {
        SCOPED_TRACE(without);
        std::vector<const char*> items = {"10", "5", "20", "7", "40", "1", "1", "PART-42",
                                          "72", "2"};
        if (std::string(without) != "11" && std::string(without) != "both")
            items.insert(items.end(), {"11", "6"});
        if (std::string(without) != "21" && std::string(without) != "both")
            items.insert(items.end(), {"21", "8"});
        const DxfReadResult r = readDxf(insertWithAttribute(items));
        ASSERT_TRUE(r.drawing) << r.problem.toStdString();
        const DxfEntity& e = r.drawing->entities[1];
        EXPECT_EQ(e.p1.x, 5);
        EXPECT_EQ(e.p1.y, 7);
    }
}

// Later versions write an attribute's type (71: 1 one line, 2 many) and a 72 of 0 into its
// attribute subclass, after the text subclass's flags (71) and justification (72): the text's
// are kept. Without subclass markers (older versions) 71 and 72 are the text's wherever they
// stand.
TEST(DxfReader, AnAttributesSubclassDoesNotOverwriteItsTextsJustification) {
    struct Case {
        const char* name;
        std::vector<const char*> attribute;
        int alignH;
        int textFlags;
    };
    const Case cases[] = {
        {"right, one line",
         {"100", "AcDbEntity",
          "8",   "0",
          "100", "AcDbText",
          "10",  "5",
          "20",  "0",
          "40",  "1",
          "1",   "SHAFT",
          "72",  "2",
          "11",  "5",
          "21",  "0",
          "100", "AcDbAttribute",
          "280", "0",
          "2",   "RIGHT",
          "70",  "0",
          "71",  "1",
          "72",  "0",
          "11",  "5",
          "21",  "0"},
         2,
         0},
        {"backward and centred, many lines",
         {"100", "AcDbEntity",
          "100", "AcDbText",
          "10",  "5",
          "20",  "0",
          "40",  "1",
          "1",   "NOTE",
          "71",  "2",
          "72",  "1",
          "11",  "5",
          "21",  "0",
          "100", "AcDbAttribute",
          "2",   "NOTE",
          "70",  "0",
          "74",  "3",
          "71",  "2",
          "72",  "0",
          "11",  "5",
          "21",  "0",
          "101", "Embedded Object",
          "10",  "5",
          "20",  "0",
          "71",  "1",
          "72",  "5",
          "1",   "NOTE\\PMORE"},
         1,
         2},
        {"no subclass markers",
         {"10", "5", "20", "0", "40", "1", "1",  "OLD", "2",  "OLD",
          "70", "0", "71", "2", "72", "2", "11", "5",   "21", "0"},
         2,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DxfReadResult r = readDxf(insertWithAttribute(c.attribute));
        ASSERT_TRUE(r.drawing) << r.problem.toStdString();
        const DxfEntity& a = r.drawing->entities[1];
        EXPECT_EQ(a.alignH, c.alignH);
        EXPECT_EQ(a.textFlags, c.textFlags);
    }
}

// A text's contents are kept whole up to kDxfLongestText characters (not bytes), a note of a
// few thousand among them; beyond it they are cut at a character's start and the entity says
// so.
TEST(DxfReader, ATextIsKeptWholeUpToTheBoundAndSaysWhenItIsCut) {
    const auto repeated = [](const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    struct Case {
        const char* name;
        const char* type;
        std::string text;
        std::string kept;
    };
    const std::string note = repeated("SHAFT ", 500) + "END";
    const std::string longest = repeated("A", kDxfLongestText);
    const std::string accented = repeated("\xC3\xA9", kDxfLongestText);
    const Case cases[] = {
        {"a note of 3003 characters", "TEXT", note, note},
        {"an attribute of 3003 characters", "ATTRIB", note, note},
        {"the longest kept", "TEXT", longest, longest},
        {"one character more", "TEXT", longest + "B", longest},
        {"two-byte characters, one more", "TEXT", accented + "\xC3\xA8", accented},
        {"an attribute with blanks at both ends", "ATTRIB", "   PART 7  ", "   PART 7  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool attribute = std::string(c.type) == "ATTRIB";
        QByteArray bytes = groups({"0", "SECTION", "2", "ENTITIES"});
        if (attribute)
            bytes += groups({"0", "INSERT", "2", "TAG", "10", "0", "20", "0", "66", "1"});
        bytes += groups({"0", c.type, "10", "0", "20", "0", "40", "1", "1", c.text.c_str()});
        if (attribute)
            bytes += groups({"2", "TAG", "70", "0", "0", "SEQEND"});
        bytes += groups(
            {"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0", "0", "ENDSEC", "0", "EOF"});
        const DxfReadResult r = readDxf(bytes);
        ASSERT_TRUE(r.drawing) << r.problem.toStdString();
        const DxfEntity& e = r.drawing->entities[attribute ? 1 : 0];
        EXPECT_EQ(e.text.size(), c.kept.size());
        EXPECT_TRUE(e.text == c.kept);
        EXPECT_EQ(e.textCut, c.kept != c.text);
        // The entity after it is read as it stands.
        EXPECT_EQ(r.drawing->entities.back().p1.x, 1);
    }
}

// Texts read as ezdxf reads them (the fixture's .json, in the drawing's order): the codes for
// the diameter, degree and plus-or-minus signs in either case and %%% read as the signs, the
// same as the twin beneath each that holds the signs themselves, and a note's blanks at
// either end kept.
TEST(DxfReader, TextsReadAsEzdxfReadsThem) {
    const DxfReadResult r = readDxfFile(dxfFixture("texts_signs.dxf"));
    ASSERT_TRUE(r.drawing) << r.problem.toStdString();
    QFile f(dxfFixture("texts_signs.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray ezdxf = QJsonDocument::fromJson(f.readAll()).array();
    std::vector<QString> texts;
    for (const DxfEntity& e : r.drawing->entities)
        if (e.kind == DxfEntity::Kind::Text)
            texts.push_back(QString::fromStdString(e.text));
    ASSERT_EQ(texts.size(), static_cast<size_t>(ezdxf.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], ezdxf[static_cast<qsizetype>(i)].toString()) << i;
    for (size_t i = 0; i + 2 < texts.size(); i += 2)
        EXPECT_EQ(texts[i], texts[i + 1]) << i;
    EXPECT_TRUE(texts.back().startsWith(QString(42, QLatin1Char(' ')) + QStringLiteral("NOTE")));
}

// A drawing older than the UTF-8 versions holds its texts in the code page its header names:
// the signs of Windows-1252 (Ø, ±, ½, °, –, €, ß) and the letters of Windows-1251 are read as
// ezdxf reads them, not as characters UTF-8 cannot read.
TEST(DxfReader, AnOlderDrawingsTextsAreReadInItsCodePage) {
    QFile f(dxfFixture("texts_code_pages.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject ezdxf = QJsonDocument::fromJson(f.readAll()).object();
    ASSERT_EQ(ezdxf.size(), 3);
    for (auto file = ezdxf.begin(); file != ezdxf.end(); ++file) {
        SCOPED_TRACE(file.key().toStdString());
        const DxfReadResult r = readDxfFile(dxfFixture(file.key().toLatin1().constData()));
        ASSERT_TRUE(r.drawing) << r.problem.toStdString();
        QStringList texts;
        for (const DxfEntity& e : r.drawing->entities)
            if (e.kind == DxfEntity::Kind::Text)
                texts << QString::fromStdString(e.text);
        QStringList expected;
        for (const QJsonValue& text : file.value().toArray())
            expected << text.toString();
        EXPECT_EQ(texts, expected);
        EXPECT_FALSE(texts.join(QString()).contains(QChar::ReplacementCharacter));
    }
}

// A text's width factor (group 41) is held to the bound of the other sizes: one beyond it is
// refused by its line and value; 0 and negative ones are read as they are, and the view draws
// them at the width factor 1, its points finite.
TEST(DxfReader, ATextsWidthFactorIsHeldToTheBound) {
    struct Case {
        const char* width;
        const char* problem; // nullptr for a drawing
    };
    const Case cases[] = {
        {"0", nullptr},
        {"-1", nullptr},
        {"1e30", "Line 14: the number \"1e30\" is too large for a drawing."},
        {"1e300", "Line 14: the number \"1e300\" is too large for a drawing."},
        {"1e400", "Line 14: the number \"1e400\" is too large for a drawing."},
    };
    const auto text = [](const char* width) {
        return groups({"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "10", "0", "20", "0", "40",
                       "1", "41", width, "1", "SHAFT", "0", "ENDSEC", "0", "EOF"});
    };
    const DxfOutline plain = dxfOutline(*readDxf(text("1")).drawing);
    ASSERT_FALSE(plain.path.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const DxfReadResult r = readDxf(text(c.width));
        if (c.problem) {
            EXPECT_FALSE(r.drawing);
            EXPECT_EQ(r.problem, QLatin1String(c.problem));
            continue;
        }
        ASSERT_TRUE(r.drawing) << r.problem.toStdString();
        EXPECT_EQ(r.drawing->entities[0].scaleY, std::stod(c.width));
        const DxfOutline outline = dxfOutline(*r.drawing);
        const QRectF box = outline.path.boundingRect();
        EXPECT_TRUE(std::isfinite(box.width()) && std::isfinite(box.height()));
        EXPECT_EQ(box, plain.path.boundingRect());
    }
    // Aligned between two points a span apart at the bound, a width factor near 0 makes the
    // text as high as the span divided by it: beyond what the view keeps, it is left out and
    // named.
    for (const char* width : {"1e-30", "1e-300"}) {
        SCOPED_TRACE(width);
        const DxfOutline outline = dxfOutline(
            *readDxf(groups({"0",  "SECTION", "2", "ENTITIES", "0",   "TEXT",   "10", "0",  "20",
                             "0",  "40",      "1", "41",       width, "72",     "3",  "11", "1e9",
                             "21", "0",       "1", "SHAFT",    "0",   "ENDSEC", "0",  "EOF"}))
                 .drawing);
        EXPECT_TRUE(outline.path.isEmpty());
        EXPECT_EQ(outline.leftOut, QStringLiteral("Not shown: texts that reach more than "
                                                  "1000000000000000000 units from the origin."));
    }
}

TEST(DxfReader, DamagedBinaryOrEmptyFilesSayWhy) {
    const QByteArray good = fixtureBytes("worked_example.dxf");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* problem; // the start of the reason given
    };
    const Case cases[] = {
        {"empty", QByteArray(), "The file is empty."},
        {"blank", QByteArray("  \r\n\r\n"), "The file is empty."},
        {"binary", QByteArray("AutoCAD Binary DXF\r\n\x1a\0\x01\x02", 24), "It is a binary DXF"},
        {"nul", QByteArray("0\r\nSECTION\r\n\0\0", 15), "It is not a text file."},
        {"cut short", groups({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1"}),
         "The file ends inside its ENTITIES section."},
        // Cut after the group code that follows the line's type name.
        {"cut inside a group", good.left(good.indexOf('\n', good.lastIndexOf("\nLINE\n") + 6) + 1),
         "The file ends in the middle"},
        {"group code", groups({"0", "SECTION", "2", "ENTITIES", "x0", "LINE"}),
         "Line 5: the group code \"x0\" is not a number."},
        {"coordinate",
         groups({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1.5.2", "0", "ENDSEC", "0",
                 "EOF"}),
         "Line 8: \"1.5.2\" is not a number."},
        {"huge",
         groups({"0", "SECTION", "2", "ENTITIES", "0", "ARC", "40", "1e300", "0", "ENDSEC"}),
         "Line 8: the number \"1e300\" is too large"},
        {"flags",
         groups({"0", "SECTION", "2", "ENTITIES", "0", "POLYLINE", "70", "one", "0", "ENDSEC"}),
         "Line 8: \"one\" is not a whole number."},
        {"odd", groups({"0", "SECTION", "2", "ENTITIES", "0"}), "The file ends in the middle"},
        {"no type", groups({"0", "SECTION", "2", "ENTITIES", "0", "", "10", "1", "0", "ENDSEC"}),
         "Line 5: an entity has no type name."},
        {"no section", groups({"0", "LINE", "10", "1"}), "Line 1: \"LINE\" stands outside"},
        {"no name", groups({"0", "SECTION", "0", "ENDSEC"}), "Line 1: a section starts without"},
        {"no entities", groups({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"}),
         "The drawing holds no entities."},
        {"text", QByteArray("Dear Sir,\r\nthe part is ready.\r\n"), "Line 1: the group code"},
    };
    for (const Case& c : cases) {
        const DxfReadResult r = readDxf(c.bytes);
        EXPECT_FALSE(r.drawing) << c.name;
        EXPECT_TRUE(r.problem.startsWith(QLatin1String(c.problem)))
            << c.name << ": " << r.problem.toStdString();
    }
    EXPECT_EQ(readDxfFile(QStringLiteral("/nonexistent/part.dxf")).problem,
              QStringLiteral("The file cannot be read."));
}

// The most memory the process has held so far, in kilobytes.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reading takes a few megabytes for these small files; dxflib sizing an array from a count in
// the file took gigabytes.
constexpr long kMostKilobytesForASmallFile = 64 * 1024;

// Files that made the reader use gigabytes, throw out of it or corrupt its heap: each is a
// drawing or a reason now, read in little memory.
TEST(DxfReader, HostileFilesGiveADrawingOrAReasonInLittleMemory) {
    struct Case {
        const char* file;
        const char* problem; // the start of the reason; empty for a drawing
    };
    const char* unclosedHeader = "Line 15: the HEADER section is not closed before the next one";
    const Case cases[] = {
        {"double-free.dxf", "Line 119: the HEADER section is not closed"},
        {"fuzzer-crash-2.dxf", "Line 37: \"EOF\" stands outside any section."},
        {"fuzzer-crash-3.dxf", "Line 48: \"3333333333333333IMAGED3333"},
        {"fuzzer-oom-1.dxf", "Line 32: \"3333333333333333333333"},
        {"fuzzer-oom-4.dxf", unclosedHeader},
        {"fuzzer-oom-5.dxf", unclosedHeader},
        {"fuzzer-oom-6.dxf", unclosedHeader},
        {"fuzzer-oom-7.dxf", unclosedHeader},
        // A polyline of 200,000,000 vertices in the header is no header variable.
        {"header-lwpolyline-huge-count.dxf", ""},
        {"negative-count.dxf", unclosedHeader},
    };
    for (const Case& c : cases) {
        const long before = peakKilobytes();
        const DxfReadResult r =
            readDxfFile(testpaths::in(testpaths::dxfHostile, "/") + QLatin1String(c.file));
        EXPECT_LT(peakKilobytes() - before, kMostKilobytesForASmallFile) << c.file;
        EXPECT_EQ(r.drawing.has_value(), *c.problem == 0) << c.file;
        EXPECT_TRUE(*c.problem == 0 ? r.problem.isEmpty()
                                    : r.problem.startsWith(QLatin1String(c.problem)))
            << c.file << ": " << r.problem.toStdString();
    }
    const DxfReadResult line = readDxfFile(testpaths::in(testpaths::dxfHostile) +
                                           QStringLiteral("/header-lwpolyline-huge-count.dxf"));
    ASSERT_TRUE(line.drawing);
    ASSERT_EQ(line.drawing->entities.size(), 1u);
    EXPECT_EQ(line.drawing->entities[0].p1.y, 1);
}

// Counts dxflib would size an array from, in every section: an entity's groups reach dxflib
// only from ENTITIES and BLOCKS and only for the types the import uses, and a light polyline's
// count is the number of its vertices.
TEST(DxfReader, NoSectionHandsDxflibACountToAllocateFrom) {
    const QByteArray lwpolyline =
        groups({"0", "LWPOLYLINE", "90", "200000000", "10", "1", "20", "2"});
    const QByteArray negative = groups({"0", "LWPOLYLINE", "90", "-7", "42", "1", "10", "1"});
    const QByteArray spline = groups({"0", "SPLINE", "72", "2000000000", "73", "700000000", "74",
                                      "700000000", "40", "1", "10", "1", "11", "1"});
    const QByteArray leader = groups({"0", "LEADER", "76", "700000000", "10", "1"});
    const QByteArray hatch = groups(
        {"0", "HATCH", "91", "100000000", "92", "2", "93", "100000000", "72", "1", "10", "1"});
    const QByteArray line = groups({"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1"});
    const QByteArray entities =
        groups({"0", "SECTION", "2", "ENTITIES"}) + line + groups({"0", "ENDSEC"});
    const auto section = [](const char* name, const QByteArray& body) {
        return groups({"0", "SECTION", "2", name}) + body + groups({"0", "ENDSEC"});
    };
    const auto block = [](const QByteArray& body) {
        return groups({"0", "BLOCK", "2", "B", "10", "0", "20", "0"}) + body +
               groups({"0", "ENDBLK"});
    };
    const QByteArray all = lwpolyline + negative + spline + leader + hatch;
    struct Case {
        const char* name;
        QByteArray bytes;
        size_t entities; // of the drawing; 0: no drawing
    };
    const Case cases[] = {
        {"header", section("HEADER", groups({"9", "$INSUNITS", "70", "4"}) + all) + entities, 1},
        {"tables", section("TABLES", groups({"0", "TABLE", "2", "LAYER"}) + all) + entities, 1},
        {"blocks", section("BLOCKS", block(all)) + entities, 1},
        {"objects", section("OBJECTS", all) + entities, 1},
        {"entities", section("ENTITIES", all + line), 6},
        // A section whose end is misspelt would take in the next one.
        {"unclosed header", groups({"0", "SECTION", "2", "HEADER"}) + all + entities, 0},
        {"unclosed entities", groups({"0", "SECTION", "2", "ENTITIES"}) + all + line, 0},
    };
    for (const Case& c : cases) {
        const long before = peakKilobytes();
        const DxfReadResult r = readDxf(c.bytes + "0\r\nEOF\r\n");
        EXPECT_LT(peakKilobytes() - before, kMostKilobytesForASmallFile) << c.name;
        ASSERT_EQ(r.drawing.has_value(), c.entities > 0)
            << c.name << ": " << r.problem.toStdString();
        if (r.drawing) {
            EXPECT_EQ(r.drawing->entities.size(), c.entities) << c.name;
            EXPECT_EQ(r.drawing->entities.back().p1.x, 1) << c.name;
        } else {
            EXPECT_FALSE(r.problem.isEmpty()) << c.name;
        }
    }
}

// Whatever the reading throws, running out of memory above all, ends in the file's problem: the
// command-line reader, allowed only a few megabytes more than it starts with, reads a polyline
// of 200,000 vertices.
TEST(DxfReader, RunningOutOfMemoryIsAReasonNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends a process whose allocation fails instead of throwing";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer ends a process whose allocation fails instead of throwing";
#endif
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray bytes = groups({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE"});
    for (int i = 0; i < 200000; ++i)
        bytes += "10\n" + QByteArray::number(i) + "\n20\n1\n";
    bytes += groups({"0", "ENDSEC", "0", "EOF"});
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    ASSERT_TRUE(writeFileBytes(path, bytes));

    QProcess reader;
    reader.start(testpaths::in(testpaths::dxfReadTool),
                 {QStringLiteral("--address-space-mb"), QStringLiteral("8"), path});
    ASSERT_TRUE(reader.waitForFinished(-1));
    EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(reader.readAllStandardOutput(),
              QByteArray("problem: There is not enough memory to read the file.\n"));

    // With room enough, the same file is a drawing.
    reader.start(testpaths::in(testpaths::dxfReadTool), {path});
    ASSERT_TRUE(reader.waitForFinished(-1));
    EXPECT_TRUE(reader.readAllStandardOutput().startsWith("drawing: 1 entities"));
}

// A comment (999) may stand anywhere; dxflib reads one that starts with its own name as its
// version and threw out of the reading on a short one, which refused the drawing with the
// library's own words and leaked the library's state.
TEST(DxfReader, CommentsArePassedOverWhereverTheyStand) {
    const QByteArray line = groups({"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1"});
    const auto section = [](const char* name, const QByteArray& body) {
        return groups({"0", "SECTION", "2", name}) + body + groups({"0", "ENDSEC"});
    };
    const QByteArray entities = section("ENTITIES", line);
    struct Case {
        const char* where;
        QByteArray bytes;
        size_t vertices; // of the drawing's last entity, a light polyline; 0: a line
        DxfUnits units = DxfUnits::Unknown;
    };
    for (const char* comment : {"dxflib", "dxflib 3.26.4.0", "dxf", "", "dxflibX"}) {
        SCOPED_TRACE(comment);
        const Case cases[] = {
            {"inside a line",
             section("ENTITIES", groups({"0", "LINE", "999", comment, "10", "0", "20", "0", "11",
                                         "1", "21", "1"})),
             0},
            {"before the first entity", section("ENTITIES", groups({"999", comment}) + line), 0},
            {"inside a header variable",
             section("HEADER", groups({"9", "$INSUNITS", "999", comment, "70", "1"})) + entities, 0,
             DxfUnits::Inch},
            {"between a section's start and its name",
             groups({"0",         "SECTION", "999", comment, "2",      "HEADER",  "9",
                     "$INSUNITS", "70",      "4",   "0",     "ENDSEC", "0",       "SECTION",
                     "999",       comment,   "999", comment, "2",      "ENTITIES"}) +
                 line + groups({"0", "ENDSEC"}),
             0, DxfUnits::Millimetre},
            {"before the first section", groups({"999", comment}) + entities, 0},
            {"inside a block's entity",
             section("BLOCKS", groups({"0", "BLOCK", "2", "B", "999", comment, "10", "0", "20", "0",
                                       "0", "LINE", "999", comment, "10", "0", "0", "ENDBLK"})) +
                 entities,
             0},
            {"between a polyline's vertices",
             section("ENTITIES", line + groups({"0", "LWPOLYLINE", "90", "2", "10", "0", "20", "0",
                                                "999", comment, "10", "1", "20", "1"})),
             2},
        };
        for (const Case& c : cases) {
            const DxfReadResult r = readDxf(c.bytes + groups({"0", "EOF"}));
            ASSERT_TRUE(r.drawing) << c.where << ": " << r.problem.toStdString();
            EXPECT_EQ(r.drawing->units, c.units) << c.where;
            const DxfEntity& last = r.drawing->entities.back();
            if (c.vertices > 0) {
                ASSERT_EQ(last.vertices.size(), c.vertices) << c.where;
                EXPECT_EQ(last.vertices.back().y, 1) << c.where;
            } else {
                EXPECT_EQ(last.p1.x, 1) << c.where;
                EXPECT_EQ(last.p1.y, 1) << c.where;
                EXPECT_TRUE(last.missing.empty()) << c.where << ": " << last.missing;
            }
        }
    }
    const DxfReadResult tester =
        readDxfFile(testpaths::in(testpaths::dxfHostile2, "/comment_dxflib_in_entity.dxf"));
    ASSERT_TRUE(tester.drawing) << tester.problem.toStdString();
    ASSERT_EQ(tester.drawing->entities.size(), 1u);
    EXPECT_EQ(tester.drawing->entities[0].p1.x, 1);
    EXPECT_EQ(tester.drawing->entities[0].p1.y, 1);
}

// A file is read a piece at a time: lines that run across the pieces, line ends of each kind and
// a byte-order mark give the same drawing, or the same reason, as the file's bytes read at once.
TEST(DxfReader, AFileReadInPiecesGivesWhatItsBytesGive) {
    QByteArray body;
    for (int i = 0; i < 30000; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += "0\nLINE\n5\n" + n + "\n10\n" + n + ".25\n20\n-" + n + "\n11\n1\n21\n2\n";
        if (i % 500 == 0)
            body += "0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n" + QByteArray(900 + i / 10, 'x') + "\n";
        if (i % 700 == 0)
            body +=
                "0\nLWPOLYLINE\n90\n3\n10\n0\n20\n" + n + "\n42\n0.5\n10\n1\n20\n1\n10\n2\n20\n0\n";
    }
    const QByteArray lf = "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray cr = lf;
    cr.replace('\n', '\r');
    struct Case {
        const char* name;
        QByteArray bytes;
        bool drawing = true;
    };
    const Case cases[] = {
        {"LF", lf},
        {"CR LF", crlf},
        {"CR alone", cr},
        {"with a byte-order mark", "\xEF\xBB\xBF" + crlf},
        {"cut inside a group", lf.left(lf.size() * 2 / 3), false},
        {"cut after a group code", lf.left(lf.indexOf("\n20\n", lf.size() / 2) + 4), false},
        {"damaged far on", QByteArray(lf).replace("\n10\n29999.25\n", "\n1x\n29999.25\n"), false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 600 * 1024); // more than two of the reader's pieces
        const QString path = dir.filePath(QStringLiteral("big.dxf"));
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        const DxfReadResult whole = readDxf(c.bytes);
        const DxfReadResult pieces = readDxfFile(path);
        EXPECT_EQ(pieces.problem, whole.problem) << pieces.problem.toStdString();
        ASSERT_EQ(pieces.drawing.has_value(), whole.drawing.has_value());
        EXPECT_EQ(whole.drawing.has_value(), c.drawing) << whole.problem.toStdString();
        if (!whole.drawing)
            continue;
        const auto& a = whole.drawing->entities;
        const auto& b = pieces.drawing->entities;
        ASSERT_EQ(a.size(), 30000u + 60u + 43u);
        ASSERT_EQ(b.size(), a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(b[i].type, a[i].type) << i;
            EXPECT_EQ(b[i].handle, a[i].handle) << i;
            EXPECT_EQ(b[i].line, a[i].line) << i;
            EXPECT_EQ(b[i].p0.x, a[i].p0.x) << i;
            EXPECT_EQ(b[i].p0.y, a[i].p0.y) << i;
            EXPECT_EQ(b[i].p1.x, a[i].p1.x) << i;
            EXPECT_EQ(b[i].text, a[i].text) << i;
            EXPECT_EQ(b[i].vertices.size(), a[i].vertices.size()) << i;
        }
        EXPECT_EQ(a.back().p0.x, 29999.25);
        EXPECT_EQ(a.back().handle, "29999");
    }
}

// An entity that lacks many values names the first few and says there are more, rather than
// putting a message of megabytes before the operator.
TEST(DxfReader, AnEntityLackingManyValuesNamesAFew) {
    QByteArray bytes = groups({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE"});
    for (int i = 0; i < 100000; ++i)
        bytes += "10\n" + QByteArray::number(i) + "\n";
    bytes += groups({"0", "ENDSEC", "0", "EOF"});
    const DxfReadResult r = readDxf(bytes);
    ASSERT_TRUE(r.drawing) << r.problem.toStdString();
    const std::string& missing = r.drawing->entities[0].missing;
    EXPECT_EQ(missing, "vertex 1's y (group 20), vertex 2's y (group 20), vertex 3's y (group 20), "
                       "vertex 4's y (group 20), vertex 5's y (group 20), vertex 6's y (group 20), "
                       "vertex 7's y (group 20), vertex 8's y (group 20) and more");
}

// A mirrored part's arc, circle and polyline are stored in their own plane, facing away
// (extrusion 0, 0, -1); the drawing's x is that plane's -x, and arcs run the other way round.
TEST(DxfReader, MirroredEntitiesComeInTheDrawingsCoordinates) {
    const DxfReadResult r = readDxfFile(dxfFixture("mirrored.dxf"));
    ASSERT_TRUE(r.drawing) << r.problem.toStdString();
    const auto& e = r.drawing->entities;
    ASSERT_EQ(types(e), (std::vector<std::string>{"ARC", "CIRCLE", "LWPOLYLINE", "ARC", "LINE"}));
    EXPECT_EQ(e[0].p0.x, -1);
    EXPECT_EQ(e[0].p0.y, 0.5);
    EXPECT_EQ(e[0].startAngle, 90);
    EXPECT_EQ(e[0].endAngle, 180);
    EXPECT_EQ(e[1].p0.x, -3);
    ASSERT_EQ(e[2].vertices.size(), 2u);
    EXPECT_EQ(e[2].vertices[0].x, -4);
    EXPECT_EQ(e[2].vertices[0].bulge, -1);
    EXPECT_EQ(e[2].vertices[1].x, -5);
    for (size_t i = 0; i < e.size(); ++i)
        EXPECT_EQ(e[i].outOfPlane, i == 3) << i;
    // The drawing's own plane stays as it is.
    const DxfReadResult plain = readDxfFile(dxfFixture("all_entities.dxf"));
    ASSERT_TRUE(plain.drawing);
    EXPECT_EQ(plain.drawing->entities[2].p0.x, 1);
    EXPECT_EQ(plain.drawing->entities[2].startAngle, 0);
}

} // namespace
