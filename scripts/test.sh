#!/usr/bin/env bash
# Installs what is missing, builds, checks formatting and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ORVEN_FUZZ_DEPS=1 "$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${ORVEN_BUILD_DIR:-$root/build}
"$root/scripts/check-format.sh"
export QT_QPA_PLATFORM=offscreen
# The bounded fuzz pass of the SQL translator first, so that the test runner's summary closes the output.
if [ -x "$root/scripts/fuzz.sh" ]; then "$root/scripts/fuzz.sh"; fi
(cd "$build" && ctest --output-on-failure -j"$(nproc)")
