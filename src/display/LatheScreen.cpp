/*
 * Fits the view to the blank, then redraws the picture from scratch. ComputeLatheScreenScale
 * clears the canvas, sets the 8% margins and derives one scale and the view's Z and X extents.
 * RedrawLatheScreen builds the pixel mapping from those extents, so it must come after a scale
 * computation. It then paints the blank, the grid and the tool image, and puts the status display
 * back to idle. RestoreGraphics runs both after an optional question, and drawLine keeps the
 * drawing position that the path drawing continues from.
 */
#include "display/LatheScreen.h"

#include "display/Palette.h"
#include "display/ScreenHost.h"
#include "display/StatusDisplay.h"
#include "display/ViewWindow.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/PartSetup.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

namespace {
const QString kRedrawProc = QStringLiteral("frmMain.RedrawLatheScreen ( )");

// A value that toInt16 cannot give becomes 0 pixels rather than failing.
int16_t roundedPixels(double value) {
    return toInt16(value).value_or(0);
}

// With PartDimZ 100, a positive ZOrigin gives zc 50, so the blank spans Z 0 to 100. A negative one
// gives -100 to 0, and zero centres it on Z 0.
float zOriginSign(const PartSetup& part) {
    return part.ZOrigin > 0 ? 1.0f : (part.ZOrigin < 0 ? -1.0f : 0.0f);
}
} // namespace

LatheScreen::LatheScreen(Parts parts) : p_(parts) {}

void LatheScreen::SetupDrawingArea() {
    ViewWindow& v = p_.view;
    const QSize size = p_.canvas.size();
    const double width = size.width();
    const double height = size.height();
    v.PictureWidth = roundedPixels(width);
    v.PictureHeight = roundedPixels(height);
    v.ScreenRight = v.PictureWidth;
    v.ScreenBottom = v.PictureHeight;
    // Each margin is 8% of the picture: a width of 800 gives PlotAreaLeft 64 and PlotAreaRight
    // 736.
    v.PlotAreaTop = roundedPixels(height * 0.08);
    v.PlotAreaBottom = roundedPixels(height - height * 0.08);
    v.PlotAreaLeft = roundedPixels(width * 0.08);
    v.PlotAreaRight = roundedPixels(width - width * 0.08);
}

void LatheScreen::clearPicture() {
    const QSize size = p_.canvas.size();
    p_.canvas.fillRect(QRect(0, 0, size.width(), size.height()), Palette::White);
    currentZ_ = 0;
    currentX_ = 0;
}

void LatheScreen::ComputeLatheScreenScale(bool noRedraw) {
    ViewWindow& v = p_.view;
    const PartSetup& part = p_.part;
    clearPicture();
    SetupDrawingArea();

    v.PlotAreaWidth = static_cast<float>(v.PlotAreaRight - v.PlotAreaLeft);
    v.PlotAreaHeight = static_cast<float>(v.PlotAreaBottom - v.PlotAreaTop);
    v.DrawingCenterColumn = static_cast<float>((v.PlotAreaLeft + v.PlotAreaRight) / 2.0);
    v.DrawingCenterRow = static_cast<float>((v.PlotAreaTop + v.PlotAreaBottom) / 2.0);

    const float zc = part.PartDimZ / 2.0f * zOriginSign(part);
    // A picture too small for a plot area still gets a finite scale.
    const float areaHeight = v.PlotAreaHeight > 0 ? v.PlotAreaHeight : 1.0f;
    const float areaWidth = v.PlotAreaWidth > 0 ? v.PlotAreaWidth : 1.0f;
    const float rX = part.PartXDmr / areaHeight;
    const float rZ = part.PartDimZ / areaWidth;
    // The larger ratio wins, so both the diameter and the length fit. For a plot area of 672 by
    // 336 pixels, with PartDimZ 200 and PartXDmr 50, rZ is about 0.298 and rX about 0.149, so Z
    // fills the width.
    const float s = rX > rZ ? rX : rZ;
    v.UnitsPerPixelZ = s;
    v.UnitsPerPixelX = s;

    // X 0 falls on the centre row, so the spindle axis runs through the middle of the plot area.
    v.ViewXMin = -s * v.DrawingCenterRow;
    v.ViewXMax = s * (static_cast<float>(v.PictureHeight - 1) - v.DrawingCenterRow);
    v.ViewZMin = zc - s * v.DrawingCenterColumn;
    v.ViewZMax = zc + s * (static_cast<float>(v.PictureWidth - 1) - v.DrawingCenterColumn);

    p_.status.UpdatePositionCounters();
    if (!noRedraw)
        RedrawLatheScreen();
}

