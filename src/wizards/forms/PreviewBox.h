#pragma once

#include "wizards/PreviewPicture.h"

#include <QFrame>

// A wizard's preview picture box: paints the lines and arcs of its picture, kept in twips, at
// 15 twips a pixel, on white; it paints again whenever it needs to.
class PreviewBox final : public QFrame {
public:
    PreviewBox(QSize pixels, QWidget* parent = nullptr);
    PreviewPicture& picture() { return picture_; }
    const PreviewPicture& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewPicture picture_;
};
