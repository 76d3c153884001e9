// Drawings imported as the operator does it (open, convert with feed "10", re-size the part),
// the program run through the whole Graphic-mode engine, and the path it cuts held against the
// geometry ezdxf gives the same drawing in world coordinates (dxf_geometry.py): every point the
// tool cuts to lies on a model-space entity the import converts, and every such entity is cut.
#include "engine/EngineRig.h"
#include "ImportRig.h"
#include "TestPaths.h"
#include "tools/DxfToGcode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <random>

namespace {

// One entity's path, in lathe coordinates (Z along the drawing's x, X its negated y).
struct Chain {
    double radius = 0; // of an arc; 0 for straight segments
    std::vector<QPointF> points;
    // How far the true path strays from the straight segments between the points.
    double slack = 0;
};

struct Geometry {
    std::vector<Chain> chains;
    QStringList unconverted;
    int paper = 0;
    int units = 0; // $INSUNITS when the points were scaled from another length unit
};

Geometry readGeometry(const QString& path) {
    Geometry g;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words[0] == "path") {
            Chain c;
            c.radius = words[1].toDouble();
            // ezdxf puts an arc's points so that its chords stray a millionth of its radius.
            c.slack = 1e-6 * c.radius;
            for (qsizetype i = 2; i + 1 < words.size(); i += 2)
                c.points.emplace_back(words[i].toDouble(), -words[i + 1].toDouble());
            g.chains.push_back(std::move(c));
        } else if (words[0] == "unconverted") {
            g.unconverted << QString::fromLatin1(words[1]);
        } else if (words[0] == "paper") {
            g.paper = words[1].toInt();
        } else if (words[0] == "units") {
            g.units = words[1].toInt();
        }
    }
    return g;
}

double toSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    double t = length2 > 0 ? QPointF::dotProduct(p - a, ab) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

double toChain(QPointF p, const Chain& c) {
    if (c.points.size() == 1)
        return std::hypot(p.x() - c.points[0].x(), p.y() - c.points[0].y());
    double best = INFINITY;
    for (size_t i = 1; i < c.points.size(); ++i)
        best = std::min(best, toSegment(p, c.points[i - 1], c.points[i]));
    return best;
}

struct Cut {
    QPointF from, to;
    int16_t gCode;
};

// What a program did in the engine: the boxes it showed and the moves that cut (G1, G2, G3;
// an arc as its chords), in program coordinates.
struct EngineRun {
    QStringList boxes;
    std::vector<Cut> cuts;
    // Every point the tool went to.
    std::vector<QPointF> visits;
};

EngineRun runInEngine(const QByteArray& program, const char* machineUnits) {
    EngineRig rig;
    rig.sys.Settings.Units = QLatin1String(machineUnits);
    EngineRun run;
    // Every move draws, and drawing yields first with the move's target set: the target is
    // recorded with the G code that moves there.
    QPointF last(NAN, NAN);
    rig.pump.onYield = [&] {
        const MachineState& m = rig.sys.Machine;
        const QPointF at(m.TargetZ, m.TargetX);
        if (at == last)
            return;
        const int16_t g = rig.sys.Interpreter.CurrentGCode;
        if ((g == 1 || g == 2 || g == 3) && !std::isnan(last.x()))
            run.cuts.push_back({last, at, g});
        run.visits.push_back(at);
        last = at;
    };
    rig.autoRun(QString::fromLatin1(program));
    run.boxes = rig.boxTexts();
    return run;
}

// Room for the program's five decimals and the interpreter's single precision at a point.
double roomAt(QPointF p) {
    return 2e-5 + 2e-6 * std::max(std::fabs(p.x()), std::fabs(p.y()));
}

