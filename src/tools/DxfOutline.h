#pragma once

#include "tools/DxfDrawing.h"

#include <QColor>
#include <QPainterPath>
#include <QString>

class QPainter;

// What the DXF import window shows of a drawing: its lines, arcs, circles, polylines (arc
// segments as arcs), texts and inserted blocks (every copy of an array) as one path in the
// drawing's own coordinates. Meshes are left out, as the conversion leaves them out, and named.
struct DxfOutline {
    QPainterPath path;
    // The entities the walk looked at, those of the drawing itself and each one a block placed
    // again: the work it took. Beyond kDxfMostPlacedEntities placed by blocks, no insert is
    // walked further; the drawing's own entities are all looked at.
    long visited = 0;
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
