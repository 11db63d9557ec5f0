#!/bin/bash
# Sets up and runs Pelicarte: installs what it needs, builds it and starts it.
# Arguments are passed to the program (for example a page to open).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/packages.sh" run
build=$root/build/release
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELICARTE_TESTS=OFF -DPELICARTE_BENCH=OFF > /dev/null
cmake --build "$build" --target pelicart
exec "$build/pelicart" "$@"
