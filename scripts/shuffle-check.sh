#!/usr/bin/env bash
# The order check: the plant's Oracle promises no row order that a statement's ORDER BY does not fix.
# Renders every report the command line offers on two demo plants, and reads the line list, in the
# embedded database's normal order and in its shuffled order (ORVEN_SHUFFLE_ORDER) with two seeds,
# and requires the same page dumps and lists; then runs the pickers' and lookups' tests, which compare
# the lists they offer, in the shuffled order. Any difference fails with the files that differ.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEN_BUILD_DIR:-$root/build}
cli="$build/apps/cli/orven-reports"
export QT_QPA_PLATFORM=offscreen QT_HASH_SEED=0
unset ORVEN_SHUFFLE_ORDER ORVEN_SQL_TRACE

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
reports=$("$cli" render --help | sed -n 's/^relatórios: //p')
if [ -z "$reports" ]; then
  echo "shuffle-check: orven-reports render --help lists no report" >&2
  exit 2
fi
shuffles="7 1234567"
failed=0
compared=0

# Runs the command line in the normal order (no seed) or with a shuffle seed.
run() {
  local seed=$1
  shift
  if [ -n "$seed" ]; then
    ORVEN_SHUFFLE_ORDER=$seed "$cli" "$@"
  else
    "$cli" "$@"
  fi
}

for plant in 11 23; do
  db="$work/plant-$plant.db"
  "$cli" demo-db "$db" --days 2 --heads-per-day 40 --seed "$plant" > "$work/demo-$plant.txt"
  (
    if [ -f "$db.env" ]; then
      set -a
      # shellcheck disable=SC1090
      . "$db.env"
      set +a
    fi
    day=$(sed -n 's/^Último dia de abate: //p' "$work/demo-$plant.txt")
    for mode in "" $shuffles; do
      tag=${mode:-normal}
      for report in $reports; do
        run "$mode" render --db "$db" --report "$report" ${day:+--date "$day"} \
          --out "$work/$plant-$report-$tag.json" 2> "$work/$plant-$report-$tag.err" || {
          code=$?
          # 3 is the window's "no data" message: compared like a page dump.
          [ "$code" = 3 ] || { echo "shuffle-check: render of $report failed (exit $code)" >&2; cat "$work/$plant-$report-$tag.err" >&2; exit 1; }
        }
      done
      run "$mode" sql --db "$db" "$(cat "$root/src/reports/r08/sql/Q_LinhaProducao.sql")" \
        > "$work/$plant-lines-$tag.txt"
    done
  )
  for mode in $shuffles; do
    for report in $reports lines; do
      for ext in json err txt; do
        normal="$work/$plant-$report-normal.$ext"
        [ -f "$normal" ] || continue
        compared=$((compared + 1))
        if ! cmp -s "$normal" "$work/$plant-$report-$mode.$ext"; then
          echo "shuffle-check: plant $plant, $report differs in the shuffled order (seed $mode):" >&2
          diff "$normal" "$work/$plant-$report-$mode.$ext" | head -20 >&2 || true
          failed=1
        fi
      done
    done
  done
done
echo "shuffle-check: $compared dumps and lists compared (reports: $reports; plants 11 and 23; seeds $shuffles)"

# The pickers and lookups compare the lists they offer with the rows they expect, in order.
for mode in $shuffles; do
  if ! (cd "$build" && ORVEN_SHUFFLE_ORDER=$mode ctest --output-on-failure -R 'tst_filterpanel|tst_pesquisaglobal7|tst_lookupstartup|tst_filterstaging' > "$work/ctest-$mode.txt" 2>&1); then
    echo "shuffle-check: lookup and picker tests fail in the shuffled order (seed $mode):" >&2
    tail -40 "$work/ctest-$mode.txt" >&2
    failed=1
  fi
done
exit $failed
