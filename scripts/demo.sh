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
# readings, anomalies) and its last slaughter day ("Último dia de abate: DD/MM/AAAA").
"$build/apps/cli/orven-reports" demo-db "$out/demo.db" --force "$@" | tee "$out/demo-db.txt"
# Without ORVEN_ROLE_PASSWORD, demo-db made up the role password and left it in demo.db.env (owner
# only); later steps read it from there without ever printing it.
if [ -z "${ORVEN_ROLE_PASSWORD:-}" ] && [ -f "$out/demo.db.env" ]; then
  set -a
  # shellcheck disable=SC1091
  . "$out/demo.db.env"
  set +a
fi
# The demo's last slaughter day: render without --date takes today, which has no slaughter once the
# demo is a day old. The README's commands read it from demo.env as DIA (". out/demo.env"), together
# with the role password from demo.db.env when the setting is not there already.
day=$(sed -n 's/^Último dia de abate: //p' "$out/demo-db.txt")
case $day in
  [0-3][0-9]/[01][0-9]/[0-9][0-9][0-9][0-9]) ;;
  *) echo "demo.sh: demo-db printed no last slaughter day (see $out/demo-db.txt)" >&2; exit 1 ;;
esac
{
  echo "# Written by scripts/demo.sh for the README's commands: . out/demo.env"
  echo "# DIA: the demo's last slaughter day, for --date \"\$DIA\"."
  echo "export DIA=$day"
  # shellcheck disable=SC2016 # the test runs when demo.env is read
  printf 'if [ -z "${ORVEN_ROLE_PASSWORD:-}" ] && [ -f %q ]; then set -a; . %q; set +a; fi\n' \
    "$out/demo.db.env" "$out/demo.db.env"
} > "$out/demo.env.tmp"
mv -f "$out/demo.env.tmp" "$out/demo.env"
echo "Last slaughter day $day: . $out/demo.env sets DIA for the README's commands"
# The chamber map of that day in both layouts, through the very windows a user would open.
for report in r08v8 r08v6; do
  "$build/apps/cli/orven-reports" render --db "$out/demo.db" --report "$report" --date "$day" --out "$out/$report.pdf"
  echo "R08 written to $out/$report.pdf"
done
# The pH register of the same day beside it, in both layouts.
for report in r10v11 r10v6; do
  "$build/apps/cli/orven-reports" render --db "$out/demo.db" --report "$report" --date "$day" --out "$out/$report.pdf"
  echo "R10 written to $out/$report.pdf"
done

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${ORVEN_NO_HOST:-0}" != 1 ]; then
  echo "Opening orven-host on $out/demo.db (ORVEN_NO_HOST=1 skips this)"
  if [ -n "$host_platform" ]; then export QT_QPA_PLATFORM=$host_platform; else unset QT_QPA_PLATFORM; fi
  "$build/apps/host/orven-host" "$out/demo.db"
fi
