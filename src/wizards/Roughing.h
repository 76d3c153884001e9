#pragma once

#include <cstdint>
#include <QString>

class OperatorPrompts;
class PreviewPicture;

// The taper and arc roughing wizard's geometry and program. X is a radius, Z runs along the
// spindle axis; lengths are in program units and the arithmetic is single precision.
namespace roughing {

// The title of the wizard's message boxes.
QString title();

// What `ComputeStatus` says after the geometry: good, an arc radius too small for its end
// points, or an arithmetic fault.
enum Status : int16_t { Good = 0, RadiusTooSmall = 1, ArithmeticError = 99 };

struct Geometry {
    float length = 0; // of the taper or the arc, 4 decimals
    float angle = 0;  // taper angle to the Z axis, or the arc's sweep, degrees
    float centreX = 0;
    float centreZ = 0;
    int16_t status = Good;
};

// Length and the acute angle to the Z axis: negative when X grows with Z, 0 for a cylinder,
// 90 for a face.
Geometry ComputeTaperLengthAngle(float startX, float startZ, float endX, float endZ);

// Centre, sweep and length of the arc of `radius` from start to end. The side and arc type
// choose between the two possible centres. A radius too small for the end points is reported.
Geometry ComputeArcLengthAngle(float startX, float startZ, float endX, float endZ, float radius,
                               bool external, bool convex, OperatorPrompts& prompts);

// Direction of a point about a centre, degrees from +Z towards +X, 0 <= angle < 360.
float GetPointAngle(float centreZ, float centreX, float pointZ, float pointX);
// "G2" or "G3": the way of at most half a turn from start to end.
QString GetArcDirection(float startZ, float startX, float endZ, float endX, float centreZ,
                        float centreX);
// The angle wrapped into -pi..pi, or -180..180 degrees.
float NormalizeAngle(float angle, bool radians);
// Z where the roughing level X meets the arc offset by the clearance, between z2 (the free end,
// where the cuts start) and z1. The clearance is taken on the open side of the arc: outside a
// convex arc's circle, inside a concave one's, on either side of the part; `direction` (-1
// external, +1 internal) does not change it. A level that meets the offset arc only beyond z2
// stops at z2.
float GetArcZIntercept(float centreZ, float centreX, float radius, int direction, float x,
                       bool convex, float clearance, float z2, float z1);

struct Request {
    bool arc = false;
    bool external = true;
    bool convex = false;
    float startX = 0;
    float startZ = 0;
    float endX = 0;
    float endZ = 0;
    float arcRadius = 0;
    Geometry geometry; // from the two computations above
    float depthPerPass = 0;
    float clearance = 0;
    float feedRough = 0; // as entered, not negative
    float feedFinish = 0;
    bool bidirectional = false;
    bool arrows = false;
    bool extendCuts = false;
    float extendZ = 0;
    // The program's units are millimetres: F is then the feed itself (the interpreter reads
    // millimetres a minute); in inches it is ten times the feed (tenths of an inch a minute).
    bool millimetres = false;
};

struct Result {
    QString program;               // CR LF line ends; empty when nothing could be generated
    bool extensionCleared = false; // the extension lay on the wrong side and was given up
};

// The whole roughing program, drawn into the preview as it is written. A face, a cylinder and a
// profile on or below the centre line (an outside one may end on it) are refused with a message
// and give no program. An arc is roughed from its outermost (external) or innermost (internal)
// point even when that lies between its ends. An internal program comes in line with the bore
// before going in when its cuts start below the mouth, and leaves the bore in, clear of it, and
// out past the face before "M25 Z X"; external programs end with "M25".
Result GenerateRoughingGCode(const Request& request, PreviewPicture& preview,
                             OperatorPrompts& prompts);

// The F word of a feed: "  F" and the feed in the program's units, nothing for 0.
QString feedWord(float feed, bool millimetres);

} // namespace roughing
