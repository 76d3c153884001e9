#pragma once

#include <optional>

struct GridSpacing {
    float major = 0;
    float minor = 0;
};

// The spacings the automatic grid takes for a view whose half width is `halfWidth` drawing
// units; none when the view is too narrow and the spacings stay as they were.
std::optional<GridSpacing> autoGridSpacing(float halfWidth);

// A grid value lies on a major line when it is within a hundredth of a major step of one.
bool isMajorGridValue(float value, float major);

// Grid lines closer together than this many pixels merge into a block. A spacing that fine is
// refused by the grid dialog and, since a zoom can make any spacing that fine, left out by every
// redraw.
inline constexpr float kMinGridPixels = 4;

// Whether lines `spacing` drawing units apart stay apart where a pixel is `unitsPerPixel` units
// (the larger of the two directions).
bool gridSpacingFits(float spacing, double unitsPerPixel);

// The spacings a redraw draws. `chosen` are the spacings of the view (the automatic ones already
// taken when `automatic`). A user grid too fine for the view is drawn with the automatic spacings
// of the view instead, its own spacings kept for when the view is zoomed back in; minor lines too
// close are left out (the minor spacing becomes the major one); with major lines too close as
// well there is no grid to draw.
std::optional<GridSpacing> drawnGridSpacing(GridSpacing chosen, bool automatic, float halfWidth,
                                            double unitsPerPixel);
