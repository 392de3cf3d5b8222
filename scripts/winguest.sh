#!/usr/bin/env bash
# The emulated PC that runs the 32-bit Windows build on machines whose kernel refuses 32-bit x86
# programs: a Debian bookworm amd64 guest under qemu-system-x86_64 (software emulation), with wine32,
# Xvfb and the 32-bit ODBC pieces installed, booted from a cached image and fed jobs over a 9p share.
#
#   scripts/winguest.sh build DIR       build the image into DIR (kernel, initrd, rootfs.img, stamp)
#   scripts/winguest.sh current DIR     exit 0 when DIR holds an image built from this recipe
#   scripts/winguest.sh start DIR RUN   boot the image (never modified: snapshot) and wait until ready
#   scripts/winguest.sh job RUN NAME TIMEOUT SCRIPT [FILE...]
#                                       run SCRIPT (bash) inside the guest with the FILEs beside it;
#                                       its output, exit code and files come back in RUN/io/queue/NAME
#   scripts/winguest.sh stop RUN        power the guest off
#
# Inside the guest a job runs in a fresh folder on tmpfs holding the FILEs, with Wine's prefix ready,
# DISPLAY=:99 (an Xvfb screen of 1280x1024) and a wineserver kept up between jobs. Everything runs as
# root on the guest's own file system; the guest has no network.
# Environment: ORVEN_GUEST_SMP (2), ORVEN_GUEST_MEM (2048 MiB), ORVEN_GUEST_BOOT_TIMEOUT (900 s: the
# emulated PC boots in 10 to 30 s on a quiet machine, minutes on a busy one), ORVEN_GUEST_CALIBRATION
# (2 s). Every timeout is what a quiet machine needs, times a speed factor: the load average over the
# cores until the guest has started, then the guest's own (it times a fixed piece of work, 32 MiB of
# SHA-256, against ORVEN_GUEST_CALIBRATION; "[init] speed:" in its logs). A failed image build
# resumes at the phase that failed.
set -euo pipefail

# Debian packages of the guest, beyond the base system. wine32 runs the Windows programs; xwd takes the
# screenshots; fonts-wine gives Windows' own faces (Tahoma for the forms, Marlett for the caption
# buttons) and fonts-liberation the report faces; libodbc2 and libsqliteodbc (32-bit) let Wine's
# odbc32 reach an SQLite file through unixODBC.
guest_packages=(linux-image-amd64 wine wine32:i386 xvfb xauth x11-apps fonts-wine fonts-liberation
  libodbc2:i386 libsqliteodbc:i386)
# The versions that make a guest: a change of any of them (or of the recipe) builds a new image.
stamp_packages=(wine wine32:i386 linux-image-amd64 xvfb fonts-wine fonts-liberation libodbc2:i386 libsqliteodbc:i386)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
say() { printf '[winguest %s] %s\n' "$(date +%T)" "$*" >&2; }
die() { say "$*"; exit 1; }

