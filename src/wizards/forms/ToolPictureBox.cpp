/*
 * Holds a picture, an optional mark and the last pointer position. The setters only store their
 * state and ask for an update, and paintEvent draws from that state. A left-button release inside
 * the box calls the clicked callback when one is set.
 */
#include "wizards/forms/ToolPictureBox.h"

#include <QMouseEvent>
#include <QPainter>

ToolPictureBox::ToolPictureBox(QWidget* parent) : QWidget(parent) {
    // Tracking makes moves without a button pressed reach mouseMoveEvent, so pointer_ follows the
    // pointer.
    setMouseTracking(true);
    // Any area the picture does not cover shows the palette's window colour.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void ToolPictureBox::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void ToolPictureBox::clearPicture() {
    picture_ = QImage();
    update();
}

void ToolPictureBox::drawMark(QPoint pixel) {
    mark_ = pixel;
    markShown_ = true;
    update();
}

void ToolPictureBox::refresh() {
    markShown_ = false;
    update();
}

void ToolPictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!picture_.isNull())
        painter.drawImage(QPoint(0, 0), picture_);
    if (markShown_) {
        // Light red of the 16-colour palette, outline and fill.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(255, 0, 0));
        painter.setBrush(QColor(255, 0, 0));
        painter.drawEllipse(QPointF(mark_), 3.25, 3.25);
    }
}

void ToolPictureBox::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position();
    QWidget::mouseMoveEvent(event);
}

void ToolPictureBox::mouseReleaseEvent(QMouseEvent* event) {
    pointer_ = event->position();
    // A release after dragging out of the box does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        clicked)
        clicked();
    QWidget::mouseReleaseEvent(event);
}
