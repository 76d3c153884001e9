#pragma once

#include "tools/DxfDrawing.h"

#include <vector>

// The arc a polyline's bulge puts between two vertices, computed from the chord rather than from
// the arc's centre: a bulge near 0 has its centre nearly infinitely far off, where a centre's
// rounding alone would move the arc by more than the part is long.

// True when the arc of a's bulge from a to b cannot be told from its chord: it strays from the
// chord by less than half the last place the converted program writes (0.000005), or the
// segment has no length. Such a segment is straight for everything the import does with it.
bool dxfBulgeIsStraight(const DxfVertex& a, const DxfVertex& b);

// The sweep of a's bulge in degrees: counterclockwise when positive.
double dxfBulgeSweepDegrees(double bulge);

// The points of the arc from a to b at 1/steps, 2/steps, ... (steps - 1)/steps of its sweep from
// a, appended to out: the arc drawn as steps chords, its end points left to the caller. Only for
// a segment that is not straight.
void dxfBulgeInnerPoints(const DxfVertex& a, const DxfVertex& b, int steps,
                         std::vector<DxfPoint>& out);

// The arc's points farthest along the drawing's x and y axes that lie inside its sweep (its end
// points are not among them). None for a straight segment.
std::vector<DxfPoint> dxfBulgeExtremes(const DxfVertex& a, const DxfVertex& b);

// An ARC's angles (degrees) brought within a turn, [0, 360), each on its own as a DXF reader
// does, and the counterclockwise sweep from the start to the end in (0, 360]: an end at or
// before the start reaches it in the next turn, so equal angles are a whole circle, and so are
// angles whole turns apart, whose rounding puts the reduced end a hair before or after the
// reduced start: within the billionth by which ezdxf's drawing takes them as one place of the
// turn, the end is the start. Otherwise computed exactly as ezdxf draws an arc, so that angles
// given many turns out make the arc that ezdxf makes of them.
struct DxfArcAngles {
    double start = 0;
    double end = 0;
    double sweep = 360;
};
DxfArcAngles dxfArcAngles(double startAngle, double endAngle);
