#!/usr/bin/env bash
# Builds orven_reports.dll for the plant's 32-bit Windows host on Debian, with MinGW-w64 and a static Qt
# made from Debian's own Qt source (the version the Linux build uses).
#
#   scripts/windows.sh [--test] [--rebuild-qt] [--rebuild-guest]
#
# The static Qt and the SQLite it links are built once into a cache folder outside the repository
# (printed below; ORVEN_WINDOWS_CACHE moves it) and reused by later runs; --rebuild-qt builds them
# again. The library, orven-reports.exe and winhost.exe go to build-windows/ (ORVEN_WINDOWS_BUILD_DIR).
# --test then runs them: under Wine when this kernel runs 32-bit programs, otherwise inside an
# emulated PC (scripts/winguest.sh: a Debian guest with wine32 under qemu-system-x86_64, its image
# cached beside the static Qt, rebuilt when its packages change or with --rebuild-guest). There
# winhost.exe walks through every export on a fresh demo database, each report window and one preview
# are screenshotted, the demo day's four reports are rendered to PDF with orven-reports.exe and their
# text compared with the Linux build's, and the ODBC probe reaches an SQLite file through Wine's odbc32.
# ORVEN_WINDOWS_ROUTE=wine|guest forces the route.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; }
run_test=0
rebuild_qt=0
rebuild_guest=0
for arg in "$@"; do
  case "$arg" in
    --test) run_test=1 ;;
    --rebuild-qt) rebuild_qt=1 ;;
    --rebuild-guest) rebuild_guest=1 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "windows.sh: unknown option \"$arg\"" >&2; usage >&2; exit 2 ;;
  esac
done

