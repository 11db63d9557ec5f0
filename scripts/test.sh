#!/bin/bash
# Sets up and runs every test: installs what the tests need, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs ctest headless, then
# the fuzz targets' deterministic run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/packages.sh" test
jobs=$(nproc)

build=$root/build/asan
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELICARTE_SANITIZE=ON
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)

fuzz=$root/build/fuzz
cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPELICARTE_FUZZ=ON
cmake --build "$fuzz" -j "$jobs" --target fuzz_all
"$root/tests/fuzz/run_ci.sh" "$fuzz"
echo "All tests passed."
