#include "DxfFixtures.h"
#include "FileSizeLimit.h"
#include "ImportRig.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <utility>

namespace {

TEST(DxfImport, OpeningAsksForADrawingInTheDxfFolder) {
    ImportRig rig;
    EXPECT_FALSE(rig.import.OpenDrawing()); // cancelled
    ASSERT_EQ(rig.dialog.requests.size(), 1u);
    const FileDialogRequest& r = rig.dialog.requests[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, QStringLiteral("Open DXF File"));
    EXPECT_EQ(r.filter, QStringLiteral("DXF File (*.DXF)|*.dxf|All (*.*)|*.*"));
    EXPECT_EQ(r.initialFolder, rig.home.file(QStringLiteral("DXF")));
    EXPECT_TRUE(r.fileName.isEmpty());
    EXPECT_FALSE(rig.import.drawing());
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

TEST(DxfImport, TheDrawingsNamesComeFromItsFile) {
    ImportRig rig;
    ASSERT_TRUE(rig.open(rig.drawing("worked_example.dxf", QStringLiteral("shaft.rev.dxf"))));
    EXPECT_EQ(rig.import.DXFFileName(), QStringLiteral("shaft"));
    EXPECT_EQ(rig.import.DrawingTitle(), QStringLiteral("shaft.rev.dxf"));
    // Through "All (*.*)": a name not ending in DXF keeps its extension.
    ASSERT_TRUE(rig.open(rig.drawing("all_entities.dxf", QStringLiteral("part.txt"))));
    EXPECT_EQ(rig.import.DXFFileName(), QStringLiteral("part.txt"));
    EXPECT_EQ(rig.import.drawing()->entities.size(), 13u);
    // A later cancel keeps the drawing and its names.
    EXPECT_FALSE(rig.import.OpenDrawing());
    EXPECT_EQ(rig.import.DXFFileName(), QStringLiteral("part.txt"));
    EXPECT_EQ(rig.import.drawing()->entities.size(), 13u);
}

TEST(DxfImport, AFileThatIsNoDrawingSaysSoAndChangesNothing) {
    ImportRig rig;
    ASSERT_TRUE(rig.open(rig.drawing("worked_example.dxf", QStringLiteral("shaft.dxf"))));
    const QString bad = rig.home.file(QStringLiteral("DXF/empty.dxf"));
    ASSERT_TRUE(writeFileBytes(bad, QByteArray()));
    EXPECT_FALSE(rig.open(bad));
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(
        rig.prompts.boxes[0].text,
        QStringLiteral("empty.dxf cannot be read as a DXF drawing.\r\n\r\nThe file is empty."));
    EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("Open DXF File"));
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(rig.import.DXFFileName(), QStringLiteral("shaft"));
    EXPECT_EQ(rig.import.drawing()->entities.size(), 1u);
}

TEST(DxfImport, ConvertingWritesTheProgramUnderTheChosenName) {
    ImportRig rig;
    ASSERT_TRUE(rig.open(rig.drawing("worked_example.dxf", QStringLiteral("shaft.dxf"))));
    rig.dialog.answer(rig.cncFile(QStringLiteral("shaft"))); // no extension typed
    const std::optional<QString> written = rig.import.ConvertToGcode(QStringLiteral("10"));
    ASSERT_EQ(written, rig.cncFile(QStringLiteral("shaft.cnc")));
    const FileDialogRequest& r = rig.dialog.requests.back();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, QStringLiteral("Save CNC File"));
    EXPECT_EQ(r.fileName, QStringLiteral("shaft"));
    EXPECT_EQ(r.filter, QStringLiteral("CNC Files (*.cnc)|*.cnc"));
    EXPECT_EQ(r.initialFolder, rig.home.file(QStringLiteral("cnc")));
    EXPECT_EQ(fileBytes(*written),
              programText(withHeaderAndTrailer("G92 Z4. X1.", {"G0 Z3.0 X0.5", "G1 Z1.0 F 100"},
                                               kInchUnitsLine)));
    EXPECT_TRUE(rig.prompts.boxes.empty());
    // Nothing is loaded or refitted until the after-conversion dialog says so.
    EXPECT_TRUE(rig.host.loaded.isEmpty());
    EXPECT_EQ(rig.host.refits, 0);
}

