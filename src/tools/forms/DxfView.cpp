/*
 * Keeps one DXF drawing's outline, its bounding box and a zoom factor. Loading a drawing rebuilds
 * all three, with zoom back at 1. The zoom buttons multiply or divide by 1.5. Painting and scale()
 * pass these same values to the shared fitting and drawing functions.
 */
#include "tools/forms/DxfView.h"

#include <QPainter>

namespace {
constexpr double kZoomStep = 1.5;
} // namespace

DxfView::DxfView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DxfView::setDrawing(const DxfDrawing& drawing) {
    // The outline shown so far goes before the next is drawn, not after.
    outline_ = DxfOutline();
    outline_ = dxfOutline(drawing);
    // The view fits this box, so a drawing's extents come only from its placed outline.
    bounds_ = outline_.path.boundingRect();
    zoom_ = 1.0;
    update();
}

void DxfView::ZoomIn() {
    // Two steps in give 2.25; one step out from there returns exactly to 1.5.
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
    return dxfViewScale(QSizeF(size()), bounds_, zoom_);
}

void DxfView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintDxfView(p, size(), outline_, bounds_, zoom_, axisVisible_, axisColor_);
}