// The comparison ignores case. Any other ToolOrigin keeps the mapping the previous redraw set.
void LatheScreen::setCoordinateSystem() {
    const ViewWindow& v = p_.view;
    const QString origin = p_.part.ToolOrigin.toUpper();
    if (origin == QLatin1String("BOTTOM"))
        mapping_ = ScreenMapping::fromCorners(v.ViewZMin, v.ViewXMin, v.ViewZMax, v.ViewXMax,
                                              v.PictureWidth, v.PictureHeight);
    else if (origin == QLatin1String("TOP"))
        mapping_ = ScreenMapping::fromCorners(v.ViewZMin, v.ViewXMax, v.ViewZMax, v.ViewXMin,
                                              v.PictureWidth, v.PictureHeight);
}

void LatheScreen::RedrawLatheScreen() {
    ViewWindow& v = p_.view;
    const PartSetup& part = p_.part;
    setWidth(1);
    setCoordinateSystem();
    p_.canvas.fillRect(QRect(0, 0, v.PictureWidth, v.PictureHeight), Palette::White);

    // The blank as a section through the spindle axis, above and below it.
    const float zc = part.PartDimZ / 2.0f * zOriginSign(part);
    const float zFrom = zc - part.PartDimZ / 2.0f;
    const float zTo = zc + part.PartDimZ / 2.0f;
    const float od = part.PartXDmr / 2.0f;
    const float id = part.PartIDmr / 2.0f;
    for (float side : {-1.0f, 1.0f}) {
        // The corners are normalized because the mapping can put either one higher on screen. With
        // PartIDmr 0, the two bands meet at the axis.
        const QRect r = QRect(mapping_.toPixel(zFrom, side * od), mapping_.toPixel(zTo, side * id))
                            .normalized();
        p_.canvas.fillRect(r, Palette::Yellow);
    }

    if (v.ShowGrid == 1) {
        if (const int16_t err = DrawGrid())
            p_.errors.ReportError(err, kRedrawProc);
    }

    // The redraw erases the path, so the drawing position restarts where the machine's plot
    // position puts the tool.
    currentZ_ = p_.machine.PlotZ;
    currentX_ = p_.machine.PlotX;
    toolImage_.stretch = true;
    toolImage_.left = currentZ_;
    toolImage_.top = currentX_;
    PlaceToolImage();

    p_.host.ShowProgramName();
    p_.status.UpdateStatusLabels();
    p_.run.ProgramEnded = 0;
    if (const int16_t err = p_.status.UpdateOutputButtons())
        p_.errors.ReportError(err, kRedrawProc);
    p_.host.UnlockUserInterface();
    SetStatusPanel(p_.statusBar, 2, QStringLiteral("STATUS: Idle"));
    p_.host.refreshScreen();
}

// With noAsk the question is skipped and the answer is taken as yes.
void LatheScreen::RestoreGraphics(bool noAsk) {
    MsgAnswer answer = AnswerYes;
    if (!noAsk) {
        MachineWait::turn<MachineWait::Turn::BeforeBox>(p_.pump);
        answer = p_.prompts.messageBox(QStringLiteral("Restore Graphics?"), MsgButtons::YesNo,
                                       MsgIcon::Question);
    }
    if (answer == AnswerYes) {
        ComputeLatheScreenScale(false);
        PlaceToolImage();
        ViewWindow& v = p_.view;
        // The pen's previous and current points both move onto the tool, so the next PlotMove
        // draws no band from where the pen was before.
        v.PenX = v.PenPrevX = p_.machine.PlotX;
        v.PenZ = v.PenPrevZ = p_.machine.PlotZ;
    } else {
        // Without a redraw, RedrawLatheScreen's own counter update and interface unlock do not
        // happen, so they are done here.
        p_.status.UpdatePositionCounters();
        p_.host.UnlockUserInterface();
    }
}

CanvasPen LatheScreen::pen(int colour) const {
    // A wide pen cannot be dashed; it draws solid, as it always has.
    if (drawDashed_ && drawWidth_ > 1)
        return CanvasPen{colour, drawWidth_, false};
    return CanvasPen{colour, drawWidth_, drawDashed_};
}

// A zero-length line makes the dot. drawLine moves the drawing position to the dot, so the kept
// position is put back.
void LatheScreen::markToolPosition(float z, float x) {
    const double keptZ = currentZ_, keptX = currentX_;
    drawLine(z, x, z, x, Palette::LightRed);
    currentZ_ = keptZ;
    currentX_ = keptX;
}

// The line starts at (z1, x1), not at the drawing position, and its end becomes the new drawing
// position.
void LatheScreen::drawLine(double z1, double x1, double z2, double x2, int colour) {
    p_.canvas.line(mapping_.toPixel(z1, x1), mapping_.toPixel(z2, x2), pen(colour));
    currentZ_ = z2;
    currentX_ = x2;
}