# The Debian archive this machine's apt uses (one-line or deb822 sources), without the security suite.
host_mirror() {
  local u
  u=$(grep -hsE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | grep -v security |
    awk '{for(i=2;i<=NF;i++) if($i ~ /^https?:/){print $i; exit}}' | head -1)
  [ -n "$u" ] || u=$(grep -hsE '^URIs:' /etc/apt/sources.list.d/*.sources | grep -v security | awk '{print $2}' | head -1)
  echo "${u%/}"
}

# What goes into an image: its packages, its init and what is set up inside it (not the way it is
# built or run).
recipe_hash() { { echo "${guest_packages[*]}"; declare -f write_init setup_root; } | sha256sum | cut -c1-16; }

# Versions the archive offers now for the guest's main packages (amd64 names: the i386 ones are built
# from the same sources), read from this machine's apt lists.
candidate_versions() {
  local p v
  for p in wine linux-image-amd64 xvfb fonts-liberation libsqliteodbc; do
    v=$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: //p')
    printf '%s=%s ' "$p" "${v:-none}"
  done
}

host_tools() {
  local need=()
  command -v debootstrap >/dev/null || need+=(debootstrap)
  command -v qemu-system-x86_64 >/dev/null || need+=(qemu-system-x86)
  command -v mkfs.ext4 >/dev/null || need+=(e2fsprogs)
  if [ ${#need[@]} -gt 0 ]; then
    say "installing: ${need[*]}"
    as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
      --no-install-recommends "${need[@]}" >/dev/null
  fi
}

# PID 1 of the guest. Kernel command line orven.mode=provision (finish the i386 packages' set-up, make
# the Wine prefix, power off) or orven.mode=serve (Xvfb and a wineserver up, then every job folder in
# the share that has a "go" file, one after another, until "stop" appears).
write_init() {
  cat >"$1" <<'INIT'
#!/bin/bash
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root USER=root LANG=C.UTF-8 TERM=dumb
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sys /sys
mountpoint -q /dev || mount -t devtmpfs dev /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts; mount -t tmpfs shm /dev/shm
mount -t tmpfs tmp /tmp; mount -t tmpfs run /run; chmod 1777 /tmp /dev/shm
mount -o remount,rw / 2>/dev/null
hostname orven-guest
mode=$(sed -n 's/.*orven\.mode=\([a-z]*\).*/\1/p' /proc/cmdline)
up() { cut -d' ' -f1 /proc/uptime; }
echo "[init] mode=$mode uptime=$(up)s kernel=$(uname -r)"
finish() {
  cd /; sync; kill -TERM -1 2>/dev/null; sleep 0.3; kill -KILL -1 2>/dev/null; sleep 0.2; sync
  umount /io 2>/dev/null; mount -o remount,ro / || echo "[init] remount ro failed"; sync
  echo "[init] poweroff at $(up)s"; echo o >/proc/sysrq-trigger; sleep 30
}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX=/root/.wine WINEARCH=win32
# The emulated PC's speed: a fixed piece of work, timed against what it takes on a quiet 2-core machine
# (orven.calib=SECONDS on the kernel command line). Every wait in here is that many times longer (at
# least as long as on the quiet machine, at most 20 times).
calib=$(sed -n 's/.*orven\.calib=\([0-9.]*\).*/\1/p' /proc/cmdline)
t0=$(up); head -c 32M /dev/zero | sha256sum >/dev/null; t1=$(up)
factor=$(awk -v a="$t0" -v b="$t1" -v c="${calib:-2}" 'BEGIN { f = (b - a) / c; if (f < 1) f = 1; if (f > 20) f = 20; printf "%.2f", f }')
echo "[init] speed: calibration took $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }') s (quiet machine: ${calib:-2} s), factor $factor"
scaled() { awk -v t="$1" -v f="$factor" 'BEGIN { printf "%d", t * f + 0.5 }'; }
# What a usable prefix holds once Wine's first start is over: its registry with the system's keys, the
# system folder with the core libraries, drive C. wineboot's exit code alone does not say it: on a
# loaded machine it gave up waiting (53) on a prefix that was still being made.
prefix_ok() {
  local f
  for f in system.reg user.reg userdef.reg drive_c/windows/system32/ntdll.dll \
    drive_c/windows/system32/kernel32.dll drive_c/windows/system32/user32.dll; do
    [ -s "$WINEPREFIX/$f" ] || { echo "[init] the prefix has no $f yet"; return 1; }
  done
  grep -qF 'Software\\Microsoft\\Windows NT\\CurrentVersion' "$WINEPREFIX/system.reg" ||
    { echo "[init] the prefix's registry has no Windows NT\\CurrentVersion yet"; return 1; }
  [ -e "$WINEPREFIX/dosdevices/c:" ] || { echo "[init] the prefix has no drive C yet"; return 1; }
}
case "$mode" in
provision)
  dpkg --configure -a
  # Both failed with "Exec format error" in the build machine's chroot; they run here.
  /usr/lib/i386-linux-gnu/glib-2.0/glib-compile-schemas /usr/share/glib-2.0/schemas
  /usr/lib/i386-linux-gnu/glib-2.0/gio-querymodules /usr/lib/i386-linux-gnu/gio/modules
  rm -rf /root/.wine
  # Wine's first start, up to three times: a slow start (wineboot's 53, or our own bound, 124) is
  # waited out and the prefix completed by another pass; any other code with an incomplete prefix is
  # a real failure. Each pass and the wait for Wine's own processes after it are bounded.
  prefix=no
  for attempt in 1 2 3; do
    if [ "$attempt" = 1 ]; then step=-i; else step=-u; fi
    timeout -k 10 "$(scaled 600)" wineboot "$step"; rc=$?
    echo "[init] wineboot $step (attempt $attempt, bound $(scaled 600) s) rc=$rc at $(up)s"
    timeout -k 10 "$(scaled 300)" wineserver -w || echo "[init] wineserver still busy after $(scaled 300) s"
    if prefix_ok; then prefix=ok; break; fi
    case $rc in
    0 | 53 | 124 | 137) [ "$attempt" = 3 ] || echo "[init] a slow first start of Wine; another pass" ;;
    *) echo "[init] wineboot failed with rc=$rc"; break ;;
    esac
    timeout -k 5 "$(scaled 60)" wineserver -k 2>/dev/null
  done
  if [ "$prefix" = ok ]; then
    echo "[init] prefix ok after $attempt pass(es)"
  else
    echo "[init] prefix incomplete"
  fi
  # A crashing program ends with a backtrace instead of waiting for a click on a dialog; Wine draws
  # the window frames itself (there is no window manager); Arial and friends are the Liberation faces.
  reg=0
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || reg=$?
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f || reg=$?
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d 'Liberation Sans' /f || reg=$?
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /t REG_SZ /d 'Liberation Serif' /f || reg=$?
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ /d 'Liberation Mono' /f || reg=$?
  echo "[init] registry rc=$reg"
  timeout -k 10 "$(scaled 300)" wineserver -w
  if [ "$prefix" = ok ] && [ "$reg" = 0 ] && grep -q 'ShowCrashDialog' "$WINEPREFIX/user.reg"; then
    echo "[init] provision done, prefix $(du -sh /root/.wine | cut -f1)"
  else
    echo "[init] provision failed"
  fi
  finish ;;
