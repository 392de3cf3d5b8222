#!/usr/bin/env bash
# Kills orven-reports with SIGKILL at every rename (and every unlink, rmdir and mkdir) it makes while
# it writes a set of PNG pages or replaces a demo database with its password file, one run per
# system call, and checks after each kill what a user finds:
#   - the page folder holds the old pages or the new ones, never a mix;
#   - the demo database opens with the role password its password file (or the setting) gives;
#   - a later run that is not killed leaves no temporary file or folder behind.
# Usage: kill-at-renames.sh ORVEN_REPORTS [WORK_DIR] [png|demo-db]... (both by default). Exits 77
# (skipped) without strace or ptrace.
set -uo pipefail
cli=${1:?usage: kill-at-renames.sh ORVEN_REPORTS [WORK_DIR]}
work=${2:-$(mktemp -d)}
parts=${*:3}
parts=${parts:-png demo-db}
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

if ! command -v strace >/dev/null 2>&1; then
  echo "strace is not installed (scripts/deps.sh installs it); skipping"
  exit 77
fi
if ! strace -f -qq -o /dev/null -e trace=none true 2>/dev/null; then
  echo "strace cannot trace here (ptrace not permitted); skipping"
  exit 77
fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the command, killed at the n-th call of one system call; prints "killed" or "finished".
killed_at() {
  local call=$1 n=$2
  shift 2
  strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$n" "$@" \
    >"$work/last.out" 2>"$work/last.err"
  if [ $? -eq 137 ]; then echo killed; else echo finished; fi
}

calls=(rename renameat renameat2 unlink unlinkat rmdir mkdir)

password=KILL0AT0RENAMES0PASSWORD00001
export ORVEN_ROLE_PASSWORD=$password

# ---- the PNG page set ----------------------------------------------------------------------------
if [[ " $parts " == *" png "* ]]; then
db=$work/plant.db
rm -rf "$work/png" && mkdir -p "$work/png"
"$cli" demo-db "$db" --force --days 1 --heads-per-day 60 --seed 5 >"$work/demo.txt" 2>&1 ||
  { cat "$work/demo.txt"; exit 1; }
day=$(sed -n 's/^Último dia de abate: //p' "$work/demo.txt")
render=("$cli" render --db "$db" --report r10v11 --situacao todas --date "$day" --out "$work/png/r.png")

# The set a clean run writes, for comparison.
"${render[@]}" >/dev/null 2>&1 || { echo "the clean render failed"; exit 1; }
new_pages=$(ls "$work/png/r" | wc -l)
new_sum=$(cat "$work/png/r"/* | md5sum)
if [ "$new_pages" -lt 2 ]; then echo "the render has $new_pages page(s); the check needs several"; exit 1; fi

old_set() {
  rm -rf "$work/png/r"
  mkdir "$work/png/r"
  for i in $(seq 1 $((new_pages + 3))); do echo "old page $i" >"$work/png/r/r-$i.png"; done
}
old_sum() { cat $(for i in $(seq 1 $((new_pages + 3))); do echo "$work/png/r/r-$i.png"; done) | md5sum; }
old_set
old_expected=$(old_sum)

png_kills=0
for call in "${calls[@]}"; do
  n=1
  while :; do
    old_set
    outcome=$(killed_at "$call" "$n" "${render[@]}")
    [ "$outcome" = finished ] && break
    png_kills=$((png_kills + 1))
    count=$(ls "$work/png/r" 2>/dev/null | wc -l)
    if [ -d "$work/png/r" ] && [ "$count" -eq $((new_pages + 3)) ] && [ "$(old_sum)" = "$old_expected" ]; then
      :
    elif [ -d "$work/png/r" ] && [ "$count" -eq "$new_pages" ] && [ "$(cat "$work/png/r"/* | md5sum)" = "$new_sum" ]; then
      :
    else
      fail "PNG killed at $call #$n: the page folder holds neither the old set nor the new one ($(ls "$work/png/r" 2>/dev/null | tr '\n' ' '))"
    fi
    n=$((n + 1))
  done
done
"${render[@]}" >/dev/null 2>&1 || fail "the render after the kills failed"
leftovers=$(ls -A "$work/png" | grep -v '^r$')
[ -z "$leftovers" ] || fail "PNG leftovers after a clean run: $leftovers"
[ "$(cat "$work/png/r"/* | md5sum)" = "$new_sum" ] || fail "the clean run after the kills wrote another set"
echo "PNG page set: killed $png_kills times"
fi

# ---- the demo database and its password file -----------------------------------------------------
opens() { # opens DATABASE: with the password of DATABASE.env when there is one, else the setting
  local database=$1 pw=${2:-}
  if [ -f "$database.env" ]; then pw=$(sed -n 's/^ORVEN_ROLE_PASSWORD=//p' "$database.env"); fi
  ORVEN_ROLE_PASSWORD=$pw "$cli" sql --db "$database" "SELECT COUNT(*) FROM DUAL" >/dev/null 2>&1
}

if [[ " $parts " == *" demo-db "* ]]; then
demo=(--days 1 --heads-per-day 10)
db_kills=0
for scenario in keeps-file setting fresh; do
  for call in "${calls[@]}"; do
    n=1
    while :; do
      d=$work/demo-$scenario.db
      rm -f "$d" "$d.env"
      setting=
      case $scenario in
      keeps-file) env -u ORVEN_ROLE_PASSWORD "$cli" demo-db "$d" "${demo[@]}" --seed 1 >/dev/null 2>&1 ;;
      setting) setting=$password; "$cli" demo-db "$d" "${demo[@]}" --seed 1 >/dev/null 2>&1 ;;
      fresh) ;;
      esac
      if [ -n "$setting" ]; then
        outcome=$(killed_at "$call" "$n" env ORVEN_ROLE_PASSWORD="$setting" "$cli" demo-db "$d" "${demo[@]}" --seed 2 --force)
      else
        outcome=$(killed_at "$call" "$n" env -u ORVEN_ROLE_PASSWORD "$cli" demo-db "$d" "${demo[@]}" --seed 2 --force)
      fi
      [ "$outcome" = finished ] && break
      db_kills=$((db_kills + 1))
      if [ -e "$d" ] && ! opens "$d" "$setting"; then
        fail "demo-db ($scenario) killed at $call #$n: the database does not open with its password"
      fi
      if [ "$scenario" != fresh ] && [ ! -e "$d" ]; then
        fail "demo-db ($scenario) killed at $call #$n: the database is gone"
      fi
      n=$((n + 1))
    done
    # the run that was not killed: the new pair opens and nothing temporary is left
    opens "$d" "$setting" || fail "demo-db ($scenario): the new database does not open"
    left=$(ls -A "$work" | grep "^demo-$scenario\.db\..*tmp")
    [ -z "$left" ] || fail "demo-db ($scenario): leftovers after a clean run: $left"
  done
done
echo "demo database: killed $db_kills times"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all kills left a whole set and a pair that opens"
