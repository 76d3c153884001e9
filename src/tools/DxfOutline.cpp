#include "tools/DxfOutline.h"

#include "tools/DxfGeometry.h"

#include <algorithm>
#include <cmath>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QStringList>
#include <QTransform>
#include <unordered_map>

namespace {

double radians(double degrees) {
    return degrees * M_PI / 180.0;
}

class OutlineBuilder {
public:
    OutlineBuilder(const DxfDrawing& drawing, DxfOutline& out) : drawing_(drawing), out_(out) {}

    void entities(const std::vector<DxfEntity>& list, const QTransform& t, int depth) {
        for (const DxfEntity& e : list) {
            // Every entity a block places is work, drawn or not: a tree of inserts that draws
            // nothing still has to be walked. What blocks place is cut at both bounds; the
            // drawing's own entities are each looked at once and always drawn, beyond the bound
            // of points at a bounded cost each (see entity()).
            if (depth > 0) {
                if (points_ > kDxfMostPoints) {
                    tooManyPoints_ = true;
                    return;
                }
                if (placed_ >= kDxfMostPlacedEntities) {
                    tooManyPlaced_ = true;
                    return;
                }
                ++placed_;
            }
            ++out_.visited;
            entity(e, t, depth);
        }
    }

    QString leftOut() const {
        QStringList why;
        if (polyfaceMeshes_)
            why << QStringLiteral("polyface meshes");
        if (polygonMeshes_)
            why << QStringLiteral("polygon meshes");
        if (tooDeep_)
            why << QStringLiteral("blocks inserted more than %1 levels deep")
                       .arg(kDxfDeepestInsert);
        if (tooManyPlaced_)
            why << QStringLiteral("inserts beyond the first %1 entities that blocks place")
                       .arg(kDxfMostPlacedEntities);
        if (tooManyPoints_)
            why << QStringLiteral("what blocks place beyond the first %1 points")
                       .arg(kDxfMostPoints);
        QString note;
        if (!why.isEmpty())
            note =
                QStringLiteral("Not shown: ") + why.join(QStringLiteral("; ")) + QLatin1Char('.');
        if (plain_) {
            if (!note.isEmpty())
                note += QLatin1Char(' ');
            note += QStringLiteral("Beyond the first %1 points, arcs are drawn coarser and texts "
                                   "as their boxes.")
                        .arg(kDxfMostPoints);
        }
        return note;
    }

private:
    void polyline(const std::vector<QPointF>& points, const QTransform& t) {
        if (points.empty())
            return;
        points_ += static_cast<long>(points.size());
        out_.path.moveTo(t.map(points.front()));
        for (size_t i = 1; i < points.size(); ++i)
            out_.path.lineTo(t.map(points[i]));
    }

    // Beyond the bound of points the drawing's own entities are drawn plainly: arcs in steps of
    // this many degrees rather than 5, bulges as chords, texts as boxes; none then costs more
    // points than its record in the drawing takes memory.
    static constexpr double kPlainStep = 45.0;

    // Whether an entity of the drawing's own is drawn plainly (when it has curves).
    bool plain(int depth) const { return depth == 0 && points_ > kDxfMostPoints; }

