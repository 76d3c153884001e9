#pragma once

#include <QString>

// A long verification job for a 1 inch bar, 3 long (X the radius, Z0 the face): blocks of
// rapid and feed moves with arcs by radius and by centre offsets, each block a little deeper
// than the one before, so that the path covers the part. Lines end in CR LF; the last is M02.
QString GenerateVerifierProgram(int lineCount);

// The process's resident memory in megabytes (VmRSS), 0 where it cannot be read; the verifier
// benchmarks report its growth over a run.
double residentMegabytes();
