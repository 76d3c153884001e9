/*
 * A Qt widget that shows the canvas image with the tool picture, an optional red marker and the
 * zoom box drawn on top. It also converts mouse positions to drawing units through the screen's
 * current mapping and forwards them to the view interaction. The canvas, screen and interaction
 * are held by reference and must outlive the widget.
 */
#include "display/forms/LathePicture.h"

#include "display/LatheScreen.h"
#include "display/QImageCanvas.h"
#include "display/ViewWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

LathePicture::LathePicture(QImageCanvas& canvas, LatheScreen& screen, ViewInteraction& views,
                           QWidget* parent)
    : QWidget(parent), canvas_(canvas), screen_(screen), views_(views) {
    setObjectName(QStringLiteral("Picture1"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(false);
    // Qt can skip clearing the background because paintEvent covers the widget with the canvas
    // image, which resizeEvent keeps at the widget's size.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LathePicture::showMarker(float z, float x) {
    marker_ = QPointF(z, x);
    markerVisible_ = true;
    update();
}

void LathePicture::hideMarker() {
    markerVisible_ = false;
    update();
}

void LathePicture::applyPointer(PointerChange change) {
    if (change == PointerChange::Default) {
        setCursor(Qt::ArrowCursor);
    } else if (change == PointerChange::PanIcon) {
        const QPixmap icon(views_.panIconPath());
        if (!icon.isNull())
            setCursor(QCursor(icon));
    }
}

void LathePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // picture() ends the canvas painter, so every fill and text is in the image before it is
    // drawn.
    p.drawImage(0, 0, canvas_.picture());
    const ToolImage& tool = screen_.toolImage();
    if (!tool.picture.isNull())
        p.drawImage(screen_.toolImageRect(), tool.picture);
    const ScreenMapping& map = screen_.mapping();
    if (markerVisible_) {
        // marker_ holds (z, x), so x() is Z and y() is X. The square is 8 by 8 pixels centred on
        // that pixel.
        const QPoint c = map.toPixel(marker_.x(), marker_.y());
        p.fillRect(QRect(c.x() - 4, c.y() - 4, 8, 8), Qt::red);
    }
    if (views_.rubberBandShown()) {
        // The box inverts what it covers, as the old not-xor pen did.
        const QPoint a = map.toPixel(screen_.view().DragStartZ, screen_.view().DragStartX);
        const QPoint b = map.toPixel(views_.rubberBandZ(), views_.rubberBandX());
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawRect(QRect(a, b).normalized());
    }
}

void LathePicture::resizeEvent(QResizeEvent* event) {
    // The picture keeps what it shows; new area is blank until the next redraw.
    const QImage old = canvas_.picture().copy();
    canvas_.resize(event->size());
    canvas_.image(old.rect(), old);
    QWidget::resizeEvent(event);
}

QPointF LathePicture::drawingPoint(const QPointF& pixel) const {
    return screen_.mapping().toDrawing(pixel);
}

// Left maps to ViewInteraction::kLeftButton. Code 0 is ignored by press, but release still treats
// it as a non-left release and reapplies the view.
int LathePicture::buttonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

void LathePicture::mousePressEvent(QMouseEvent* event) {
    const QPointF d = drawingPoint(event->position());
    views_.press(buttonCode(event->button()), static_cast<float>(d.x()), static_cast<float>(d.y()));
}

void LathePicture::mouseMoveEvent(QMouseEvent* event) {
    const QPointF d = drawingPoint(event->position());
    // Only the left bit matters, because drag tests nothing else; update() lets the zoom box
    // follow the mouse.
    const int buttons = (event->buttons() & Qt::LeftButton) ? 1 : 0;
    views_.drag(buttons, static_cast<float>(d.x()), static_cast<float>(d.y()));
    update();
}

void LathePicture::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF d = drawingPoint(event->position());
    views_.release(buttonCode(event->button()), static_cast<float>(d.x()),
                   static_cast<float>(d.y()));
    update();
}
