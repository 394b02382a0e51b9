#!/usr/bin/env bash
# Builds the browser into a portable folder and starts it under Wine (under Xvfb when
# there is no display).  scripts/run.sh [ARGUMENTS FOR Kestow.exe...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTOW_BUILD_DIR:-"$root/build"}
mkdir -p "$build"; build=$(cd "$build" && pwd)

bash "$root/scripts/setup.sh" "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DKESTOW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target Kestow bass
cmake --install "$build" >/dev/null

. "$root/scripts/wine-env.sh"
kestow_run_browser "$build" "$@"