    // Points along the arc of the given centre and radius, counterclockwise from a to a + sweep
    // (degrees; a negative sweep runs clockwise), a point every `step` degrees at most.
    static void arcPoints(std::vector<QPointF>& out, QPointF c, double r, double a, double sweep,
                          double step) {
        const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
        for (int i = 0; i <= steps; ++i) {
            const double angle = radians(a + sweep * i / steps);
            out.emplace_back(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        }
    }

    void entity(const DxfEntity& e, const QTransform& t, int depth) {
        // Its coordinates are those of another plane, or of a layout's sheet; drawn as the
        // drawing's they would show a shape that is not there.
        if (e.outOfPlane || e.paperSpace)
            return;
        std::vector<QPointF> pts;
        const bool plainCurves = plain(depth);
        const double step = plainCurves ? kPlainStep : 5.0;
        switch (e.kind) {
        case DxfEntity::Kind::Line:
            polyline({{e.p0.x, e.p0.y}, {e.p1.x, e.p1.y}}, t);
            break;
        case DxfEntity::Kind::Arc: {
            double sweep = std::fmod(e.endAngle - e.startAngle, 360.0);
            if (sweep <= 0)
                sweep += 360.0;
            arcPoints(pts, {e.p0.x, e.p0.y}, e.radius, e.startAngle, sweep, step);
            polyline(pts, t);
            plain_ = plain_ || plainCurves;
            break;
        }
        case DxfEntity::Kind::Circle:
            arcPoints(pts, {e.p0.x, e.p0.y}, e.radius, 0, 360, step);
            polyline(pts, t);
            plain_ = plain_ || plainCurves;
            break;
        case DxfEntity::Kind::Polyline:
            // A mesh's vertices are corners of faces: a line through them is no shape of the
            // drawing. It is left out, as the conversion leaves it out, and named.
            if (e.flags & kDxfPolyfaceMesh) {
                polyfaceMeshes_ = true;
                break;
            }
            if (e.flags & kDxfPolygonMesh) {
                polygonMeshes_ = true;
                break;
            }
            polylinePoints(e, pts, depth);
            polyline(pts, t);
            break;
        case DxfEntity::Kind::Text:
            text(e, t, depth);
            break;
        case DxfEntity::Kind::Insert:
            insert(e, t, depth);
            break;
        case DxfEntity::Kind::Other:
            break;
        }
    }

    // The polyline's points. What a block places is cut off at the bound of points: a polyline
    // of many vertices, each with an arc of nearly a whole turn, would otherwise have dozens of
    // points for each byte of file. The drawing's own polylines keep every vertex, their arcs
    // drawn as chords beyond the bound.
    void polylinePoints(const DxfEntity& e, std::vector<QPointF>& pts, int depth) {
        const size_t n = e.vertices.size();
        if (n == 0)
            return;
        const long room = kDxfMostPoints - points_;
        const bool closed = (e.flags & 1) != 0;
        pts.emplace_back(e.vertices[0].x, e.vertices[0].y);
        const size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const bool over = static_cast<long>(pts.size()) > room;
            if (over && depth > 0) {
                tooManyPoints_ = true;
                return;
            }
            const DxfVertex& a = e.vertices[i];
            const DxfVertex& b = e.vertices[(i + 1) % n];
            if (a.bulge != 0 && !dxfBulgeIsStraight(a, b)) {
                if (over) {
                    plain_ = true;
                } else {
                    const double sweep = dxfBulgeSweepDegrees(a.bulge);
                    const int steps =
                        std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 5.0)));
                    arc_.clear();
                    dxfBulgeInnerPoints(a, b, steps, arc_);
                    for (const DxfPoint& p : arc_)
                        pts.emplace_back(p.x, p.y);
                }
            }
            pts.emplace_back(b.x, b.y);
        }
    }

    void text(const DxfEntity& e, const QTransform& t, int depth) {
        if (e.text.empty() || !(e.height > 0))
            return;
        QTransform place;
        place.translate(e.p0.x, e.p0.y);
        place.rotate(e.rotation);
        place.scale(e.height / 100.0, -e.height / 100.0);
        // Beyond the bound a text of the drawing's own is the box its glyphs fill: a text
        // costs hundreds of points a character.
        if (plain(depth)) {
            const QRectF box = glyphsOf(e).boundingRect();
            glyphs_.erase(&e); // looked at only this once
            plain_ = true;
            QPainterPath outline;
            outline.addRect(box);
            points_ += outline.elementCount();
            out_.path.addPath((place * t).map(outline));
            return;
        }
        const QPainterPath& glyphs = glyphsOf(e);
        points_ += glyphs.elementCount();
        out_.path.addPath((place * t).map(glyphs));
    }

    // A text's glyphs are laid out once, however often its block is placed.
    const QPainterPath& glyphsOf(const DxfEntity& e) {
        auto [known, fresh] = glyphs_.try_emplace(&e);
        QPainterPath& glyphs = known->second;
        if (fresh) {
            QFont font;
            font.setPixelSize(100);
            glyphs.addText(0, 0, font, QString::fromStdString(e.text));
        }
        return glyphs;
    }

    void insert(const DxfEntity& e, const QTransform& t, int depth) {
        const auto block = drawing_.blocks.find(e.text);
        if (block == drawing_.blocks.end())
            return;
        if (depth >= kDxfDeepestInsert) {
            tooDeep_ = tooDeep_ || !block->second.entities.empty();
            return;
        }
        if (block->second.entities.empty())
            return;
        // An array's copies are placed column by column along the insert's turned x axis, row
        // by row along its y axis; each copy's entities count towards the bounds like any
        // other, so a 32767 by 32767 array stops where they do.
        const int columns = std::max(1, e.columns);
        const int rows = std::max(1, e.rows);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (tooManyPlaced_ || tooManyPoints_)
                    return;
                QTransform place;
                place.translate(e.p0.x, e.p0.y);
                place.rotate(e.rotation);
                place.translate(column * e.columnSpacing, row * e.rowSpacing);
                place.scale(e.scaleX, e.scaleY);
                place.translate(-block->second.base.x, -block->second.base.y);
                entities(block->second.entities, place * t, depth + 1);
            }
        }
    }

    const DxfDrawing& drawing_;
    DxfOutline& out_;
    long placed_ = 0; // entities looked at through inserts
    long points_ = 0;
    std::unordered_map<const DxfEntity*, QPainterPath> glyphs_;
    std::vector<DxfPoint> arc_; // a bulge's points, kept for the next one
    bool polyfaceMeshes_ = false;
    bool polygonMeshes_ = false;
    bool plain_ = false; // some of the drawing's own entities were drawn plainly
    bool tooDeep_ = false;
    bool tooManyPlaced_ = false;
    bool tooManyPoints_ = false;
};

} // namespace