serve)
  modprobe 9pnet_virtio; modprobe 9p; mkdir -p /io
  mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288 io /io || { echo "[init] no io share"; finish; }
  # the host scales its waits for the jobs by the same factor
  echo "$factor" >/io/speed
  Xvfb :99 -screen 0 1280x1024x24 -nolisten tcp >/io/xvfb.log 2>&1 &
  for i in $(seq 600); do [ -e /tmp/.X11-unix/X99 ] && break; sleep 0.1; done
  export DISPLAY=:99
  wineserver -p
  wine cmd.exe /c echo ready >/io/warmup.log 2>&1
  echo "$(up)" >/io/ready
  echo "[init] serving since $(up)s"
  while [ ! -e /io/stop ]; do
    for J in /io/queue/*/; do
      J=${J%/}
      [ -e "$J/go" ] && [ ! -e "$J/taken" ] || continue
      touch "$J/taken"
      t0=$(up); tmo=$(cat "$J/timeout" 2>/dev/null || echo 600)
      rm -rf /tmp/job; mkdir -p /tmp/job; cp -a "$J/in/." /tmp/job/ 2>/dev/null
      (cd /tmp/job && timeout -k 10 "$tmo" bash "$J/job.sh" >"$J/out.log" 2>"$J/err.log"); rc=$?
      mkdir -p "$J/out"; cp -a /tmp/job/. "$J/out/" 2>/dev/null
      echo "$t0 $(up)" >"$J/times"; sync; echo "$rc" >"$J/rc"; sync
      echo "[init] job $J rc=$rc"
    done
    sleep 0.2
  done
  wineserver -k; finish ;;
*)
  echo "[init] unknown mode \"$mode\""; finish ;;
esac
INIT
  chmod 755 "$1"
}

# Installs the guest's packages into the debootstrapped tree ROOT from MIRROR (the chroot's /proc,
# /sys and /dev are mounted).
setup_root() {
  local root=$1 mirror=$2
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"; chmod 755 "$root/usr/sbin/policy-rc.d"
  cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror%/debian}/debian-security bookworm-security main
EOF
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  chroot "$root" /bin/sh -ec "
    export DEBIAN_FRONTEND=noninteractive
    dpkg --add-architecture i386
    apt-get update
    apt-get install -y --no-install-recommends initramfs-tools kmod
    printf 'virtio_pci\nvirtio_blk\n9pnet_virtio\n9p\next4\n' >>/etc/initramfs-tools/modules
    sed -i 's/^MODULES=.*/MODULES=list/' /etc/initramfs-tools/initramfs.conf
    apt-get install -y --no-install-recommends ${guest_packages[*]}
    dpkg-query -W ${guest_packages[*]}
    apt-get clean
  " || return 1
  # The SQLite ODBC driver, registered for the 32-bit unixODBC under the name the tests use.
  cat >"$root/etc/odbcinst.ini" <<EOF