TEST(DxfImport, NothingIsWrittenWithoutFeedRateOrFileOrWithAnOverflow) {
    ImportRig rig;
    ASSERT_TRUE(rig.open(rig.drawing("worked_example.dxf", QStringLiteral("shaft.dxf"))));
    EXPECT_FALSE(rig.import.ConvertToGcode(QString()));
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, QStringLiteral("You must enter a Feedrate!"));
    EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("System Message"));
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(rig.dialog.requests.size(), 1u); // only the open dialog

    EXPECT_FALSE(rig.import.ConvertToGcode(QStringLiteral("10"))); // save cancelled
    EXPECT_EQ(rig.prompts.boxes.size(), 1u);

    const QString target = rig.cncFile(QStringLiteral("shaft.cnc"));
    rig.dialog.answer(target);
    EXPECT_FALSE(rig.import.ConvertToGcode(QStringLiteral("3276.8")));
    ASSERT_EQ(rig.prompts.boxes.size(), 2u);
    EXPECT_TRUE(rig.prompts.boxes[1].text.contains(QLatin1String("frmDXF.cmdGenCode_Click ( )")));
    EXPECT_TRUE(rig.prompts.boxes[1].text.contains(QLatin1String("Overflow")));
    EXPECT_FALSE(QFileInfo::exists(target));

    // An existing file is replaced only after Yes.
    ASSERT_TRUE(writeFileBytes(target, "old"));
    rig.dialog.answer(target);
    rig.prompts.answer(AnswerNo);
    EXPECT_FALSE(rig.import.ConvertToGcode(QStringLiteral("10")));
    EXPECT_EQ(rig.prompts.boxes.back().text, QStringLiteral("File already exists! Overwrite?"));
    EXPECT_EQ(fileBytes(target), QByteArray("old"));
}

TEST(DxfImport, AProgramThatCannotBeWrittenNamesTheFileAndTheImportGoesOn) {
    struct Case {
        const char* name;
        const char* path; // inside the data folder
    };
    for (const Case c :
         {Case{"missing folder", "missing/shaft.cnc"}, Case{"under a file", "plain/shaft.cnc"}}) {
        SCOPED_TRACE(c.name);
        ImportRig rig;
        bool ended = false;
        rig.errors.setShutdownHook([&] { ended = true; });
        ASSERT_TRUE(writeFileBytes(rig.home.file(QStringLiteral("plain")), "x"));
        ASSERT_TRUE(rig.open(rig.drawing("worked_example.dxf", QStringLiteral("shaft.dxf"))));
        const QString target = rig.home.file(QLatin1String(c.path));
        rig.dialog.answer(target);
        EXPECT_FALSE(rig.import.ConvertToGcode(QStringLiteral("10")));
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.prompts.boxes[0].text,
                  QStringLiteral("Cannot save ") + target + QStringLiteral(": Path not found."));
        EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::OkOnly);
        EXPECT_FALSE(ended);
        EXPECT_EQ(fileBytes(rig.home.file(QStringLiteral("plain"))), QByteArray("x"));
        EXPECT_TRUE(rig.host.loaded.isEmpty());
    }
}

TEST(DxfImport, AProgramThatDoesNotFitOnTheDiskSaysSo) {
    ImportRig rig;
    ASSERT_TRUE(rig.open(rig.drawing("worked_example.dxf", QStringLiteral("shaft.dxf"))));
    const QString target = rig.cncFile(QStringLiteral("shaft.cnc"));
    rig.dialog.answer(target);
    EXPECT_TRUE(underFileSizeLimit(64, [&] {
        EXPECT_FALSE(rig.import.ConvertToGcode(QStringLiteral("10")));
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        // The folder may be written: the program did not fit.
        EXPECT_EQ(rig.prompts.boxes[0].text,
                  QStringLiteral("Cannot save ") + target + QStringLiteral(": File too large."));
    }));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(DxfImport, UnconvertedEntitiesAreWarnedAbout) {
    ImportRig rig;
    ASSERT_TRUE(rig.open(rig.drawing("all_entities.dxf", QStringLiteral("shaft.dxf"))));
    rig.dialog.answer(rig.cncFile(QStringLiteral("shaft.cnc")));
    ASSERT_TRUE(rig.import.ConvertToGcode(QStringLiteral("10")));
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("DXF Conversion Error"));
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(rig.prompts.boxes[0].text.contains(
        QLatin1String("found in shaft.dxf but were not able to be converted.")));
    EXPECT_TRUE(rig.prompts.boxes[0].text.contains(QLatin1String(
        "\r\n\r\nLWPOLYLINE arc segments (cut as straight lines)\r\nCIRCLE\r\nTEXT\r\n"
        "INSERT\r\n\r\nTo insure")));
}

