#include "tools/DxfOutline.h"

#include "tools/DxfGeometry.h"
#include "tools/DxfToGcode.h"

#include <algorithm>
#include <cmath>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QSet>
#include <QStringList>
#include <QTransform>
#include <unordered_map>

bool DxfStrokes::endsWithMove() const {
    if (count_ == 0)
        return false;
    const size_t last = count_ - 1;
    return blocks_[last >> kBlockBits]->type[last & (kBlock - 1)] == QPainterPath::MoveToElement;
}

void DxfStrokes::add(ElementType type, QPointF p) {
    // A move after a move only moves the pen, as in a painter path; a point moved to counts
    // towards the extent once something is drawn from it, or when it is the last.
    if (type == QPainterPath::MoveToElement) {
        if (endsWithMove())
            --count_;
        append(type, p);
        pending_ = p;
        return;
    }
    if (endsWithMove())
        extend(pending_.x(), pending_.y(), pending_.x(), pending_.y());
    append(type, p);
    // A curve's control points are no part of its extent; addPath() takes the curve's own.
    if (type == QPainterPath::LineToElement)
        extend(p.x(), p.y(), p.x(), p.y());
}

void DxfStrokes::addPath(const QPainterPath& path) {
    const int n = path.elementCount();
    if (n == 0)
        return;
    // As a painter path adds another: a lone move at its end goes.
    if (endsWithMove())
        --count_;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        append(e.type, QPointF(e.x, e.y));
    }
    const QRectF r = path.boundingRect();
    extend(r.left(), r.top(), r.right(), r.bottom());
}

void DxfStrokes::append(ElementType type, QPointF p) {
    if (count_ == 0)
        origin_ = p;
    const size_t at = count_ & (kBlock - 1);
    if (at == 0 && (count_ >> kBlockBits) == blocks_.size())
        blocks_.push_back(std::make_unique<Block>());
    Block& b = *blocks_[count_ >> kBlockBits];
    b.x[at] = static_cast<float>(p.x() - origin_.x());
    b.y[at] = static_cast<float>(p.y() - origin_.y());
    b.type[at] = static_cast<uint8_t>(type);
    ++count_;
}

void DxfStrokes::extend(double left, double top, double right, double bottom) {
    if (!bounded_) {
        left_ = left;
        top_ = top;
        right_ = right;
        bottom_ = bottom;
        bounded_ = true;
        return;
    }
    left_ = std::min(left_, left);
    top_ = std::min(top_, top);
    right_ = std::max(right_, right);
    bottom_ = std::max(bottom_, bottom);
}

QRectF DxfStrokes::boundingRect() const {
    double left = left_, top = top_, right = right_, bottom = bottom_;
    if (endsWithMove()) {
        if (!bounded_)
            return QRectF(pending_, pending_);
        left = std::min(left, pending_.x());
        top = std::min(top, pending_.y());
        right = std::max(right, pending_.x());
        bottom = std::max(bottom, pending_.y());
    } else if (!bounded_) {
        return QRectF();
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

DxfStrokes::Element DxfStrokes::elementAt(int i) const {
    const auto k = static_cast<size_t>(i);
    const Block& b = *blocks_[k >> kBlockBits];
    const size_t at = k & (kBlock - 1);
    Element e;
    e.x = origin_.x() + static_cast<double>(b.x[at]);
    e.y = origin_.y() + static_cast<double>(b.y[at]);
    e.type = static_cast<ElementType>(b.type[at]);
    return e;
}

int DxfStrokes::batch(int from, int most, QPainterPath& out) const {
    out.clear();
    const int n = elementCount();
    int i = from;
    if (i < n && elementAt(i).type != QPainterPath::MoveToElement && i > 0)
        out.moveTo(elementAt(i - 1));
    while (i < n) {
        const Element e = elementAt(i);
        // A batch ends where a stroke begins; a stroke far longer than a batch is split, its
        // next batch starting at the point where this one ends.
        if (i > from && out.elementCount() >= most &&
            (e.type == QPainterPath::MoveToElement || out.elementCount() >= 4 * most))
            break;
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.moveTo(e);
            ++i;
            break;
        case QPainterPath::LineToElement:
            out.lineTo(e);
            ++i;
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 >= n) {
                i = n; // a curve without its control points: nothing to draw
                break;
            }
            out.cubicTo(e, elementAt(i + 1), elementAt(i + 2));
            i += 3;
            break;
        case QPainterPath::CurveToDataElement:
            ++i;
            break;
        }
    }
    return i;
}

