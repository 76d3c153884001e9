#pragma once

#include "display/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

// The persistent picture of the lathe screen: everything drawn stays in the image until the next
// redraw. Painting is aliased and in the exact palette colours. Lines go straight into the
// pixels (see LineRaster.h); fills, text and pictures through one painter that stays open
// across calls. The widget paints from picture() and should not keep a copy of it, since a
// shared image would be copied by the next line drawn.
class QImageCanvas final : public Canvas {
public:
    explicit QImageCanvas(QSize size = QSize(1, 1));
    ~QImageCanvas() override;

    // A new blank picture of that size (white); what was drawn is lost.
    void resize(QSize size);
    // The picture as drawn so far.
    const QImage& picture();

    QSize size() const override { return image_.size(); }
    void line(QPoint from, QPoint to, const CanvasPen& pen) override;
    void fillRect(const QRect& rect, int colour) override;
    void text(QPoint topLeft, const QString& text, int colour, int background) override;
    QSize textSize(const QString& text) const override;
    void image(const QRect& target, const QImage& picture) override;

private:
    QPainter& painter();
    void endPainting();

    QImage image_;
    QPainter painter_;
    QFont font_;
    QFontMetrics metrics_;
};