TEST(DxfImport, MillimetreDrawingsGetTheirFeedInMillimetresPerMinute) {
    struct Case {
        const char* fixture;
        const char* machineUnits;
        const char* firstCut;
    };
    const Case cases[] = {
        {"millimetres.dxf", "I", "G1 Z-25.0 F 254"},
        // The tool start, Z 4 and X 1 mm, is near Z 0 in inches: the line is cut from Z 1.
        {"worked_example.dxf", "M", "G1 Z3.0 F 100"},
        // A drawing that does not say: the machine's units.
        {"no_units.dxf", "m", "G1 Z-1.0 F 254"},
        {"no_units.dxf", "I", "G1 Z-1.0 F 100"},
    };
    for (const Case& c : cases) {
        ImportRig rig;
        rig.settings.Units = QLatin1String(c.machineUnits);
        ASSERT_TRUE(rig.open(rig.drawing(c.fixture, QStringLiteral("part.dxf"))));
        rig.dialog.answer(rig.cncFile(QStringLiteral("part.cnc")));
        const std::optional<QString> written = rig.import.ConvertToGcode(QStringLiteral("10"));
        ASSERT_TRUE(written) << c.fixture;
        EXPECT_TRUE(fileBytes(*written).contains(QByteArray(c.firstCut) + "\r\n"))
            << c.fixture << " " << c.machineUnits;
    }
}

TEST(DxfImport, FinishingResizesTheMaterialRefitsAndLoadsAsTheBoxesSay) {
    ImportRig rig;
    rig.part.PartDimZ = 3;
    rig.part.PartXDmr = 1;
    rig.part.PartIDmr = 0.5f;
    ASSERT_TRUE(rig.open(rig.drawing("all_entities.dxf", QStringLiteral("shaft.dxf"))));
    rig.dialog.answer(rig.cncFile(QStringLiteral("shaft.cnc")));
    const std::optional<QString> written = rig.import.ConvertToGcode(QStringLiteral("10"));
    ASSERT_TRUE(written);
    // The path's range went into the view's extents: Z 0 to 8 along x, X -4 to 1 along y.
    EXPECT_EQ(rig.import.extents().minx, 0.0f);
    EXPECT_EQ(rig.import.extents().maxx, 8.0f);
    EXPECT_EQ(rig.import.extents().miny, -4.0f);
    EXPECT_EQ(rig.import.extents().maxy, 1.0f);

    rig.import.FinishImport(*written, false, false);
    EXPECT_EQ(rig.host.refits, 0);
    EXPECT_TRUE(rig.host.loaded.isEmpty());
    EXPECT_EQ(rig.part.PartDimZ, 3.0f);

    rig.import.FinishImport(*written, true, true);
    EXPECT_EQ(rig.host.refits, 1);
    EXPECT_EQ(rig.host.loaded, QStringList{*written});
    // A tenth more than the path: 8 long, 4 from the axis.
    EXPECT_FLOAT_EQ(rig.part.PartDimZ, 8.8f);
    EXPECT_FLOAT_EQ(rig.part.PartXDmr, 8.8f);
    EXPECT_EQ(rig.part.PartIDmr, 0.5f);
}

