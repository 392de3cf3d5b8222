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
# Prints what the new database holds (companies, lines, chambers, days, lots, carcasses, sides,
# readings, anomalies) and its last slaughter day.
"$build/apps/cli/orven-reports" demo-db "$out/demo.db" --force "$@" | tee "$out/demo-db.txt"
# Without ORVEN_ROLE_PASSWORD, demo-db made up the role password and left it in demo.db.env (owner
# only); later steps read it from there without ever printing it.
if [ -z "${ORVEN_ROLE_PASSWORD:-}" ] && [ -f "$out/demo.db.env" ]; then
  set -a
  # shellcheck disable=SC1091
  . "$out/demo.db.env"
  set +a
fi
# The chamber map of the demo's last slaughter day, through the very window a user would open.
day=$(sed -n 's/^Last slaughter day: //p' "$out/demo-db.txt")
"$build/apps/cli/orven-reports" render --db "$out/demo.db" --report r08v8 ${day:+--date "$day"} --out "$out/r08v8.pdf"
echo "R08 written to $out/r08v8.pdf"
