#!/usr/bin/env bash
# The Windows libraries of the till, cross-built with MinGW-w64 (POSIX threads) from Debian bookworm's own
# source packages: Qt 6 (qt6-base; qt6-svg when the archive serves it), SQLite, libsodium, libharu, QCoro.
#
#   scripts/windows-deps.sh               build them once, print the prefix (bin lib include plugins)
#   scripts/windows-deps.sh --toolchain   the same, but print the toolchain file for CMake
#
# scripts/windows-build.sh builds against them (and checks them with a small Qt program under Wine).
#
# The sources come through a private apt configuration (its own sources list, state and cache folders),
# so the system's apt setup stays as it is. The result lands in a cache folder named after the sha256 of
# this script: ${SELVANE_WINDOWS_DEPS_CACHE:-~/.cache/selvane/windows-deps}/<hash>/ with prefix/ and
# toolchain.cmake. With the cache present the script ends at once. Sources and objects are built in
# ${SELVANE_WINDOWS_DEPS_WORK:-<cache>/work}, kept between runs: a run after a failure or after a change
# of this script goes on from the objects there.
# Every compile runs at low priority on ${SELVANE_WINDOWS_DEPS_JOBS:-2} jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
self="$root/scripts/windows-deps.sh"

cache_root="${SELVANE_WINDOWS_DEPS_CACHE:-$HOME/.cache/selvane/windows-deps}"
key="$(sha256sum "$self" | cut -c1-16)"
out="$cache_root/$key"
prefix="$out/prefix"
toolchain="$out/toolchain.cmake"
work="${SELVANE_WINDOWS_DEPS_WORK:-$cache_root/work}"
build="$work/build"
jobs="${SELVANE_WINDOWS_DEPS_JOBS:-2}"
triple=x86_64-w64-mingw32
host_multiarch=x86_64-linux-gnu

log() { echo "windows-deps: $*" >&2; }
die() { log "$*"; exit 1; }
quiet() { # runs a command with its output in $work/logs/<name>.log, shown when it fails
  local name="$1"
  shift
  if ! "$@" >"$work/logs/$name.log" 2>&1; then
    tail -n 40 "$work/logs/$name.log" >&2
    die "$name failed (full log: $work/logs/$name.log)"
  fi
}
low() { nice -n 15 "$@"; }

need_tools() {
  local t
  for t in $triple-gcc-posix $triple-g++-posix $triple-windres apt-get dpkg-source cmake ninja tclsh make autoreconf libtoolize patch; do
    command -v "$t" >/dev/null || die "$t is missing (scripts/install-deps.sh installs it)"
  done
  [ -f /usr/$triple/lib/libz.dll.a ] || die "libz-mingw-w64-dev is missing (scripts/install-deps.sh)"
  [ -d /usr/include/nlohmann ] || die "nlohmann-json3-dev is missing (scripts/install-deps.sh)"
  [ -f /usr/lib/$host_multiarch/cmake/Qt6/Qt6Config.cmake ] || die "the host Qt (qt6-base-dev) is missing"
}

# --- the toolchain file, for whoever builds against the prefix, and a copy for the stages: CMake keeps
# the path of the toolchain file that a build folder was first configured with, so the stages' copy has
# one path for every version of this script ---
write_toolchain() {
  mkdir -p "$out" "$work"
  cat >"$toolchain" <<EOF
# 64-bit Windows with Debian's MinGW-w64 (POSIX threads), against the libraries in the prefix beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH "$prefix" /usr/$triple)
set(CMAKE_PREFIX_PATH "$prefix")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config (libsodium) reads the prefix's files only.
set(ENV{PKG_CONFIG_LIBDIR} "$prefix/lib/pkgconfig")
# Qt's code generators (moc, rcc, uic) come from the Debian Qt of this machine.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/$host_multiarch/cmake)
EOF
  cp "$toolchain" "$work/toolchain.cmake"
}