[SQLite3]
Description=SQLite3 ODBC Driver
Driver=/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so
Setup=/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so
UsageCount=1
EOF
}

# The calibration's time on a quiet 2-core machine (seconds); the guest divides its own by it.
calibration=${ORVEN_GUEST_CALIBRATION:-2}

# How much slower than on a quiet machine things run here now, from the load average over the cores
# (at least 1, at most 10): the waits before the guest has timed itself.
host_factor() {
  awk -v n="$(nproc)" '{ f = $1 / n; if (f < 1) f = 1; if (f > 10) f = 10; printf "%.2f\n", f }' /proc/loadavg
}
# SECONDS times FACTOR, rounded.
scaled() { awk -v t="$1" -v f="$2" 'BEGIN { printf "%d\n", t * f + 0.5 }'; }
# The larger of two factors.
larger() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b ? a : b) }'; }

qemu_base() {
  local dir=$1
  echo qemu-system-x86_64 -accel tcg,thread=multi -cpu max,-smap -smp "${ORVEN_GUEST_SMP:-2}" \
    -m "${ORVEN_GUEST_MEM:-2048}" -nographic -no-reboot -nic none \
    -kernel "$dir/vmlinuz" -initrd "$dir/initrd.img"
}

# The chroot's mounts, also when the build stops half-way.
build_root=""
unmount_all() {
  local m
  [ -n "$build_root" ] || return 0
  for m in dev/pts dev sys proc; do
    if mountpoint -q "$build_root/$m" 2>/dev/null; then umount -l "$build_root/$m"; fi
  done
  return 0
}

