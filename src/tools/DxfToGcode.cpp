#include "tools/DxfToGcode.h"

#include "interpreter/ArcGeometry.h"
#include "settings/VbValue.h"
#include "tools/DxfGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QRegularExpression>
#include <QStringList>
#include <unordered_set>
#include <utility>

namespace {

// Single precision as an assignment would store it; values beyond its range become infinite.
float toSingle(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax)
        return std::numeric_limits<float>::infinity();
    if (v < -kMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

float distance(double refX1, double refY1, double refX2, double refY2) {
    return toSingle(
        std::sqrt((refX1 - refX2) * (refX1 - refX2) + (refY1 - refY2) * (refY1 - refY2)));
}

// A drawing's 0 negated is still 0 in the program text.
double mapped(double v) {
    return v + 0.0;
}

// A number of the program as the interpreter holds it once read: in single precision.
float asRead(const QString& text) {
    return static_cast<float>(text.toDouble());
}

// An arc line of G75 mode as the interpreter reads it: every number in single precision, the
// centre taken from the start point and the offsets, the angles as it computes them.
struct ArcAsRead {
    double startZ = 0, startX = 0, endZ = 0, endX = 0;
    double centreZ = 0, centreX = 0;
    double radius = 0;  // as the angles are computed with it, in single precision
    double toStart = 0; // the distances the interpreter holds alike, in double precision
    double toEnd = 0;
    double startAngle = 0; // radians from +Z towards +X
    double sweep = 0;      // negative for G2
};

ArcAsRead readArc(bool clockwise, const QString& startZ, const QString& startX, const QString& endZ,
                  const QString& endX, const QString& i, const QString& k) {
    float sz = asRead(startZ), ez = asRead(endZ);
    const float sx = asRead(startX), ex = asRead(endX), kWord = asRead(k);
    const arc::Point centre{sz + kWord, sx + asRead(i)};
    ArcAsRead out;
    out.startZ = sz;
    out.startX = sx;
    out.endZ = ez;
    out.endX = ex;
    out.centreZ = centre.z;
    out.centreX = centre.x;
    out.toStart = std::hypot(out.startZ - out.centreZ, out.startX - out.centreX);
    out.toEnd = std::hypot(out.endZ - out.centreZ, out.endX - out.centreX);
    const arc::ArcAngles a =
        arc::G75ArcAngles(sz, sx, ez, ex, centre, kWord, static_cast<int16_t>(clockwise ? 2 : 3));
    out.radius = a.radius;
    out.startAngle = a.startAngle;
    out.sweep = static_cast<double>(a.endAngle) - a.startAngle;
    return out;
}

// The tolerance by which the interpreter holds an arc's end to the circle through its start,
// in the program's units: a thousandth of an inch. A drawing without units runs in the
// machine's, of which inches give the smaller number.
double arcEndTolerance(DxfUnits units) {
    return units == DxfUnits::Millimetre ? 0.0254 : 0.001;
}

QString entityName(const DxfEntity& e) {
    QString where = QStringLiteral("line ") + QString::number(e.line);
    if (!e.handle.empty())
        where = QStringLiteral("handle ") + QString::fromStdString(e.handle) +
                QStringLiteral(", ") + where;
    return QString::fromStdString(e.type) + QStringLiteral(" (") + where + QLatin1Char(')');
}

class Converter {
public:
    Converter(const DxfCutSettings& settings) : settings_(settings) {
        lastz_ = settings.zStart;
        lastx_ = settings.xStart;
    }

    DxfProgram run(const DxfDrawing& drawing) {
        write(QStringLiteral("G90   /-- Absolute Programming Mode"));
        // Coordinates go out in the drawing's units; saying which keeps the part its drawn size
        // and the F word, given in the same units, right on a machine set up in the other.
        if (drawing.units == DxfUnits::Inch)
            write(QStringLiteral("G70   /-- Inch Units"));
        else if (drawing.units == DxfUnits::Millimetre)
            write(QStringLiteral("G71   /-- Millimetre Units"));
        write(QStringLiteral("G75   /-- Multiple Quadrant Arc Mode"));
        write(QStringLiteral("M3"));
        write(QStringLiteral("G92 Z") + formatNumber(settings_.zStart, u"##0.####") +
              QStringLiteral(" X") + formatNumber(settings_.xStart, u"##0.####"));
        int paperSpace = 0;
        scale_ = drawing.unitScale;
        endTolerance_ = arcEndTolerance(drawing.units);
        for (const DxfEntity& drawn : drawing.entities) {
            // A drawing in another length unit is cut in the inches or millimetres it declared
            // with G70 or G71: its lengths are scaled as they are read, never its angles.
            const DxfEntity& e = scale_ == 1.0 ? drawn : scaled(drawn);
            // A layout's sheet is drawn to another scale and origin than the part.
            if (e.paperSpace) {
                ++paperSpace;
                continue;
            }
            // A mesh's vertices are corners of faces, not a path along the part.
            if (e.kind == DxfEntity::Kind::Polyline &&
                (e.flags & (kDxfPolygonMesh | kDxfPolyfaceMesh))) {
                noteLine(QString::fromStdString(e.type) + ((e.flags & kDxfPolyfaceMesh)
                                                               ? QStringLiteral(" polyface mesh")
                                                               : QStringLiteral(" polygon mesh")));
                continue;
            }
            const bool converted = e.kind == DxfEntity::Kind::Polyline ||
                                   e.kind == DxfEntity::Kind::Line ||
                                   e.kind == DxfEntity::Kind::Arc;
            if (converted && !e.missing.empty()) {
                // Cutting it with made-up values would cut the part wrong.
                out_.failure = entityName(e) + QStringLiteral(" lacks ") +
                               QString::fromStdString(e.missing) + QLatin1Char('.');
                return std::move(out_);
            }
            if (converted && e.outOfPlane) {
                noteLine(QString::fromStdString(e.type) +
                         QStringLiteral(" in a plane tilted against the drawing's"));
                continue;
            }
            switch (e.kind) {
            case DxfEntity::Kind::Polyline:
                polyline(e);
                break;
            case DxfEntity::Kind::Line:
                line(e);
                break;
            case DxfEntity::Kind::Arc:
                arc(e);
                break;
            default:
                // An attribute is part of its insert, which is listed.
                if (e.type != "ATTRIB")
                    noteType(e.type);
                break;
            }
        }
        if (const auto more = static_cast<qsizetype>(otherTypes_.size()); more > 0)
            noteLine(QString::number(more) +
                     (more == 1 ? QStringLiteral(" more type") : QStringLiteral(" more types")) +
                     QStringLiteral(" of entity"));
        // The unit is no entity left out: it is told apart from what could not be converted.
        if (!drawing.unitName.empty())
            out_.unitNote = QStringLiteral("The drawing's lengths are in ") +
                            QString::fromStdString(drawing.unitName) +
                            (drawing.units == DxfUnits::Inch
                                 ? QStringLiteral("; they were converted to inches.")
                                 : QStringLiteral("; they were converted to millimetres."));
        if (paperSpace > 0)
            noteLine(QString::number(paperSpace) +
                     (paperSpace == 1 ? QStringLiteral(" entity") : QStringLiteral(" entities")) +
                     QStringLiteral(" of a layout (paper space)"));
        if (const int before = drawing.groupsBeforeFirstSection; before > 0)
            noteLine(QString::number(before) +
                     (before == 1 ? QStringLiteral(" group") : QStringLiteral(" groups")) +
                     QStringLiteral(" before the file's first section (passed over)"));
        write(QStringLiteral("M5   /-- Stop Spindle"));
        write(QStringLiteral("M25  /-- Return Tool to Start"));
        write(QStringLiteral("M2   /-- End of Program"));
        return std::move(out_);
    }

private:
    // The entity with its lengths in the program's units; only what the conversion reads.
    const DxfEntity& scaled(const DxfEntity& e) {
        scaled_.kind = e.kind;
        scaled_.type = e.type;
        scaled_.handle = e.handle;
        scaled_.line = e.line;
        scaled_.missing = e.missing;
        scaled_.outOfPlane = e.outOfPlane;
        scaled_.paperSpace = e.paperSpace;
        scaled_.flags = e.flags;
        scaled_.p0 = {e.p0.x * scale_, e.p0.y * scale_};
        scaled_.p1 = {e.p1.x * scale_, e.p1.y * scale_};
        scaled_.radius = e.radius * scale_;
        scaled_.startAngle = e.startAngle;
        scaled_.endAngle = e.endAngle;
        scaled_.vertices.clear();
        for (const DxfVertex& v : e.vertices)
            scaled_.vertices.push_back({v.x * scale_, v.y * scale_, v.bulge});
        return scaled_;
    }

    void write(const QString& line) {
        out_.text += line.toLatin1();
        out_.text += "\r\n";
    }

    // A type not converted, named once ("TEXT" counts as named within "MTEXT"); beyond the
    // first few types only counted, so that neither the list nor the search through it grows
    // with the drawing.
    void noteType(const std::string& type) {
        if (otherTypes_.count(type))
            return;
        const QString name = dxfShownTypeName(type);
        if (typesNamed_.contains(name))
            return;
        if (namedTypes_ >= kDxfMostNamedTypes) {
            otherTypes_.insert(type);
            return;
        }
        ++namedTypes_;
        typesNamed_ += name + QStringLiteral("\r\n");
        out_.unconverted += name + QStringLiteral("\r\n");
    }

    // A note listed once as a whole line: "POLYLINE ..." is found inside "LWPOLYLINE ...".
    void noteLine(const QString& text) {
        if (!(QStringLiteral("\r\n") + out_.unconverted)
                 .contains(QStringLiteral("\r\n") + text + QStringLiteral("\r\n")))
            out_.unconverted += text + QStringLiteral("\r\n");
    }

    // Widens the covered range by a point of the drawing (x, y).
    void extend(double x, double y) {
        const float z = toSingle(x);
        const float lathe = toSingle(mapped(-y));
        out_.pathZMax = std::max(out_.pathZMax, z);
        out_.pathZMin = std::min(out_.pathZMin, z);
        out_.pathXMax = std::max(out_.pathXMax, lathe);
        out_.pathXMin = std::min(out_.pathXMin, lathe);
    }

    // An arc of the drawing reaches farthest along its axes at 0, 90, 180 and 270 degrees,
    // where those lie within its sweep; its ends are cut to and counted there.
    void extendByArc(DxfPoint centre, double radius, double startAngle, double sweep) {
        if (sweep < 0) {
            startAngle += sweep;
            sweep = -sweep;
        }
        const double r = std::fabs(radius);
        const DxfPoint extremes[] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};
        for (int quarter = 0; quarter < 4; ++quarter) {
            double from = std::fmod(90.0 * quarter - startAngle, 360.0);
            if (from < 0)
                from += 360.0;
            if (from <= sweep)
                extend(centre.x + extremes[quarter].x, centre.y + extremes[quarter].y);
        }
    }

    static QString linear(double v) { return formatNumber(v, u"##0.0####"); }
    static QString circular(double v) { return formatNumber(v, u"##0.#####"); }

    void DXFGposition(double codez, double codex) {
        write(QStringLiteral("G0 Z") + linear(codez) + QStringLiteral(" X") + linear(codex));
        lastx_ = codex;
        lastz_ = codez;
        extend(codez, -codex);
    }

    void DXFGcut(double codez, double codex) {
        QString gcodeLine = QStringLiteral("G1");
        if (codez != lastz_)
            gcodeLine += QStringLiteral(" Z") + linear(codez);
        if (codex != lastx_)
            gcodeLine += QStringLiteral(" X") + linear(codex);
        if (firstCutPending_) {
            gcodeLine += QStringLiteral(" F") + strInt(settings_.feedWord);
            firstCutPending_ = false;
        }
        write(gcodeLine);
        lastz_ = codez;
        lastx_ = codex;
        extend(codez, -codex);
    }

    void polyline(const DxfEntity& e) {
        const size_t n = e.vertices.size();
        if (n == 0)
            return;
        const bool closed = (e.flags & 1) != 0;
        const double zStart = e.vertices[0].x;
        const double xStart = mapped(-e.vertices[0].y);
        DXFGposition(zStart, xStart);
        bool chords = false;
        for (size_t i = 0; i < n; ++i) {
            // A vertex's bulge bends the segment that starts there, unless too little to tell.
            if (e.vertices[i].bulge != 0 && (i + 1 < n || closed) &&
                !dxfBulgeIsStraight(e.vertices[i], e.vertices[(i + 1) % n])) {
                chords = true;
                extendByBulge(e.vertices[i], e.vertices[(i + 1) % n]);
            }
            if (i > 0)
                DXFGcut(e.vertices[i].x, mapped(-e.vertices[i].y));
        }
        if (closed)
            DXFGcut(zStart, xStart);
        if (chords)
            noteLine(QString::fromStdString(e.type) +
                     QStringLiteral(" arc segments (cut as straight lines)"));
    }

    // The bulge's arc is cut as its chord, but the part still has the arc's shape; an arc that
    // cannot be told from its chord adds nothing to it.
    void extendByBulge(const DxfVertex& a, const DxfVertex& b) {
        for (const DxfPoint& p : dxfBulgeExtremes(a, b))
            extend(p.x, p.y);
    }

    void line(const DxfEntity& e) {
        double sz = e.p0.x, sx = mapped(-e.p0.y);
        double ez = e.p1.x, ex = mapped(-e.p1.y);
        const float d1 = distance(lastz_, lastx_, sz, sx);
        const float d2 = distance(lastz_, lastx_, ez, ex);
        if (d2 < d1) {
            std::swap(sz, ez);
            std::swap(sx, ex);
        }
        if (sz != lastz_ || sx != lastx_)
            DXFGposition(sz, sx);
        DXFGcut(ez, ex);
    }

    void arc(const DxfEntity& e) {
        // Degrees to radians through the single-precision constant the conversion has always
        // used, so that end points come out as they always have.
        // The angles are brought within a turn first (exactly, in double): that constant is
        // off by a few parts in a hundred million, which a drawing's angle of millions of
        // degrees would turn into a start a good part of a turn away. The drawn sweep below
        // goes through the same constant, so ends and path agree. The sweep is the one from
        // those angles as ezdxf draws it, so that angles whole turns apart are the whole circle.
        const double k = static_cast<double>(360.0f / 6.2831855f);
        const DxfArcAngles angles = dxfArcAngles(e.startAngle, e.endAngle);
        const double startAngle = angles.start;
        const double endAngle = angles.end;
        const double cz = e.p0.x;
        const double cx = mapped(-e.p0.y);
        double sz = e.p0.x + e.radius * std::cos(startAngle / k);
        double sx = mapped(-(e.p0.y + e.radius * std::sin(startAngle / k)));
        double ez = e.p0.x + e.radius * std::cos(endAngle / k);
        double ex = mapped(-(e.p0.y + e.radius * std::sin(endAngle / k)));
        const float d1 = distance(lastz_, lastx_, sz, sx);
        const float d2 = distance(lastz_, lastx_, ez, ex);
        const bool fromEnd = d2 < d1;
        if (fromEnd) {
            std::swap(sz, ez);
            std::swap(sx, ex);
        }
        // The drawing's arc runs counterclockwise from its start angle to its end angle, which
        // the mirrored X axis makes a G2; cut from its end it runs back, a G3. This holds for
        // every sweep, so an arc over 180 degrees is cut as drawn, not the short way round.
        const QString direction = fromEnd ? QStringLiteral("G3 ") : QStringLiteral("G2 ");
        const double i = cx - sx;
        const double kOffset = cz - sz;
        const double sweep = angles.sweep;
        extendByArc(e.p0, e.radius, startAngle, sweep);
        const QString startZ = circular(sz), startX = circular(sx);
        write(QStringLiteral("G0 Z") + startZ + QStringLiteral(" X") + startX);
        lastz_ = sz;
        lastx_ = sx;
        extend(sz, -sx);

        Drawn drawn;
        drawn.centreZ = cz;
        drawn.centreX = cx;
        drawn.radius = std::fabs(e.radius);
        // In the lathe's plane (X the drawing's -y) the drawing's angles run the other way.
        const double startDegrees = fromEnd ? endAngle : startAngle;
        drawn.startAngle = -startDegrees / k;
        drawn.sweep = (fromEnd ? sweep : -sweep) / k;
        drawn.room = 3e-5 +
                     1e-6 * std::max({std::fabs(cz), std::fabs(cx), std::fabs(sz), std::fabs(sx),
                                      std::fabs(ez), std::fabs(ex)}) +
                     drawn.radius * (1 - std::cos(M_PI / 360));

        // An arc whose radius reads as nothing is a point.
        if (asRead(circular(e.radius)) == 0) {
            DXFGcut(ez, ex);
            return;
        }
        QString endZ = circular(ez), endX = circular(ex);
        QString iText = circular(i), kText = circular(kOffset);
        if (cutsAsDrawn(direction, startZ, startX, endZ, endX, iText, kText, drawn)) {
            finishArc(direction, endZ, endX, iText, kText, ez, ex);
            return;
        }
        // An offset along Z too small to move the centre off the start point at that size
        // still puts the start on the far side of the centre; read as no offset, the start lies
        // straight across from the centre, as it nearly does.
        const float startRead = asRead(startZ);
        if (const float kRead = asRead(kText); kRead != 0 && startRead + kRead == startRead)
            kText = circular(0);
        // Rounding that reads the end a little off the circle, or on the far side of the
        // start, is answered by the nearest numbers that read as the drawn arc: the end a few
        // steps of single precision away, well within what the drawing's numbers tell apart.
        const float endZRead = asRead(endZ), endXRead = asRead(endX);
        for (const auto& [stepZ, stepX] : kEndSteps) {
            const QString z = circular(singleSteps(endZRead, stepZ));
            const QString x = circular(singleSteps(endXRead, stepX));
            if (cutsAsDrawn(direction, startZ, startX, z, x, iText, kText, drawn)) {
                finishArc(direction, z, x, iText, kText, ez, ex);
                return;
            }
        }
        // A sliver whose ends or angles read as one, within the room of its chord, is the
        // straight move it nearly is; an arc of nearly a whole turn whose gap is as small, the
        // whole circle.
        const double sagitta = drawn.radius * (1 - std::cos(sweep * M_PI / 360.0));
        const double gap = std::hypot(ez - sz, ex - sx);
        if (sweep <= 180.0 && sagitta <= drawn.room) {
            DXFGcut(ez, ex);
            return;
        }
        if (sweep > 180.0 && gap <= drawn.room) {
            Drawn whole = drawn;
            whole.sweep = drawn.sweep > 0 ? 2 * M_PI : -2 * M_PI;
            for (const QString& k : {circular(kOffset), kText}) {
                if (cutsAsDrawn(direction, startZ, startX, startZ, startX, iText, k, whole)) {
                    finishArc(direction, startZ, startX, iText, k, ez, ex);
                    return;
                }
            }
        }
        // No arc line reads as the drawn arc at this size: it is cut along its drawn sweep in
        // straight moves as short as the room needs, and named. Those moves are bounded over
        // the drawing, so that a file of a few kilobytes of such arcs never makes a program of
        // gigabytes; beyond the bound an arc gets the arc line that cuts its sweep, though its
        // end misses the circle by more than the interpreter lets pass without asking.
        const double step = 2 * std::acos(std::max(0.0, 1 - drawn.room / drawn.radius));
        const int pieces = std::clamp(
            static_cast<int>(std::ceil(std::fabs(drawn.sweep) / std::max(step, 1e-9))), 1, 3600);
        if (straightMoves_ + pieces <= kMostStraightMoves) {
            straightMoves_ += pieces;
            for (int n = 1; n < pieces; ++n) {
                const double a = drawn.startAngle + drawn.sweep * n / pieces;
                DXFGcut(cz + drawn.radius * std::cos(a), cx + drawn.radius * std::sin(a));
            }
            DXFGcut(ez, ex);
            noteLine(entityName(e) +
                     QStringLiteral(" cut in straight moves: too far from the origin for an arc "
                                    "line to give it"));
            return;
        }
        QString z = endZ, x = endX;
        for (const auto& [stepZ, stepX] : kEndSteps) {
            const QString tryZ = circular(singleSteps(endZRead, stepZ));
            const QString tryX = circular(singleSteps(endXRead, stepX));
            if (cutsAsDrawn(direction, startZ, startX, tryZ, tryX, iText, kText, drawn, false)) {
                z = tryZ;
                x = tryX;
                break;
            }
        }
        finishArc(direction, z, x, iText, kText, ez, ex);
        noteLine(entityName(e) +
                 QStringLiteral(" too far from the origin for an arc line to give it exactly"));
    }

    // The arc as the drawing gives it, in the lathe's plane: what an arc line must cut.
    struct Drawn {
        double centreZ = 0, centreX = 0, radius = 0;
        double startAngle = 0; // radians from +Z towards +X
        double sweep = 0;      // negative for G2
        // How far the cut may stray: the numbers' own precision at that size and the chords
        // the interpreter cuts an arc into.
        double room = 0;
    };

    // Whether the interpreter cuts the arc line as the drawn arc: along it, points a quarter of
    // its sweep apart within the room, and (endOnCircle) with its end on the circle through its
    // start as closely as it asks, so that it cuts without a question.
    bool cutsAsDrawn(const QString& direction, const QString& startZ, const QString& startX,
                     const QString& endZ, const QString& endX, const QString& i, const QString& k,
                     const Drawn& drawn, bool endOnCircle = true) const {
        const ArcAsRead r =
            readArc(direction.startsWith(QLatin1String("G2")), startZ, startX, endZ, endX, i, k);
        for (int quarter = 0; quarter <= 4; ++quarter) {
            const double cut = r.startAngle + r.sweep * quarter / 4;
            const double meant = drawn.startAngle + drawn.sweep * quarter / 4;
            const double offZ = r.centreZ + r.radius * std::cos(cut) -
                                (drawn.centreZ + drawn.radius * std::cos(meant));
            const double offX = r.centreX + r.radius * std::sin(cut) -
                                (drawn.centreX + drawn.radius * std::sin(meant));
            if (!(std::hypot(offZ, offX) <= drawn.room))
                return false;
        }
        return !endOnCircle || std::fabs(r.toStart - r.toEnd) < endTolerance_ - 1e-5;
    }

    void finishArc(const QString& direction, const QString& endZ, const QString& endX,
                   const QString& iText, const QString& kText, double ez, double ex) {
        write(direction + QStringLiteral("Z") + endZ + QStringLiteral(" X") + endX +
              QStringLiteral(" I") + iText + QStringLiteral(" K") + kText);
        lastz_ = ez;
        lastx_ = ex;
        extend(ez, -ex);
    }

    // The value that many steps of single precision away (towards +infinity for positive steps).
    static double singleSteps(float v, int steps) {
        for (; steps > 0; --steps)
            v = std::nextafter(v, std::numeric_limits<float>::infinity());
        for (; steps < 0; ++steps)
            v = std::nextafter(v, -std::numeric_limits<float>::infinity());
        return v;
    }

    // The ends tried, nearest first.
    static constexpr std::pair<int, int> kEndSteps[] = {
        {0, 0},  {1, 0},  {-1, 0},  {0, 1},  {0, -1}, {1, 1},  {1, -1}, {-1, 1},  {-1, -1},
        {2, 0},  {-2, 0}, {0, 2},   {0, -2}, {2, 1},  {2, -1}, {-2, 1}, {-2, -1}, {1, 2},
        {-1, 2}, {1, -2}, {-1, -2}, {2, 2},  {2, -2}, {-2, 2}, {-2, -2}};

    const DxfCutSettings& settings_;
    QString typesNamed_; // the types named in the list, each followed by CR LF
    int namedTypes_ = 0;
    std::unordered_set<std::string> otherTypes_; // the types beyond those, counted
    double lastz_ = 0;
    double lastx_ = 0;
    bool firstCutPending_ = true;
    double scale_ = 1.0;
    double endTolerance_ = 0.001;
    // Straight moves cut for arcs no arc line gives, and the most a conversion cuts.
    long straightMoves_ = 0;
    static constexpr long kMostStraightMoves = 100'000;
    DxfEntity scaled_; // the entity being converted, scaled; its vertices kept for the next
    DxfProgram out_;
};

} // namespace

