#pragma once

#include <cstdint>
#include <optional>

struct MachineSettings;

// Two steps of the coarser axis in program units: the board's counters are whole steps, and its
// path between them keeps within a step of the programmed one.
float PathTolerance(const MachineSettings& settings);

// The angle round an arc as the program's paths reckon it: atan2(x - centre x, z - centre z).
// How far round an arc (its centre, radius, start angle and signed sweep in radians) the point
// (x, z) stands from the arc's start, in the arc's own sense, up to the sweep: none when the
// point is off the circle by more than `radial`, or outside the sweep by more than `tolerance`
// along it (a point just before the start counts as at the start).
std::optional<double> AlongArc(double centreX, double centreZ, double radius, double startAngle,
                               double sweep, double x, double z, double radial, double tolerance);

// An angle brought into [0, 2 pi).
double WrappedAngle(double a);

// The angle of one chord as a run cuts arcs into chords (the set-up's chords per circle; a degree
// when that is out of range).
double ChordAngle(int32_t chordsPerCircle);
