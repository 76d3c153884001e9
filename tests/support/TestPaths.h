#pragma once

#include <QString>

// Where the tests find the checkout's files and the programs and files the build made. Defined
// in a source CMake writes into the build folder (corvane_path_source in tests/CMakeLists.txt),
// so that no compile command names the checkout and a fresh clone reuses ccache's objects.
namespace testpaths {
extern const char sourceDir[];      // src
extern const char defaultsDir[];    // data/defaults
extern const char examplesDir[];    // examples
extern const char fixturesDir[];    // tests/fixtures
extern const char fuzzCorpusDir[];  // tests/fuzz/corpus
extern const char localeDir[];      // the decimal-comma locale the build made
extern const char printFonts[];     // the fontconfig file that pins the print tests' fonts
extern const char generatedDbDir[]; // the databases and manual the build wrote
extern const char manualPdf[];
extern const char program[];          // the program itself
extern const char boardSim[];         // the board simulator as a process of its own
extern const char tecoServerScript[]; // the TECO drive's Modbus server on a pseudo-terminal
extern const char dxfFixtures[];      // the drawings ezdxf wrote at build time
extern const char dxfReal[];          // other programs' drawings
extern const char dxfRealGeometry[];  // ezdxf's geometry of those
extern const char dxfHostile[];
extern const char dxfHostile2[];
extern const char dxfCorpus[];   // the DXF fuzz target's corpus
extern const char dxfReadTool[]; // the command-line DXF reader

// `dir` with `rest` after it, e.g. testpaths::in(testpaths::defaultsDir, "/rx720lathe.kvs").
inline QString in(const char* dir, const char* rest = "") {
    return QString::fromUtf8(dir) + QString::fromUtf8(rest);
}
} // namespace testpaths
