#pragma once

#include <functional>
#include <QImage>
#include <QPoint>
#include <QWidget>

// The tool chest's picture box: the tool picture at its own pixel size from the top left, the
// cut point mark over it while one is drawn, and the last pointer position over it.
class ToolPictureBox final : public QWidget {
public:
    explicit ToolPictureBox(QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);
    void clearPicture();
    // The mark centred on a pixel of the picture, until the next refresh.
    void drawMark(QPoint pixel);
    // Takes away whatever was drawn over the picture.
    void refresh();
    bool markShown() const { return markShown_; }
    QPoint markPixel() const { return mark_; }
    QPointF pointer() const { return pointer_; }

    std::function<void()> clicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    bool markShown_ = false;
    QPoint mark_;
    QPointF pointer_;
};
