#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ (clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# no windows) and runs each from its seed corpus in tests/fuzz/corpus/<target>/ for a bounded
# number of inputs and a bounded time. A crash, a leak or a hang fails with the reproducer named.
# Extra arguments go to the build (e.g. -j3). CORVANE_FUZZ_RUNS and CORVANE_FUZZ_SECONDS set the
# bounds of each target's run; CORVANE_FUZZ_FLAGS adds libFuzzer flags.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
runs="${CORVANE_FUZZ_RUNS:-3000}"
seconds="${CORVANE_FUZZ_SECONDS:-60}"
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCORVANE_FUZZ=ON -DCORVANE_WERROR="$werror" >/dev/null
cmake --build "$build" "$@"

export QT_QPA_PLATFORM=offscreen
# The targets write their files to temporary folders; on tmpfs the safe writes' syncs cost nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0}"
failed=0
for target in fuzz_line fuzz_program fuzz_setup_file fuzz_program_file fuzz_board_reply fuzz_dxf \
    fuzz_teco_reply fuzz_sorvex_reply fuzz_drive_parameter_file; do
  work="$build/fuzz-runs/$target"
  rm -rf "$work"
  mkdir -p "$work/found" "$work/crashes"
  # New inputs go to the work folder, so the committed seeds stay as they are.
  if "$build/tests/fuzz/$target" -runs="$runs" -max_total_time="$seconds" -timeout=60 \
      -rss_limit_mb=2048 -max_len=4096 -print_final_stats=0 -print_funcs=0 -artifact_prefix="$work/crashes/" \
      ${CORVANE_FUZZ_FLAGS:-} \
      "$work/found" "$root/tests/fuzz/corpus/$target" >"$work/log" 2>&1; then
    echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/log" || echo 'done')"
  else
    failed=1
    echo "$target FAILED; the end of its log ($work/log):"
    tail -n 60 "$work/log"
    for input in "$work"/crashes/*; do
      [ -e "$input" ] || continue
      echo "Reproducer: $input"
      echo "  run it again with: $build/tests/fuzz/$target $input"
    done
  fi
done
exit "$failed"
