#!/bin/bash
# A long fuzzing run of one target, by hand: run_long.sh BUILD_DIR NAME [SECONDS]
# NAME is the target with or without its "fuzz_" (html or fuzz_html).  Findings
# and the workers' logs (fuzz-N.log) land in tests/fuzz/findings/NAME, which
# git ignores; the corpus grows in a copy of the seeds there.
set -euo pipefail
usage="usage: run_long.sh BUILD_DIR NAME [SECONDS]"
build=$(cd "${1:?$usage}" && pwd)
name=${2:?$usage}
name=${name#fuzz_}
secs=${3:-3600}
here=$(cd "$(dirname "$0")" && pwd)
exe=$build/tests/fuzz/fuzz_$name
[ -x "$exe" ] || { echo "no fuzz target $exe (build the fuzz_all target first)" >&2; exit 2; }
out=$here/findings/$name
mkdir -p "$out/corpus"
[ -d "$here/corpus/$name" ] && cp -rn "$here/corpus/$name"/. "$out/corpus"/ || true
export ASAN_OPTIONS=detect_leaks=1
# The suppressions of the CI run: the targets that show a page meet
# fontconfig's own leak at once.
export LSAN_OPTIONS=suppressions=$here/../lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# libFuzzer writes its workers' logs into the folder it runs in.
cd "$out"
exec "$exe" -max_total_time="$secs" -artifact_prefix="$out/" \
  -jobs="$(nproc)" -workers="$(nproc)" "$out/corpus"
