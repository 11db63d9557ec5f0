#!/bin/bash
# Writes again the expectations that tests keep as files under
# tests/fixtures: the paragraph and line dumps of the layout tests
# (tests/fixtures/layout/*.txt) and the pictures (tests/fixtures/pictures),
# from what the program lays out and paints now.  A change of layout then
# reads as a diff of those files.
#   regenerate.sh [BUILD_DIR]     (build/release by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j "${JOBS:-6}" --target test_view test_shell
# One test at a time: tests of one file write the same file in turn.
cd "$build"
PELICARTE_REGENERATE=1 ctest --timeout 600 -R '^(LineBreaking|LinePlacement|PageLayout|WrappedLink)\.'
git -C "$root" status --short -- tests/fixtures
