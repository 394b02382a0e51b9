#!/usr/bin/env bash
# Builds everything and runs every test under Wine, inside an Xvfb display of its own.
#   scripts/test.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
mkdir -p "$build"; build=$(cd "$build" && pwd)

bash "$root/scripts/setup.sh" "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DKESTOW_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" >/dev/null

. "$root/scripts/wine-env.sh"
KESTOW_UNMANAGED_WINDOWS=1 kestow_wine_up "$build" --own-display
trap kestow_wine_down EXIT
export KESTOW_FATAL_TO_STDERR=1
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
