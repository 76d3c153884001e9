#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it: ./run.sh [program.cnc]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/scripts/deps.sh"
corvane_install_deps
corvane_build --target corvane
exec "$here/build/app/corvane" "$@"