// A line and a circle (two arcs) drawn in one quadrant of the drawing, moved along its x by
// shift; the extremes of what is drawn come back in lathe coordinates (Z = x, X = -y).
struct QuadrantDrawing {
    QByteArray bytes;
    double zMin = 0, zMax = 0, xMin = 0, xMax = 0;
};

QuadrantDrawing quadrantDrawing(double signX, double signY, double shift) {
    const auto n = [](double v) { return QByteArray::number(v); };
    const double cx = shift + 10 * signX, cy = 3 * signY, r = 2;
    QuadrantDrawing d;
    d.bytes = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n" + n(shift + 2 * signX) + "\n20\n" +
              n(signY) + "\n11\n" + n(cx) + "\n21\n" + n(signY) + "\n";
    for (const auto& [from, to] : {std::pair{0, 180}, std::pair{180, 360}})
        d.bytes += "0\nARC\n10\n" + n(cx) + "\n20\n" + n(cy) + "\n40\n" + n(r) + "\n50\n" +
                   n(from) + "\n51\n" + n(to) + "\n";
    d.bytes += "0\nENDSEC\n0\nEOF\n";
    const double xs[] = {shift + 2 * signX, cx - r, cx + r};
    const double ys[] = {signY, cy - r, cy + r};
    d.zMin = *std::min_element(std::begin(xs), std::end(xs));
    d.zMax = *std::max_element(std::begin(xs), std::end(xs));
    d.xMin = -*std::max_element(std::begin(ys), std::end(ys));
    d.xMax = -*std::min_element(std::begin(ys), std::end(ys));
    return d;
}

// "Re-size part material to fit" puts the blank over the path wherever the drawing lies, with
// the Z origin set before on either end: the blank runs from Z 0 to its length (towards +Z with
// Z zero at its left end, towards -Z at its right end) and reaches its diameter's half on both
// sides of the axis, and it is no more than a tenth larger than the path needs.
TEST(DxfImport, TheResizedBlankCoversThePathInEveryQuadrant) {
    struct Case {
        const char* where;
        double signX, signY, shift;
    };
    const Case cases[] = {
        {"x and y positive", 1, 1, 0},   {"x negative, y positive", -1, 1, 0},
        {"x and y negative", -1, -1, 0}, {"x positive, y negative", 1, -1, 0},
        {"far along +x", 1, 1, 100},     {"far along -x", -1, -1, -100},
    };
    for (const Case& c : cases) {
        for (const int16_t originBefore : {int16_t(1), int16_t(-1)}) {
            SCOPED_TRACE(std::string(c.where) + ", Z origin before " +
                         std::to_string(originBefore));
            ImportRig rig;
            rig.part.ZOrigin = originBefore;
            rig.part.PartDimZ = 3;
            rig.part.PartXDmr = 1;
            const QuadrantDrawing d = quadrantDrawing(c.signX, c.signY, c.shift);
            const QString file = rig.home.file(QStringLiteral("DXF/quadrant.dxf"));
            ASSERT_TRUE(writeFileBytes(file, d.bytes));
            ASSERT_TRUE(rig.open(file));
            rig.dialog.answer(rig.cncFile(QStringLiteral("quadrant.cnc")));
            const std::optional<QString> written = rig.import.ConvertToGcode(QStringLiteral("10"));
            ASSERT_TRUE(written);
            rig.import.FinishImport(*written, true, false);

            const PartSetup& part = rig.part;
            const double length = part.PartDimZ;
            const double zFrom = part.ZOrigin == 1 ? 0 : (part.ZOrigin == -1 ? -length : NAN);
            const double zTo = zFrom + length;
            const double radius = part.PartXDmr / 2.0;
            const double room = 1e-4; // single precision at 123
            EXPECT_LE(zFrom, d.zMin + room) << "the blank runs from Z " << zFrom << " to " << zTo;
            EXPECT_GE(zTo, d.zMax - room) << "the blank runs from Z " << zFrom << " to " << zTo;
            const double farthest = std::max(std::fabs(d.xMin), std::fabs(d.xMax));
            EXPECT_GE(radius, farthest - room);
            // The blank reaches from Z 0, so the path's reach from Z 0 is what it must cover.
            const double reach = std::max(std::fabs(d.zMin), std::fabs(d.zMax));
            EXPECT_LE(length, 1.1 * reach + room);
            EXPECT_LE(radius, 1.1 * farthest + room);
            EXPECT_EQ(rig.host.refits, 1);
        }
    }
}

