#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then builds the fuzz targets
# and runs each for a few thousand inputs from its seed corpus; needs no display.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/scripts/deps.sh"
corvane_install_deps
corvane_build
export QT_QPA_PLATFORM=offscreen
cd "$here/build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
"$here/scripts/fuzz.sh"