DxfOutline dxfOutline(const DxfDrawing& drawing) {
    DxfOutline out;
    OutlineBuilder builder(drawing, out);
    builder.entities(drawing.entities, QTransform(), 0);
    out.leftOut = builder.leftOut();
    return out;
}

double dxfViewScale(const QSizeF& size, const QRectF& bounds, double zoom) {
    const double w = std::max(bounds.width(), 1e-9);
    const double h = std::max(bounds.height(), 1e-9);
    double fit = 0.9 * std::min(size.width() / w, size.height() / h);
    if (bounds.width() == 0 && bounds.height() == 0)
        fit = 1.0;
    return fit * zoom;
}

QTransform dxfViewTransform(const QSizeF& size, const QRectF& bounds, double zoom) {
    const double s = dxfViewScale(size, bounds, zoom);
    QTransform t;
    t.translate(size.width() / 2.0, size.height() / 2.0);
    t.scale(s, -s);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t;
}

void paintDxfView(QPainter& p, const QSize& size, const DxfOutline& outline, const QRectF& bounds,
                  double zoom, bool axisVisible, const QColor& axisColor) {
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QTransform t = dxfViewTransform(QSizeF(size), bounds, zoom);
    if (axisVisible) {
        // A small drawing far from its origin puts the origin billions of pixels off: beyond any
        // whole number of pixels, and out of sight either way.
        const QPointF origin = t.map(QPointF(0, 0));
        const auto pixel = [](double v, int extent) {
            return static_cast<int>(std::lround(std::clamp(v, -1.0, extent + 1.0)));
        };
        const int x = pixel(origin.x(), size.width());
        const int y = pixel(origin.y(), size.height());
        p.setPen(QPen(axisColor, 1));
        p.drawLine(0, y, size.width(), y);
        p.drawLine(x, 0, x, size.height());
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    pen.setWidth(1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.setTransform(t);
    p.drawPath(outline.path);
    p.restore();
    if (!outline.leftOut.isEmpty()) {
        p.setPen(Qt::darkGray);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        const QRect line(4, 0, size.width() - 8, size.height() - 4);
        p.drawText(line, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, outline.leftOut);
    }
}
