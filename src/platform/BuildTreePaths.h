#pragma once

// The development set of default files, for a program run from its build folder: the checkout's
// data/defaults and the files the build wrote. Defined in a source CMake writes into the build
// folder (corvane_path_source), so that no compile command names the checkout.
namespace buildtree {
extern const char defaultsSourceDir[];
extern const char generatedDefaultsDir[];
} // namespace buildtree
