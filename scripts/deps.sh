#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing (the Java
# runtime and ANTLR's run-time library run the Oracle grammar check of the test run; strace kills the
# file writers at chosen system calls in the fault-injection test; Qt's ODBC driver, unixODBC and the
# SQLite ODBC driver let the ODBC test open the Oracle backend through a real driver manager).
set -euo pipefail
pkgs=(cmake g++ make qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev libgl-dev
      fonts-liberation poppler-utils clang-format qt6-translations-l10n
      python3 python3-openpyxl default-jre-headless libantlr4-runtime-java libxlsxwriter-dev pkg-config
      strace libqt6sql6-odbc unixodbc libsqliteodbc)
if [ "${ORVEN_FUZZ_DEPS:-0}" = 1 ]; then pkgs+=(clang libclang-rt-dev); fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