# --- sources: apt-get source through a private configuration ---
apt_private() {
  local a="$work/apt"
  mkdir -p "$a/etc" "$a/state/lists/partial" "$a/cache/archives/partial"
  # bookworm is the source of every package; trixie only stands in where bookworm's cannot be downloaded.
  local suite
  for suite in bookworm trixie; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main"
  done >"$a/etc/sources.list"
  apt-get -o Dir::Etc::sourcelist="$a/etc/sources.list" -o Dir::Etc::sourceparts=- \
    -o Dir::State="$a/state" -o Dir::Cache="$a/cache" -o Dir::State::status=/var/lib/dpkg/status \
    -o APT::Sandbox::User="$(id -un)" -o Debug::NoLocking=1 "$@"
}

# fetch PACKAGE [SUITE]: downloads the source package of SUITE (bookworm unless named) into $work/src,
# once. The archive may lack a package's Debian part; with the upstream tarball there, that is enough.
fetch() {
  local pkg="$1" suite="${2:-bookworm}"
  [ -f "$work/src/.$pkg.fetched" ] && return 0
  mkdir -p "$work/src"
  if ! (cd "$work/src" && apt_private source --download-only "$pkg/$suite") >"$work/logs/fetch-$pkg.log" 2>&1; then
    compgen -G "$work/src/${pkg}_*.orig.tar.*" >/dev/null || return 1
    log "$pkg: only the upstream part of the $suite source package could be downloaded"
  fi
  touch "$work/src/.$pkg.fetched"
}

# unpack PACKAGE DIR: the source tree with Debian's patches applied (dpkg-source, or by hand from the
# Debian tarball when the archive does not serve the .dsc); the upstream tarball as it is when the Debian
# part is missing too.
unpack() {
  local pkg="$1" dir="$2" dsc orig debian patch
  [ -f "$dir/.unpacked" ] && return 0
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  dsc="$(compgen -G "$work/src/${pkg}_*.dsc" | head -1 || true)"
  if [ -z "$dsc" ] || ! dpkg-source --no-check -x "$dsc" "$dir" >"$work/logs/unpack-$pkg.log" 2>&1; then
    orig="$(compgen -G "$work/src/${pkg}_*.orig.tar.*" | head -1)"
    rm -rf "$dir"
    mkdir -p "$dir"
    tar -xf "$orig" -C "$dir" --strip-components=1
    debian="$(compgen -G "$work/src/${pkg}_*.debian.tar.*" | head -1 || true)"
    if [ -n "$debian" ]; then
      tar -xf "$debian" -C "$dir"
      if [ -f "$dir/debian/patches/series" ]; then
        for patch in $(sed 's/#.*//' "$dir/debian/patches/series"); do
          patch -d "$dir" -p1 --quiet <"$dir/debian/patches/$patch" || die "$pkg: $patch does not apply"
        done
      fi
      log "$pkg: $(basename "$orig") with the patches of $(basename "$debian")"
    else
      log "$pkg: Debian's part cannot be downloaded, building the upstream source $(basename "$orig")"
    fi
  fi
  touch "$dir/.unpacked"
}

stage_done() { [ -f "$work/stamps/$key/$1" ]; }
# stage_mark STAGE [PACKAGE]: the stage is done; its stamp holds the source package and version it built.
stage_mark() {
  local dsc version=""
  if [ -n "${2:-}" ]; then
    dsc="$(compgen -G "$work/src/${2}_*.dsc" | head -1 || true)"
    if [ -n "$dsc" ]; then
      version="$(basename "$dsc" .dsc)"
    else
      version="$(basename "$(compgen -G "$work/src/${2}_*.debian.tar.*" | head -1 ||
        compgen -G "$work/src/${2}_*.orig.tar.*" | head -1)")"
      version="${version%.debian.tar.*}"
    fi
    version="${version/_/ }"
  fi
  echo "$version" >"$work/stamps/$key/$1"
}

