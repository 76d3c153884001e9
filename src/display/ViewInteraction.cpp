#include "display/ViewInteraction.h"

#include "display/LatheScreen.h"
#include "display/ViewWindow.h"
#include "platform/AppPaths.h"
#include "settings/RunState.h"

#include <cmath>
#include <QFileInfo>
#include <utility>

namespace {
// How many pixels a distance covers on a picture `pixels` wide whose view spans `span` units.
double screenPixels(double distance, double span, int pixels) {
    if (distance == 0)
        return 0;
    if (span == 0)
        return HUGE_VAL;
    return std::fabs(distance * pixels / span);
}
} // namespace

void ViewInteraction::press(int button, float z, float x) {
    if (button != kLeftButton || p_.run.ProgramRunning != 0 || editZoomGuard_)
        return;
    p_.view.DragStartZ = z;
    p_.view.DragStartX = x;
    RubberBandZ = z;
    RubberBandX = x;
}

void ViewInteraction::drag(int buttons, float z, float x) {
    if (!(buttons & kLeftButton) || editZoomGuard_)
        return;
    RubberBandZ = z;
    RubberBandX = x;
    rubberBandShown_ = !panPressed_ && !p_.fileLoading;
}

void ViewInteraction::release(int button, float z, float x) {
    if (p_.run.ProgramRunning != 0 || editZoomGuard_ || p_.fileLoading)
        return;
    rubberBandShown_ = false;
    ViewWindow& v = p_.view;
    if (button != kLeftButton) {
        applyView();
        return;
    }
    // A click, not a drag, when the mouse moved less than 9 pixels either way. Measured with the
    // picture's own scale: on a fitted view a pixel is slightly more than `UnitsPerPixelZ`, which
    // would make a drag of exactly 9 pixels count as 8.98.
    const double pixelsZ = screenPixels(z - v.DragStartZ, v.ViewZMax - v.ViewZMin, v.PictureWidth);
    const double pixelsX = screenPixels(x - v.DragStartX, v.ViewXMax - v.ViewXMin, v.PictureHeight);
    if (pixelsZ < 8.5 && pixelsX < 8.5)
        return;

    if (panPressed_) {
        // The content follows the mouse.
        v.ViewZMin += v.DragStartZ - z;
        v.ViewZMax += v.DragStartZ - z;
        v.ViewXMin += v.DragStartX - x;
        v.ViewXMax += v.DragStartX - x;
        applyView();
        return;
    }

    float z1 = v.DragStartZ, z2 = z, x1 = v.DragStartX, x2 = x;
    if (z1 > z2)
        std::swap(z1, z2);
    if (x1 > x2)
        std::swap(x1, x2);
    if (v.ViewZMin >= v.ViewZMax || v.ViewXMin >= v.ViewXMax)
        return;
    const float boxZ = z2 - z1;
    const float boxX = x2 - x1;
    if (boxZ == boxX && v.AllowSquareZoom != 1)
        return;
    // Square in drawing units around the box's centre.
    if (boxZ > boxX) {
        x1 -= (boxZ - boxX) / 2;
        x2 += (boxZ - boxX) / 2;
    } else {
        z1 -= (boxX - boxZ) / 2;
        z2 += (boxX - boxZ) / 2;
    }
    v.ViewZMin = z1;
    v.ViewXMin = x1;
    v.ViewZMax = z2;
    v.ViewXMax = x2;
    applyView();
}

// The scales follow the new view before it is drawn, so the grid, the tool picture and the next
// segments of the path use the view just chosen.
void ViewInteraction::applyView() {
    ViewWindow& v = p_.view;
    v.UnitsPerPixelZ = (v.ViewZMax - v.ViewZMin) / static_cast<float>(v.PictureWidth);
    v.UnitsPerPixelX = (v.ViewXMax - v.ViewXMin) / static_cast<float>(v.PictureHeight);
    p_.screen.RedrawLatheScreen();
    p_.screen.PlaceToolImage();
}

PointerChange ViewInteraction::zoomAroundCentre(float factor) {
    const PointerChange pointer = selectZoom();
    const ViewWindow& v = p_.view;
    const float cz = (v.ViewZMin + v.ViewZMax) / 2;
    const float cx = (v.ViewXMin + v.ViewXMax) / 2;
    const float pressZ = cz - std::fabs(cz - v.ViewZMin) * factor;
    const float pressX = cx - std::fabs(cx - v.ViewXMin) * factor;
    const float releaseZ = cz + std::fabs(v.ViewZMax - cz) * factor;
    const float releaseX = cx + std::fabs(v.ViewXMax - cx) * factor;
    press(kLeftButton, pressZ, pressX);
    release(kLeftButton, releaseZ, releaseX);
    return pointer;
}

PointerChange ViewInteraction::zoomIn() {
    return zoomAroundCentre(0.667f);
}

PointerChange ViewInteraction::zoomOut() {
    return zoomAroundCentre(1.5f);
}

PointerChange ViewInteraction::selectZoom() {
    zoomPressed_ = true;
    panPressed_ = false;
    return PointerChange::Default;
}

QString ViewInteraction::panIconPath() const {
    return p_.paths.filePath(QStringLiteral("pansmall.ico"));
}

PointerChange ViewInteraction::togglePan() {
    panPressed_ = !panPressed_;
    zoomPressed_ = !panPressed_;
    if (!panPressed_)
        return PointerChange::Default;
    return QFileInfo::exists(panIconPath()) ? PointerChange::PanIcon : PointerChange::Unchanged;
}

bool ViewInteraction::toggleTrackTool() {
    p_.view.TrackToolPosition = p_.view.TrackToolPosition == 1 ? 0 : 1;
    return p_.view.TrackToolPosition == 1;
}

bool ViewInteraction::toggleThinLines() {
    p_.view.ThinPathLines = !p_.view.ThinPathLines;
    return p_.view.ThinPathLines;
}

bool ViewInteraction::toggleArrows() {
    p_.view.ArrowsOnPath = !p_.view.ArrowsOnPath;
    return p_.view.ArrowsOnPath;
}

bool ViewInteraction::arrowsEnabled() const {
    return p_.view.ThinPathLines;
}

void ViewInteraction::redrawScreen() {
    p_.screen.RedrawLatheScreen();
}

void ViewInteraction::restoreScreen() {
    p_.screen.RestoreGraphics(true);
}
