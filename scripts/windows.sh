#!/usr/bin/env bash
# Builds orven_reports.dll for the plant's 32-bit Windows host on Debian, with MinGW-w64 and a static Qt
# made from Debian's own Qt source (the version the Linux build uses).
#
#   scripts/windows.sh [--test] [--rebuild-qt]
#
# The static Qt and the SQLite it links are built once into a cache folder outside the repository
# (printed below; ORVEN_WINDOWS_CACHE moves it) and reused by later runs; --rebuild-qt builds them
# again. The library, orven-reports.exe and winhost.exe go to build-windows/ (ORVEN_WINDOWS_BUILD_DIR).
# --test then runs winhost.exe under Wine on a virtual X display against a fresh demo database, and
# renders the demo day's R08 to PDF with the Windows orven-reports.exe.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; }
run_test=0
rebuild_qt=0
for arg in "$@"; do
  case "$arg" in
    --test) run_test=1 ;;
    --rebuild-qt) rebuild_qt=1 ;;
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
if [ "$run_test" = 1 ]; then
  pkgs+=(wine wine32:i386 xvfb poppler-utils)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    stamp "adding the i386 architecture for wine32"
    as_root dpkg --add-architecture i386
    as_root apt-get update -qq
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
cmake --build "$build" --parallel "$jobs" --target orven_reports_shared orven-reports winhost
dll=$build/src/library/shared/orven_reports.dll
exe=$build/apps/cli/orven-reports.exe
winhost=$build/apps/winhost/winhost.exe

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

# --- Under Wine: the foreign host, then a PDF ---------------------------------------------------------
stamp "building the Linux command line for the demo database"
"$root/scripts/build.sh" --target orven-reports >/dev/null
work=$build/wine-test
rm -rf "$work"
mkdir -p "$work"
ORVEN_ROLE_PASSWORD=${ORVEN_ROLE_PASSWORD:-} "$root/build/apps/cli/orven-reports" demo-db "$work/demo.db" --force \
  --days 2 >"$work/demo-db.txt"
if [ -z "${ORVEN_ROLE_PASSWORD:-}" ] && [ -f "$work/demo.db.env" ]; then
  set -a
  # shellcheck disable=SC1091
  . "$work/demo.db.env"
  set +a
fi
day=$(sed -n 's/^Last slaughter day: //p' "$work/demo-db.txt")

# Wine's 32-bit side is made of i386 Linux programs: a kernel (or hypervisor) without 32-bit user
# mode refuses them ("Exec format error"), and nothing Windows can run then.
wineserver32=$(dpkg -L wine32:i386 2>/dev/null | grep '/wineserver32$' | head -1 || true)
if [ -n "$wineserver32" ] && ! probe=$("$wineserver32" --version 2>&1); then
  echo "windows.sh: this machine cannot run Wine's 32-bit programs: $wineserver32 --version: $probe" >&2
  echo "windows.sh: its kernel does not execute i386 binaries. orven_reports.dll, orven-reports.exe and" >&2
  echo "winhost.exe are built in $build and the export checks passed; run --test on a Debian machine" >&2
  echo "whose kernel runs 32-bit x86 programs (CONFIG_IA32_EMULATION, not disabled by the hypervisor)." >&2
  exit 3
fi

export WINEPREFIX=$cache/wine
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" >/dev/null 2>&1 || true
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  stamp "creating the Wine prefix"
  timeout 300 wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi

winpath() { winepath -w "$1" 2>/dev/null; }
stamp "winhost.exe under Wine ($display): every export, every report window non-modal and modal"
status=0
timeout 900 wine "$winhost" "$(winpath "$dll")" "$(winpath "$work/demo.db")" 1 2>"$work/winhost.err" |
  tee "$work/winhost.txt" || status=$?
if [ "$status" != 0 ] || ! grep -q '^winhost: all checks passed' "$work/winhost.txt"; then
  tail -20 "$work/winhost.err" >&2
  echo "windows.sh: winhost failed under Wine (exit $status)" >&2
  exit 1
fi

stamp "R08 of $day to PDF with the Windows orven-reports.exe"
pdf=$work/r08v8.pdf
timeout 600 wine "$exe" render --db "$(winpath "$work/demo.db")" --report r08v8 ${day:+--date "$day"} \
  --out "$(winpath "$pdf")" 2>"$work/render.err" || { tail -20 "$work/render.err" >&2; exit 1; }
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
if [ -z "$pages" ] || [ "$pages" -lt 1 ] || ! pdftotext "$pdf" - | grep -q "Mapeamento"; then
  echo "windows.sh: the PDF written under Wine is not the chamber map" >&2
  exit 1
fi
stamp "PDF written under Wine: $pdf ($pages pages)"
stamp "all Windows checks passed"
