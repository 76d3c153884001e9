#pragma once

#include "tools/DxfDrawing.h"
#include "tools/DxfOutline.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

// Shows a DXF drawing: its lines, arcs, circles, polylines (arc segments as arcs), texts and
// inserted blocks in black on white, fitted into the view and centred. The zoom steps by 50 per
// cent; the drawing's axes (x = 0 and y = 0) can be shown in a colour of their own. A drawing
// whose blocks would take too long to place is shown as far as they were placed, with what was
// left out written below it.
class DxfView final : public QWidget {
    Q_OBJECT
public:
    explicit DxfView(QWidget* parent = nullptr);

    void setDrawing(const DxfDrawing& drawing);
    void ZoomIn();
    void ZoomOut();
    void setAxisColor(const QColor& color);
    void setAxisVisible(bool visible);

    bool axisVisible() const { return axisVisible_; }
    const QColor& axisColor() const { return axisColor_; }
    // Pixels per drawing unit.
    double scale() const;
    // The drawing in its own coordinates, blocks placed.
    const DxfStrokes& outline() const { return outline_.path; }
    // The entities looked at to draw it (see DxfOutline::visited).
    long entitiesVisited() const { return outline_.visited; }
    // The texts laid out and measured to draw it (see DxfOutline::textsLaidOut).
    long textsLaidOut() const { return outline_.textsLaidOut; }
    // What is not shown and why; empty when the whole drawing is.
    const QString& leftOut() const { return outline_.leftOut; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DxfOutline outline_;
    QRectF bounds_;
    double zoom_ = 1.0;
    bool axisVisible_ = false;
    QColor axisColor_ = Qt::black;
};
