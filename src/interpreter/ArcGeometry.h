#pragma once

#include <cstdint>

class OperatorPrompts;

// Plane geometry of the lathe's arcs in the Z-X plane. Angles are single-precision radians
// measured at the centre from +Z towards +X.
namespace arc {

// Pi as the single-precision value the arc code has always used; 2 pi is computed from it.
inline constexpr float kPi = 3.1415927f;

struct Point {
    float z = 0;
    float x = 0;
};

struct CenterPoints {
    Point first;  // centre of the arc of at most a half turn in the programmed direction
    Point second; // centre of the arc over a half turn
    int16_t count = 0; // 0 no centre, 1 one centre (first), 2 two centres
};

// Direction angle of point p seen from centre c, in [0, 2 pi).
float GetAngle(Point p, Point c);

// Centre candidates of an arc of radius r from p1 to p2; gCode (2 or 3) orders them. Coinciding
// points are reported to the operator in a "G02/G03 Command" box and give no centre.
CenterPoints GetCenterPoints(Point p1, Point p2, float r, int16_t gCode, OperatorPrompts& prompts);

struct ArcAngles {
    float radius = 0;
    float startAngle = 0;
    float endAngle = 0;
};

// Radius and the raw start and end angles, each in (-pi/2, pi/2). A start or end Z of exactly 0
// is replaced by 0.0000001 in the caller's variable, which no display or step count can see.
ArcAngles ComputeArcAngles(float& startZ, float startX, float& endZ, float endX, Point centre);

// The angles a G02 (gCode 2, clockwise: the end below the start) or G03 arc of G75 mode runs
// between, about the centre that lies kWord along Z from its start. Angles that coincide are a
// whole turn apart, so that an arc whose end points read alike is a whole circle. Start and end
// Z are replaced as ComputeArcAngles replaces them.
ArcAngles G75ArcAngles(float& startZ, float startX, float& endZ, float endX, Point centre,
                       float kWord, int16_t gCode);

} // namespace arc
