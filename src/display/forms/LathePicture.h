#pragma once

#include "display/ViewInteraction.h"

#include <QWidget>

class LatheScreen;
class QImageCanvas;

// Picture1: shows the persistent picture of the lathe screen with the tool picture, the position
// marker and the zoom box drawn on top, and hands the mouse to the view interaction in drawing
// units.
class LathePicture final : public QWidget {
    Q_OBJECT
public:
    LathePicture(QImageCanvas& canvas, LatheScreen& screen, ViewInteraction& views,
                 QWidget* parent = nullptr);

    // Image3: the 8 x 8 marker centred on a drawing point (Z, X).
    void showMarker(float z, float x);
    void hideMarker();
    bool markerVisible() const { return markerVisible_; }

    // The pointer after a toolbar operation; the pan pointer comes from the icon file.
    void applyPointer(PointerChange change);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF drawingPoint(const QPointF& pixel) const;
    static int buttonCode(Qt::MouseButton button);

    QImageCanvas& canvas_;
    LatheScreen& screen_;
    ViewInteraction& views_;
    bool markerVisible_ = false;
    QPointF marker_;
};
