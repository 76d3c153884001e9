#pragma once

// Where the benchmarks find the checkout's files. Defined in a source CMake writes into the build
// folder (corvane_path_source), so that no compile command names the checkout.
namespace benchpaths {
extern const char defaultsDir[]; // data/defaults
extern const char examplesDir[]; // examples
extern const char dxfHostile2[]; // tests/fixtures/dxf-hostile-2
} // namespace benchpaths
