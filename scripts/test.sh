#!/usr/bin/env bash
# Installs what is missing, builds, checks formatting, runs the whole test suite and the Oracle check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ORVEN_FUZZ_DEPS=1 "$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${ORVEN_BUILD_DIR:-$root/build}
"$root/scripts/check-format.sh"
export QT_QPA_PLATFORM=offscreen
# The bounded fuzz pass of the SQL translator first.
if [ -x "$root/scripts/fuzz.sh" ]; then "$root/scripts/fuzz.sh"; fi
# The whole suite with the statement trace on, then the Oracle check of every statement it sent.
export ORVEN_SQL_TRACE="$build/sql-trace"
rm -rf "$ORVEN_SQL_TRACE"
mkdir -p "$ORVEN_SQL_TRACE"
(cd "$build" && ctest --output-on-failure -j"$(nproc)")
"$root/scripts/oracle-check.sh" "$ORVEN_SQL_TRACE"
# No page or list may depend on a row order the plant's Oracle does not promise.
"$root/scripts/shuffle-check.sh"
