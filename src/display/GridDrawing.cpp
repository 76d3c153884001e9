/*
 * Chooses grid spacings for the lathe view and draws its lines and labels. autoGridSpacing picks
 * spacings from a table by half the view width, and drawnGridSpacing checks them against the
 * current pixel size through gridSpacingFits, falling back to coarser spacings or to no grid.
 * DrawGrid stores the automatic spacings in the view, then drawGridLines and drawGridLabels walk
 * the same zRun and xRun sequences, so that labels fall on the lines. isMajorGridValue marks the
 * major lines.
 */
#include "display/GridRules.h"
#include "display/LatheScreen.h"
#include "display/Palette.h"
#include "display/ViewWindow.h"
#include "settings/ErrorNumbers.h"
#include "settings/VbValue.h"

#include <algorithm>
#include <cmath>

std::optional<GridSpacing> autoGridSpacing(float halfWidth) {
    static constexpr struct {
        float above, major, minor;
    } kRows[] = {
        {1000, 1000, 200},    {500, 500, 100},      {200, 200, 50},     {100, 100, 25},
        {50, 50, 10},         {20, 20, 5},          {10, 10, 2.5f},     {5, 5, 1},
        {2.5f, 2.5f, 0.5f},   {1, 1, 0.25f},        {0.5f, 0.5f, 0.1f}, {0.25f, 0.25f, 0.05f},
        {0.1f, 0.1f, 0.025f}, {0.05f, 0.05f, 0.01f}};
    // Rows run from widest to narrowest and the first one the half width exceeds wins: a half
    // width of 3 gives major 2.5 and minor 0.5, and one of 0.05 or less gives none.
    for (const auto& row : kRows) {
        if (halfWidth > row.above)
            return GridSpacing{row.major, row.minor};
    }
    return std::nullopt;
}

bool gridSpacingFits(float spacing, double unitsPerPixel) {
    // At 0.002 units per pixel a spacing needs at least 0.008, so 0.01 fits; zero or negative
    // spacings never fit.
    return spacing > 0 && spacing >= kMinGridPixels * unitsPerPixel;
}

std::optional<GridSpacing> drawnGridSpacing(GridSpacing chosen, bool automatic, float halfWidth,
                                            double unitsPerPixel) {
    GridSpacing s = chosen;
    const auto fits = [&](float spacing) { return gridSpacingFits(spacing, unitsPerPixel); };
    // A user grid with either spacing too fine is swapped whole for the automatic one; where the
    // view is too narrow for any, its own spacings go on to the checks below.
    if (!automatic && !(fits(s.minor) && fits(s.major))) {
        if (const auto readable = autoGridSpacing(halfWidth))
            s = *readable;
    }
    if (!fits(s.major))
        return std::nullopt;
    if (!fits(s.minor))
        s.minor = s.major;
    return s;
}

bool isMajorGridValue(float value, float major) {
    // With major 0.5, the value 2.5 gives q = 5 and is major; 0.25 gives q = 0.5, which rounds to
    // 0 and misses by 0.5, so it is minor.
    const float q = value / major;
    return 0.01f > std::fabs(static_cast<float>(roundHalfEven(q)) - q);
}

namespace {
// The grid values of one direction as the old For loop visited them: from `start` towards `end`
// in steps of `step`, computed by index so that the axis value comes out as exactly 0.
struct GridRun {
    float start, end, step;
    // A spacing far below a pixel would only freeze the window; the run stops there.
    static constexpr int kMaxLines = 100000;

    template <typename F> void forEach(F&& visit) const {
        // A zero step visits the start once, and only when it does not lie past the end.
        if (step == 0.0f) {
            if (start <= end)
                visit(start);
            return;
        }
        // kMaxLines caps the visits even when `end` lies a huge number of steps away.
        for (int k = 0; k < kMaxLines; ++k) {
            const float v = start + static_cast<float>(k) * step;
            if ((step > 0 && v > end) || (step < 0 && v < end))
                break;
            visit(v);
        }
    }
};

GridRun zRun(const ViewWindow& v, float minor) {
    // Snapped down to a multiple of the minor step: a ViewZMin of -1.3 with minor 0.5 starts at
    // -1.5.
    const float start = std::floor(v.ViewZMin / minor) * minor;
    const float d = v.ViewZMax - start;
    // The step follows the direction from start to ViewZMax; when they are equal the step is 0 and
    // only the start is visited.
    const float sign = d > 0 ? 1.0f : (d < 0 ? -1.0f : 0.0f);
    return GridRun{start, v.ViewZMax, sign * minor};
}

GridRun xRun(const ViewWindow& v, float minor) {
    return GridRun{std::floor(v.ViewXMin / minor) * minor, v.ViewXMax, minor};
}

QString labelText(float value) {
    return formatNumber(value, u"###0.0#");
}
} // namespace

