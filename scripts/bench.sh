#!/bin/bash
# Builds the benchmarks (Release, in build/bench, apart from the program's own
# build) and runs one of them with the arguments given:
#   bench.sh NAME [ARGUMENT...]     for example: bench.sh parse
# NAME is a file of bench/ without ".cpp" (parse, roundtrip, treedump, gif,
# fetch, textwidth, wait, render, edit, webize, htmlerrors, linkcheck).  Installs what the
# benchmarks read and compare against first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  echo "usage: bench.sh NAME [ARGUMENT...]; NAME one of:" $(cd "$root/bench" && ls *.cpp | sed 's/\.cpp$//')
  exit 2
fi
name=${1#bench_}
shift
"$root/scripts/packages.sh" bench
build=$root/build/bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELICARTE_TESTS=OFF -DPELICARTE_BENCH=ON > /dev/null
cmake --build "$build" --target "bench_$name"
exec "$build/bench/bench_$name" "$@"