namespace {

double radians(double degrees) {
    return degrees * M_PI / 180.0;
}

// The name the view's foot gives a kind of entity it leaves out: plural, in words.
QString kindName(const std::string& type) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"LINE", "lines"},
        {"ARC", "arcs"},
        {"CIRCLE", "circles"},
        {"POLYLINE", "polylines"},
        {"LWPOLYLINE", "polylines"},
        {"TEXT", "texts"},
        {"MTEXT", "multiline texts"},
        {"INSERT", "inserts"},
        {"ELLIPSE", "ellipses"},
        {"SPLINE", "splines"},
        {"HATCH", "hatches"},
        {"SOLID", "solids"},
        {"TRACE", "traces"},
        {"3DFACE", "3D faces"},
        {"DIMENSION", "dimensions"},
        {"LEADER", "leaders"},
        {"POINT", "points"},
        {"RAY", "rays"},
        {"XLINE", "construction lines"},
        {"REGION", "regions"},
        {"3DSOLID", "3D solids"},
        {"BODY", "bodies"},
        {"IMAGE", "images"},
    };
    for (const auto& [name, words] : kNames) {
        if (type == name)
            return QLatin1String(words);
    }
    return dxfShownTypeName(type) + QStringLiteral(" entities");
}

// The font texts are laid out in: 100 pixels high, so that a text's height scales it.
QFont textFont() {
    QFont font;
    font.setPixelSize(100);
    return font;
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
        why += kinds_;
        if (const qsizetype more = otherKinds_.size(); more > 0)
            why << QStringLiteral("%1 more %2 of entity")
                       .arg(more)
                       .arg(more == 1 ? QStringLiteral("kind") : QStringLiteral("kinds"));
        if (paperSpace_)
            why << QStringLiteral("entities of a layout (paper space)");
        if (textCut_)
            why << QStringLiteral("the characters of texts beyond their first %1")
                       .arg(kDxfLongestText);
        if (tooLarge_)
            why << QStringLiteral("blocks that nested inserts scale more than %1 times")
                       .arg(static_cast<long long>(kDxfLargestNumber));
        if (tooLargeTexts_)
            why << QStringLiteral("texts that reach more than %1 units from the origin")
                       .arg(static_cast<long long>(kFarthestPoint));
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
        if (boxedTexts_) {
            if (!note.isEmpty())
                note += QLatin1Char(' ');
            note += QStringLiteral("Texts too costly to lay out (very long, or changing writing "
                                   "direction often) are drawn as their boxes.");
        }
        return note;
    }

