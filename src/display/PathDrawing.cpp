#include "display/LatheScreen.h"
#include "display/Palette.h"
#include "display/ViewWindow.h"
#include "interpreter/ArcGeometry.h"
#include "platform/EventPump.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

#include <cmath>

namespace {
using arc::kPi;

float signOf(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

} // namespace

bool LatheScreen::toolIsDrill(const QString& name) {
    if (!drillChecked_ || name != drillCheckedName_) {
        drillChecked_ = true;
        drillCheckedName_ = name;
        drillCheckedResult_ = name.contains(QLatin1String("drill"), Qt::CaseInsensitive);
    }
    return drillCheckedResult_;
}

int32_t LatheScreen::PlotMove() {
    ViewWindow& v = p_.view;
    MachineState& m = p_.machine;
    const float nz = m.TargetZ - m.CoordOffsetZ;
    const float nx = m.TargetX - m.CoordOffsetX;

    MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
    if (p_.run.ProgramRunning == 0 && p_.run.InteractiveRunning == 0)
        return 0;

    // Moves under a pixel are not drawn and leave the pen where it is, so that runs of tiny
    // chords draw from the last drawn point; the tool position still follows, so that the
    // counters and the time estimate do not lag behind.
    const float d = std::hypot(v.PenZ - nz, v.PenX - nx) / v.UnitsPerPixelZ;
    if (d < 1.0f && p_.decoder.mcode() != 25) {
        m.PlotX = nx;
        m.PlotZ = nz;
        return 0;
    }

    // The last segment becomes a band of the previous tool's width, above and below the axis.
    drawDashed_ = v.PenStyle == 1;
    if (drawDashed_)
        setWidth(1);
    if (v.ThinPathLines) {
        setWidth(1);
        if (v.ArrowsOnPath && v.LastPlotGCode == 1)
            DrawArrowHead(v.PenPrevZ, v.PenPrevX, v.PenZ, v.PenX, Palette::LightMagenta);
    }
    const float shift = v.PlotDrillShift;
    drawLine(v.PenPrevZ + shift, v.PenPrevX, v.PenZ + shift, v.PenX, Palette::LightMagenta);
    drawLine(v.PenPrevZ + shift, -v.PenPrevX, v.PenZ + shift, -v.PenX, Palette::LightMagenta);

    // Width of the band the new segment will become.
    const int16_t tool = m.CurrentTool;
    const bool known = tool >= 0 && tool < ToolTable::kSize;
    const float radius = known ? p_.tools.ToolNoseRadius[static_cast<size_t>(tool)] : 0.0f;
    float widthUnits = radius / 2.0f / v.UnitsPerPixelZ;
    v.PlotDrillShift = 0;
    if (known && toolIsDrill(p_.tools.ToolName[static_cast<size_t>(tool)])) {
        widthUnits = radius / v.UnitsPerPixelZ;
        if (std::fabs(nz - v.PenZ) > radius / 2.0f)
            v.PlotDrillShift = radius / 2.0f * signOf(v.PenZ - nz);
    }
    int w = toInt16(widthUnits).value_or(1);
    if (w < 1)
        w = 1;

    // The new segment, thin, dashed for a rapid.
    const int16_t gCode = p_.decoder.CurrentGCode();
    setWidth(1);
    drawDashed_ = gCode == 0;
    v.PenStyle = gCode == 0 ? 1 : 0;
    drawLine(v.PenZ, v.PenX, nz, nx, Palette::LightGreen);
    drawLine(v.PenZ, -v.PenX, nz, -nx, Palette::LightGreen);

    currentZ_ = nz;
    currentX_ = nx;
    drawDashed_ = false;
    PlaceToolImage();

    v.PenPrevX = v.PenX;
    v.PenPrevZ = v.PenZ;
    v.PenX = nx;
    v.PenZ = nz;
    m.PlotX = nx;
    m.PlotZ = nz;

    v.LastPlotGCode = gCode;
    setWidth(w);
    MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
    return 0;
}

void LatheScreen::MovePenTo() {
    MachineState& m = p_.machine;
    currentZ_ = m.TargetZ - m.CoordOffsetZ;
    currentX_ = m.TargetX - m.CoordOffsetX;
    PlaceToolImage();
    m.PlotX = static_cast<float>(currentX_);
    m.PlotZ = static_cast<float>(currentZ_);
}

float LatheScreen::unitsPerPixelZ() const {
    return p_.view.UnitsPerPixelZ;
}

void LatheScreen::DrawArrowHead(float x1, float y1, float x2, float y2, int colour) {
    if (x1 == x2 && y1 == y2)
        return;
    // The drawing's first coordinate plays the part of the arc code's Z.
    const float a = arc::GetAngle({x2, y2}, {x1, y1});
    const float l = static_cast<float>(12.0 * mapping_.unitsPerPixelZ());
    const float length = std::hypot(x2 - x1, y2 - y1);
    if (1.5f * l >= length)
        return;
    const float barb1 = a + kPi + kPi / 9.0f;
    const float barb2 = a + kPi - kPi / 9.0f;
    drawLine(x2, y2, x2 + l * std::cos(barb1), y2 + l * std::sin(barb1), colour);
    drawLine(x2, y2, x2 + l * std::cos(barb2), y2 + l * std::sin(barb2), colour);
}

void LatheScreen::DrawThreadPass(int16_t /*tool*/, float /*k*/, int16_t endMarks, float z1,
                                 float z2, float depthPerPass) {
    ViewWindow& v = p_.view;
    const MachineState& m = p_.machine;
    const float targetX = m.TargetX - m.CoordOffsetX;
    const float targetZ = m.TargetZ - m.CoordOffsetZ;
    const float hand = m.ProgramSpindleState == 2 ? -1.0f : 1.0f;

    if (endMarks != 0) {
        drawLine(z1, targetX, z1, -targetX, Palette::Black);
        drawLine(z2, targetX, z2, -targetX, Palette::Black);
        return;
    }

    const float kWord = p_.decoder.threadCycle().KWord;
    const float cz = static_cast<float>(currentZ_);
    const float cy = static_cast<float>(currentX_);
    float ez = targetZ + kWord * 0.5f * signOf(z2 - z1) * hand;
    float ex = -targetX;
    // A segment that does not advance along Z has no slope; it is drawn without clipping or the
    // offset mark instead of failing.
    const bool sloped = ez != cz;
    const float slope = sloped ? (ex - cy) / (ez - cz) : 0.0f;
    const float intercept = cy - cz * slope;
    if (sloped) {
        const float hi = std::max(z1, z2);
        const float lo = std::min(z1, z2);
        if (ez > hi) {
            ez = hi;
            ex = slope * ez + intercept;
        } else if (ez < lo) {
            ez = lo;
            ex = slope * ez + intercept;
        }
    }
    if (std::fabs(ex) < std::fabs(cy))
        ex = -cy;

    if (depthPerPass > 0) {
        if (v.ThreadMarkToggle && sloped && slope != 0.0f) {
            // Ten pixels in drawing units along X, negative when X grows upwards.
            const float u = static_cast<float>(10.0 * mapping_.unitsPerPixelX());
            currentZ_ = cz - u / slope;
            currentX_ = cy - u;
        }
        setWidth(1);
        drawDashed_ = true;
        drawLine(currentZ_, currentX_, ez, ex, Palette::Black);
        v.ThreadMarkToggle = !v.ThreadMarkToggle;
    } else {
        drawLine(currentZ_, currentX_, ez, ex, Palette::Black);
    }
}
