#!/usr/bin/env bash
# Installs what is missing, builds everything, builds the fuzz targets and runs each for a few
# thousand inputs from its seed corpus, then runs every test; needs no display. The build makes
# the decimal-comma locale (de_DE.UTF-8) the number tests also run under, in a folder of its own.
# CORVANE_JOBS limits the parallel compiles and tests (default: one per processor).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
jobs="${CORVANE_JOBS:-$(nproc)}"
. "$here/scripts/deps.sh"
corvane_install_deps
corvane_build -j "$jobs"
export QT_QPA_PLATFORM=offscreen
# The fuzz runs come first so that the test summary closes the output; a failure of either fails.
fuzz=0
"$here/scripts/fuzz.sh" -j "$jobs" || fuzz=$?
cd "$here/build"
ctest --output-on-failure -j "$jobs" --timeout 300
exit "$fuzz"