// The cut path against the geometry: with room for the program's numbers, for how far the
// chains stray from the true arcs, and for the chords the interpreter cuts an arc into (at
// least 72 to a circle).
void expectPathOnGeometry(const EngineRun& run, const Geometry& g) {
    const std::vector<Cut>& cuts = run.cuts;
    // How far the point lies outside the room every chain gives it; 0 or less is on the path.
    const auto beyond = [&](QPointF p) {
        double best = INFINITY;
        for (const Chain& c : g.chains)
            best = std::min(best, toChain(p, c) - c.slack - roomAt(p));
        return best;
    };
    int off = 0;
    for (const Cut& cut : cuts) {
        // A straight cut lies on the geometry along its length, a chord at its ends.
        std::vector<QPointF> points{cut.from, cut.to};
        if (cut.gCode == 1)
            points.push_back((cut.from + cut.to) / 2);
        for (const QPointF& p : points) {
            const double d = beyond(p);
            if (d > 0 && ++off <= 5)
                ADD_FAILURE() << "G" << cut.gCode << " cuts to Z " << p.x() << " X " << p.y()
                              << ", " << d << " off the drawing";
        }
    }
    EXPECT_EQ(off, 0) << "points cut off the drawing";
    int missed = 0;
    for (const Chain& c : g.chains) {
        const double chordRoom = c.radius * (1 - std::cos(M_PI / 72));
        // An entity shorter than single precision tells apart is cut by a move that goes
        // nowhere: the tool only has to be there.
        double extent = 0;
        for (const QPointF& p : c.points)
            extent = std::max(extent, std::hypot(p.x() - c.points[0].x(), p.y() - c.points[0].y()));
        const bool point = extent <= roomAt(c.points[0]);
        for (const QPointF& p : c.points) {
            double best = INFINITY;
            for (const Cut& cut : cuts)
                best = std::min(best, toSegment(p, cut.from, cut.to));
            for (size_t i = 0; point && i < run.visits.size(); ++i) {
                const QPointF d = p - run.visits[i];
                best = std::min(best, std::hypot(d.x(), d.y()));
            }
            if (best > roomAt(p) + chordRoom + c.slack && ++missed <= 5)
                ADD_FAILURE() << "Z " << p.x() << " X " << p.y() << " of the drawing is not cut ("
                              << best << " away)";
        }
    }
    EXPECT_EQ(missed, 0) << "points of the drawing not cut";
}

void expectCleanRun(const EngineRun& run) {
    ASSERT_EQ(run.boxes.size(), 1u) << run.boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(run.boxes[0].startsWith(QStringLiteral("End of Program.")));
}

// The groups other than comments (999) that a file holds ahead of its first section.
int groupsBeforeFirstSection(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    int count = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QByteArray code = lines[i].trimmed();
        if (code == "0" && lines[i + 1].trimmed() == "SECTION")
            return count;
        count += code == "999" ? 0 : 1;
    }
    return 0;
}

// The warning names each type ezdxf's geometry leaves out, the paper-space entities, the
// groups ahead of the file's first section and the unit of a drawing in another length unit
// (unitNote), and is empty when there are none.
void expectListed(const QString& warning, const Geometry& g, int groupsBefore = 0,
                  const QString& unitNote = {}) {
    EXPECT_EQ(g.units != 0, !unitNote.isEmpty());
    if (!unitNote.isEmpty()) {
        // Told apart from the list of what could not be converted: after it, or alone.
        EXPECT_TRUE(warning.endsWith(unitNote)) << warning.toStdString();
        const qsizetype list = warning.indexOf(QStringLiteral("\r\n\r\n"));
        EXPECT_FALSE(list >= 0 && warning.indexOf(QStringLiteral("To insure that all")) >= 0 &&
                     warning.indexOf(unitNote) < warning.indexOf(QStringLiteral("To insure")))
            << warning.toStdString();
    }
    for (const QString& type : g.unconverted) {
        EXPECT_TRUE(warning.contains(QStringLiteral("\r\n") + type)) << type.toStdString();
    }
    if (g.paper > 0) {
        EXPECT_TRUE(warning.contains(QString::number(g.paper) +
                                     (g.paper == 1 ? QStringLiteral(" entity") : " entities") +
                                     QStringLiteral(" of a layout (paper space)\r\n")))
            << warning.toStdString();
    }
    if (groupsBefore > 0) {
        EXPECT_TRUE(warning.contains(
            QStringLiteral("\r\n") + QString::number(groupsBefore) +
            (groupsBefore == 1 ? QStringLiteral(" group") : QStringLiteral(" groups")) +
            QStringLiteral(" before the file's first section (passed over)\r\n")))
            << warning.toStdString();
    }
    if (g.unconverted.isEmpty() && g.paper == 0 && groupsBefore == 0 && unitNote.isEmpty()) {
        EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    }
}

