#include "tools/DxfReader.h"
#include "DxfFixtures.h"

#include <gtest/gtest.h>

#include <QFile>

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

} // namespace