private:
    // Points go straight into the outline's strokes, never through a list of their own: a
    // polyline of a block may have hundreds of thousands.
    void moveTo(QPointF p, const QTransform& t) {
        ++points_;
        out_.path.add(QPainterPath::MoveToElement, t.map(p));
    }
    void lineTo(QPointF p, const QTransform& t) {
        ++points_;
        out_.path.add(QPainterPath::LineToElement, t.map(p));
    }

    // Names a kind of entity the view leaves out, once, in the order first met; beyond the
    // first few kinds they are only counted, so that the foot stays a line or two and the
    // search through it never grows with the drawing.
    void leaveOut(const QString& kind) {
        if (kinds_.contains(kind) || otherKinds_.contains(kind))
            return;
        if (kinds_.size() < kDxfMostNamedTypes)
            kinds_ << kind;
        else
            otherKinds_.insert(kind);
    }

    // Beyond the bound of points the drawing's own entities are drawn plainly: arcs in steps of
    // this many degrees rather than 5, bulges as chords, texts as boxes; none then costs more
    // points than its record in the drawing takes memory.
    static constexpr double kPlainStep = 45.0;

    // Whether an entity of the drawing's own is drawn plainly (when it has curves).
    bool plain(int depth) const { return depth == 0 && points_ > kDxfMostPoints; }

    // The arc of the given centre and radius, counterclockwise from a to a + sweep (degrees; a
    // negative sweep runs clockwise), a point every `step` degrees at most.
    void arc(QPointF c, double r, double a, double sweep, double step, const QTransform& t) {
        const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
        for (int i = 0; i <= steps; ++i) {
            const double angle = radians(a + sweep * i / steps);
            const QPointF p(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
            if (i == 0)
                moveTo(p, t);
            else
                lineTo(p, t);
        }
    }

    void entity(const DxfEntity& e, const QTransform& t, int depth) {
        // Its coordinates are those of another plane, or of a layout's sheet; drawn as the
        // drawing's they would show a shape that is not there.
        if (e.paperSpace) {
            paperSpace_ = true;
            return;
        }
        if (e.outOfPlane) {
            leaveOut(kindName(e.type) + QStringLiteral(" in a plane tilted against the drawing's"));
            return;
        }
        const bool plainCurves = plain(depth);
        const double step = plainCurves ? kPlainStep : 5.0;
        switch (e.kind) {
        case DxfEntity::Kind::Line:
            moveTo({e.p0.x, e.p0.y}, t);
            lineTo({e.p1.x, e.p1.y}, t);
            break;
        case DxfEntity::Kind::Arc: {
            const DxfArcAngles angles = dxfArcAngles(e.startAngle, e.endAngle);
            arc({e.p0.x, e.p0.y}, e.radius, angles.start, angles.sweep, step, t);
            plain_ = plain_ || plainCurves;
            break;
        }
        case DxfEntity::Kind::Circle:
            arc({e.p0.x, e.p0.y}, e.radius, 0, 360, step, t);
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
            polyline(e, t, depth);
            break;
        case DxfEntity::Kind::Text:
            text(e, t, depth);
            break;
        case DxfEntity::Kind::Insert:
            insert(e, t, depth);
            break;
        case DxfEntity::Kind::Other:
            // A block's attribute definitions are the forms its inserts' attributes fill in,
            // never shown where it is placed.
            if (!(depth > 0 && e.type == "ATTDEF"))
                leaveOut(kindName(e.type));
            break;
        }
    }

    // The polyline's points. What a block places is cut off at the bound of points: a polyline
    // of many vertices, each with an arc of nearly a whole turn, would otherwise have dozens of
    // points for each byte of file. The drawing's own polylines keep every vertex, their arcs
    // drawn as chords beyond the bound.
    void polyline(const DxfEntity& e, const QTransform& t, int depth) {
        const size_t n = e.vertices.size();
        if (n == 0)
            return;
        const long room = kDxfMostPoints - points_;
        const bool closed = (e.flags & 1) != 0;
        moveTo({e.vertices[0].x, e.vertices[0].y}, t);
        long drawn = 1;
        const size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const bool over = drawn > room;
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
                        lineTo({p.x, p.y}, t);
                    drawn += static_cast<long>(arc_.size());
                }
            }
            lineTo({b.x, b.y}, t);
            ++drawn;
        }
    }

    void text(const DxfEntity& e, const QTransform& t, int depth) {
        if (e.text.empty() || !(e.height > 0) || e.invisible)
            return;
        textCut_ = textCut_ || e.textCut;
        const LaidText& laid = laidOut(e, depth);
        const QTransform place = textPlace(e, laid.width);
        // A text's size multiplies its height, its width factor (divides by it, aligned) and
        // its characters: a text of values each within the bound can still reach beyond what
        // single precision keeps.
        const QRectF reach = (place * t).mapRect(laid.glyphs.boundingRect());
        const auto near = [](double v) { return std::fabs(v) <= kFarthestPoint; };
        if (!(near(reach.left()) && near(reach.right()) && near(reach.top()) &&
              near(reach.bottom()))) {
            tooLargeTexts_ = true;
            return;
        }
        // Beyond the bound a text of the drawing's own is the box its glyphs fill: a text
        // costs hundreds of points a character.
        if (plain(depth)) {
            const QRectF box = laid.glyphs.boundingRect();
            plain_ = true;
            QPainterPath outline;
            outline.addRect(box);
            points_ += outline.elementCount();
            out_.path.addPath((place * t).map(outline));
            return;
        }
        points_ += laid.glyphs.elementCount();
        addMapped(laid.glyphs, place * t);
    }

    // Where a text's glyphs (laid out at 100 pixels, y downwards, from the start of their
    // baseline, `width` wide) go in the drawing: as its justification places them, at its
    // insertion point or its alignment point, or between the two for an aligned or fitted text;
    // mirrored as its flags say, backward about the point it is placed at (an aligned or fitted
    // text about the middle of its span), upside down about its baseline.
    QTransform textPlace(const DxfEntity& e, double width) const {
        const double cap = capHeight_;
        const double descent = descent_;
        const double factor = e.scaleY > 0 && std::isfinite(e.scaleY) ? e.scaleY : 1;
        // A text of a mirrored plane reads mirrored from the drawing's side: its x scale is -1.
        const double mirrored = e.scaleX < 0 ? -1 : 1;
        double scaleX = factor * e.height / 100.0;
        double scaleY = e.height / 100.0;
        double rotation = e.rotation;
        DxfPoint at = e.p0;
        // Along the baseline from the point the text is placed at, and across it (upwards).
        double along = 0, across = 0;
        const bool spanned = e.alignV == 0 && (e.alignH == 3 || e.alignH == 5);
        const double dx = e.p1.x - e.p0.x, dy = e.p1.y - e.p0.y;
        const double span = std::hypot(dx, dy);
        if (spanned && span > 0 && width > 0) {
            // The text runs from its insertion point to its alignment point: an aligned one in
            // proportion (its height as wide characters of its width factor give it), a fitted
            // one stretched to the height it gives.
            rotation = std::atan2(dy, mirrored * dx) * 180.0 / M_PI * mirrored;
            scaleX = span / width;
            if (e.alignH == 3)
                scaleY = scaleX / factor;
        } else if (e.alignH != 0 || e.alignV != 0) {
            at = e.p1;
            if (e.alignH == 1 || e.alignH == 4)
                along = -width / 2;
            else if (e.alignH == 2)
                along = -width;
            if (e.alignH == 4 && e.alignV == 0)
                across = -(cap - descent) / 2;
            else if (e.alignV == 1)
                across = descent;
            else if (e.alignV == 2)
                across = -cap / 2;
            else if (e.alignV == 3)
                across = -cap;
        }
        const bool backward = (e.textFlags & 2) != 0;
        const bool upsideDown = (e.textFlags & 4) != 0;
        QTransform place;
        place.translate(at.x, at.y);
        place.rotate(rotation);
        place.scale(mirrored * scaleX, scaleY);
        if (backward && spanned && span > 0 && width > 0) {
            place.translate(width, 0);
            place.scale(-1, 1);
        } else if (backward) {
            place.scale(-1, 1);
        }
        if (upsideDown)
            place.scale(1, -1);
        place.translate(along, across);
        // Glyphs run y downwards.
        place.scale(1, -1);
        return place;
    }

    // A text's glyphs laid out at 100 pixels, and how wide they run.
    struct LaidText {
        QPainterPath glyphs;
        double width = 0;
    };

    // A text laid out and measured. One that blocks place is laid out and measured once and
    // kept, however often its block is placed (shaping a long text costs far more than placing
    // it), within a bound on what is kept; a text of the drawing's own is drawn once, so it is
    // laid out into the one scratch record.
    const LaidText& laidOut(const DxfEntity& e, int depth) {
        const auto layOut = [&](LaidText& laid) {
            const QString text = QString::fromStdString(e.text);
            // The cost is known before the work is done: past the bound the text is the box
            // its characters would fill at their average width, which costs no shaping.
            const double work = layoutWork(text);
            if (work > kMostTextWork || layoutWork_ + work > kMostLayoutWork) {
                const double width = metrics_.averageCharWidth() * text.size();
                laid.glyphs.addRect(QRectF(0, -metrics_.ascent(), width, metrics_.height()));
                laid.width = width;
                boxedTexts_ = true;
                return;
            }
            layoutWork_ += work;
            laid.glyphs.addText(0, 0, font_, text);
            laid.width = metrics_.horizontalAdvance(text);
            ++out_.textsLaidOut;
        };
        if (depth == 0) {
            scratch_.glyphs.clear();
            layOut(scratch_);
            return scratch_;
        }
        if (const auto known = laid_.find(&e); known != laid_.end())
            return known->second;
        if (keptGlyphElements_ > kMostKeptGlyphElements || laid_.size() >= kMostKeptTexts) {
            laid_.clear();
            keptGlyphElements_ = 0;
        }
        LaidText& laid = laid_[&e];
        layOut(laid);
        keptGlyphElements_ += laid.glyphs.elementCount();
        return laid;
    }

    // What laying a text out costs, in about microseconds of this machine's shaping: a few a
    // character, the square of the characters over a long text, and about a tenth of a
    // millisecond each time the writing direction changes (a text alternating two directions
    // character by character costs seconds to shape). Counted from the characters' directions
    // alone, without shaping anything.
    static double layoutWork(const QString& text) {
        const double n = static_cast<double>(text.size());
        long changes = 0;
        int direction = 0; // 1 left to right, -1 right to left, 0 none seen yet
        for (const QChar c : text) {
            const QChar::Direction d = c.direction();
            const int strong = d == QChar::DirL                        ? 1
                               : d == QChar::DirR || d == QChar::DirAL ? -1
                                                                       : 0;
            if (strong != 0 && direction != 0 && strong != direction)
                ++changes;
            if (strong != 0)
                direction = strong;
        }
        return 5 * n + n * n / 500 + 100.0 * static_cast<double>(changes);
    }

    // A path's elements through the transform into the outline, one closed figure at a time,
    // so that no second copy of a whole text's glyphs is ever made.
    void addMapped(const QPainterPath& path, const QTransform& t) {
        figure_.clear();
        const int n = path.elementCount();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPointF p = t.map(QPointF(e.x, e.y));
            if (e.isMoveTo()) {
                if (!figure_.isEmpty()) {
                    out_.path.addPath(figure_);
                    figure_.clear();
                }
                figure_.moveTo(p);
            } else if (e.isLineTo()) {
                figure_.lineTo(p);
            } else if (e.isCurveTo() && i + 2 < n) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                figure_.cubicTo(p, t.map(QPointF(c2.x, c2.y)), t.map(QPointF(end.x, end.y)));
                i += 2;
            }
        }
        if (!figure_.isEmpty())
            out_.path.addPath(figure_);
        figure_.clear();
    }

    // Points beyond this are not kept: a value at the reader's bound placed by inserts whose
    // scales multiply to that bound, far within what single precision holds.
    static constexpr double kFarthestPoint = kDxfLargestNumber * kDxfLargestNumber;

    // Glyph elements kept for the texts of blocks (24 bytes each), and texts, beyond which what
    // is kept is let go before the next is laid out.
    static constexpr long kMostKeptGlyphElements = 200'000;
    static constexpr size_t kMostKeptTexts = 100'000;
    // The most layout work (layoutWork) one text, and all the texts of a drawing, may cost: a
    // text of the most characters the reader keeps, written one way, is within the first.
    static constexpr double kMostTextWork = 300'000;
    static constexpr double kMostLayoutWork = 2'000'000;
    static_assert(5.0 * kDxfLongestText + 1.0 * kDxfLongestText * kDxfLongestText / 500 <=
                  kMostTextWork);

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
        // Each insert's scale is bounded as the drawing's values are, but blocks inside blocks
        // multiply theirs: five levels at the bound would put points beyond what single
        // precision holds. Their product is held to the same bound, which keeps every point
        // the view keeps finite.
        QTransform turned;
        turned.rotate(e.rotation);
        turned.scale(e.scaleX, e.scaleY);
        const QTransform product = turned * t;
        if (!(std::hypot(product.m11(), product.m12()) <= kDxfLargestNumber &&
              std::hypot(product.m21(), product.m22()) <= kDxfLargestNumber)) {
            tooLarge_ = true;
            return;
        }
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
    QFont font_ = textFont();
    QFontMetricsF metrics_{font_};
    double capHeight_ = metrics_.capHeight();
    double descent_ = metrics_.descent();
    std::unordered_map<const DxfEntity*, LaidText> laid_;
    long keptGlyphElements_ = 0;
    LaidText scratch_;          // the drawing's own text being drawn
    QPainterPath figure_;       // one closed figure of a text, placed
    std::vector<DxfPoint> arc_; // a bulge's points, kept for the next one
    QStringList kinds_;         // the other kinds of entity left out, the first few named
    QSet<QString> otherKinds_;  // and those beyond them, counted
    bool polyfaceMeshes_ = false;
    bool polygonMeshes_ = false;
    bool paperSpace_ = false;
    bool plain_ = false;      // some of the drawing's own entities were drawn plainly
    double layoutWork_ = 0;   // what laying out the texts has cost so far
    bool boxedTexts_ = false; // a text was drawn as its box for what its layout would cost
    bool tooDeep_ = false;
    bool tooLarge_ = false; // an insert whose scales, nested, multiply beyond the bound
    bool textCut_ = false;  // a text drawn was cut to its first characters
    bool tooLargeTexts_ = false;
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
    // In batches: a path of the whole drawing would hold every point a second time, at nearly
    // three times the size.
    QPainterPath batch;
    int next = 0;
    while (next < outline.path.elementCount()) {
        next = outline.path.batch(next, 16384, batch);
        p.drawPath(batch);
    }
    p.restore();
    if (!outline.leftOut.isEmpty()) {
        p.setPen(Qt::darkGray);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        const QRect line(4, 0, size.width() - 8, size.height() - 4);
        p.drawText(line, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, outline.leftOut);
    }
}
