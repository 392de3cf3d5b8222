#!/usr/bin/env bash
# The Oracle check of a test run. ORVEN_SQL_TRACE (or $1) is the folder where the whole test suite
# left every distinct statement it sent; this adds a render of every report the command line offers,
# with and without filters, on a small demo plant, then proves the library's statements, the stored
# .sql files and the Oracle script with an independent Oracle grammar and name check
# (tools/oracle-sql-check, scripts/oracle_check.py). Any finding that scripts/oracle-check.allow does
# not list fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEN_BUILD_DIR:-$root/build}
trace=${1:-${ORVEN_SQL_TRACE:-}}
tool=${ORVEN_ORACLE_SQL_CHECK:-$root/tools/oracle-sql-check}
if [ -z "$trace" ] || [ ! -d "$trace" ]; then
  echo "usage: ORVEN_SQL_TRACE=FOLDER scripts/oracle-check.sh (the folder the test run traced into)" >&2
  exit 2
fi
export ORVEN_SQL_TRACE=$trace
export QT_QPA_PLATFORM=offscreen
cli="$build/apps/cli/orven-reports"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" demo-db "$work/plant.db" --days 2 --heads-per-day 40 --seed 11 > "$work/demo-db.txt"
if [ -z "${ORVEN_ROLE_PASSWORD:-}" ] && [ -f "$work/plant.db.env" ]; then
  set -a
  # shellcheck disable=SC1091
  . "$work/plant.db.env"
  set +a
fi
day=$(sed -n 's/^Último dia de abate: //p' "$work/demo-db.txt")
reports=$("$cli" render --help | sed -n 's/^relatórios: //p')
if [ -z "$reports" ]; then
  echo "oracle-check: orven-reports render --help lists no report" >&2
  exit 2
fi
for report in $reports; do
  # Exit 3 is the window's "no data" message: the filtered run may find nothing.
  for filters in "" "--destinos UE,CN --lotes 1,2 --camaras 1,2,3"; do
    # shellcheck disable=SC2086
    "$cli" render --db "$work/plant.db" --report "$report" ${day:+--date "$day"} $filters \
      --out "$work/$report.json" 2> "$work/render.err" || {
      code=$?
      if [ "$code" != 3 ]; then
        echo "oracle-check: render of $report ${filters:-without filters} failed (exit $code):" >&2
        cat "$work/render.err" >&2
        exit 1
      fi
    }
  done
done
echo "oracle-check: rendered $(echo $reports | wc -w) reports ($reports) with the trace on"
python3 "$root/scripts/oracle_check.py" "$tool" "$trace" "$root"
