#pragma once

#include "tools/DxfDrawing.h"

#include <cstdint>
#include <memory>
#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

// The strokes of a drawing as the view keeps them: the elements of a painter path (move, line,
// curve and its control points), each in 9 bytes rather than a painter path's 24. Points are
// kept in single precision from the first point added, so that their precision follows the
// drawing's extent, not its distance from the origin. Kept in blocks, so that a growing
// outline never holds a second copy of itself.
class DxfStrokes {
public:
    using Element = QPainterPath::Element;
    using ElementType = QPainterPath::ElementType;

    void add(ElementType type, QPointF p);
    // The elements of a path, as they are.
    void addPath(const QPainterPath& path);

    int elementCount() const { return static_cast<int>(count_); }
    Element elementAt(int i) const;
    bool isEmpty() const { return count_ == 0; }
    // The rectangle of every point drawn, as QPainterPath::boundingRect gives it for the same
    // path: curves by their extent, not their control points.
    QRectF boundingRect() const;
    // The elements from `from` on, as a path of at most about `most` of them; returns where the
    // next batch starts. A batch that starts within a line or curve starts at its last point.
    int batch(int from, int most, QPainterPath& out) const;

private:
    static constexpr int kBlockBits = 16;
    static constexpr size_t kBlock = size_t{1} << kBlockBits;
    struct Block {
        float x[kBlock];
        float y[kBlock];
        uint8_t type[kBlock];
    };
    bool endsWithMove() const;
    void append(ElementType type, QPointF p);
    void extend(double left, double top, double right, double bottom);

    std::vector<std::unique_ptr<Block>> blocks_;
    size_t count_ = 0;
    QPointF origin_;
    QPointF pending_; // the last point moved to
    bool bounded_ = false;
    double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// What the DXF import window shows of a drawing: its lines, arcs, circles, polylines (arc
// segments as arcs), texts and inserted blocks (every copy of an array) as strokes in the
// drawing's own coordinates. What it does not draw (meshes, as the conversion leaves them out,
// and every kind of entity it cannot show) is named.
struct DxfOutline {
    DxfStrokes path;
    // The entities the walk looked at, those of the drawing itself and each one a block placed
    // again: the work it took. Beyond kDxfMostPlacedEntities placed by blocks, no insert is
    // walked further; the drawing's own entities are all looked at.
    long visited = 0;
    // The texts laid out and measured, the work that shaping their characters took: each of
    // the drawing's own texts once, and each text of a block once however often it is placed
    // (unless more is kept than the walk holds).
    long textsLaidOut = 0;
    // What was left out and why ("Not shown: ..."), and whether some of the drawing's own
    // entities were drawn plainly; empty when the whole drawing is drawn in full.
    QString leftOut;
};

// Blocks inside blocks deeper than this are not drawn.
constexpr int kDxfDeepestInsert = 8;
// Entities placed through inserts, over all of them, beyond which the walk stops: a block that
// inserts itself, or a chain of blocks each inserting the next many times, places more than
// any part has in a few hundred bytes of file.
constexpr long kDxfMostPlacedEntities = 200'000;
// Points beyond which nothing more that blocks place is drawn, and the drawing's own entities
// are drawn plainly (arcs coarser, bulges as chords, texts as their boxes): enough for a drawing
// of hundreds of thousands of lines, and drawn in about a second.
constexpr long kDxfMostPoints = 1'000'000;

DxfOutline dxfOutline(const DxfDrawing& drawing);

// How the window maps the drawing onto a view of the given size: fitted with a tenth to spare,
// centred, y upwards, enlarged by the zoom.
double dxfViewScale(const QSizeF& size, const QRectF& bounds, double zoom);
QTransform dxfViewTransform(const QSizeF& size, const QRectF& bounds, double zoom);

// Paints the outline as the window's view shows it: black on white, the axes (x = 0 and y = 0)
// in their colour when shown, and what was left out written along the bottom.
void paintDxfView(QPainter& p, const QSize& size, const DxfOutline& outline, const QRectF& bounds,
                  double zoom, bool axisVisible, const QColor& axisColor);