// What the import made of a drawing: why it refused the file, the error that stopped the
// conversion, or the program with its warning and the part size "Re-size part material to fit"
// set.
struct Import {
    QString problem;
    QString error;
    QByteArray program;
    QString warning;
    float partLength = 0;
    float partDiameter = 0;
};

Import importDrawing(const QString& file, const char* machineUnits) {
    ImportRig rig;
    rig.settings.Units = QLatin1String(machineUnits);
    Import out;
    const QString copy = rig.home.file(QStringLiteral("DXF/") + QFileInfo(file).fileName());
    EXPECT_TRUE(QFile::copy(file, copy));
    if (!rig.open(copy)) {
        for (const auto& box : rig.prompts.boxes)
            out.problem += box.text;
        return out;
    }
    rig.dialog.answer(rig.cncFile(QStringLiteral("part.cnc")));
    const std::optional<QString> written = rig.convert(out.warning, out.error);
    if (!written)
        return out;
    QFile f(*written);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    out.program = f.readAll();
    rig.import.FinishImport(*written, true, false);
    out.partLength = rig.part.PartDimZ;
    out.partDiameter = rig.part.PartXDmr;
    return out;
}

// The line of a file that holds the type name of the entity with that handle, counted from 1.
int typeNameLine(const QString& file, const QByteArray& handle) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    int typeLine = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i].trimmed() == "0")
            typeLine = static_cast<int>(i) + 2;
        else if (lines[i].trimmed() == "5" && lines[i + 1].trimmed() == handle)
            return typeLine;
    }
    return 0;
}

QString geometryOf(const QString& folder, const QString& drawing) {
    return folder + QLatin1Char('/') + QFileInfo(drawing).completeBaseName() +
           QStringLiteral(".geom");
}

} // namespace

