#!/usr/bin/env bash
# Configures and builds into ./build (or $ORVEN_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEN_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${ORVEN_BUILD_TYPE:-Release} -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j"$(nproc)" "$@"
