#pragma once

#include <QImage>
#include <QPoint>

// Lines straight into a 32-bit picture: aliased, in the exact colour, both end points included,
// the old pens' look (a width-w pen sweeps a round-ended band, a one-pixel dashed pen draws 18
// pixels and leaves 6). Painting the path segment by segment through a general-purpose painter
// costs several microseconds per wide segment; this keeps a long program's path cheap.
void rasterLine(QImage& image, QPoint from, QPoint to, QRgb colour, int width, bool dashed);