cmake_cross() { # cmake_cross NAME SOURCE BUILD ARGS...: configure, build and install one CMake project
  local name="$1" src="$2" bld="$3"
  shift 3
  # The build folder stays between runs: an interrupted build, or one whose settings changed, goes on
  # from the objects it has (Ninja rebuilds what the new settings touch).
  local settings="$prefix $*"
  if [ "$(cat "$bld/.configured" 2>/dev/null)" != "$settings" ]; then
    quiet "$name-configure" cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    echo "$settings" >"$bld/.configured"
  fi
  quiet "$name-build" low ninja -C "$bld" -j"$jobs"
  quiet "$name-install" ninja -C "$bld" install
}

# --- SQLite: the amalgamation made on this machine, compiled into sqlite3.dll ---
build_sqlite() {
  stage_done sqlite && return 0
  fetch sqlite3 || die "cannot download the sqlite3 source (log: $work/logs/fetch-sqlite3.log)"
  local s="$build/sqlite3"
  unpack sqlite3 "$s"
  mkdir -p "$s/amalgamation"
  (cd "$s/amalgamation" && quiet sqlite-configure ../configure --disable-tcl &&
    quiet sqlite-amalgamation low make -j"$jobs" sqlite3.c)
  local flags=(-O2 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS
    -DSQLITE_ENABLE_FTS4 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_JSON1 -DSQLITE_ENABLE_RTREE
    -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_SECURE_DELETE
    -DSQLITE_ENABLE_MATH_FUNCTIONS -DSQLITE_THREADSAFE=1 "-DSQLITE_API=__declspec(dllexport)")
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include" "$prefix/lib/pkgconfig"
  quiet sqlite-compile low $triple-gcc-posix "${flags[@]}" -shared -o "$prefix/bin/sqlite3.dll" \
    "$s/amalgamation/sqlite3.c" -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a" -static-libgcc
  cp "$s/amalgamation/sqlite3.h" "$s/amalgamation/sqlite3ext.h" "$prefix/include/"
  stage_mark sqlite sqlite3
}

# --- Qt 6 base ---
build_qtbase() {
  stage_done qtbase && return 0
  fetch qt6-base || die "cannot download the qt6-base source (log: $work/logs/fetch-qt6-base.log)"
  local s="$build/qt6-base" b="$build/qt6-base-build"
  unpack qt6-base "$s"
  # What the till uses: Core, Gui, Widgets, Network, Sql (SQLite), PrintSupport, Test, the Windows
  # platform plugin and the image formats; Debian's source has no Wintab (so no tablet events) and no
  # bundled SQLite. The Windows platform plugin of this version needs OpenGL.
  cmake_cross qtbase "$s" "$b" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$host_multiarch/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF -DFEATURE_pkg_config=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_sql=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON -DFEATURE_sql_odbc=OFF \
    -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF \
    -DFEATURE_sql_db2=OFF -DFEATURE_sql_mimer=OFF \
    -DFEATURE_printsupport=ON -DFEATURE_testlib=ON -DFEATURE_opengl=ON \
    -DFEATURE_png=ON -DFEATURE_system_png=OFF -DFEATURE_jpeg=ON -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_doubleconversion=OFF -DFEATURE_icu=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_zstd=OFF -DFEATURE_brotli=OFF \
    -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a"
  stage_mark qtbase qt6-base
}

# --- Qt SVG (the image-format plugin for SVG logos); left out when the archive does not serve it ---
build_qtsvg() {
  stage_done qtsvg && return 0
  if ! fetch qt6-svg; then
    log "qt6-svg: the source package cannot be downloaded, the prefix has no Qt SVG" \
      "($(grep -m1 -o '404.*' "$work/logs/fetch-qt6-svg.log" || echo 'see the log'))"
    stage_mark qtsvg
    return 0
  fi
  local s="$build/qt6-svg"
  unpack qt6-svg "$s"
  cmake_cross qtsvg "$s" "$build/qt6-svg-build" -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  stage_mark qtsvg qt6-svg
}

