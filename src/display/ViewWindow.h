#pragma once

#include "settings/ViewLengths.h"

#include <cstdint>

// The part of the X-Z plane the lathe screen shows, its scales and margins, the pen of the path
// drawing and the grid switches. Z runs across the screen, X up or down it.
struct ViewWindow {
    float ViewXMin = 0, ViewXMax = 0; // with tool origin "BOTTOM" ViewXMin is the top edge
    float ViewZMin = 0, ViewZMax = 0; // left and right edge
    float UnitsPerPixelZ = 1, UnitsPerPixelX = 1;
    float DrawingCenterRow = 0, DrawingCenterColumn = 0;
    int16_t PictureHeight = 0, PictureWidth = 0;
    int16_t ScreenBottom = 0, ScreenRight = 0;
    int16_t PlotAreaTop = 0, PlotAreaLeft = 0, PlotAreaBottom = 0, PlotAreaRight = 0;
    float PlotAreaHeight = 0, PlotAreaWidth = 0;
    float DragStartX = 0, DragStartZ = 0;
    float GridMinorSpacing = 0.5f, GridMajorSpacing = 1.0f;
    int16_t ShowGrid = 1;
    int16_t AutoGridSpacing = 1;
    int16_t AllowSquareZoom = 1;
    float PenX = 0, PenZ = 0;         // end of the last segment drawn, machine coordinates
    float PenPrevX = 0, PenPrevZ = 0; // its start
    int16_t PenStyle = 0;             // 1 dashed (rapid), 0 solid
    int16_t TrackToolPosition = 0;

    // Kept between drawing calls.
    int16_t LastPlotGCode = -1; // G code of the last segment drawn; -1 before the first
    float PlotDrillShift = 0;
    bool ThreadMarkToggle = false;

    // The View menu's check marks that the path drawing reads.
    bool ThinPathLines = false;
    bool ArrowsOnPath = false;

    ViewLengths lengths() { return {ViewXMin, ViewZMin, ViewXMax, ViewZMax, PenX, PenZ}; }
};