// One row a fault that real drawings showed; each converts (or is refused) as the row says, and
// each program runs cleanly and cuts the drawing's model-space geometry, nothing else.
TEST(DxfPath, DrawingsThatOnceWentWrongCutWhatTheyShow) {
    struct Case {
        const char* fault;
        const char* fixture;
        const char* machineUnits;
        QStringList lines;             // follow one another in the program
        const char* problem = nullptr; // the file is refused, saying this
        const char* error = nullptr;   // the conversion stops, saying this
        float partLength = 0;          // "Re-size part material to fit" (0: not looked at)
        float partDiameter = 0;
        const char* unitNote = ""; // the warning's line for a drawing in another length unit
    };
    const QString g90 = QStringLiteral("G90   /-- Absolute Programming Mode");
    const QString g75 = QStringLiteral("G75   /-- Multiple Quadrant Arc Mode");
    const Case cases[] = {
        // The frame and the line on Layout1's sheet are left out and counted.
        {"paper space", "paper_space.dxf", "I", {}},
        // The slivers are cut straight, the arc of nearly a whole turn as the whole circle.
        {"arcs too small for single precision", "sliver_arcs.dxf", "I", {}},
        // Angles millions of turns out are brought within a turn before they are cut.
        {"angles far beyond a turn", "far_angle_arcs.dxf", "M", {}},
        // Angles whole turns apart are the whole circle ezdxf draws, wherever rounding puts
        // the end, for a fixed-seed set of angle pairs.
        {"angles whole turns apart", "arcs/whole_turn_arcs.dxf", "M", {}},
        // Whole circles written as a start and that start plus 360 in decimals (10.1, 370.1)
        // were cut as slivers.
        {"whole circles in decimals", "arcs/whole_circles_in_decimals.dxf", "M", {}},
        // Older writers close the header after $HANDSEED and leave its other variables
        // ($INSUNITS among them) outside any section.
        {"header variables after the header",
         "older_writer_turned_part.dxf",
         "I",
         {g90, "G71   /-- Millimetre Units", g75}},
        {"header variables after the header", "older_writer_screw.dxf", "I", {g90, g75}},
        {"units from $MEASUREMENT",
         "measurement_mm.dxf",
         "I",
         {g90, "G71   /-- Millimetre Units", g75, "M3", "G92 Z101.6 X25.4", "G0 Z0.0 X0.0",
          "G1 Z-25.0 F 254"}},
        {"units from $MEASUREMENT",
         "measurement_inch.dxf",
         "M",
         {g90, "G70   /-- Inch Units", g75, "M3", "G92 Z0.1575 X0.0394", "G0 Z0.0 X0.0",
          "G1 Z-25.0 F 100"}},
        {"re-size in the machine's units",
         "millimetre_shaft.dxf",
         "I",
         {},
         nullptr,
         nullptr,
         1.1f * 100 / 25.4f,
         2.2f * 10 / 25.4f},
        {"meshes", "meshes.dxf", "I", {}},
        // 50 mm cut as 50 in millimetres, not as 0.05 in inches.
        {"a drawing in metres",
         "metres.dxf",
         "I",
         {g90, "G71   /-- Millimetre Units", g75, "M3", "G92 Z101.6 X25.4", "G0 Z0.0 X0.0",
          "G1 Z-50.0 F 254"},
         nullptr,
         nullptr,
         1.1f * 70 / 25.4f,
         2.2f * 10 / 25.4f,
         "The drawing's lengths are in metres; they were converted to millimetres."},
        {"error 438 gives the type name's line",
         "line_without_end.dxf",
         "I",
         {},
         nullptr,
         "LINE (handle 30, line "},
        {"UTF-8 byte-order mark", "utf8_bom.dxf", "I", {"G0 Z3.0 X0.5", "G1 Z1.0 F 100"}},
        {"CR line ends", "cr_only.dxf", "I", {"G0 Z3.0 X0.5", "G1 Z1.0 F 100"}},
        {"UTF-16", "utf16_bom.dxf", "I", {}, "It is a UTF-16 text file."},
        {"UTF-16", "utf16_no_bom.dxf", "I", {}, "It is a UTF-16 text file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + ": " + c.fixture + " on a machine in " +
                     c.machineUnits);
        const QString file = dxfFixture(c.fixture);
        const Import im = importDrawing(file, c.machineUnits);
        if (c.problem) {
            EXPECT_TRUE(im.problem.endsWith(QLatin1String(c.problem) +
                                            QStringLiteral(" Save the drawing as an ASCII DXF "
                                                           "file and open that.")))
                << im.problem.toStdString();
            continue;
        }
        if (!im.problem.isEmpty()) {
            ADD_FAILURE() << im.problem.toStdString();
            continue;
        }
        if (c.error) {
            EXPECT_TRUE(im.program.isEmpty());
            const QString where = QLatin1String(c.error) +
                                  QString::number(typeNameLine(file, "30")) +
                                  QStringLiteral(") lacks");
            EXPECT_TRUE(im.error.contains(QLatin1String("Error #438")) && im.error.contains(where))
                << im.error.toStdString() << "\nwanted: " << where.toStdString();
            continue;
        }
        if (!im.error.isEmpty()) {
            ADD_FAILURE() << im.error.toStdString();
            continue;
        }
        if (!c.lines.isEmpty()) {
            EXPECT_TRUE(im.program.contains(programText(c.lines))) << im.program.toStdString();
        }
        if (c.partLength > 0) {
            EXPECT_NEAR(im.partLength, c.partLength, 1e-4);
            EXPECT_NEAR(im.partDiameter, c.partDiameter, 1e-4);
        }
        const Geometry g = readGeometry(geometryOf(QFileInfo(file).path(), file));
        expectListed(im.warning, g, 0, QLatin1String(c.unitNote));
        const EngineRun run = runInEngine(im.program, c.machineUnits);
        expectCleanRun(run);
        expectPathOnGeometry(run, g);
    }
}

// Drawings that other programs wrote: each converts what it can, lists the rest, runs, and cuts
// its model-space geometry; a drawing with nothing in its ENTITIES section is refused. Among
// them a drawing with header groups ahead of its first section, and one whose unused block
// holds a bulge of 1.6e16.
TEST(DxfPath, DrawingsOfOtherProgramsCutWhatTheyShow) {
    const QDir real(testpaths::in(testpaths::dxfReal));
    const QStringList files =
        real.entryList({QStringLiteral("*.dxf"), QStringLiteral("*.DXF")}, QDir::Files);
    ASSERT_GE(files.size(), 13);
    for (const char* drawing : {"gerber_jr3099.DXF", "librecad_tool.dxf"}) {
        EXPECT_TRUE(files.contains(QLatin1String(drawing))) << drawing;
    }
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const Geometry g =
            readGeometry(geometryOf(testpaths::in(testpaths::dxfRealGeometry), name));
        const Import im = importDrawing(real.filePath(name), "I");
        if (g.chains.empty() && g.unconverted.isEmpty() && g.paper == 0) {
            EXPECT_TRUE(im.problem.endsWith(QLatin1String("The drawing holds no entities.")))
                << im.problem.toStdString();
            continue;
        }
        if (!im.problem.isEmpty() || !im.error.isEmpty()) {
            ADD_FAILURE() << im.problem.toStdString() << im.error.toStdString();
            continue;
        }
        expectListed(im.warning, g, groupsBeforeFirstSection(real.filePath(name)));
        const EngineRun run = runInEngine(im.program, "I");
        expectCleanRun(run);
        expectPathOnGeometry(run, g);
    }
}

