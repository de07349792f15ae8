#!/usr/bin/env bash
# The till for Windows: cross-builds with MinGW-w64 against the libraries of scripts/windows-deps.sh and
# runs the result under Wine on a virtual display.
#
#   scripts/windows-build.sh smoke DIR   a small Qt Widgets program (tests/windows/qt_smoke) built into
#                                         DIR and shown under Wine: checks the libraries themselves
#   scripts/windows-build.sh build DIR   the project into DIR/build (CMake, Ninja) and DIR/halvora:
#                                         halvora.exe with the Qt engine, data\app.dll, the DLLs and plugins
#   scripts/windows-build.sh wine DIR    starts DIR/halvora/halvora.exe and waits for the window "halvora"
#   scripts/windows-build.sh test DIR    the project with its tests into DIR/build-tests, then the tests
#                                         through CTest under Wine (a private prefix, DIR/wineprefix-tests),
#                                         offscreen; prints the tests left out on Windows and why
#
# The Wine runs print how long the window took to show and leave a screenshot (DIR/*.png). The Windows
# build has no Bluetooth printer (every thermal-printer call fails there) and no D-Bus; the tests, tools
# and benchmarks are Linux builds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
self="$root/scripts/windows-build.sh"
triple=x86_64-w64-mingw32
jobs="${SELVANE_WINDOWS_JOBS:-2}"

