#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer (clang 14,
# -DCORVANE_SANITIZE=ON) in build-san/ and runs its whole test suite there; a sanitizer report
# fails the test it comes from. Exits non-zero when the build or any test fails.
# CORVANE_JOBS limits the parallel compiles and tests (default: one per processor); extra
# arguments go to ctest (e.g. -R mainwindow).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-san"
jobs="${CORVANE_JOBS:-$(nproc)}"
. "$root/scripts/deps.sh"
corvane_install_deps
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
# Paths relative to the checkout, so that a fresh clone elsewhere reuses the compiled objects.
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCORVANE_WERROR="$werror" >/dev/null
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 "$@"