// A public drawing's half circle in metres 162 m from the origin, cut from its start after a
// line that ends there, and the same half circle at 0, 12.5, 50 and 400 m, in metres and as a
// drawing in millimetres holds them: each is cut as an arc along its drawn sweep, never as its
// chord, or cut along it in straight moves and named in the warning.
TEST(DxfPath, HalfCirclesFarFromTheOriginAreCutAsDrawn) {
    for (const char* fixture : {"half_circles_metres.dxf", "half_circles_millimetres.dxf"}) {
        SCOPED_TRACE(fixture);
        const QString file = dxfFixture(fixture);
        const Import im = importDrawing(file, "M");
        ASSERT_TRUE(im.problem.isEmpty() && im.error.isEmpty())
            << im.problem.toStdString() << im.error.toStdString();
        int arcs = 0, straight = 0;
        for (const QByteArray& line : im.program.split('\n')) {
            arcs += line.startsWith("G2 ") || line.startsWith("G3 ") ? 1 : 0;
            straight += line.startsWith("G1") ? 1 : 0;
        }
        const int named = static_cast<int>(im.warning.count(QStringLiteral("\r\nARC (handle")));
        EXPECT_EQ(arcs + named, 5) << im.program.toStdString() << im.warning.toStdString();
        if (named == 0) {
            EXPECT_EQ(straight, 1) << im.program.toStdString(); // the line's
        }
        const Geometry g = readGeometry(geometryOf(testpaths::in(testpaths::dxfFixtures), file));
        ASSERT_EQ(g.chains.size(), 6u);
        const EngineRun run = runInEngine(im.program, "M");
        expectCleanRun(run);
        expectPathOnGeometry(run, g);
    }
}

namespace {

// Arcs of every size, from slivers of a millionth of a degree to nearly whole turns, their
// centres up to 10 to the power `farthest` from the origin (from 1 on), as a drawing holds them;
// their angles up to `turns` whole turns either way out, as some writers give them.
std::vector<DxfEntity> randomArcs(std::mt19937& random, int count, double farthest = 3,
                                  double turns = 0) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<DxfEntity> arcs;
    for (int n = 0; n < count; ++n) {
        DxfEntity e;
        e.type = "ARC";
        e.kind = DxfEntity::Kind::Arc;
        e.handle = std::to_string(n + 100);
        e.line = 10 * n + 4;
        const double reach = std::pow(10.0, farthest * unit(random));
        e.p0 = {(2 * unit(random) - 1) * reach, (2 * unit(random) - 1) * reach};
        e.radius = std::pow(10.0, -2 + 5 * unit(random)); // 0.01 to 1000
        e.startAngle = 360 * unit(random);
        double sweep = 0;
        switch (n % 4) {
        case 0:
            sweep = std::pow(10.0, -6 + 4 * unit(random)); // slivers
            break;
        case 1:
            sweep = 360 - std::pow(10.0, -6 + 4 * unit(random)); // nearly whole turns
            break;
        case 2:
            // Half circles and quarters from the axes' directions, whose ends lie straight
            // across from their centres.
            e.startAngle = 90.0 * static_cast<int>(4 * unit(random));
            sweep = unit(random) < 0.5 ? 180 : 90;
            break;
        default:
            sweep = 360 * unit(random);
            break;
        }
        e.endAngle = std::fmod(e.startAngle + sweep, 360.0);
        if (turns > 0) {
            e.startAngle += 360.0 * std::round(turns * (2 * unit(random) - 1));
            e.endAngle += 360.0 * std::round(turns * (2 * unit(random) - 1));
        }
        arcs.push_back(e);
    }
    return arcs;
}

