#pragma once

#include "tools/DxfDrawing.h"

#include <optional>
#include <QByteArray>
#include <QString>

// The outcome of reading a drawing: the drawing, or why the file is no usable DXF drawing
// (empty, binary, damaged, or without anything drawn).
struct DxfReadResult {
    std::optional<DxfDrawing> drawing;
    QString problem;
};

// Reads an ASCII DXF drawing. The file is checked group by group first (every group code a
// number, every coordinate a finite number of sensible size, every section closed before the
// next begins), then the header's variables and the entities of the ENTITIES and BLOCKS
// sections go through dxflib; nothing else reaches it. Only what the ENTITIES section holds
// becomes the drawing's entities; block contents stay with their block. A file that cannot be
// read, for whatever reason, gives its problem, never an exception.
DxfReadResult readDxf(const QByteArray& bytes);

// The same for a file; a file that cannot be read gives its problem too.
DxfReadResult readDxfFile(const QString& path);
