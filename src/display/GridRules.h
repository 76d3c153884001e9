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