TEST(DxfImport, APathWithoutRangeOnlyRefits) {
    ImportRig rig;
    rig.part.PartDimZ = 3;
    ASSERT_TRUE(rig.open(rig.drawing("millimetres.dxf", QStringLiteral("shaft.dxf"))));
    rig.dialog.answer(rig.cncFile(QStringLiteral("shaft.cnc")));
    const std::optional<QString> written = rig.import.ConvertToGcode(QStringLiteral("10"));
    ASSERT_TRUE(written);
    // Its one end point is Z -25, X 0: no range along X.
    rig.import.FinishImport(*written, true, false);
    EXPECT_EQ(rig.host.refits, 1);
    EXPECT_EQ(rig.part.PartDimZ, 3.0f);
}

} // namespace

namespace {

// The program's lines (CR LF each) or, when it was not written, the error shown, and what
// "Re-size part material to fit" made of the part.
struct Outcome {
    QByteArray program;
    QString error;
    float partDiameter = 0;
    float partLength = 0;
    QString warning;
};

Outcome importAndFinish(const char* fixture, const char* machineUnits) {
    ImportRig rig;
    rig.settings.Units = QLatin1String(machineUnits);
    Outcome out;
    if (!rig.open(rig.drawing(fixture, QStringLiteral("part.dxf")))) {
        ADD_FAILURE() << fixture << " does not open";
        return out;
    }
    const QString target = rig.cncFile(QStringLiteral("part.cnc"));
    rig.dialog.answer(target);
    const std::optional<QString> written = rig.convert(out.warning, out.error);
    if (!written) {
        EXPECT_FALSE(QFileInfo::exists(target)) << fixture;
        return out;
    }
    out.program = fileBytes(*written);
    rig.import.FinishImport(*written, true, false);
    out.partDiameter = rig.part.PartXDmr;
    out.partLength = rig.part.PartDimZ;
    return out;
}

} // namespace