DxfProgram convertDxfToGcode(const DxfDrawing& drawing, const DxfCutSettings& settings) {
    return Converter(settings).run(drawing);
}

std::optional<int16_t> dxfFeedWord(const QString& feedText, bool millimetres) {
    return toInt16(vbVal(feedText) * (millimetres ? 25.4 : 10.0));
}

QString dxfShownTypeName(const std::string& type) {
    const QString name = QString::fromStdString(type);
    if (name.size() <= kDxfLongestTypeName)
        return name;
    qsizetype kept = kDxfLongestTypeName;
    if (name.at(kept - 1).isHighSurrogate())
        --kept; // never half a character
    return name.left(kept) + QStringLiteral("...");
}

QString dxfUnconvertedList(const QString& unconverted) {
    // A line that names one entity: its type, then "(handle ..., line n)" or "(line n)", then
    // what became of it.
    static const QRegularExpression named(
        QStringLiteral("^(\\S+) \\((?:handle [^,]*, )?line \\d+\\) (.*)$"));
    struct Counted {
        QString type, what;
        int named = 0, more = 0;
    };
    std::vector<Counted> kinds;
    QString listed;
    for (const QString& line : unconverted.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = named.match(line);
        if (!m.hasMatch()) {
            listed += line + QStringLiteral("\r\n");
            continue;
        }
        auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const Counted& k) {
            return k.type == m.captured(1) && k.what == m.captured(2);
        });
        if (kind == kinds.end())
            kind = kinds.insert(kinds.end(), {m.captured(1), m.captured(2)});
        if (kind->named < kDxfMostNamedEntities) {
            ++kind->named;
            listed += line + QStringLiteral("\r\n");
        } else {
            ++kind->more;
        }
    }
    for (const Counted& k : kinds) {
        if (k.more > 0)
            listed += QString::number(k.more) + QStringLiteral(" more ") + k.type +
                      (k.more == 1 ? QString() : QStringLiteral("s")) + QLatin1Char(' ') +
                      k.what + QStringLiteral("\r\n");
    }
    return listed;
}

QString dxfUnconvertedWarning(const QString& drawingTitle, const QString& unconverted,
                              const QString& unitNote) {
    if (unconverted.isEmpty())
        return unitNote;
    QString text =
        QStringLiteral("The following drawing entities were found in ") + drawingTitle +
        QStringLiteral(" but were not able to be converted.  The resulting .CNC file may not "
                       "be complete.\r\n\r\n") +
        dxfUnconvertedList(unconverted) +
        QStringLiteral("\r\nTo insure that all drawing entities are converted, convert your "
                       "drawing to only lines and arcs before saving it as a .DXF file.");
    if (!unitNote.isEmpty())
        text += QStringLiteral("\r\n\r\n") + unitNote;
    return text;
}
