#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests, the benchmarks and the screenshots need.
# Packages already present are skipped; nothing is installed when all are there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6svg6 qt6-svg-dev
  qt6-connectivity-dev qt6-httpserver-dev qt6-websockets-dev
  qt6-qpa-plugins libgl-dev libxkbcommon-dev
  qcoro-qt6-dev nlohmann-json3-dev libsodium-dev libhpdf-dev libsqlite3-dev sqlite3
  fonts-dejavu-core fontconfig fonts-material-design-icons-iconfont
  xvfb xauth poppler-utils dbus-daemon clang-format
  # the fuzz run (scripts/fuzz.sh): clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # the Windows host: cross-compiled with MinGW-w64, run under Wine
  g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine wine64
  # the Windows build of the till (scripts/windows-deps.sh, scripts/windows-build.sh): Debian's sources
  # unpacked with dpkg-source, SQLite's amalgamation made with tclsh, libsodium's configure made with the
  # autotools, MinGW-w64 with POSIX threads and its zlib; windows found, screenshots taken and the
  # installer made with xdotool, ImageMagick and NSIS; the portable folder zipped; the end-to-end check's
  # sale read back with sqlite3 (above)
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev tcl autoconf automake libtool
  nsis xdotool imagemagick zip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
