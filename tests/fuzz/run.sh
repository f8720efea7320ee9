#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz target of a build: first its saved regressions (each must
# now pass), then fuzzing from the corpus in the repository for SECONDS.
# New corpus entries and crashing inputs go under the build directory, never
# into the repository. Fails when a regression or a new input fails.
#   run.sh BUILD_DIR SECONDS [TARGET ...]
set -u
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz-*; do targets+=("${program##*/fuzz-}"); done
fi

# One target's regressions and fuzzing; its lines go to stdout, its verdict
# to the exit status.
run_target() {
  local target=$1 status=0
  local program=$build/fuzz-$target
  local scratch=$build/corpus/$target
  local artifacts=$build/artifacts/$target/
  mkdir -p "$scratch" "$artifacts" "$here/corpus/$target"
  # Inputs up to twice the input buffer of the engine (4096 bytes), so that
  # over-long lines reach the reader.
  local options=(-timeout=20 -max_len=8192 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts")
  local regressions=("$here/regressions/$target"/*)
  if [ -e "${regressions[0]}" ]; then
    echo "== fuzz-$target: replaying ${#regressions[@]} saved inputs"
    if ! "$program" "${options[@]}" "${regressions[@]}" >"$build/$target-regressions.log" 2>&1; then
      echo "FAILED: a saved input of fuzz-$target fails again (log: $build/$target-regressions.log)"
      status=1
    fi
  fi
  echo "== fuzz-$target: fuzzing for $seconds s"
  if ! "$program" "${options[@]}" -max_total_time="$seconds" "$scratch" "$here/corpus/$target" \
      >"$build/$target.log" 2>&1; then
    echo "FAILED: fuzz-$target found an input that fails (log: $build/$target.log, input in $artifacts)"
    grep -E "invariant broken|runtime error|ERROR: |SUMMARY" "$build/$target.log" | head -5
    status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log" | sed 's/^/   /'
  return $status
}

# Each fuzzer runs on one processor: as many targets run at once as there
# are processors (FUZZ_JOBS), each for the full time, and their lines are
# printed in the order of the targets when all are done.
jobs=${FUZZ_JOBS:-$(nproc)}
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  { run_target "$target"; echo $? >"$build/$target.status"; } >"$build/$target.summary" 2>&1 &
done
wait
status=0
for target in "${targets[@]}"; do
  cat "$build/$target.summary"
  [ "$(cat "$build/$target.status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