log() { echo "windows-build: $*" >&2; }
die() { log "$*"; exit 1; }
usage() { die "usage: $0 smoke|build|wine|test DIR"; }
[ $# -eq 2 ] || { [ "${1:-}" = __wine_window ] && [ $# -eq 5 ]; } || usage
command="$1"
dir="$(mkdir -p "$2" && cd "$2" && pwd)"

# The prefix and toolchain of scripts/windows-deps.sh (which builds them the first time).
deps() {
  prefix="$("$root/scripts/windows-deps.sh")"
  toolchain="$("$root/scripts/windows-deps.sh" --toolchain)"
}

# configure_and_build SOURCE BUILD TARGET...
configure_and_build() {
  local src="$1" bld="$2"
  shift 2
  # A build folder made against another version of the libraries starts anew (CMake keeps the toolchain
  # file it was first configured with); ccache keeps that cheap.
  if [ -f "$bld/CMakeCache.txt" ] &&
    ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$bld/CMakeCache.txt"; then
    rm -rf "$bld"
  fi
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    "${launcher[@]}" >"$bld.configure.log" 2>&1 || { tail -40 "$bld.configure.log" >&2; exit 1; }
  nice -n 15 cmake --build "$bld" -j"$jobs" --target "$@"
}

# deploy DIR: puts beside the programs and DLLs in DIR the Qt plugins the till uses and every DLL of the
# prefix and of the MinGW runtime that they load, found by walking their import tables.
deploy() {
  local d="$1" f name dll folder
  local plugins=(platforms/qwindows.dll sqldrivers/qsqlite.dll)
  for f in "$prefix"/plugins/imageformats/*.dll "$prefix"/plugins/styles/*.dll; do
    [ -f "$f" ] && plugins+=("${f#"$prefix/plugins/"}")
  done
  for f in "${plugins[@]}"; do
    mkdir -p "$d/$(dirname "$f")"
    cp "$prefix/plugins/$f" "$d/$f"
  done
  local folders=("$prefix/bin" "$(dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)")"
    "/usr/$triple/lib")
  local -A seen=()
  local queue=()
  while IFS= read -r -d '' f; do queue+=("$f"); done < <(find "$d" \( -iname '*.exe' -o -iname '*.dll' \) -print0)
  while [ ${#queue[@]} -gt 0 ]; do
    f="${queue[0]}"
    queue=("${queue[@]:1}")
    for name in $($triple-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p' | tr -d '\r'); do
      [ -n "${seen[${name,,}]:-}" ] && continue
      seen[${name,,}]=1
      dll=""
      for folder in "${folders[@]}"; do
        [ -f "$folder/$name" ] && { dll="$folder/$name"; break; }
      done
      [ -n "$dll" ] || continue # a DLL of Windows itself
      [ -f "$d/$name" ] || cp "$dll" "$d/$name"
      queue+=("$d/$name")
    done
  done
}

# wine_window PROGRAM TITLE PNG: runs PROGRAM (inside a virtual display), waits for its visible window
# TITLE, prints the time from start to visible window, takes a screenshot and closes the window.
wine_window() {
  local program="$1" title="$2" png="$3"
  export WINEPREFIX="$dir/wineprefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  local t=$SECONDS
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  log "Wine prefix ready in $((SECONDS - t)) s"
  local start end win="" pid rc=0 base="${png%.png}"
  start=$(date +%s%N)
  (cd "$(dirname "$program")" && wine "$program" >"$base.out" 2>"$base.err") &
  pid=$!
  for _ in $(seq 1 1800); do
    win="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)" || true
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  end=$(date +%s%N)
  [ -n "$win" ] || die "no visible window '$title'; standard error: $(tr -d '\r' <"$base.err" | tail -20)"
  log "window '$title' visible $(((end - start) / 1000000)) ms after start"
  sleep 3 # painted and, for the till, the sign-in screen's first read of the store profile done
  import -window root "$png"
  local colours
  colours="$(convert "$png" -format '%k' info:)"
  log "screenshot $png: $colours colours"
  [ "$colours" -gt 4 ] || die "the screenshot is blank"
  # Closed as a user closes it: taskkill without /f sends WM_CLOSE to the program's windows.
  timeout 60 wine taskkill /im "$(basename "$program")" >/dev/null 2>&1 || true
  timeout 60 tail --pid="$pid" -f /dev/null || { wineserver -k; die "'$title' did not end after WM_CLOSE"; }
  wait "$pid" || rc=$?
  log "closed with exit code $rc; standard output: $(tr -d '\r' <"$base.out" | tail -5 | tr '\n' ' ')"
}

need_wine() {
  local t
  for t in wine xvfb-run xdotool import convert; do
    command -v "$t" >/dev/null || die "$t is missing (scripts/install-deps.sh installs it)"
  done
}

smoke() {
  need_wine
  deps
  configure_and_build "$root/tests/windows/qt_smoke" "$dir/build" qt_smoke
  rm -rf "$dir/app"
  mkdir -p "$dir/app"
  cp "$dir/build/qt_smoke.exe" "$dir/app/"
  deploy "$dir/app"
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$self" __wine_window "$dir" \
    "$dir/app/qt_smoke.exe" "Selvane Windows check" "$dir/qt_smoke.png"
}

build() {
  local started=$SECONDS
  deps
  configure_and_build "$root" "$dir/build" halvora selvane_printing app close_window
  local out="$dir/build/bin" f
  for f in halvora.exe selvane_engine.dll selvane_core.dll selvane_printing.dll data/app.dll; do
    [ -f "$out/$f" ] || die "$f was not built"
  done
  rm -rf "$dir/halvora"
  mkdir -p "$dir/halvora/data"
  cp "$out"/*.exe "$out"/*.dll "$dir/halvora/"
  cp "$out/data/app.dll" "$dir/halvora/data/"
  deploy "$dir/halvora"
  log "built $dir/halvora/halvora.exe in $((SECONDS - started)) s"
}

# windows_tests: the project with SELVANE_WINDOWS_TESTS into DIR/build-tests, then CTest runs each test
# program through Wine (CMAKE_CROSSCOMPILING_EMULATOR, DIR/wine-test-run.sh) in the private prefix
# DIR/wineprefix-tests, on the offscreen platform, one test at a time: on Windows the tests of a prefix
# share one per-user data folder. The fake store server runs inside the test programs on 127.0.0.1.
windows_tests() {
  local started=$SECONDS bld="$dir/build-tests" runner="$dir/wine-test-run.sh" rc=0
  command -v wine >/dev/null || die "wine is missing (scripts/install-deps.sh installs it)"
  deps
  [ -f "$prefix/plugins/platforms/qoffscreen.dll" ] || die "the Windows Qt in $prefix has no offscreen platform"
  local runtime folder winepath=""
  runtime="$(dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)")"
  # Windows paths of the folders whose DLLs the tests load: ours, the application library's, Qt's and the
  # other libraries', the MinGW runtime's.
  for folder in "$bld/bin" "$bld/bin/data" "$prefix/bin" "$runtime" "/usr/$triple/lib"; do
    winepath+="${winepath:+;}Z:${folder//\//\\}"
  done
  {
    echo '#!/bin/sh'
    echo '# Runs a Windows test program under Wine for CTest (written by scripts/windows-build.sh test).'
    echo "export WINEPREFIX='$dir/wineprefix-tests' WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='"
    echo "export WINEPATH='$winepath' QT_PLUGIN_PATH='Z:${prefix//\//\\}\\plugins'"
    echo 'exec wine "$@"'
  } >"$runner"
  chmod +x "$runner"
  if [ -f "$bld/CMakeCache.txt" ] &&
    ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$bld/CMakeCache.txt"; then
    rm -rf "$bld"
  fi
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    "${launcher[@]}" -DSELVANE_WINDOWS_TESTS=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$runner" \
    >"$bld.configure.log" 2>&1 || { tail -40 "$bld.configure.log" >&2; exit 1; }
  nice -n 15 cmake --build "$bld" -j"$jobs"
  log "built the project and its tests in $((SECONDS - started)) s"

  local t=$SECONDS
  "$runner" wineboot -i >/dev/null 2>&1 || true
  # Wine does not hand QT_* variables of the Linux environment to Windows programs: the prefix's own
  # environment (HKCU\Environment) gives them the offscreen platform and the Qt plugins.
  "$runner" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
  "$runner" reg add 'HKCU\Environment' /v QT_PLUGIN_PATH /d "Z:${prefix//\//\\}\\plugins" /f >/dev/null 2>&1
  WINEPREFIX="$dir/wineprefix-tests" wineserver -w
  log "Wine prefix ready in $((SECONDS - t)) s"
  # The per-user folders that tests leave in the prefix (the till's data folder, that of the tests in
  # QStandardPaths' test mode, those of the fuzz programs): each run starts without them.
  rm -rf "$dir/wineprefix-tests/drive_c/users/"*/AppData/Roaming/{Selvane,qttest,test_*}
  t=$SECONDS
  # SELVANE_CTEST_ARGS: further ctest arguments, e.g. "-R test_cart" (split at spaces).
  # shellcheck disable=SC2086
  (cd "$bld" && ctest --output-on-failure --timeout 900 ${SELVANE_CTEST_ARGS:-}) || rc=$?
  log "tests under Wine took $((SECONDS - t)) s"
  log "left out on Windows (tests/windows/not-run-on-windows.txt):"
  grep -v '^#' "$root/tests/windows/not-run-on-windows.txt" >&2
  WINEPREFIX="$dir/wineprefix-tests" wineserver -k >/dev/null 2>&1 || true
  return "$rc"
}

case "$command" in
  smoke) smoke ;;
  build) build ;;
  wine)
    need_wine
    [ -f "$dir/halvora/halvora.exe" ] || die "build $dir first"
    # A first start creates the database, which needs the seed settings.
    export SELVANE_ADMIN_PASSWORD="${SELVANE_ADMIN_PASSWORD:-windows-check}"
    export SELVANE_RECOVERY_PIN="${SELVANE_RECOVERY_PIN:-7305192}"
    exec xvfb-run -a -s "-screen 0 1920x1200x24" "$self" __wine_window "$dir" \
      "$dir/halvora/halvora.exe" halvora "$dir/halvora.png"
    ;;
  test) windows_tests ;;
  __wine_window) wine_window "$3" "$4" "$5" ;;
  *) usage ;;
esac
