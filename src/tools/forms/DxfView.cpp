#include "tools/forms/DxfView.h"

#include <cmath>
#include <QFont>
#include <QPainter>
#include <QPen>

namespace {

constexpr double kZoomStep = 1.5;
// Blocks inside blocks deeper than this, and drawings that would place more points than this,
// are not drawn further: a block that inserts itself must not hang the window.
constexpr int kDeepestInsert = 8;
constexpr long kMostPoints = 2'000'000;

double radians(double degrees) {
    return degrees * M_PI / 180.0;
}

class OutlineBuilder {
public:
    OutlineBuilder(const DxfDrawing& drawing, QPainterPath& path)
        : drawing_(drawing), path_(path) {}

    void entities(const std::vector<DxfEntity>& list, const QTransform& t, int depth) {
        for (const DxfEntity& e : list) {
            if (points_ > kMostPoints)
                return;
            entity(e, t, depth);
        }
    }

private:
    void polyline(const std::vector<QPointF>& points, const QTransform& t) {
        if (points.empty())
            return;
        points_ += static_cast<long>(points.size());
        path_.moveTo(t.map(points.front()));
        for (size_t i = 1; i < points.size(); ++i)
            path_.lineTo(t.map(points[i]));
    }

    // Points along the arc of the given centre and radius, counterclockwise from a to a + sweep
    // (degrees; a negative sweep runs clockwise).
    static void arcPoints(std::vector<QPointF>& out, QPointF c, double r, double a, double sweep) {
        const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 5.0)));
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
        switch (e.kind) {
        case DxfEntity::Kind::Line:
            polyline({{e.p0.x, e.p0.y}, {e.p1.x, e.p1.y}}, t);
            break;
        case DxfEntity::Kind::Arc: {
            double sweep = std::fmod(e.endAngle - e.startAngle, 360.0);
            if (sweep <= 0)
                sweep += 360.0;
            arcPoints(pts, {e.p0.x, e.p0.y}, e.radius, e.startAngle, sweep);
            polyline(pts, t);
            break;
        }
        case DxfEntity::Kind::Circle:
            arcPoints(pts, {e.p0.x, e.p0.y}, e.radius, 0, 360);
            polyline(pts, t);
            break;
        case DxfEntity::Kind::Polyline:
            polylinePoints(e, pts);
            polyline(pts, t);
            break;
        case DxfEntity::Kind::Text:
            text(e, t);
            break;
        case DxfEntity::Kind::Insert:
            insert(e, t, depth);
            break;
        case DxfEntity::Kind::Other:
            break;
        }
    }

    static void polylinePoints(const DxfEntity& e, std::vector<QPointF>& pts) {
        const size_t n = e.vertices.size();
        if (n == 0)
            return;
        const bool closed = (e.flags & 1) != 0;
        pts.emplace_back(e.vertices[0].x, e.vertices[0].y);
        const size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const DxfVertex& a = e.vertices[i];
            const DxfVertex& b = e.vertices[(i + 1) % n];
            const double chord = std::hypot(b.x - a.x, b.y - a.y);
            if (a.bulge == 0 || chord == 0) {
                pts.emplace_back(b.x, b.y);
                continue;
            }
            // The bulge is the tangent of a quarter of the included angle.
            const double included = 4.0 * std::atan(a.bulge);
            const double r = chord / (2.0 * std::sin(included / 2.0));
            const double mid = std::atan2(b.y - a.y, b.x - a.x);
            const double toCentre = mid + (M_PI / 2.0 - included / 2.0);
            const QPointF c(a.x + r * std::cos(toCentre), a.y + r * std::sin(toCentre));
            const double start = std::atan2(a.y - c.y(), a.x - c.x()) * 180.0 / M_PI;
            std::vector<QPointF> arc;
            arcPoints(arc, c, std::fabs(r), start, included * 180.0 / M_PI);
            pts.insert(pts.end(), arc.begin() + 1, arc.end());
        }
    }

    void text(const DxfEntity& e, const QTransform& t) {
        if (e.text.empty() || !(e.height > 0))
            return;
        QFont font;
        font.setPixelSize(100);
        QPainterPath glyphs;
        glyphs.addText(0, 0, font, QString::fromStdString(e.text));
        QTransform place;
        place.translate(e.p0.x, e.p0.y);
        place.rotate(e.rotation);
        place.scale(e.height / 100.0, -e.height / 100.0);
        points_ += glyphs.elementCount();
        path_.addPath((place * t).map(glyphs));
    }

    void insert(const DxfEntity& e, const QTransform& t, int depth) {
        const auto block = drawing_.blocks.find(e.text);
        if (block == drawing_.blocks.end() || depth >= kDeepestInsert)
            return;
        QTransform place;
        place.translate(e.p0.x, e.p0.y);
        place.rotate(e.rotation);
        place.scale(e.scaleX, e.scaleY);
        place.translate(-block->second.base.x, -block->second.base.y);
        entities(block->second.entities, place * t, depth + 1);
    }

    const DxfDrawing& drawing_;
    QPainterPath& path_;
    long points_ = 0;
};

} // namespace

DxfView::DxfView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DxfView::setDrawing(const DxfDrawing& drawing) {
    outline_ = QPainterPath();
    OutlineBuilder(drawing, outline_).entities(drawing.entities, QTransform(), 0);
    bounds_ = outline_.boundingRect();
    zoom_ = 1.0;
    update();
}

void DxfView::ZoomIn() {
    zoom_ *= kZoomStep;
    update();
}

void DxfView::ZoomOut() {
    zoom_ /= kZoomStep;
    update();
}

void DxfView::setAxisColor(const QColor& color) {
    axisColor_ = color;
    update();
}

void DxfView::setAxisVisible(bool visible) {
    axisVisible_ = visible;
    update();
}

double DxfView::scale() const {
    const double w = std::max(bounds_.width(), 1e-9);
    const double h = std::max(bounds_.height(), 1e-9);
    double fit = 0.9 * std::min(width() / w, height() / h);
    if (bounds_.width() == 0 && bounds_.height() == 0)
        fit = 1.0;
    return fit * zoom_;
}

QTransform DxfView::viewTransform() const {
    const double s = scale();
    QTransform t;
    t.translate(width() / 2.0, height() / 2.0);
    t.scale(s, -s);
    t.translate(-bounds_.center().x(), -bounds_.center().y());
    return t;
}

void DxfView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QTransform t = viewTransform();
    if (axisVisible_) {
        const QPoint origin = t.map(QPointF(0, 0)).toPoint();
        p.setPen(QPen(axisColor_, 1));
        p.drawLine(0, origin.y(), width(), origin.y());
        p.drawLine(origin.x(), 0, origin.x(), height());
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    pen.setWidth(1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.setTransform(t);
    p.drawPath(outline_);
}
