#!/bin/bash
# Runs every fuzz target deterministically: its seed corpus, then a fixed
# number of runs from a fixed seed.  Usage: run_ci.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: run_ci.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
runs=${FUZZ_RUNS:-200000}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$here/../lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
status=0
for src in "$here"/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  exe=$build/tests/fuzz/$name
  corpus=$here/corpus/${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "== $name: seeds and $runs runs"
  # Each target gets at most 25 seconds, so that all of them stay within five minutes.
  if ! "$exe" -seed=1 -runs="$runs" -max_total_time=25 -max_len=4096 -timeout=10 "$work" > "$work.log" 2>&1; then
    echo "!! $name failed"; tail -n 60 "$work.log"; status=1
  else
    tail -n 1 "$work.log"
  fi
  rm -rf "$work" "$work.log"
done
exit $status