# The image is built in phases, each marked done in DIR/phases under the recipe and package versions
# it was made for: a failed build resumes at the phase that failed (debootstrap, the packages, or
# the disk image and its first boot, which go together since the first boot changes the image).
cmd_build() {
  local dir=$1 mirror root log t0 key pid deadline factor limit
  mirror=${ORVEN_GUEST_MIRROR:-$(host_mirror)}
  [ -n "$mirror" ] || die "no Debian archive in this machine's apt sources; set ORVEN_GUEST_MIRROR"
  host_tools
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  root=$dir/rootfs
  build_root=$root
  log=$dir/build.log
  trap unmount_all EXIT
  unmount_all
  key="recipe $(recipe_hash) candidates $(candidate_versions)"
  if [ -f "$dir/phases" ] && [ "$(head -1 "$dir/phases")" = "$key" ]; then
    say "resuming the image build; done before: $(tail -n +2 "$dir/phases" | tr '\n' ' ')"
    echo "--- resumed $(date -u +%FT%TZ)" >>"$log"
  else
    rm -rf "$root" "$dir/stamp" "$dir"/*.new
    echo "$key" >"$dir/phases"
    : >"$log"
  fi
  rm -f "$dir/stamp"
  t0=$(date +%s)
  if ! phase_done debootstrap "$dir"; then
    rm -rf "$root" # a debootstrap stopped half-way starts again
    say "debootstrap of bookworm amd64 from $mirror (log: $log)"
    as_root debootstrap --variant=minbase --arch=amd64 bookworm "$root" "$mirror" >>"$log" 2>&1 ||
      die "debootstrap failed; see $log (the next build starts it again)"
    echo debootstrap >>"$dir/phases"
  fi
  if ! phase_done packages "$dir"; then
    say "installing the guest's packages: ${guest_packages[*]}"
    mount -t proc proc "$root/proc"; mount -t sysfs sys "$root/sys"
    mount --bind /dev "$root/dev"; mount --bind /dev/pts "$root/dev/pts"
    setup_root "$root" "$mirror" >>"$log" 2>&1 ||
      die "installing the guest's packages failed; see $log (the next build resumes here)"
    {
      echo "recipe $(recipe_hash)"
      echo "candidates $(candidate_versions)"
      # shellcheck disable=SC2016 # dpkg-query's own format
      chroot "$root" dpkg-query -W -f='${binary:Package} ${Version}\n' "${stamp_packages[@]}"
    } >"$dir/stamp.new"
    rm -f "$root/usr/sbin/policy-rc.d"
    rm -rf "$root"/var/lib/apt/lists/*
    echo orven-guest >"$root/etc/hostname"
    unmount_all
    echo packages >>"$dir/phases"
  else
    say "debootstrap and the packages are done; making the disk image again"
  fi
  write_init "$root/usr/sbin/orven-init"
  say "making the disk image"
  rm -f "$dir"/*.img.new "$dir"/vmlinuz.new
  cp -L "$root/vmlinuz" "$dir/vmlinuz.new"
  cp -L "$root/initrd.img" "$dir/initrd.img.new"
  truncate -s 4G "$dir/rootfs.img.new"
  mkfs.ext4 -q -F -L orven-guest -d "$root" "$dir/rootfs.img.new" >>"$log" 2>&1 || die "mkfs.ext4 failed; see $log"
  # The first boot: until the guest has timed itself, the wait scales with this machine's load; then
  # with the guest's own factor (the same that bounds its waits inside).
  factor=$(host_factor)
  limit=$(scaled "${ORVEN_GUEST_BOOT_TIMEOUT:-900}" "$factor")
  say "first boot: package set-up that needs 32-bit programs, the Wine prefix (load factor $factor: $limit s to start)"
  # shellcheck disable=SC2046
  $(qemu_base "$dir" | sed 's#/vmlinuz#/vmlinuz.new#; s#/initrd.img#/initrd.img.new#') \
    -append "root=/dev/vda rw console=ttyS0 init=/usr/sbin/orven-init orven.mode=provision orven.calib=$calibration panic=-1 quiet" \
    -drive "file=$dir/rootfs.img.new,if=virtio,format=raw,cache=unsafe" </dev/null >"$dir/provision.log" 2>&1 &
  pid=$!
  deadline=$(($(date +%s) + limit))
  local measured=""
  while kill -0 "$pid" 2>/dev/null; do
    if [ -z "$measured" ]; then
      measured=$(sed -n 's/^\[init\] speed: .*factor \([0-9.]*\).*/\1/p' "$dir/provision.log" | head -1)
      if [ -n "$measured" ]; then
        # three passes of wineboot and their waits, the package set-up and the registry, scaled
        limit=$(scaled 3600 "$(larger "$measured" 1)")
        deadline=$(($(date +%s) + limit))
        say "the guest timed itself: factor $measured; provisioning may take up to $limit s"
      fi
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
      kill "$pid" 2>/dev/null || true
      say "the guest's first boot ran out of time ($limit s)"
      break
    fi
    sleep 1
  done
  wait "$pid" 2>/dev/null || true
  if ! grep -q '^\[init\] prefix ok' "$dir/provision.log" || ! grep -q '^\[init\] provision done' "$dir/provision.log"; then
    tail -30 "$dir/provision.log" >&2
    die "the guest's first boot failed; see $dir/provision.log (the next build resumes at the disk image)"
  fi
  e2fsck -fn "$dir/rootfs.img.new" >>"$log" 2>&1 || die "the image's file system is damaged; see $log"
  mv "$dir/vmlinuz.new" "$dir/vmlinuz"
  mv "$dir/initrd.img.new" "$dir/initrd.img"
  mv "$dir/rootfs.img.new" "$dir/rootfs.img"
  rm -rf "$root"
  mv "$dir/stamp.new" "$dir/stamp"
  rm -f "$dir/phases"
  say "guest image ready in $(($(date +%s) - t0)) s: $dir ($(du -h "$dir/rootfs.img" | cut -f1) used)"
  sed 's/^/    /' "$dir/stamp" >&2
}

# Whether PHASE of the image build in DIR is done.
phase_done() { tail -n +2 "$2/phases" 2>/dev/null | grep -qx "$1"; }