// The arc's points in lathe coordinates, a degree apart at most, its lengths times `scale`.
Chain arcChain(const DxfEntity& e, double scale = 1) {
    Chain c;
    const double r = e.radius * scale;
    c.radius = r;
    c.slack = r * (1 - std::cos(M_PI / 360));
    double sweep = std::fmod(e.endAngle - e.startAngle, 360.0);
    if (sweep <= 0)
        sweep += 360;
    const int steps = std::max(1, static_cast<int>(std::ceil(sweep)));
    for (int i = 0; i <= steps; ++i) {
        const double a = (e.startAngle + sweep * i / steps) * M_PI / 180;
        c.points.emplace_back(e.p0.x * scale + r * std::cos(a),
                              -(e.p0.y * scale + r * std::sin(a)));
    }
    return c;
}

} // namespace

// Each run converts a drawing of random arcs, runs it and holds the path against the arcs: no
// arc is cut as the whole circle, the other way round or as its chord, whatever single
// precision makes of it, in drawings without units near the origin, in millimetres reaching a
// million millimetres from it and in metres reaching 500 metres. An arc that no arc line can
// give at its size is named in the warning, and still cut along its sweep.
TEST(DxfPath, RandomArcsAreCutAlongTheirDrawnSweep) {
    struct Kind {
        const char* name;
        DxfUnits units;
        double scale;
        double farthest; // power of ten
        int drawings;
        double turns = 0;
    };
    // A million millimetres is about as far as the machine's step counts reach.
    const Kind kinds[] = {
        {"without units", DxfUnits::Unknown, 1, 3, 8},
        {"in millimetres", DxfUnits::Millimetre, 1, 6, 8},
        {"in metres", DxfUnits::Millimetre, 1000, 2.7, 8},
        {"angles millions of turns out", DxfUnits::Unknown, 1, 3, 4, 3e6},
    };
    std::mt19937 random(4404);
    for (const Kind& kind : kinds) {
        for (int drawingNumber = 0; drawingNumber < kind.drawings; ++drawingNumber) {
            SCOPED_TRACE(std::string(kind.name) + ", drawing " + std::to_string(drawingNumber));
            DxfDrawing drawing;
            drawing.entities = randomArcs(random, 12, kind.farthest, kind.turns);
            drawing.units = kind.units;
            drawing.unitScale = kind.scale;
            if (kind.scale != 1)
                drawing.unitName = "metres";
            const DxfProgram program = convertDxfToGcode(drawing, {4.0f, 1.0f, 100});
            Geometry g;
            for (const DxfEntity& e : drawing.entities)
                g.chains.push_back(arcChain(e, kind.scale));
            const EngineRun run =
                runInEngine(program.text, kind.units == DxfUnits::Millimetre ? "M" : "I");
            expectCleanRun(run);
            expectPathOnGeometry(run, g);
            // A straight move is a sliver's, or follows an arc the warning names.
            const QList<QByteArray> lines = program.text.split('\n');
            for (qsizetype i = 1; i < lines.size(); ++i) {
                if (!lines[i].startsWith("G1") || !lines[i - 1].startsWith("G0"))
                    continue;
                const int arc = static_cast<int>(
                    std::count_if(lines.begin(), lines.begin() + i,
                                  [](const QByteArray& l) { return l.startsWith("G0"); }));
                const DxfEntity& e = drawing.entities[static_cast<size_t>(arc - 1)];
                double sweep = std::fmod(e.endAngle - e.startAngle, 360.0);
                if (sweep <= 0)
                    sweep += 360;
                const double r = e.radius * kind.scale;
                const double sagitta = r * (1 - std::cos(sweep * M_PI / 360));
                const bool named = program.unconverted.contains(QStringLiteral("ARC (handle ") +
                                                                QString::fromStdString(e.handle));
                EXPECT_TRUE(named || sagitta <= roomAt(QPointF(e.p0.x, e.p0.y) * kind.scale))
                    << "arc " << arc << " of radius " << r << " and " << sweep
                    << " degrees is cut as its chord: " << lines[i].toStdString();
            }
        }
    }
}

