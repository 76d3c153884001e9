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

// A converted drawing: the part program, what could not be converted, and the range of the
// tool path's end points (0 always inside it).
struct DxfProgram {
    // Header, one positioning or cutting line per point, trailer; every line ends in CR LF.
    QByteArray text;
    // Each entity type that was not converted, once, in order of first appearance, and a note
    // for each polyline type whose arc segments were cut as straight lines; each ends in CR LF.
    QString unconverted;
    float pathXMax = 0;
    float pathXMin = 0;
    float pathZMax = 0;
    float pathZMin = 0;
};

// The lines, arcs and polylines of the drawing as a part program. The drawing's x becomes Z and
// its negated y becomes X; each line and arc is cut from its end nearer to the tool, an arc
// along the sweep the drawing gives it; polylines are cut vertex by vertex, back to the first
// one when closed (bit 0 of the flags).
DxfProgram convertDxfToGcode(const DxfDrawing& drawing, const DxfCutSettings& settings);

// The F word's number for a feed-rate text in inches per minute (its leading number): tenths of
// an inch per minute, or, for a millimetre drawing, millimetres per minute, as the interpreter
// reads F in each unit. Halves round to even; std::nullopt when it does not fit 16 bits.
std::optional<int16_t> dxfFeedWord(const QString& feedText, bool millimetres);

// The warning that lists what a conversion left out, for the drawing of that file name.
QString dxfUnconvertedWarning(const QString& drawingTitle, const QString& unconverted);