// Drawings of a real writer that the conversion once got wrong: mirrored entities, entities that
// lack a value, an arc too small to print, the drawing's units, and arcs and bulges reaching
// beyond their end points.
TEST(DxfImport, DrawingsOfARealWriterConvertAsDrawn) {
    struct Case {
        const char* fixture;
        const char* machineUnits;
        // Lines the program holds one after the other, or the error that stopped it.
        QStringList lines;
        const char* error = nullptr;
        float partDiameter = 0; // 0: not looked at
        float partLength = 0;
        const char* warning = nullptr;
    };
    const QString g90 = QStringLiteral("G90   /-- Absolute Programming Mode");
    const QString g75 = QStringLiteral("G75   /-- Multiple Quadrant Arc Mode");
    const Case cases[] = {
        // The mirrored arc's centre is (-1, 0.5) and it runs from 90 to 180 degrees; the
        // mirrored bulge's chord runs from Z -4 to Z -5; the upright arc is left out.
        {"mirrored.dxf",
         "I",
         {"G92 Z4. X1.", "G0 Z-1. X-1.", "G2 Z-1.5 X-0.5 I0.5 K0.", "G0 Z-4.0 X0.0",
          "G1 Z-5.0 F 100", "G0 Z-1.0 X0.0", "G1 Z0.0", "M5   /-- Stop Spindle"},
         nullptr,
         0,
         0,
         "\r\n\r\nCIRCLE\r\nLWPOLYLINE arc segments (cut as straight lines)\r\nARC in a plane "
         "tilted against the drawing's\r\n\r\n"},
        {"line_without_end.dxf", "I", {}, "LINE (handle 30, line "},
        {"line_without_end.dxf",
         "I",
         {},
         ") lacks the end point's x (group 11), the end "
         "point's y (group 21)."},
        {"arc_without_radius.dxf", "I", {}, ") lacks the radius (group 40)."},
        {"polyline_without_y.dxf", "I", {}, "LWPOLYLINE (handle 30, line "},
        {"polyline_without_y.dxf", "I", {}, ") lacks vertex 3's y (group 20)."},
        // The tiny arc's ends both print as Z 0, X -0.25: a straight cut, not a whole circle;
        // the arc from 0 to 360 degrees stays one.
        {"tiny_arc.dxf",
         "I",
         {"G92 Z4. X1.", "G0 Z0. X-0.25", "G1 Z0.0 X-0.25 F 100", "G0 Z2.25 X0.",
          "G2 Z2.25 X0. I0. K-0.25", "M5   /-- Stop Spindle"}},
        // The drawing's units said after G90, the tool start given in them.
        {"millimetres.dxf",
         "I",
         {g90, "G71   /-- Millimetre Units", g75, "M3", "G92 Z101.6 X25.4", "G0 Z0.0 X0.0",
          "G1 Z-25.0 F 254"}},
        {"millimetres.dxf", "M", {g90, "G71   /-- Millimetre Units", g75, "M3", "G92 Z4. X1."}},
        {"worked_example.dxf", "I", {g90, "G70   /-- Inch Units", g75, "M3", "G92 Z4. X1."}},
        {"worked_example.dxf",
         "M",
         {g90, "G70   /-- Inch Units", g75, "M3", "G92 Z0.1575 X0.0394"}},
        {"no_units.dxf", "M", {g90, g75, "M3", "G92 Z4. X1.", "G0 Z0.0 X0.0", "G1 Z-1.0 F 254"}},
        // The ball reaches 1.1 from the axis at 270 degrees, between its ends; its far end is
        // at Z 3 + 1.1 cos 340.
        {"ball_shaft.dxf", "I", {}, nullptr, 2.2f * 1.1f, 1.1f * 4.03366f},
        {"bulged_shaft.dxf", "I", {}, nullptr, 2.2f * 0.9f, 1.1f * 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " on a machine in " + c.machineUnits);
        const Outcome out = importAndFinish(c.fixture, c.machineUnits);
        if (c.error) {
            EXPECT_TRUE(out.program.isEmpty());
            EXPECT_TRUE(out.error.contains(QLatin1String("Error #438")) &&
                        out.error.contains(QLatin1String("frmDXF.cmdGenCode_Click ( )")) &&
                        out.error.contains(QLatin1String(c.error)))
                << out.error.toStdString();
            continue;
        }
        EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        if (!c.lines.isEmpty()) {
            EXPECT_TRUE(out.program.contains(programText(c.lines))) << out.program.toStdString();
        }
        if (c.partDiameter > 0) {
            EXPECT_NEAR(out.partDiameter, c.partDiameter, 1e-4);
            EXPECT_NEAR(out.partLength, c.partLength, 1e-4);
        }
        if (c.warning) {
            EXPECT_TRUE(out.warning.contains(QLatin1String(c.warning)))
                << out.warning.toStdString();
        }
    }
}

