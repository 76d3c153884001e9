#include "tools/DxfToGcode.h"

#include "settings/VbValue.h"

#include <cmath>
#include <limits>
#include <QStringList>

namespace {

// Single precision as an assignment would store it; values beyond its range become infinite.
float toSingle(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax)
        return std::numeric_limits<float>::infinity();
    if (v < -kMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

float distance(double refX1, double refY1, double refX2, double refY2) {
    return toSingle(
        std::sqrt((refX1 - refX2) * (refX1 - refX2) + (refY1 - refY2) * (refY1 - refY2)));
}

// A drawing's 0 negated is still 0 in the program text.
double mapped(double v) {
    return v + 0.0;
}

class Converter {
public:
    Converter(const DxfCutSettings& settings) : settings_(settings) {
        lastz_ = settings.zStart;
        lastx_ = settings.xStart;
    }

    DxfProgram run(const DxfDrawing& drawing) {
        write(QStringLiteral("G90   /-- Absolute Programming Mode"));
        write(QStringLiteral("G75   /-- Multiple Quadrant Arc Mode"));
        write(QStringLiteral("M3"));
        write(QStringLiteral("G92 Z") + formatNumber(settings_.zStart, u"##0.####") +
              QStringLiteral(" X") + formatNumber(settings_.xStart, u"##0.####"));
        for (const DxfEntity& e : drawing.entities) {
            switch (e.kind) {
            case DxfEntity::Kind::Polyline:
                polyline(e);
                break;
            case DxfEntity::Kind::Line:
                line(e);
                break;
            case DxfEntity::Kind::Arc:
                arc(e);
                break;
            default:
                note(QString::fromStdString(e.type));
                break;
            }
            // Only the last point of each entity counts.
            out_.pathXMax = std::max(out_.pathXMax, toSingle(lastx_));
            out_.pathZMax = std::max(out_.pathZMax, toSingle(lastz_));
            out_.pathXMin = std::min(out_.pathXMin, toSingle(lastx_));
            out_.pathZMin = std::min(out_.pathZMin, toSingle(lastz_));
        }
        write(QStringLiteral("M5   /-- Stop Spindle"));
        write(QStringLiteral("M25  /-- Return Tool to Start"));
        write(QStringLiteral("M2   /-- End of Program"));
        return std::move(out_);
    }

private:
    void write(const QString& line) {
        out_.text += line.toLatin1();
        out_.text += "\r\n";
    }

    void note(const QString& text) {
        if (!out_.unconverted.contains(text))
            out_.unconverted += text + QStringLiteral("\r\n");
    }

    static QString linear(double v) { return formatNumber(v, u"##0.0####"); }
    static QString circular(double v) { return formatNumber(v, u"##0.#####"); }

    void DXFGposition(double codez, double codex) {
        write(QStringLiteral("G0 Z") + linear(codez) + QStringLiteral(" X") + linear(codex));
        lastx_ = codex;
        lastz_ = codez;
    }

    void DXFGcut(double codez, double codex) {
        QString gcodeLine = QStringLiteral("G1");
        if (codez != lastz_)
            gcodeLine += QStringLiteral(" Z") + linear(codez);
        if (codex != lastx_)
            gcodeLine += QStringLiteral(" X") + linear(codex);
        if (firstCutPending_) {
            gcodeLine += QStringLiteral(" F") + strInt(settings_.feedWord);
            firstCutPending_ = false;
        }
        write(gcodeLine);
        lastz_ = codez;
        lastx_ = codex;
    }

    void polyline(const DxfEntity& e) {
        const size_t n = e.vertices.size();
        if (n == 0)
            return;
        const bool closed = (e.flags & 1) != 0;
        const double zStart = e.vertices[0].x;
        const double xStart = mapped(-e.vertices[0].y);
        DXFGposition(zStart, xStart);
        bool chords = false;
        for (size_t i = 0; i < n; ++i) {
            // A vertex's bulge bends the segment that starts there.
            if (e.vertices[i].bulge != 0 && (i + 1 < n || closed))
                chords = true;
            if (i > 0)
                DXFGcut(e.vertices[i].x, mapped(-e.vertices[i].y));
        }
        if (closed)
            DXFGcut(zStart, xStart);
        const QString chordNote = QString::fromStdString(e.type) +
                                  QStringLiteral(" arc segments (cut as straight lines)");
        // A whole line of its own: "POLYLINE ..." is found inside "LWPOLYLINE ...".
        if (chords && !(QStringLiteral("\r\n") + out_.unconverted)
                           .contains(QStringLiteral("\r\n") + chordNote + QStringLiteral("\r\n")))
            out_.unconverted += chordNote + QStringLiteral("\r\n");
    }

    void line(const DxfEntity& e) {
        double sz = e.p0.x, sx = mapped(-e.p0.y);
        double ez = e.p1.x, ex = mapped(-e.p1.y);
        const float d1 = distance(lastz_, lastx_, sz, sx);
        const float d2 = distance(lastz_, lastx_, ez, ex);
        if (d2 < d1) {
            std::swap(sz, ez);
            std::swap(sx, ex);
        }
        if (sz != lastz_ || sx != lastx_)
            DXFGposition(sz, sx);
        DXFGcut(ez, ex);
    }

    void arc(const DxfEntity& e) {
        // Degrees to radians through the single-precision constant the conversion has always
        // used, so that end points come out as they always have.
        const double k = static_cast<double>(360.0f / 6.2831855f);
        const double cz = e.p0.x;
        const double cx = mapped(-e.p0.y);
        double sz = e.p0.x + e.radius * std::cos(e.startAngle / k);
        double sx = mapped(-(e.p0.y + e.radius * std::sin(e.startAngle / k)));
        double ez = e.p0.x + e.radius * std::cos(e.endAngle / k);
        double ex = mapped(-(e.p0.y + e.radius * std::sin(e.endAngle / k)));
        const float d1 = distance(lastz_, lastx_, sz, sx);
        const float d2 = distance(lastz_, lastx_, ez, ex);
        const bool fromEnd = d2 < d1;
        if (fromEnd) {
            std::swap(sz, ez);
            std::swap(sx, ex);
        }
        // The drawing's arc runs counterclockwise from its start angle to its end angle, which
        // the mirrored X axis makes a G2; cut from its end it runs back, a G3. This holds for
        // every sweep, so an arc over 180 degrees is cut as drawn, not the short way round.
        const QString direction = fromEnd ? QStringLiteral("G3 ") : QStringLiteral("G2 ");
        const double i = cx - sx;
        const double kOffset = cz - sz;
        write(QStringLiteral("G0 Z") + circular(sz) + QStringLiteral(" X") + circular(sx));
        write(direction + QStringLiteral("Z") + circular(ez) + QStringLiteral(" X") + circular(ex) +
              QStringLiteral(" I") + circular(i) + QStringLiteral(" K") + circular(kOffset));
        lastz_ = ez;
        lastx_ = ex;
    }

    const DxfCutSettings& settings_;
    double lastz_ = 0;
    double lastx_ = 0;
    bool firstCutPending_ = true;
    DxfProgram out_;
};

} // namespace

DxfProgram convertDxfToGcode(const DxfDrawing& drawing, const DxfCutSettings& settings) {
    return Converter(settings).run(drawing);
}

std::optional<int16_t> dxfFeedWord(const QString& feedText, bool millimetres) {
    return toInt16(vbVal(feedText) * (millimetres ? 25.4 : 10.0));
}

QString dxfUnconvertedWarning(const QString& drawingTitle, const QString& unconverted) {
    return QStringLiteral("The following drawing entities were found in ") + drawingTitle +
           QStringLiteral(" but were not able to be converted.  The resulting .CNC file may not "
                          "be complete.\r\n\r\n") +
           unconverted +
           QStringLiteral("\r\nTo insure that all drawing entities are converted, convert your "
                          "drawing to only lines and arcs before saving it as a .DXF file.");
}
