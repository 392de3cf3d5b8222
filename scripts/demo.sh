#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded demo plant database and summarises it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${ORVEN_BUILD_DIR:-$root/build}
out=${ORVEN_OUT_DIR:-$root/out}
mkdir -p "$out"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/apps/cli/orven-reports" demo-db "$out/demo.db" --force "$@"
