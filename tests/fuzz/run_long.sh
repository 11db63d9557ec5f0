#!/bin/bash
# A long fuzzing run of one target, by hand: run_long.sh BUILD_DIR NAME [SECONDS]
# Findings land in tests/fuzz/findings/NAME; the corpus grows in a copy of the seeds.
set -euo pipefail
build=${1:?usage: run_long.sh BUILD_DIR NAME [SECONDS]}
name=${2:?usage: run_long.sh BUILD_DIR NAME [SECONDS]}
secs=${3:-3600}
here=$(cd "$(dirname "$0")" && pwd)
out=$here/findings/$name
mkdir -p "$out/corpus"
[ -d "$here/corpus/$name" ] && cp -rn "$here/corpus/$name"/. "$out/corpus"/ || true
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec "$build/tests/fuzz/fuzz_$name" -max_total_time="$secs" -artifact_prefix="$out/" \
  -jobs="$(nproc)" -workers="$(nproc)" "$out/corpus"