namespace {

// Re-size part material after importing a drawing of the given bytes; the set-up starts with
// a blank 3 long and 1 across, Z origin at the right.
struct Resized {
    float length = 0;
    float diameter = 0;
    int16_t zOrigin = 0;
    QStringList boxes;
};

Resized resizeAfterImport(const QByteArray& bytes) {
    ImportRig rig;
    rig.part.PartDimZ = 3;
    rig.part.PartXDmr = 1;
    rig.part.ZOrigin = 1;
    Resized out;
    const QString file = rig.home.file(QStringLiteral("DXF/part.dxf"));
    if (!writeFileBytes(file, bytes) || !rig.open(file)) {
        ADD_FAILURE() << "the drawing does not open";
        return out;
    }
    rig.dialog.answer(rig.cncFile(QStringLiteral("part.cnc")));
    const std::optional<QString> written = rig.import.ConvertToGcode(QStringLiteral("10"));
    if (!written) {
        ADD_FAILURE() << "the drawing does not convert";
        return out;
    }
    rig.prompts.boxes.clear();
    rig.import.FinishImport(*written, true, false);
    out.length = rig.part.PartDimZ;
    out.diameter = rig.part.PartXDmr;
    out.zOrigin = rig.part.ZOrigin;
    for (const auto& box : rig.prompts.boxes)
        out.boxes << box.text;
    EXPECT_EQ(rig.host.refits, 1);
    return out;
}

// An inch drawing of one light polyline segment from a to b with the bulge at a.
QByteArray bulgeDrawing(double ax, double ay, double bx, double by, const QByteArray& bulge) {
    const auto n = [](double v) { return QByteArray::number(v, 'g', 17); };
    return "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nLWPOLYLINE\n90\n2\n70\n0\n10\n" +
           n(ax) + "\n20\n" + n(ay) + "\n42\n" + bulge + "\n10\n" + n(bx) + "\n20\n" + n(by) +
           "\n0\nENDSEC\n0\nEOF\n";
}

// The farthest the arc of bulge k from a to b reaches along the unit direction (ux, uy),
// its end points included. The arc's centre lies off the chord's middle by
// d = h (1 - k^2) / (2k) to the left of a -> b; along a direction u that the arc faces, at
// an angle phi from the arc's own middle, it reaches the chord's middle plus its sagitta
// h |k| plus 2 |d| sin^2(phi / 2), which stays exact however far off the centre is.
long double arcReach(long double ax, long double ay, long double bx, long double by, long double k,
                     long double ux, long double uy) {
    const long double endA = ax * ux + ay * uy, endB = bx * ux + by * uy;
    long double reach = std::max(endA, endB);
    const long double dx = bx - ax, dy = by - ay;
    const long double chord = std::sqrt(dx * dx + dy * dy);
    const long double h = chord / 2;
    // The arc bulges to the right of a -> b when counterclockwise (k > 0).
    const long double side = k > 0 ? -1 : 1;
    const long double wx = side * -dy / chord, wy = side * dx / chord; // towards the bulge
    const long double halfAngle = 2 * std::atan(std::fabs(k));
    const long double cosPhi = std::clamp(ux * wx + uy * wy, -1.0L, 1.0L);
    const long double sinPhi = ux * wy - uy * wx;
    const long double phi = std::atan2(std::fabs(sinPhi), cosPhi);
    if (phi < halfAngle) {
        const long double d = std::fabs(h * (1 - k * k) / (2 * k));
        const long double s = std::sin(phi / 2);
        // Past a half circle the centre lies on the bulge's side, and the arc reaches beyond
        // it: the reach is then the sagitta less the centre's offset along w, plus the radius.
        const long double middle = ((ax + bx) * ux + (ay + by) * uy) / 2;
        long double beyond;
        if (std::fabs(k) <= 1) {
            beyond = h * std::fabs(k) + 2 * d * s * s;
        } else {
            const long double r = h * (1 + k * k) / (2 * std::fabs(k));
            beyond = d * cosPhi + r;
        }
        reach = std::max(reach, middle + beyond);
    }
    return reach;
}

} // namespace

// A bulge so small that its arc cannot be told from its chord is cut straight, and the blank is
// sized to the straight path: 2.2 long for a path that reaches 2 from Z 0, not 1681 or infinity
// from an arc about a centre that rounding put far off; the Z origin goes to the path's side.
TEST(DxfImport, ANearStraightBulgeSizesTheBlankToThePath) {
    QFile tester(testpaths::in(testpaths::dxfHostile2, "/bulge_nx_1e-20.dxf"));
    ASSERT_TRUE(tester.open(QIODevice::ReadOnly));
    const QByteArray drawing = tester.readAll();
    for (const char* bulge : {"1e-20", "-1e-20", "1e-50", "1e-100", "1e-300", "-1e-300", "2e-12"}) {
        SCOPED_TRACE(bulge);
        const Resized r = resizeAfterImport(QByteArray(drawing).replace("1e-20", bulge));
        EXPECT_FLOAT_EQ(r.length, 2.2f);
        EXPECT_FLOAT_EQ(r.diameter, 1.1f);
        EXPECT_EQ(r.zOrigin, -1);
        EXPECT_TRUE(r.boxes.isEmpty()) << r.boxes.join(QLatin1Char('\n')).toStdString();
    }
}