cmd_current() {
  local dir=$1
  [ -f "$dir/stamp" ] && [ -f "$dir/rootfs.img" ] && [ -f "$dir/vmlinuz" ] && [ -f "$dir/initrd.img" ] || return 1
  [ "$(sed -n 's/^recipe //p' "$dir/stamp")" = "$(recipe_hash)" ] || return 1
  [ "$(sed -n 's/^candidates //p' "$dir/stamp")" = "$(candidate_versions)" ] || return 1
}

cmd_start() {
  local dir=$1 run=$2 base limit pid deadline started factor measured=""
  base=${ORVEN_GUEST_BOOT_TIMEOUT:-900}
  factor=$(host_factor)
  limit=$(scaled "$base" "$factor")
  rm -rf "$run"
  mkdir -p "$run/io/queue"
  # shellcheck disable=SC2046
  setsid $(qemu_base "$dir") \
    -append "root=/dev/vda ro console=ttyS0 init=/usr/sbin/orven-init orven.mode=serve orven.calib=$calibration panic=-1 quiet" \
    -drive "file=$dir/rootfs.img,if=virtio,format=raw,snapshot=on,cache=unsafe" \
    -virtfs "local,path=$run/io,mount_tag=io,security_model=none,id=io" \
    </dev/null >"$run/console.log" 2>&1 &
  pid=$!
  echo "$pid" >"$run/qemu.pid"
  started=$(date +%s)
  deadline=$((started + limit))
  say "booting (load factor $factor: $limit s to be ready)"
  while [ "$(date +%s)" -lt "$deadline" ]; do
    if [ -e "$run/io/ready" ]; then
      say "ready after $(($(date +%s) - started)) s; the guest's speed factor is $(cat "$run/io/speed" 2>/dev/null || echo 1)"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || { tail -20 "$run/console.log" >&2; die "the guest stopped while booting"; }
    if [ -s "$run/io/speed" ] && [ -z "$measured" ]; then
      # the guest has timed itself: Xvfb and Wine's start are still to come, at its speed
      measured=$(cat "$run/io/speed")
      limit=$(scaled "$base" "$(larger "$measured" "$factor")")
      deadline=$((started + limit))
    fi
    sleep 0.2
  done
  tail -20 "$run/console.log" >&2
  kill "$pid" 2>/dev/null || true
  die "the guest was not ready after $limit s"
}

cmd_job() {
  local run=$1 name=$2 limit=$3 script=$4 J pid deadline factor
  shift 4
  # TIMEOUT is what the job may take on a quiet machine; the guest's speed factor scales it.
  factor=$(cat "$run/io/speed" 2>/dev/null || echo 1)
  limit=$(scaled "$limit" "$factor")
  J=$run/io/queue/$name
  rm -rf "$J"
  mkdir -p "$J/in"
  cp "$script" "$J/job.sh"
  for f in "$@"; do cp -a "$f" "$J/in/"; done
  echo "$limit" >"$J/timeout"
  touch "$J/go"
  pid=$(cat "$run/qemu.pid")
  deadline=$(($(date +%s) + limit + $(scaled 60 "$factor")))
  while [ ! -s "$J/rc" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      tail -20 "$run/console.log" >&2
      say "the guest stopped during job $name"
      return 125
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
      say "job $name gave no answer within $limit s"
      return 124
    fi
    sleep 0.2
  done
  return "$(cat "$J/rc")"
}

cmd_stop() {
  local run=$1 pid i
  [ -f "$run/qemu.pid" ] || return 0
  pid=$(cat "$run/qemu.pid")
  touch "$run/io/stop"
  for ((i = 0; i < 150; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  rm -f "$run/qemu.pid"
}

case "${1:-}" in
  build) [ $# -eq 2 ] || die "usage: winguest.sh build DIR"; cmd_build "$2" ;;
  current) [ $# -eq 2 ] || die "usage: winguest.sh current DIR"; cmd_current "$2" ;;
  start) [ $# -eq 3 ] || die "usage: winguest.sh start DIR RUN"; cmd_start "$2" "$3" ;;
  job) [ $# -ge 5 ] || die "usage: winguest.sh job RUN NAME TIMEOUT SCRIPT [FILE...]"; shift; cmd_job "$@" ;;
  stop) [ $# -eq 2 ] || die "usage: winguest.sh stop RUN"; cmd_stop "$2" ;;
  *) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