started=$(date +%s)
stamp() { printf '[windows.sh %4ds] %s\n' $(($(date +%s) - started)) "$*"; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

triple=i686-w64-mingw32
cache=${ORVEN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orven-reports/windows-i686}
build=${ORVEN_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=$(nproc)
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
stamp "cache folder (static Qt, SQLite, Wine prefix): $cache"

# --- What it needs ------------------------------------------------------------------------------------
"$root/scripts/deps.sh"
pkgs=(g++-mingw-w64-i686-posix cmake ninja-build dpkg-dev tcl xz-utils)

# Whether this kernel runs 32-bit x86 programs: a 93-byte i386 program that only exits. Wine's 32-bit
# side is made of such programs; a kernel (or hypervisor) without 32-bit user mode refuses them with
# "Exec format error", and an emulated PC runs them instead. An emulator registered with binfmt_misc
# does not count: Wine does not start under it.
runs_i386() {
  local probe
  probe=$(mktemp)
  printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe"
  chmod +x "$probe"
  local ok=1
  "$probe" 2>/dev/null || ok=0
  rm -f "$probe"
  if grep -qsl '^interpreter .*qemu-i386' /proc/sys/fs/binfmt_misc/* 2>/dev/null; then ok=0; fi
  [ "$ok" = 1 ]
}
route=""
if [ "$run_test" = 1 ]; then
  route=${ORVEN_WINDOWS_ROUTE:-}
  if [ -z "$route" ]; then
    if runs_i386; then route=wine; else route=guest; fi
  fi
  case "$route" in
    wine) stamp "route: this kernel runs 32-bit programs, so Wine runs the Windows build directly" ;;
    guest) stamp "route: this kernel refuses 32-bit programs (Exec format error), so an emulated PC (qemu-system-x86_64 with a Debian guest and wine32) runs the Windows build" ;;
    *) echo "windows.sh: ORVEN_WINDOWS_ROUTE must be wine or guest, not \"$route\"" >&2; exit 2 ;;
  esac
  pkgs+=(poppler-utils imagemagick)
  if [ "$route" = wine ]; then
    pkgs+=(wine wine32:i386 xvfb x11-apps fonts-liberation libodbc2:i386 libsqliteodbc:i386)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      stamp "adding the i386 architecture for wine32"
      as_root dpkg --add-architecture i386
      as_root apt-get update -qq
    fi
  fi
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  stamp "installing: ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
host_cmake_dir=/usr/lib/$multiarch/cmake
# Qt's source of exactly the version the Linux build links (a binary-only rebuild keeps its source).
qt_source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
sqlite_source_version=$(dpkg-query -W -f='${source:Version}' libsqlite3-dev)
qt_prefix=$cache/qt6-static
sqlite_prefix=$cache/sqlite
toolchain=$cache/mingw-i686.cmake
qt_stamp="qt6-base $qt_source_version; sqlite3 $sqlite_source_version; $(sha256sum "$root/scripts/windows-qt.cmake" "$root/cmake/mingw-i686.cmake" | cut -c1-16 | tr '\n' ' ')"

# apt-get source needs deb-src entries; Debian's images often carry only binary ones. The same suites
# as the binary entries are added once.
fetch_source() {
  local package=$1 version=$2 dir=$3
  mkdir -p "$dir"
  if (cd "$dir" && apt-get source -qq --download-only "$package=$version" >/dev/null 2>&1); then return 0; fi
  stamp "adding deb-src entries for the suites in use"
  local list=/etc/apt/sources.list.d/orven-deb-src
  if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
    sed -n '/^Types:/!p; s/^Types:.*/Types: deb-src/p' /etc/apt/sources.list.d/*.sources |
      as_root tee "$list.sources" >/dev/null
  fi
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | as_root tee "$list.list" >/dev/null
  fi
  as_root apt-get update -qq
  (cd "$dir" && apt-get source -qq --download-only "$package=$version" >/dev/null)
}

# --- SQLite and the static Qt, once ---------------------------------------------------------------------
build_qt() {
  local src=$cache/src qt_build=$cache/qt-build
  rm -rf "$src" "$qt_build" "$qt_prefix" "$sqlite_prefix"
  stamp "fetching Debian's sources: qt6-base $qt_source_version, sqlite3 $sqlite_source_version"
  fetch_source qt6-base "$qt_source_version" "$src/dl"
  fetch_source sqlite3 "$sqlite_source_version" "$src/dl"
  (cd "$src" && dpkg-source -q -x --no-check dl/qt6-base_*.dsc qtbase >/dev/null &&
    dpkg-source -q -x --no-check dl/sqlite3_*.dsc sqlite >/dev/null)

  # Debian's Qt source has no bundled SQLite: the amalgamation is generated from Debian's sqlite3
  # source with the host's tools, then compiled for Windows with the options Qt's own copy uses.
  stamp "building SQLite for $triple"
  mkdir -p "$src/sqlite-build" "$sqlite_prefix/lib" "$sqlite_prefix/include"
  (cd "$src/sqlite-build" && ../sqlite/configure -q >/dev/null && make -s sqlite3.c >/dev/null)
  "$triple-gcc-posix" -O2 -c "$src/sqlite-build/sqlite3.c" -o "$src/sqlite-build/sqlite3.o" \
    -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3 \
    -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_JSON1 -DSQLITE_OMIT_LOAD_EXTENSION
  "$triple-ar" rcs "$sqlite_prefix/lib/libsqlite3.a" "$src/sqlite-build/sqlite3.o"
  cp "$src/sqlite-build/sqlite3.h" "$src/sqlite/sqlite3ext.h" "$sqlite_prefix/include/" 2>/dev/null ||
    cp "$src/sqlite-build/sqlite3.h" "$sqlite_prefix/include/"

  stamp "configuring the static Qt (qtbase) for $triple"
  cp "$root/cmake/mingw-i686.cmake" "$toolchain"
  cmake -G Ninja -S "$src/qtbase" -B "$qt_build" -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVEN_WINDOWS_PREFIX="$sqlite_prefix" \
    -DCMAKE_INSTALL_PREFIX="$qt_prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
    -DSQLite3_INCLUDE_DIR="$sqlite_prefix/include" -DSQLite3_LIBRARY="$sqlite_prefix/lib/libsqlite3.a" \
    -C "$root/scripts/windows-qt.cmake" >"$cache/qt-configure.log" 2>&1 ||
    { tail -40 "$cache/qt-configure.log"; echo "windows.sh: Qt's configuration failed (log: $cache/qt-configure.log)" >&2; exit 1; }
  stamp "building the static Qt: about 45 minutes on 2 cores (log: $cache/qt-build.log)"
  cmake --build "$qt_build" --parallel "$jobs" >"$cache/qt-build.log" 2>&1 ||
    { tail -40 "$cache/qt-build.log"; echo "windows.sh: Qt's build failed (log: $cache/qt-build.log)" >&2; exit 1; }
  cmake --install "$qt_build" >/dev/null
  echo "$qt_stamp" >"$qt_prefix/orven-stamp"
  # The build tree is only needed again for --rebuild-qt, which starts over.
  rm -rf "$qt_build" "$src"
  stamp "static Qt installed in $qt_prefix"
}

if [ "$rebuild_qt" = 1 ] || [ ! -f "$qt_prefix/orven-stamp" ] || [ "$(cat "$qt_prefix/orven-stamp")" != "$qt_stamp" ]; then
  build_qt
else
  stamp "reusing the static Qt in $qt_prefix ($(cat "$qt_prefix/orven-stamp"))"
fi

# Qt's core marks qt_startup_hook for export even when built static, so every DLL linking it would
# export it beside its own functions: the export directive goes from that one object (once).
core_lib=$qt_prefix/lib/libQt6Core.a
member=qcoreapplication.cpp.obj
if (cd "$cache" && "$triple-ar" x "$core_lib" "$member") &&
  "$triple-objdump" -h "$cache/$member" | grep -q '[.]drectve'; then
  "$triple-objcopy" --remove-section=.drectve "$cache/$member"
  (cd "$cache" && "$triple-ar" r "$core_lib" "$member")
fi
rm -f "$cache/$member"

# --- The library, the command line and the Win32 test host -------------------------------------------
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
stamp "cross-building orven_reports.dll into $build"
mkdir -p "$build"
cmake -G Ninja -S "$root" -B "$build" -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DORVEN_WINDOWS_PREFIX="$qt_prefix;$sqlite_prefix" -DCMAKE_PREFIX_PATH="$qt_prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
  -DSQLite3_INCLUDE_DIR="$sqlite_prefix/include" -DSQLite3_LIBRARY="$sqlite_prefix/lib/libsqlite3.a" \
  -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --parallel "$jobs" --target orven_reports_shared orven-reports winhost odbcprobe
dll=$build/src/library/shared/orven_reports.dll
exe=$build/apps/cli/orven-reports.exe
winhost=$build/apps/winhost/winhost.exe
odbcprobe=$build/apps/odbcprobe/odbcprobe.exe

# --- The exports, and nothing to ship beside the DLL ----------------------------------------------------
expected="DBSyncXE Ex_F_RMapaRegistroPHV11 Ex_F_RMapaRegistroPHV6 Ex_F_RMapeamentoCamaraResfriamentoV6 Ex_F_RMapeamentoCamaraResfriamentoV8 LibExit OrvenLastError SetEmpresa"
exports=$("$triple-objdump" -p "$dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ' | sed 's/ $//')
stamp "orven_reports.dll: $(du -k "$dll" | cut -f1) KiB; exports:"
for name in $exports; do echo "    $name"; done
if [ "$exports" != "$expected" ]; then
  echo "windows.sh: the DLL's exports are not the eight the host looks up" >&2
  echo "  expected: $expected" >&2
  exit 1
fi
imports=$("$triple-objdump" -p "$dll" | sed -n 's/^\s*DLL Name: //p' | sort -u | tr '\n' ' ')
stamp "imports (Windows' own DLLs only): $imports"
for dep in $imports; do
  case "${dep,,}" in
    libstdc++* | libgcc* | libwinpthread* | qt6* | libsqlite* | sqlite*)
      echo "windows.sh: orven_reports.dll needs $dep beside it" >&2; exit 1 ;;
  esac
done

if [ "$run_test" = 0 ]; then
  stamp "done: $dll"
  exit 0
fi

# --- Running the Windows build ------------------------------------------------------------------------
# Every phase is timed; a failure names its phase, shows the tail of the logs that tell why and ends
# the run with a non-zero status.
work=$build/windows-test
rm -rf "$work"
mkdir -p "$work"
phase_name=""
phase_t0=0
timings=()
phase() {
  phase_name=$1
  phase_t0=$(date +%s)
  stamp "$phase_name"
}
phase_done() {
  local took=$(($(date +%s) - phase_t0))
  timings+=("$(printf '%5d s  %s' "$took" "$phase_name")")
}
fail() {
  echo "windows.sh: FAILED in \"$phase_name\": $1" >&2
  shift
  local log
  for log in "$@"; do
    if [ -s "$log" ]; then
      echo "--- last lines of $log" >&2
      tail -25 "$log" >&2
    fi
  done
  exit 1
}

phase "Linux build of the command line, a fresh demo database and the Linux renders of its last day"
"$root/scripts/build.sh" --target orven-reports >/dev/null
linux_cli=$root/build/apps/cli/orven-reports
ORVEN_ROLE_PASSWORD=${ORVEN_ROLE_PASSWORD:-} "$linux_cli" demo-db "$work/demo.db" --force --days 2 \
  >"$work/demo-db.txt" || fail "the demo database was not created" "$work/demo-db.txt"
if [ -z "${ORVEN_ROLE_PASSWORD:-}" ] && [ -f "$work/demo.db.env" ]; then
  set -a
  # shellcheck disable=SC1091
  . "$work/demo.db.env"
  set +a
else
  # The guest learns the role password from the same kind of file demo-db writes.
  (umask 077 && printf 'ORVEN_ROLE_PASSWORD=%s\n' "$ORVEN_ROLE_PASSWORD" >"$work/demo.db.env")
fi
day=$(sed -n 's/^Último dia de abate: //p' "$work/demo-db.txt")
[ -n "$day" ] || fail "the demo database has no slaughter day" "$work/demo-db.txt"
reports=(r08v8 r08v6 r10v11 r10v6)
mkdir -p "$work/linux"
for report in "${reports[@]}"; do
  QT_QPA_PLATFORM=offscreen "$linux_cli" render --db "$work/demo.db" --report "$report" --date "$day" \
    --out "$work/linux/$report.pdf" 2>"$work/linux/$report.err" || fail "Linux render of $report" "$work/linux/$report.err"
done
phase_done

# in_windows NAME TIMEOUT SCRIPT FILE...: runs SCRIPT (bash) where the Windows programs run, in a fresh
# folder holding the FILEs, with Wine's prefix ready and an X display. Its standard output, standard
# error and the folder it leaves come back to $work/NAME/{out.log,err.log,out/}; the status is SCRIPT's
# (124 when it ran out of time).
guest_run=$work/guest
in_windows() {
  local name=$1 limit=$2 script=$3 rc=0
  shift 3
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  if [ "$route" = guest ]; then
    "$root/scripts/winguest.sh" job "$guest_run" "$name" "$limit" "$script" "$@" || rc=$?
    local J=$guest_run/io/queue/$name
    cp -a "$J/out" "$work/$name/out" 2>/dev/null || mkdir -p "$work/$name/out"
    cp "$J/out.log" "$J/err.log" "$work/$name/" 2>/dev/null || true
  else
    mkdir -p "$work/$name/out"
    local f
    for f in "$@"; do cp -a "$f" "$work/$name/out/"; done
    (cd "$work/$name/out" && timeout -k 10 "$limit" bash "$script" >"$work/$name/out.log" 2>"$work/$name/err.log") || rc=$?
  fi
  return "$rc"
}

if [ "$route" = guest ]; then
  guest_dir=$cache/guest
  if [ "$rebuild_guest" = 1 ] || ! "$root/scripts/winguest.sh" current "$guest_dir"; then
    phase "building the emulated PC's image (once; 5 to 15 minutes; log: $guest_dir/build.log)"
    "$root/scripts/winguest.sh" build "$guest_dir" || fail "the guest image was not built" "$guest_dir/build.log" "$guest_dir/provision.log"
    phase_done
  else
    stamp "reusing the emulated PC's image in $guest_dir: $(sed -n 's/^\(wine\|wine32:i386\|linux-image-amd64\) /\1 /p' "$guest_dir/stamp" | tr '\n' ' ')"
  fi
  phase "booting the emulated PC"
  cleanup() { "$root/scripts/winguest.sh" stop "$guest_run" || true; }
  trap cleanup EXIT
  "$root/scripts/winguest.sh" start "$guest_dir" "$guest_run" || fail "the guest did not boot" "$guest_run/console.log"
  phase_done
else
  phase "starting Xvfb and Wine's prefix"
  export WINEPREFIX=$cache/wine WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  display=""
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
  done
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    kill "$xvfb_pid" >/dev/null 2>&1 || true
  }
  trap cleanup EXIT
  export DISPLAY=$display
  sleep 1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 300 wineboot --init >/dev/null 2>&1 || true
    # As in the emulated PC: no crash dialog, frames drawn by Wine, the Liberation faces for Arial.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d 'Liberation Sans' /f >/dev/null 2>&1
    wineserver -w || true
  fi
  phase_done
fi

# The programs and the database the jobs get.
win_files=("$dll" "$winhost" "$exe" "$work/demo.db" "$work/demo.db.env")
jobs_dir=$work/jobs
mkdir -p "$jobs_dir"

phase "winhost.exe: every export, each report window non-modal and modal, LibExit twice, FreeLibrary"
cat >"$jobs_dir/winhost.sh" <<'JOB'
set -a; . ./demo.db.env; set +a
rc=0
wine winhost.exe "$(winepath -w "$PWD/orven_reports.dll")" "$(winepath -w "$PWD/demo.db")" 1 || rc=$?
rm -f orven_reports.dll orven-reports.exe winhost.exe demo.db demo.db.env
exit "$rc"
JOB
status=0
in_windows winhost 900 "$jobs_dir/winhost.sh" "${win_files[@]}" || status=$?
sed 's/^/    /' "$work/winhost/out.log"
if [ "$status" != 0 ] || ! grep -q '^winhost: all checks passed' "$work/winhost/out.log"; then
  fail "winhost.exe exited with $status" "$work/winhost/out.log" "$work/winhost/err.log" "$guest_run/console.log"
fi
phase_done

phase "screenshots of the four report windows and of the R08 V8 preview"
cat >"$jobs_dir/screens.sh" <<'JOB'
set -a; . ./demo.db.env; set +a
dll=$(winepath -w "$PWD/orven_reports.dll")
db=$(winepath -w "$PWD/demo.db")
# shoot WHICH NAME [--preview]: winhost holds the window open; the X screen is taken when it says so.
shoot() {
  local which=$1 name=$2 preview=${3:-} n pid rc=0 last=1
  [ -n "$preview" ] && last=2
  rm -f shot-*.ready shot-*.taken
  wine winhost.exe "$dll" "$db" 1 --show "$which" $preview >"show-$name.log" 2>&1 &
  pid=$!
  for n in $(seq 1 "$last"); do
    until [ -e "shot-$n.ready" ]; do
      if ! kill -0 "$pid" 2>/dev/null; then
        echo "winhost --show $which ended before screenshot $n"; cat "show-$name.log"; return 1
      fi
      sleep 0.3
    done
    xwd -root -silent >"$name-$n.xwd" && cp "shot-$n.ready" "$name-$n.rect"
    touch "shot-$n.taken"
  done
  wait "$pid" || rc=$?
  cat "show-$name.log"
  return "$rc"
}
status=0
shoot 0 r08v6 || status=1
shoot 1 r08v8 --preview || status=1
shoot 2 r10v6 || status=1
shoot 3 r10v11 || status=1
rm -f orven_reports.dll orven-reports.exe winhost.exe demo.db demo.db.env
exit "$status"
JOB
status=0
in_windows screens 900 "$jobs_dir/screens.sh" "${win_files[@]}" || status=$?
[ "$status" = 0 ] || fail "a window was not shown for its screenshot (exit $status)" "$work/screens/out.log" "$work/screens/err.log" "$guest_run/console.log"
shots=$work/screenshots
mkdir -p "$shots"
for xwd in "$work/screens/out"/*.xwd; do
  base=$(basename "$xwd" .xwd)
  read -r x y w h < <(tr -d '\r' <"${xwd%.xwd}.rect") # written by a Windows program: CR LF
  [ "$x" -ge 0 ] || { w=$((w + x)); x=0; }
  [ "$y" -ge 0 ] || { h=$((h + y)); y=0; }
  convert "xwd:$xwd" -crop "${w}x${h}+${x}+${y}" +repage "$shots/$base.png" ||
    fail "the screenshot $xwd could not be converted"
  echo "    $shots/$base.png (${w}x${h})"
done
phase_done

phase "the demo day's ($day) four reports to PDF with orven-reports.exe"
cat >"$jobs_dir/render.sh" <<JOB
set -a; . ./demo.db.env; set +a
db=\$(winepath -w "\$PWD/demo.db")
status=0
for report in ${reports[*]}; do
  t0=\$(date +%s.%N)
  rc=0
  wine orven-reports.exe render --db "\$db" --report "\$report" --date "$day" \\
    --out "\$(winepath -w "\$PWD/\$report.pdf")" 2>"\$report.err" || rc=\$?
  echo "\$report: exit \$rc in \$(awk -v a="\$t0" -v b="\$(date +%s.%N)" 'BEGIN{printf "%.1f", b-a}') s"
  [ "\$rc" = 0 ] || { status=1; cat "\$report.err"; }
done
rm -f orven_reports.dll orven-reports.exe winhost.exe demo.db demo.db.env
exit "\$status"
JOB
status=0
in_windows render 1800 "$jobs_dir/render.sh" "${win_files[@]}" || status=$?
sed 's/^/    /' "$work/render/out.log"
[ "$status" = 0 ] || fail "orven-reports.exe render failed (exit $status)" "$work/render/out.log" "$work/render/err.log" "$guest_run/console.log"
phase_done

phase "ODBC under Wine: odbcprobe.exe through Wine's odbc32, the 32-bit unixODBC and SQLite ODBC driver"
cat >"$jobs_dir/odbc.sh" <<'JOB'
rc=0
wine odbcprobe.exe "DRIVER={SQLite3};Database=$PWD/odbc.db" ORVEN_APP 'Segredo#2026' || rc=$?
rm -f odbcprobe.exe
exit "$rc"
JOB
status=0
in_windows odbc 600 "$jobs_dir/odbc.sh" "$odbcprobe" || status=$?
sed 's/^/    /' "$work/odbc/out.log"
if [ "$status" != 0 ] || ! grep -q '^odbcprobe: all checks passed' "$work/odbc/out.log"; then
  fail "odbcprobe.exe exited with $status" "$work/odbc/out.log" "$work/odbc/err.log"
fi
phase_done

phase "the PDFs' text (pdftotext -layout) against the Linux build's"
differing=0
for report in "${reports[@]}"; do
  win_pdf=$work/render/out/$report.pdf
  [ -s "$win_pdf" ] || fail "orven-reports.exe wrote no $report.pdf" "$work/render/out.log"
  pdftotext -layout "$work/linux/$report.pdf" "$work/linux/$report.txt"
  pdftotext -layout "$win_pdf" "$work/render/$report.txt"
  linux_pages=$(pdfinfo "$work/linux/$report.pdf" | sed -n 's/^Pages: *//p')
  win_pages=$(pdfinfo "$win_pdf" | sed -n 's/^Pages: *//p')
  if cmp -s "$work/linux/$report.txt" "$work/render/$report.txt"; then
    echo "    $report: equal ($win_pages pages)"
  else
    differing=$((differing + 1))
    diff -U0 "$work/linux/$report.txt" "$work/render/$report.txt" | grep -v '^@@\|^---\|^+++' >"$work/render/$report.diff" || true
    echo "    $report: the text differs (Linux $linux_pages pages, Windows $win_pages pages) in $(grep -c '^-' "$work/render/$report.diff") lines of Linux (-) against $(grep -c '^+' "$work/render/$report.diff") of Windows (+); the first 40 (all in $work/render/$report.diff):"
    head -40 "$work/render/$report.diff" | sed 's/^/      /'
  fi
done
phase_done

phase_report() {
  stamp "durations:"
  printf '    %s\n' "${timings[@]}"
}
if [ "$differing" != 0 ]; then
  phase_report
  echo "windows.sh: FAILED: $differing of the four PDFs' text differs from the Linux build's (differences above)" >&2
  exit 1
fi
phase_report
stamp "all Windows checks passed; screenshots in $shots"
