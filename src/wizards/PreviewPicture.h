#pragma once

#include <QPointF>
#include <QRgb>
#include <QSizeF>
#include <vector>

// The wizards' small preview pictures, kept as the lines and arcs drawn into them in twips
// (1/1440 inch; the vertical coordinate counts from the top), so that the windows can paint them
// again whenever they need to and tests can read them.
class PreviewPicture {
public:
    struct Line {
        QPointF from;
        QPointF to;
        QRgb colour = 0;
        bool dotted = false;
    };
    // A circular arc drawn counterclockwise on the screen from `startAngle` to `endAngle`
    // (radians, 0 pointing right).
    struct Arc {
        QPointF centre;
        double radius = 0;
        double startAngle = 0;
        double endAngle = 0;
        QRgb colour = 0;
    };

    explicit PreviewPicture(QSizeF inner = QSizeF(4000, 3000)) : inner_(inner) {}

    // The inner size of the picture box in twips.
    QSizeF innerSize() const { return inner_; }

    void clear() {
        lines_.clear();
        arcs_.clear();
    }
    void line(QPointF from, QPointF to, QRgb colour, bool dotted) {
        lines_.push_back({from, to, colour, dotted});
    }
    void arc(QPointF centre, double radius, double startAngle, double endAngle, QRgb colour) {
        arcs_.push_back({centre, radius, startAngle, endAngle, colour});
    }

    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Arc>& arcs() const { return arcs_; }

private:
    QSizeF inner_;
    std::vector<Line> lines_;
    std::vector<Arc> arcs_;
};