# --- libsodium ---
build_sodium() {
  stage_done sodium && return 0
  fetch libsodium || die "cannot download the libsodium source"
  local s="$build/libsodium"
  unpack libsodium "$s"
  # Debian's tarball is the tagged source: its build system is generated first, as dh_autoreconf does.
  if [ ! -x "$s/configure" ]; then
    (cd "$s" && quiet sodium-autoreconf autoreconf -fi)
  fi
  (cd "$s" && quiet sodium-configure ./configure --host=$triple --prefix="$prefix" \
    CC=$triple-gcc-posix --disable-static --enable-shared --disable-dependency-tracking \
    LDFLAGS=-static-libgcc &&
    quiet sodium-build low make -j"$jobs" && quiet sodium-install make install)
  stage_mark sodium libsodium
}

# --- libharu (zlib from libz-mingw-w64-dev; receipts hold no images, so no libpng) ---
build_haru() {
  stage_done haru && return 0
  fetch libharu || die "cannot download the libharu source"
  local s="$build/libharu"
  unpack libharu "$s"
  cmake_cross haru "$s" "$build/libharu-build" -DLIBHPDF_STATIC=NO -DLIBHPDF_SHARED=YES \
    -DLIBHPDF_EXAMPLES=NO -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_SHARED_LINKER_FLAGS=-static-libgcc
  stage_mark haru libharu
}

# --- QCoro: its Core and Network libraries, static: its DLLs would not export the awaiter classes that
# the templates in its headers use ---
build_qcoro() {
  stage_done qcoro && return 0
  # bookworm's qcoro (0.8.0) cannot be downloaded from the archive as it is served here: trixie's then.
  if ! fetch qcoro; then
    log "qcoro: bookworm's source cannot be downloaded, taking trixie's"
    rm -f "$work"/src/qcoro_*
    fetch qcoro trixie || die "cannot download the qcoro source"
  fi
  local s="$build/qcoro"
  unpack qcoro "$s"
  cmake_cross qcoro "$s" "$build/qcoro-build" -DUSE_QT_VERSION=6 -DBUILD_TESTING=OFF \
    -DQCORO_BUILD_EXAMPLES=OFF -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QTWEBSOCKETS=OFF \
    -DQCORO_WITH_QTQUICK=OFF -DQCORO_WITH_QML=OFF -DQCORO_WITH_QTTEST=OFF -DQCORO_WITH_QTNETWORK=ON \
    -DBUILD_SHARED_LIBS=OFF
  stage_mark qcoro qcoro
}

# --- nlohmann-json: headers only, so the Debian package's headers and CMake files serve; copied into the
# prefix, as the host's include folder must stay out of a Windows build ---
build_json() {
  stage_done json && return 0
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  echo "nlohmann-json3-dev $(dpkg-query -W -f='${Version}' nlohmann-json3-dev) (headers)" >"$work/stamps/$key/json"
}

build_all() {
  need_tools
  local started=$SECONDS
  mkdir -p "$work/logs" "$work/stamps/$key"
  write_toolchain
  if [ ! -f "$work/stamps/apt-$key" ]; then
    quiet apt-update apt_private update
    touch "$work/stamps/apt-$key"
  fi
  log "building into $prefix"
  local step
  for step in sqlite qtbase qtsvg sodium haru qcoro json; do
    local t=$SECONDS
    "build_$step"
    log "$step ready ($((SECONDS - t)) s)"
  done
  for step in sqlite qtbase qtsvg sodium haru qcoro json; do
    cat "$work/stamps/$key/$step"
  done | sed '/^$/d' >"$out/versions.txt"
  touch "$out/.complete"
  log "done in $((SECONDS - started)) s: $(tr '\n' ',' <"$out/versions.txt")"
}

ensure() {
  if [ ! -f "$out/.complete" ]; then
    build_all
  fi
}

case "${1:-}" in
  "")
    ensure
    echo "$prefix"
    ;;
  --toolchain)
    ensure
    echo "$toolchain"
    ;;
  *) die "usage: $0 [--toolchain]" ;;
esac