// A path that reaches farther than any blank (a bulge of nearly a whole circle on a long chord)
// leaves the part set-up as it was and says so, rather than writing a length beyond the bound
// of a drawing, or an infinite one, into it.
TEST(DxfImport, APathBeyondAnyBlankLeavesTheMaterialAsItWas) {
    for (const char* bulge : {"1e9", "-1e9", "5e8"}) {
        SCOPED_TRACE(bulge);
        const Resized r = resizeAfterImport(bulgeDrawing(-1, -1, -1e6, -1, bulge));
        EXPECT_EQ(r.length, 3.0f);
        EXPECT_EQ(r.diameter, 1.0f);
        EXPECT_EQ(r.zOrigin, 1);
        EXPECT_EQ(r.boxes, QStringList{QStringLiteral(
                               "The part material is not re-sized: the converted path reaches "
                               "farther than any blank.")});
    }
}

// Over bulges from 1e-300 to the largest the reader keeps, both ways round, on chords in every
// direction (the axes' own among them), the blank comes out 1.1 times the path's reach from Z 0
// and 1.1 times twice its farthest X, the arc's shape counted, with its Z origin on the path's
// side: as close as the program's own precision (an arc within 0.000005 of its chord is
// straight) and single precision allow.
TEST(DxfImport, EveryBulgeSizesTheBlankToItsArc) {
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto sign = [&] { return unit(random) < 0.5 ? -1.0 : 1.0; };
    for (int n = 0; n < 300; ++n) {
        // The first vertex off both axes, so that the path has a range in both.
        const double ax = sign() * (0.5 + 20 * unit(random));
        const double ay = sign() * (0.5 + 20 * unit(random));
        const double length = std::pow(10.0, -2 + 3.5 * unit(random));
        const double angle = n % 3 == 0 ? (n / 3 % 4) * M_PI / 2 : 2 * M_PI * unit(random);
        double ux = std::cos(angle), uy = std::sin(angle);
        if (n % 3 == 0) { // exactly along an axis
            ux = std::round(ux);
            uy = std::round(uy);
        }
        const double bx = ax + length * ux, by = ay + length * uy;
        const double magnitude = std::pow(10.0, -300 + 309 * unit(random));
        const QByteArray bulgeText = QByteArray::number(sign() * magnitude, 'g', 17);
        const double bulge = bulgeText.toDouble();
        SCOPED_TRACE("from (" + std::to_string(ax) + ", " + std::to_string(ay) + ") to (" +
                     std::to_string(bx) + ", " + std::to_string(by) + "), bulge " +
                     bulgeText.toStdString());
        // Lathe Z is the drawing's x, X its negated y; 0 is always inside the path's range.
        const long double plusZ = std::max(0.0L, arcReach(ax, ay, bx, by, bulge, 1, 0));
        const long double minusZ = std::max(0.0L, arcReach(ax, ay, bx, by, bulge, -1, 0));
        const long double farX =
            std::max(arcReach(ax, ay, bx, by, bulge, 0, 1), arcReach(ax, ay, bx, by, bulge, 0, -1));
        const long double reach = std::max(plusZ, minusZ);
        const Resized r = resizeAfterImport(bulgeDrawing(ax, ay, bx, by, bulgeText));
        if (reach > 1e9 / 1.1 || farX > 1e9 / 2.2) {
            EXPECT_EQ(r.length, 3.0f);
            EXPECT_EQ(r.boxes.size(), 1);
            continue;
        }
        // Straight within 0.000005, then single precision (a few parts in 10^7).
        const auto tolerance = [](long double v) { return 1.1L * 0.000005L + 1e-6L * v; };
        EXPECT_NEAR(r.length, 1.1L * reach, tolerance(1.1L * reach));
        EXPECT_NEAR(r.diameter, 2.2L * farX, tolerance(2.2L * farX));
        if (std::fabs(plusZ - minusZ) > 1e-5L) {
            EXPECT_EQ(r.zOrigin, plusZ > minusZ ? 1 : -1);
        }
        EXPECT_TRUE(r.boxes.isEmpty());
    }
}
