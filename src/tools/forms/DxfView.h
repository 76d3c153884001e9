#pragma once

#include "tools/DxfDrawing.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

// Shows a DXF drawing: its lines, arcs, circles, polylines (arc segments as arcs), texts and
// inserted blocks in black on white, fitted into the view and centred. The zoom steps by 50 per
// cent; the drawing's axes (x = 0 and y = 0) can be shown in a colour of their own.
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
    const QPainterPath& outline() const { return outline_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTransform viewTransform() const;

    QPainterPath outline_;
    QRectF bounds_;
    double zoom_ = 1.0;
    bool axisVisible_ = false;
    QColor axisColor_ = Qt::black;
};
