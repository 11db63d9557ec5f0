#!/bin/bash
# Sets up and runs every test: installs what the tests need, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs ctest headless,
# then builds the Release build that scripts/run.sh starts and runs ctest
# there too (optimised code shows faults the sanitizer build hides: a race
# that a slower program never loses, a value the allocator happens to keep),
# then the fuzz targets' deterministic run on their own build.
# JOBS (default: the processor count) sets how many compile and test jobs run
# at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/packages.sh" test
jobs=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

build=$root/build/asan
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELICARTE_SANITIZE=ON
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)

# The folder and build type of scripts/run.sh, with the tests.
release=$root/build/release
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELICARTE_TESTS=ON -DPELICARTE_BENCH=OFF
cmake --build "$release" -j "$jobs"
(cd "$release" && ctest --output-on-failure -j "$jobs" --timeout 600)

fuzz=$root/build/fuzz
cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPELICARTE_FUZZ=ON
cmake --build "$fuzz" -j "$jobs" --target fuzz_all
"$root/tests/fuzz/run_ci.sh" "$fuzz"
echo "All tests passed."
