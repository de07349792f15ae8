#!/usr/bin/env bash
# The Windows host: cross-builds halvora.exe with MinGW-w64 and runs it under Wine.
#
#   scripts/windows-host.sh build DIR       cross-build host/win32 into DIR
#   scripts/windows-host.sh wine-test DIR   run the programs built in DIR under Wine on a virtual display
#
# The full engine (Qt with the application) has no Windows build on Debian, so DIR holds halvora.exe with
# the stand-in engine, printing plugin and application (see host/win32/CMakeLists.txt). Exit code 77 means
# the tools are not installed (scripts/install-deps.sh installs them); under CI that is a failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() { echo "usage: $0 build|wine-test DIR" >&2; exit 64; }
[ $# -eq 2 ] || usage
command="$1"
dir="$(mkdir -p "$2" && cd "$2" && pwd)"

missing() {
  echo "windows-host: $1 is not installed (scripts/install-deps.sh installs it)" >&2
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 77
}

build() {
  command -v x86_64-w64-mingw32-g++ >/dev/null || missing "g++-mingw-w64-x86-64-win32"
  command -v x86_64-w64-mingw32-windres >/dev/null || missing "binutils-mingw-w64-x86-64"
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root/host/win32" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/host/win32/mingw-w64-x86_64.cmake" "${launcher[@]}" >/dev/null
  cmake --build "$dir"
  for f in halvora.exe selvane_engine.dll selvane_printing.dll data/app.dll close_window.exe; do
    [ -f "$dir/$f" ] || { echo "windows-host: $f was not built" >&2; exit 1; }
  done
  echo "windows-host: built $dir/halvora.exe"
}

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Starts halvora.exe with the given arguments from $work/cwd, waits for its window with close_window.exe,
# checks the window's place and size ("X,Y WxH") and that the view fills the client area, closes it and
# expects exit code 0.
open_and_close() {
  local expected="$1"
  shift
  local rc=0 found
  rm -f "$work/arguments.txt"
  (cd "$work/cwd" && SELVANE_STAND_IN_ARGUMENTS_FILE="Z:${work//\//\\}\\arguments.txt" \
    timeout 300 wine "$dir/halvora.exe" "$@" >"$work/out" 2>"$work/err") &
  local host=$!
  found="$(timeout 300 wine "$dir/close_window.exe" halvora 120 2>"$work/close_err" | tr -d '\r')" || true
  wait "$host" || rc=$?
  echo "windows-host: close_window saw: ${found:-nothing}"
  if [[ "$found" =~ ^window\ ([0-9]+,[0-9]+\ [0-9]+x[0-9]+)\ client\ ([0-9]+x[0-9]+)\ content\ ([0-9]+x[0-9]+)$ ]]; then
    [ "${BASH_REMATCH[1]}" = "$expected" ] || fail "window 'halvora' at ${BASH_REMATCH[1]}, not $expected"
    [ "${BASH_REMATCH[2]}" = "${BASH_REMATCH[3]}" ] || fail "the view does not fill the client area: $found"
  else
    fail "no visible window 'halvora': ${found:-nothing} $(cat "$work/close_err")"
  fi
  [ "$rc" -eq 0 ] || fail "closing the window ended halvora with exit code $rc, not 0: $(cat "$work/err")"
}

# Runs inside the virtual display.
wine_cases() {
  export WINEPREFIX WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all WINEARCH=win64
  work="$(mktemp -d)"
  WINEPREFIX="$work/prefix"
  trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
  failures=0

  local started=$SECONDS
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  echo "windows-host: Wine prefix ready in $((SECONDS - started)) s"

  # 0. The resources as Windows reads them: the version block and the icon group 101 in every size.
  local resources
  resources="$(wine "$dir/close_window.exe" --resources "Z:${dir//\//\\}\\halvora.exe" 2>&1 | tr -d '\r')" || true
  echo "windows-host: resources: $resources"
  [ "$resources" = "version 1.0.0.1 1.0.0+1 halvora halvora.exe icon 256 48 32 16" ] ||
    fail "the version resource or the icon is not as built: $resources"

  # 1. Started from a working directory that holds a planted data\app.dll (not even a library): the host
  #    loads the application from the data folder beside itself, opens the window, closes with code 0.
  mkdir -p "$work/cwd/data"
  echo "not a library" >"$work/cwd/data/app.dll"
  open_and_close "10,10 1280x720" "naïve" "a b"
  if [ "$(cat "$work/arguments.txt" 2>/dev/null)" != "$(printf 'naïve\na b')" ]; then
    fail "the application got arguments $(od -c "$work/arguments.txt" 2>/dev/null | head -3), not naïve and 'a b'"
  fi

  # 2. No application library beside the executable: the engine fails, exit code 1 and the diagnostic.
  mkdir -p "$work/bare"
  cp "$dir/halvora.exe" "$dir/selvane_engine.dll" "$dir/selvane_printing.dll" "$work/bare/"
  rc=0
  (cd "$work/cwd" && timeout 300 wine "$work/bare/halvora.exe" >"$work/out2" 2>"$work/err2") || rc=$?
  [ "$rc" -eq 1 ] || fail "without the application halvora ended with exit code $rc, not 1"
  tr -d '\r' <"$work/err2" | grep -qx "Failed to create view controller\." ||
    fail "no 'Failed to create view controller.' on standard error: $(cat "$work/err2")"

  # 3. A 150 % display (144 DPI): the window is 1920 x 1080 physical pixels at (15, 15).
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  wineserver -w
  open_and_close "15,15 1920x1080"

  wineserver -k >/dev/null 2>&1 || true
  if [ "$failures" -ne 0 ]; then
    echo "windows-host: $failures Wine case(s) failed" >&2
    exit 1
  fi
  echo "windows-host: Wine cases passed in $((SECONDS - started)) s"
}

case "$command" in
  build) build ;;
  wine-test)
    command -v wine >/dev/null || missing "wine"
    command -v xvfb-run >/dev/null || missing "xvfb"
    [ -f "$dir/halvora.exe" ] || { echo "windows-host: build $dir first" >&2; exit 1; }
    # A display of its own, large enough for the window at every scale.
    exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" __wine-cases "$dir"
    ;;
  __wine-cases) wine_cases ;;
  *) usage ;;
esac
