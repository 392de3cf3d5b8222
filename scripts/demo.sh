#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded demo plant database, summarises it, renders
# the demo day's chamber maps to PDF and, when a display is available, opens the demo host on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${ORVEN_BUILD_DIR:-$root/build}
out=${ORVEN_OUT_DIR:-$root/out}
mkdir -p "$out"
# The command line never needs a display; the demo host below does.
host_platform=${QT_QPA_PLATFORM:-}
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
# The chamber map of the demo's last slaughter day in both layouts, through the very windows a user
# would open.
day=$(sed -n 's/^Last slaughter day: //p' "$out/demo-db.txt")
for report in r08v8 r08v6; do
  "$build/apps/cli/orven-reports" render --db "$out/demo.db" --report "$report" ${day:+--date "$day"} --out "$out/$report.pdf"
  echo "R08 written to $out/$report.pdf"
done
# The pH register of the same day beside it, in both layouts.
for report in r10v11 r10v6; do
  "$build/apps/cli/orven-reports" render --db "$out/demo.db" --report "$report" ${day:+--date "$day"} --out "$out/$report.pdf"
  echo "R10 written to $out/$report.pdf"
done

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${ORVEN_NO_HOST:-0}" != 1 ]; then
  echo "Opening orven-host on $out/demo.db (ORVEN_NO_HOST=1 skips this)"
  if [ -n "$host_platform" ]; then export QT_QPA_PLATFORM=$host_platform; else unset QT_QPA_PLATFORM; fi
  "$build/apps/host/orven-host" "$out/demo.db"
fi