// Every start angle in tenths of a degree, written with that start plus 360 as CAD programs
// write a whole circle ("10.1" and "370.1"), read from the file, converted and run: each arc is
// cut round its whole circle, as ezdxf draws it, never short of it. Drawings without units on an
// inch machine and in millimetres on a millimetre one, the circles from 100 to about 10,000
// units from the origin.
TEST(DxfPath, WholeCirclesWrittenInDecimalsAreCutRoundTheWholeTurn) {
    struct Kind {
        const char* name;
        int insUnits; // $INSUNITS: 0 none, 4 millimetres
        const char* machineUnits;
        double distance; // of the first circle's centre from the origin
    };
    const Kind kinds[] = {
        {"without units, 100 out", 0, "I", 100},
        {"in millimetres, 100 out", 4, "M", 100},
        {"in millimetres, 10,000 out", 4, "M", 10'000},
    };
    constexpr double kRadius = 10;
    constexpr int kPerRow = 60;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QByteArray dxf = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" +
                         QByteArray::number(kind.insUnits) +
                         "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        std::vector<QPointF> centres; // the drawing's
        for (int tenth = 0; tenth < 3600; ++tenth) {
            const QPointF c(-(kind.distance + 3 * kRadius * (tenth % kPerRow)),
                            -(3 * kRadius * (1 + tenth / kPerRow)));
            centres.push_back(c);
            const QByteArray start =
                QByteArray::number(tenth / 10) + '.' + QByteArray::number(tenth % 10);
            const QByteArray end =
                QByteArray::number(tenth / 10 + 360) + '.' + QByteArray::number(tenth % 10);
            dxf += "0\nARC\n8\n0\n10\n" + QByteArray::number(c.x(), 'f', 1) + "\n20\n" +
                   QByteArray::number(c.y(), 'f', 1) + "\n30\n0.0\n40\n" +
                   QByteArray::number(kRadius, 'f', 1) + "\n50\n" + start + "\n51\n" + end + "\n";
        }
        dxf += "0\nENDSEC\n0\nEOF\n";
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("circles.dxf"));
        ASSERT_TRUE(writeFileBytes(file, dxf));
        const Import im = importDrawing(file, kind.machineUnits);
        ASSERT_TRUE(im.problem.isEmpty() && im.error.isEmpty())
            << im.problem.toStdString() << im.error.toStdString();
        const EngineRun run = runInEngine(im.program, kind.machineUnits);
        expectCleanRun(run);
        // The cuts in runs, each run from where a rapid left the tool: one run a circle.
        std::vector<std::vector<Cut>> runs;
        for (const Cut& cut : run.cuts) {
            if (runs.empty() || cut.from != runs.back().back().to)
                runs.emplace_back();
            runs.back().push_back(cut);
        }
        ASSERT_EQ(runs.size(), centres.size());
        int short_ = 0;
        for (const std::vector<Cut>& cuts : runs) {
            // The circle the run cuts round: the drawing's centre nearest its start, in lathe
            // coordinates (Z the drawing's x, X its negated y).
            const QPointF first = cuts.front().from;
            QPointF centre;
            double nearest = INFINITY;
            for (const QPointF& c : centres) {
                const QPointF lathe(c.x(), -c.y());
                const double d =
                    std::fabs(std::hypot(first.x() - lathe.x(), first.y() - lathe.y()) - kRadius);
                if (d < nearest) {
                    nearest = d;
                    centre = lathe;
                }
            }
            // The angle the run turns through about that centre, each cut's own.
            double turned = 0;
            for (const Cut& cut : cuts) {
                const double a = std::atan2(cut.from.y() - centre.y(), cut.from.x() - centre.x());
                const double b = std::atan2(cut.to.y() - centre.y(), cut.to.x() - centre.x());
                turned += std::fabs(std::remainder(b - a, 2 * M_PI));
            }
            // Short of the whole turn by no more than the room of the program's numbers at the
            // circle, seen from its centre.
            const double room = roomAt(first) / kRadius;
            if (turned < 2 * M_PI - room && ++short_ <= 5)
                ADD_FAILURE() << "the circle about Z " << centre.x() << " X " << centre.y()
                              << " is cut through " << turned * 180 / M_PI << " degrees";
        }
        EXPECT_EQ(short_, 0) << "circles cut short of the whole turn";
    }
}
