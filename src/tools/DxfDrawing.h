#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A DXF drawing as the import uses it: the entities of the drawing (its ENTITIES section) in
// the file's order, and the block definitions that INSERT entities place. Coordinates are the
// drawing's own, unscaled (an arc, circle, polyline, text or insert that the file gives in the
// coordinates of its mirrored plane, extrusion (0, 0, -1), is turned into them); angles are
// degrees, counterclockwise from the drawing's x axis.

// Coordinates, radii, angles and scales beyond this are no lathe drawing: the reader refuses them,
// and nothing the import computes from a drawing goes beyond it into a setting.
constexpr double kDxfLargestNumber = 1e9;

// Characters of a text (or an attribute's value) that the reader keeps: a drawing's notes run to
// a few thousand, and laying out a text costs time and memory with every character. What lies
// beyond is cut off, and the entity says so.
constexpr int kDxfLongestText = 10'000;

struct DxfPoint {
    double x = 0;
    double y = 0;
};

struct DxfVertex {
    double x = 0;
    double y = 0;
    // Tangent of a quarter of the arc's angle from this vertex to the next; 0 for a straight
    // segment, negative for a clockwise arc.
    double bulge = 0;
};

struct DxfEntity {
    enum class Kind { Line, Arc, Polyline, Circle, Text, Insert, Other };

    // The type name as the file gives it ("LINE", "CIRCLE", "SPLINE", ...).
    std::string type;
    Kind kind = Kind::Other;
    // Line: start and end. Arc, circle: centre in p0. Text, insert: insertion point in p0; text:
    // the second alignment point (groups 11, 21) in p1.
    DxfPoint p0;
    DxfPoint p1;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    // Polyline: the flags (bit 0: closed) and the vertices in order.
    int flags = 0;
    std::vector<DxfVertex> vertices;
    // Text: its contents; insert: the block's name.
    std::string text;
    // Text: height, an x scale of -1 when it reads mirrored, and its width factor in scaleY.
    // Insert: scale factors. Both: rotation in degrees.
    double height = 0;
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;
    // Insert: a rectangular array of copies of the block, columns along the insert's own x axis
    // (turned by its rotation, not scaled) and rows along its y axis, the first copy at p0.
    // Counts below 1 place one copy.
    int columns = 1;
    int rows = 1;
    double columnSpacing = 0;
    double rowSpacing = 0;
    // Where the file gives the entity: its handle (group 5, empty when it has none) and the line
    // of its type name, counted from 1.
    std::string handle;
    int line = 0;
    // The values the conversion reads that the file leaves out, named for the operator ("the
    // radius (group 40)"), separated by ", "; empty when the entity is whole.
    std::string missing;
    // The entity lies in a plane tilted against the drawing's (its extrusion direction is not
    // (0, 0, 1) or (0, 0, -1)): its coordinates are not the drawing's x and y.
    bool outOfPlane = false;
    // The entity belongs to a layout's sheet (paper space: title frames, borders, viewports),
    // not to the drawing of the part.
    bool paperSpace = false;
    // Text (TEXT, or an insert's ATTRIB): the generation flags (2 backward, 4 upside down), the
    // horizontal justification (0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit) and the
    // vertical one (0 baseline, 1 bottom, 2 middle, 3 top). Aligned and fit texts run from p0 to
    // p1; any other justified text is placed at p1. Small, since a drawing holds hundreds of
    // thousands of entities.
    int8_t textFlags = 0;
    int8_t alignH = 0;
    int8_t alignV = 0;
    // An attribute its flags make invisible.
    bool invisible = false;
    // Text: its contents were cut to their first kDxfLongestText characters.
    bool textCut = false;
};

// Polyline flags of the two kinds of mesh: their vertices are corners of faces, not a path.
constexpr int kDxfPolygonMesh = 16;
constexpr int kDxfPolyfaceMesh = 64;

struct DxfBlock {
    DxfPoint base;
    std::vector<DxfEntity> entities;
};

// The units the drawing's lengths are converted in: those its header's $INSUNITS names (a
// length unit of the imperial system gives inches, one of the metric system millimetres), else
// those of $MEASUREMENT.
enum class DxfUnits { Unknown, Inch, Millimetre };

struct DxfDrawing {
    std::vector<DxfEntity> entities;
    std::map<std::string, DxfBlock> blocks;
    DxfUnits units = DxfUnits::Unknown;
    // Inches or millimetres (units) per unit of the drawing's own lengths: 1 unless $INSUNITS
    // names another length unit, whose name (plural, "metres") is then in unitName.
    double unitScale = 1;
    std::string unitName = {};
    // Groups other than comments that the file holds ahead of its first section; they belong
    // to no section and are passed over.
    int groupsBeforeFirstSection = 0;
};