int16_t LatheScreen::DrawGrid() {
    ViewWindow& v = p_.view;
    if (v.AutoGridSpacing != 0) {
        if (const auto spacing = autoGridSpacing((v.ViewZMax - v.ViewZMin) / 2.0f)) {
            v.GridMajorSpacing = spacing->major;
            v.GridMinorSpacing = spacing->minor;
        }
    }
    // Both spacings are divisors: zRun and xRun divide by minor, and isMajorGridValue divides by
    // major.
    if (v.GridMinorSpacing == 0.0f || v.GridMajorSpacing == 0.0f)
        return Err::DivisionByZero;
    // Checked at every redraw against the view as it is now, which a zoom may have changed
    // since the spacings were chosen.
    const double pixel =
        std::max(std::fabs(mapping_.unitsPerPixelZ()), std::fabs(mapping_.unitsPerPixelX()));
    const auto drawn =
        drawnGridSpacing(GridSpacing{v.GridMajorSpacing, v.GridMinorSpacing},
                         v.AutoGridSpacing != 0, (v.ViewZMax - v.ViewZMin) / 2.0f, pixel);
    if (!drawn)
        return 0;

    setWidth(1);
    // The pen is reset to a solid one pixel wide before the lines are drawn.
    drawDashed_ = false;
    drawGridLines(drawn->minor, drawn->major);
    drawGridLabels(drawn->minor, drawn->major);
    return 0;
}

void LatheScreen::drawGridLines(float minor, float major) {
    const ViewWindow& v = p_.view;
    auto lineStyle = [&](float value, int& colour, int& width) {
        if (isMajorGridValue(value, major)) {
            // The zero axis is blue and three pixels wide; the other major lines are black and two
            // pixels wide.
            colour = value == 0.0f ? Palette::Blue : Palette::Black;
            width = value == 0.0f ? 3 : 2;
        } else {
            colour = Palette::Grey;
            width = 1;
        }
    };
    zRun(v, minor).forEach([&](float z) {
        int colour = 0, width = 1;
        lineStyle(z, colour, width);
        setWidth(width);
        drawLine(z, v.ViewXMin, z, v.ViewXMax, colour);
        // The width goes back to 1 after each line, so the next line's style starts from the
        // default.
        setWidth(1);
    });
    xRun(v, minor).forEach([&](float x) {
        int colour = 0, width = 1;
        lineStyle(x, colour, width);
        setWidth(width);
        drawLine(v.ViewZMin, x, v.ViewZMax, x, colour);
        setWidth(1);
    });
}

void LatheScreen::drawGridLabels(float minor, float major) {
    const ViewWindow& v = p_.view;
    const double unitsPerPixelZ = mapping_.unitsPerPixelZ();
    const double unitsPerPixelX = mapping_.unitsPerPixelX();
    const double topEdge = mapping_.top;

    zRun(v, minor).forEach([&](float z) {
        if (!isMajorGridValue(z, major))
            return;
        const QString text = labelText(z);
        // The label is centred on its line: half the trimmed text's pixel width, turned into Z
        // units, is taken off the value.
        const double halfWidth = p_.canvas.textSize(text.trimmed()).width() * unitsPerPixelZ / 2.0;
        p_.canvas.text(mapping_.toPixel(z - halfWidth, topEdge), text, Palette::LightRed,
                       Palette::White);
    });

    const GridRun xs = xRun(v, minor);
    // When the X lines span less than two major steps, every line is labelled: starting at 0 with
    // ViewXMax 0.8 and major 0.5, the span is 0.8 < 1.0.
    const bool everyLine = std::fabs(xs.start - v.ViewXMax) < std::fabs(2.0f * major);
    xs.forEach([&](float x) {
        if (!everyLine && !isMajorGridValue(x, major))
            return;
        const QString text = labelText(x);
        const QSize plain = p_.canvas.textSize(plainSingle(x));
        const double left = v.ViewZMin + plain.width() * unitsPerPixelZ * v.UnitsPerPixelZ;
        // The text's top sits half its height above the line, so the label is centred vertically
        // on it.
        const double top = x + std::fabs(plain.height() * unitsPerPixelX / 2.0);
        p_.canvas.text(mapping_.toPixel(left, top), text, Palette::LightRed, Palette::White);
    });
}
