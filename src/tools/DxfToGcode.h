#pragma once

#include "tools/DxfDrawing.h"

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

// What a conversion starts from: the tool start position (program units, single precision as
// the part set-up keeps it) and the number the first cut's F word carries.
struct DxfCutSettings {
    float zStart = 0;
    float xStart = 0;
    int16_t feedWord = 0;
};

// A converted drawing: the part program, what could not be converted, and the range the
// converted entities cover in Z and X (0 always inside it).
struct DxfProgram {
    // Header, one positioning or cutting line per point, trailer; every line ends in CR LF.
    QByteArray text;
    // Each entity type that was not converted, once, in order of first appearance (the first
    // kDxfMostNamedTypes of them, the others counted on a line of their own), and a note
    // for each polyline type whose arc segments were cut as straight lines and for each type
    // left out because it lies in a tilted plane, then the length unit the drawing's lengths
    // were converted from, the count of paper-space entities and of the groups passed over ahead
    // of the file's first section; each ends in CR LF. Every entity cut otherwise than as drawn
    // is named here, however many.
    QString unconverted;
    // For a drawing in another length unit (metres, feet, ...): a sentence that says which, and
    // what its lengths were converted to. Empty otherwise.
    QString unitNote;
    // Why the conversion stopped (an entity that lacks a value it reads, named with its handle
    // or line); the text then ends where it stopped and is no program. Empty when it ran through.
    QString failure;
    // The whole drawn shape counts, not only the points cut to: an arc's, and a bulge's, points
    // farthest along each axis within its sweep too.
    float pathXMax = 0;
    float pathXMin = 0;
    float pathZMax = 0;
    float pathZMin = 0;
};

// The lines, arcs and polylines of the drawing as a part program. The drawing's x becomes Z and
// its negated y becomes X; each line and arc is cut from its end nearer to the tool, an arc
// along the sweep the drawing gives it; polylines are cut vertex by vertex, back to the first
// one when closed (bit 0 of the flags). A drawing whose units are known gets G70 or G71 after the
// G90 line; the tool start is then to be given in those units. A drawing in another length unit
// (metres, feet, ...) has its lengths scaled into those units (drawing.unitScale).
DxfProgram convertDxfToGcode(const DxfDrawing& drawing, const DxfCutSettings& settings);

// The F word's number for a feed-rate text in inches per minute (its leading number): tenths of
// an inch per minute, or, for a millimetre drawing, millimetres per minute, as the interpreter
// reads F in each unit. Halves round to even; std::nullopt when it does not fit 16 bits.
std::optional<int16_t> dxfFeedWord(const QString& feedText, bool millimetres);

// How many entities of one kind (one type, one thing that became of them) the warning names
// before it only counts the rest: a drawing of thousands of far arcs would otherwise make a
// message no screen holds.
constexpr int kDxfMostNamedEntities = 5;

// How many types of entity left out the warning and the view's foot name before they only
// count the rest, and how much of a type's name they show: a drawing of many invented types
// with long names would otherwise make a note no screen holds.
constexpr int kDxfMostNamedTypes = 10;
constexpr int kDxfLongestTypeName = 32;

// A type name as the warning and the view's foot show it: whole up to kDxfLongestTypeName
// characters, else its start and "...".
QString dxfShownTypeName(const std::string& type);

// The list of what a conversion left out as the warning shows it: every type and note, and of
// the entities named one by one the first few of each kind, the rest counted.
QString dxfUnconvertedList(const QString& unconverted);

// The message after a conversion, for the drawing of that file name: the warning that lists
// what it left out, followed by the unit note when there is one; the unit note alone when
// nothing was left out; empty when there is neither.
QString dxfUnconvertedWarning(const QString& drawingTitle, const QString& unconverted,
                              const QString& unitNote = {});
