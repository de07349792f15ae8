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
#   scripts/windows-build.sh package DIR the build, then DIR/package: the portable folder selvane-pos\ (the
#                                         programs, only the DLLs and plugins they load, licences), its zip
#                                         and the installer made with NSIS (scripts/windows-installer.nsi)
#   scripts/windows-build.sh e2e DIR     after package: installs the installer silently into a fresh Wine
#                                         prefix, signs in, sells one order in cash through the window,
#                                         closes it and reads the sale back from the database file;
#                                         screenshots in DIR/e2e/screenshots
#   scripts/windows-build.sh startup DIR after e2e, in its prefix: start-up to the visible sign-in window
#                                         against the small Qt window of smoke, three runs each, back to
#                                         back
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
usage() { die "usage: $0 smoke|build|wine|package|e2e|startup|test DIR"; }
[ $# -eq 2 ] || { [ "${1:-}" = __wine_window ] && [ $# -eq 5 ]; } || usage
command="$1"
dir="$(mkdir -p "$2" && cd "$2" && pwd)"

# The prefix and toolchain of scripts/windows-deps.sh (which builds them the first time).
deps() {
  prefix="$("$root/scripts/windows-deps.sh")"
  toolchain="$("$root/scripts/windows-deps.sh" --toolchain)"
}

# configure SOURCE BUILD [CMAKE ARGUMENT...]: the cross-build's CMake configuration of SOURCE in BUILD.
configure() {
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
    "${launcher[@]}" "$@" >"$bld.configure.log" 2>&1 || { tail -40 "$bld.configure.log" >&2; exit 1; }
}

# configure_and_build SOURCE BUILD TARGET...
configure_and_build() {
  local src="$1" bld="$2"
  shift 2
  configure "$src" "$bld"
  nice -n 15 cmake --build "$bld" -j"$jobs" --target "$@"
}

# runtime_folder: the folder of the MinGW C++ runtime DLLs.
runtime_folder() { dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)"; }

# copy_imports DIR FOLDER...: copies into DIR every DLL that its programs and DLLs import, at any depth,
# found in the FOLDERs (the first that has it); prints one line per DLL imported: "ship NAME", or
# "windows NAME" for one that none of the folders has (Windows itself provides it).
copy_imports() {
  local d="$1" f name dll folder
  shift
  local folders=("$@")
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
      if [ -z "$dll" ]; then
        echo "windows $name"
        continue
      fi
      [ -f "$d/$name" ] || cp "$dll" "$d/$name"
      echo "ship $name"
      queue+=("$d/$name")
    done
  done
}

# deploy DIR: puts beside the programs and DLLs in DIR the Qt plugins the till uses and every DLL of the
# prefix and of the MinGW runtime that they load, found by walking their import tables.
deploy() {
  local d="$1" f
  local plugins=(platforms/qwindows.dll sqldrivers/qsqlite.dll)
  for f in "$prefix"/plugins/imageformats/*.dll "$prefix"/plugins/styles/*.dll; do
    [ -f "$f" ] && plugins+=("${f#"$prefix/plugins/"}")
  done
  for f in "${plugins[@]}"; do
    mkdir -p "$d/$(dirname "$f")"
    cp "$prefix/plugins/$f" "$d/$f"
  done
  copy_imports "$d" "$prefix/bin" "$(runtime_folder)" "/usr/$triple/lib" >/dev/null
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
  runtime="$(runtime_folder)"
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
    # A Qt Test program's own report does not reach a Linux pipe from Wine: it goes to a file, shown after.
    echo 'case "$(basename "$1")" in'
    echo '  test_fuzz_*) exec wine "$@" ;;'
    echo '  test_*.exe)'
    echo "    report=\"$dir/test-reports/\$(basename \"\$1\" .exe).txt\""
    echo '    mkdir -p "$(dirname "$report")" && rm -f "$report"'
    echo "    wine \"\$@\" -o \"Z:${dir//\//\\}\\\\test-reports\\\\\$(basename \"\$1\" .exe).txt,txt\"; rc=\$?"
    echo '    [ -f "$report" ] && tr -d "\r" <"$report"'
    echo '    exit $rc ;;'
    echo 'esac'
    echo 'exec wine "$@"'
  } >"$runner"
  chmod +x "$runner"
  configure "$root" "$bld" -DSELVANE_WINDOWS_TESTS=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$runner"
  nice -n 15 cmake --build "$bld" -j"$jobs"
  log "built the project and its tests in $((SECONDS - started)) s"

  local t=$SECONDS
  "$runner" wineboot -i >/dev/null 2>&1 || true
  # Wine does not hand QT_* variables of the Linux environment to Windows programs: the prefix's own
  # environment (HKCU\Environment) gives them the offscreen platform and the Qt plugins.
  "$runner" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
  "$runner" reg add 'HKCU\Environment' /v QT_PLUGIN_PATH /d "Z:${prefix//\//\\}\\plugins" /f >/dev/null 2>&1
  # The offscreen platform on Windows reads its fonts from one folder: the DejaVu fonts that the Linux
  # suite's offscreen runs use through fontconfig, so that texts take the same widths.
  [ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || die "the DejaVu fonts are missing (fonts-dejavu-core)"
  "$runner" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d 'Z:\usr\share\fonts\truetype\dejavu' /f >/dev/null 2>&1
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

# package_plugins APP: the Qt plugins the till loads, beside halvora.exe in APP. The Windows platform and the
# SQLite driver always; the Windows TLS back-end for a store server on https; an image-format plugin for each
# kind of picture among the application's resources (a store logo; PNG needs none). The style is Fusion,
# inside Qt Widgets, and printing to Windows printers is inside Qt Print Support.
package_plugins() {
  local app="$1" f suffix plugin
  local plugins=(platforms/qwindows.dll sqldrivers/qsqlite.dll tls/qschannelbackend.dll)
  while IFS= read -r f; do
    suffix="${f##*.}"
    case "${suffix,,}" in
      jpg | jpeg) plugin=imageformats/qjpeg.dll ;;
      gif) plugin=imageformats/qgif.dll ;;
      ico) plugin=imageformats/qico.dll ;;
      svg) plugin=imageformats/qsvg.dll ;;
      *) continue ;;
    esac
    [[ " ${plugins[*]} " == *" $plugin "* ]] && continue
    if [ -f "$prefix/plugins/$plugin" ]; then
      plugins+=("$plugin")
    else
      log "no $plugin in the Windows libraries: a store logo $(basename "$f") shows the fallback icon"
    fi
  done < <(sed -n 's|.*<file[^>]*>\(.*\)</file>.*|\1|p' "$root/resources/resources.qrc")
  for f in "${plugins[@]}"; do
    mkdir -p "$app/$(dirname "$f")"
    cp "$prefix/plugins/$f" "$app/$f"
  done
}

# package_licences APP: the licence texts of what the folder ships, from the Debian packages of the same
# sources (the Windows libraries are built from them).
package_licences() {
  local app="$1" package
  mkdir -p "$app/licences"
  for package in libqt6core6 libsqlite3-0 libsodium23 libhpdf-2.3.0 libqcoro6core0 \
    fonts-material-design-icons-iconfont gcc-mingw-w64-base mingw-w64-common libz-mingw-w64; do
    [ -f "/usr/share/doc/$package/copyright" ] && cp "/usr/share/doc/$package/copyright" "$app/licences/$package.txt"
  done
  return 0
}

package() {
  build
  local started=$SECONDS out="$dir/package" bin="$dir/build/bin" version app zip setup
  version="$(sed -n 's/^project(SelvanePOS VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
  [ -n "$version" ] || die "no project version in CMakeLists.txt"
  app="$out/selvane-pos"
  zip="$out/selvane-pos-$version-win64.zip"
  setup="$out/selvane-pos-$version-setup.exe"
  command -v makensis >/dev/null || die "makensis is missing (scripts/install-deps.sh installs nsis)"
  command -v zip >/dev/null || die "zip is missing (scripts/install-deps.sh installs it)"
  rm -rf "$out"
  mkdir -p "$app/data"
  cp "$bin/halvora.exe" "$app/"
  cp "$bin/data/app.dll" "$app/data/"
  package_plugins "$app"
  copy_imports "$app" "$bin" "$prefix/bin" "$(runtime_folder)" "/usr/$triple/lib" | sort -u >"$out/imports.txt"
  package_licences "$app"
  # Shipped without their symbol tables (the build keeps its own copies with them).
  find "$app" \( -iname '*.exe' -o -iname '*.dll' \) -exec $triple-strip --strip-unneeded {} +
  # Every DLL the application library imports must lie beside halvora.exe, where Windows looks for it.
  local name
  for name in $($triple-objdump -p "$app/data/app.dll" | sed -n 's/^\s*DLL Name: //p' | tr -d '\r'); do
    grep -qxF "windows $name" "$out/imports.txt" || [ -f "$app/$name" ] || die "data\\app.dll needs $name"
  done

  (cd "$out" && rm -f "$zip" && zip -q -r -9 -X "$zip" selvane-pos)

  # The uninstaller removes the installed files one by one, and then the folders that are left empty.
  local files="$out/uninstall-files.nsh" rel
  : >"$files"
  while IFS= read -r rel; do
    echo "  Delete \"\$INSTDIR\\${rel//\//\\}\"" >>"$files"
  done < <(cd "$app" && find . -type f | sed 's|^\./||' | sort)
  while IFS= read -r rel; do
    echo "  RMDir \"\$INSTDIR\\${rel//\//\\}\"" >>"$files"
  done < <(cd "$app" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r)
  makensis -V2 -NOCD -DVERSION="$version" -DSOURCE="$app" -DFILES="$files" -DOUTFILE="$setup" \
    "$root/scripts/windows-installer.nsi" >"$out/makensis.log" 2>&1 || { cat "$out/makensis.log" >&2; exit 1; }

  log "packed in $((SECONDS - started)) s (after the build)"
  echo "Portable folder: $app ($(du -sb "$app" | cut -f1) bytes, $(find "$app" -type f | wc -l) files)"
  echo "Zip:             $zip ($(stat -c %s "$zip") bytes)"
  echo "Installer:       $setup ($(stat -c %s "$setup") bytes)"
  echo "DLLs shipped:"
  (cd "$app" && find . -iname '*.dll' | sed 's|^\./||' | sort | while IFS= read -r rel; do
    printf '  %-40s %9d bytes\n' "${rel//\//\\}" "$(stat -c %s "$rel")"
  done)
  echo "From Windows itself: $(sed -n 's/^windows //p' "$out/imports.txt" | sort -f | tr '\n' ' ')"
}

# The end-to-end check and the start-up figures run the installed till in a Wine prefix of their own. No
# Linux menu entries for the installer's shortcuts (winemenubuilder), no Mono or Gecko prompts.
e2e_prefix() {
  export WINEPREFIX="$dir/e2e/wineprefix" WINEDEBUG=-all WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  installed="$WINEPREFIX/drive_c/Program Files/Selvane POS"
}

# e2e_window PATTERN SECONDS: waits for a visible window whose title matches PATTERN; prints its id. A search
# that fails because a window went away while xdotool looked at it is tried again.
e2e_window() {
  local id t=$((SECONDS + $2))
  while [ $SECONDS -lt $t ]; do
    id="$(timeout 5 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1)" || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  die "no window '$1' within $2 s; the till said: $(tr -d '\r' <"$dir/e2e/halvora.err" 2>/dev/null | tail -5)"
}

# e2e_gone TITLE SECONDS: waits until no window TITLE is visible, seen twice in a row (a search can also
# come back empty when a window goes away while xdotool looks at it).
e2e_gone() {
  local t=$((SECONDS + $2)) absent=0
  while [ $absent -lt 2 ]; do
    [ $SECONDS -lt $t ] || die "the window '$1' is still open after $2 s"
    if [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)" ]; then
      absent=$((absent + 1))
    else
      absent=0
    fi
    sleep 0.2
  done
}

# e2e_shot WINDOW NAME: a screenshot of WINDOW as NAME.png once it shows more than a few colours (a window
# whose contents are not drawn yet is one or two); prints the number of colours.
e2e_shot() {
  local png="$dir/e2e/screenshots/$2.png" colours=0 t=$((SECONDS + 30))
  while [ $SECONDS -lt $t ]; do
    import -window "$1" "$png" 2>/dev/null && colours="$(convert "$png" -format '%k' info:)"
    [ "$colours" -gt 16 ] && break
    sleep 0.3
  done
  [ "$colours" -gt 16 ] || die "the screenshot $png is blank ($colours colours)"
  log "screenshot $png: $colours colours"
}

# e2e_click WINDOW X Y: a left click at (X, Y) inside WINDOW.
e2e_click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# e2e_type TEXT: types TEXT into the focused field.
e2e_type() { xdotool type --delay 40 -- "$1"; }

# e2e_region WINDOW X Y W H: a checksum of the pixels of a part of WINDOW.
e2e_region() {
  import -window "$1" -crop "${4}x${5}+${2}+${3}" +repage rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# e2e_changed WINDOW X Y W H BEFORE: waits until that part of WINDOW differs from BEFORE and has stopped
# changing (drawn), 30 s at most.
e2e_changed() {
  local now last="" t=$((SECONDS + 30))
  while [ $SECONDS -lt $t ]; do
    now="$(e2e_region "$1" "$2" "$3" "$4" "$5")"
    [ "$now" != "$6" ] && [ "$now" = "$last" ] && return 0
    last="$now"
    sleep 0.3
  done
  die "the window did not change at ($2, $3) ${4}x${5} within 30 s"
}

# e2e_sale WINDOW: signs in as the demo administrator and sells one item in cash, through the mouse and
# the keyboard as a cashier would. The places are those of the 1280 x 720 window at 96 DPI; each step
# waits for the window or the part of the screen that the previous one changes. A field is clicked before
# it is typed into, so the keys go to the window that has just opened.
e2e_sale() {
  local win="$1" before dialog
  before="$(e2e_region "$win" 0 0 400 56)"
  e2e_click "$win" 630 345 # the user name
  e2e_type admin
  xdotool key Return
  e2e_type admin123
  xdotool key Return
  e2e_changed "$win" 0 0 400 56 "$before" # the page's title: "Dashboard"
  e2e_shot "$win" 02-dashboard

  before="$(e2e_region "$win" 0 140 300 300)"
  e2e_click "$win" 27 27 # the menu
  e2e_changed "$win" 0 140 300 300 "$before"
  before="$(e2e_region "$win" 0 0 400 56)"
  e2e_click "$win" 72 223 # "Order"
  e2e_changed "$win" 0 0 400 56 "$before"
  e2e_shot "$win" 03-order

  e2e_click "$win" 95 240 # the first product
  dialog="$(e2e_window "^Options for " 30)"
  before="$(e2e_region "$win" 780 120 480 120)"
  e2e_click "$dialog" 168 128 # "Add to Cart"
  e2e_changed "$win" 780 120 480 120 "$before" # the cart shows the item

  e2e_click "$win" 977 583 # "Checkout"
  dialog="$(e2e_window "^Open Shift$" 30)"
  e2e_click "$dialog" 120 65 # the opening cash
  e2e_type 100000
  xdotool key Return

  dialog="$(e2e_window "^Complete Order$" 30)"
  e2e_click "$dialog" 220 54 # the customer's name
  e2e_type "Wine Check"
  before="$(e2e_region "$dialog" 0 240 420 80)"
  e2e_click "$dialog" 290 272 # the amount, Cash being the method shown first
  e2e_type 20000
  xdotool key Tab space # "+": the payment is added
  e2e_changed "$dialog" 0 240 420 80 "$before"
  e2e_shot "$dialog" 04-payment
  e2e_click "$dialog" 312 533 # "Complete Transaction"

  dialog="$(e2e_window "^RECEIPT$" 30)"
  e2e_shot "$dialog" 05-receipt
  e2e_click "$dialog" 343 573 # "Cancel": the receipt is not printed
  e2e_gone RECEIPT 30
  e2e_gone "Complete Order" 30
}

# e2e_close WINDOW: Alt+F4 on the till's window.
e2e_close() {
  e2e_click "$1" 600 640
  xdotool key alt+F4
}

# e2e_read_back DATABASE: the one stored sale with its line and payment, read with SQLite on Linux.
e2e_read_back() {
  local db="$1" rows
  rows="$(sqlite3 -separator ' | ' "$db" "
    SELECT t.transaction_CODE, t.transaction_CUSTOMER_NAME, t.transaction_GRAND_TOTAL,
           t.transaction_admin_name, t.transaction_DATE,
           (SELECT COUNT(*) FROM cafe_transaction_menu_order l
              WHERE l.transaction_menu_order_transaction_ID = t.transaction_ID),
           pt.name, p.transaction_payment_NOMINAL
      FROM cafe_transaction t
      JOIN cafe_transaction_payment p ON p.transaction_payment_transaction_ID = t.transaction_ID
      LEFT JOIN payment_types pt ON pt.id = p.transaction_payment_payment_type_ID")"
  echo "Stored sale (code | customer | total | cashier | date | lines | method | paid), from $db:"
  echo "  $rows"
  [ "$(echo "$rows" | wc -l)" -eq 1 ] || die "expected one sale with one payment"
  IFS='|' read -r _ name total _ _ lines method paid <<<"${rows// | /|}"
  [ "$name" = "Wine Check" ] || die "the sale's customer is '$name'"
  [ "$lines" -eq 1 ] || die "the sale has $lines lines"
  [ "$method" = Cash ] || die "the sale was paid by '$method'"
  awk -v t="$total" -v p="$paid" 'BEGIN { exit !(t > 0 && p >= t) }' || die "total $total, paid $paid"
  echo "  shift: $(sqlite3 -separator ' | ' "$db" 'SELECT id, opened_by, opening_cash FROM till_shift')"
}

# startup_run PROGRAM TITLE: starts PROGRAM (a Windows path), prints the milliseconds until its window
# TITLE is visible, and closes it with WM_CLOSE.
startup_run() {
  local start end pid
  start=$(date +%s%N)
  (cd "$WINEPREFIX/drive_c" && exec wine "$1" >/dev/null 2>&1) &
  pid=$!
  # Looked for every 50 ms: finer than xdotool's own waiting.
  local t=$((SECONDS + 120))
  until [ -n "$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -1)" ]; do
    [ $SECONDS -lt $t ] || die "no window '$2'"
    sleep 0.05
  done
  end=$(date +%s%N)
  timeout 60 wine taskkill /im "${1##*\\}" >/dev/null 2>&1 || true
  timeout 60 tail --pid="$pid" -f /dev/null || die "'$2' did not end after WM_CLOSE"
  wait "$pid" || true
  echo $(((end - start) / 1000000))
}

# startup_compare: the installed till against the small Qt window, started back to back in the same
# prefix with a running Wine server, three times each; prints the times and the median of the ratios.
startup_compare() {
  e2e_prefix
  unset SELVANE_SERVER_URL SELVANE_ADMIN_PASSWORD SELVANE_RECOVERY_PIN SELVANE_TILL_NUMBER
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  wineserver -p
  # The end-to-end check uninstalled the till; its data and settings are still in the prefix.
  if [ ! -f "$installed/halvora.exe" ]; then
    timeout 300 wine "$(find "$dir/package" -maxdepth 1 -name 'selvane-pos-*-setup.exe' | head -1)" /S \
      >/dev/null 2>&1 || die "the installer failed"
  fi
  local smoke_dir="$WINEPREFIX/drive_c/qt_smoke" i h q ratios=() hs=() qs=()
  rm -rf "$smoke_dir"
  cp -r "$dir/smoke" "$smoke_dir"
  for i in 1 2 3; do
    h="$(startup_run "C:\\Program Files\\Selvane POS\\halvora.exe" halvora)"
    q="$(startup_run "C:\\qt_smoke\\qt_smoke.exe" "Selvane Windows check")"
    hs+=("$h")
    qs+=("$q")
    ratios+=("$(awk -v h="$h" -v q="$q" 'BEGIN { printf "%.2f", h / q }')")
    log "run $i: halvora.exe to the sign-in window $h ms, the small Qt window $q ms"
  done
  local median
  median="$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n 2p)"
  echo "Start-up under Wine to the visible window (ms): halvora.exe ${hs[*]}; small Qt window ${qs[*]}"
  echo "Ratios ${ratios[*]}; median ratio $median"
}

e2e_run() {
  local setup out="$dir/e2e" win rc=0 pid appdata t
  setup="$(find "$dir/package" -maxdepth 1 -name 'selvane-pos-*-setup.exe' | head -1)"
  [ -n "$setup" ] || die "run: $0 package $dir"
  rm -rf "$out"
  mkdir -p "$out/screenshots"
  e2e_prefix
  unset SELVANE_SERVER_URL SELVANE_ADMIN_PASSWORD SELVANE_RECOVERY_PIN SELVANE_TILL_NUMBER
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  t=$SECONDS
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  log "Wine prefix $WINEPREFIX ready in $((SECONDS - t)) s"

  # The installer, silently, as an administrator would deploy it.
  t=$SECONDS
  timeout 300 wine "$setup" /S >"$out/setup.log" 2>&1 || die "the installer failed: $(tail -5 "$out/setup.log")"
  wineserver -w
  local f
  for f in halvora.exe data/app.dll uninstall.exe platforms/qwindows.dll sqldrivers/qsqlite.dll; do
    [ -f "$installed/$f" ] || die "the installer did not put $f into $installed"
  done
  local menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Selvane POS"
  [ -f "$menu/Selvane POS.lnk" ] || die "no Start menu shortcut in $menu"
  log "installed into C:\\Program Files\\Selvane POS in $((SECONDS - t)) s, with the Start menu shortcut"

  # The settings file where the till reads it on Windows: %APPDATA%\Selvane\selvane-pos.ini. The demo
  # administrator's password and the recovery PIN seed the new database; no store server (offline).
  appdata="$(readlink -f "$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")")"
  [ -d "$appdata" ] || die "no application-data folder $appdata"
  mkdir -p "$appdata/Selvane"
  printf '[seed]\r\nadmin_password="admin123"\r\nrecovery_pin="123456"\r\n' >"$appdata/Selvane/selvane-pos.ini"

  # Started as from the Start menu: the working directory is not the program's folder.
  (cd "$WINEPREFIX/drive_c" && exec wine "C:\\Program Files\\Selvane POS\\halvora.exe" >"$out/halvora.out" 2>"$out/halvora.err") &
  pid=$!
  win="$(e2e_window "^halvora$" 120)"
  local title
  title="$(xdotool getwindowname "$win")"
  [ "$title" = halvora ] || die "the window is titled '$title'"
  log "window '$title' is visible"
  e2e_shot "$win" 01-sign-in

  e2e_sale "$win"

  # Closed as a user closes it; the till ends with exit status 0.
  e2e_close "$win"
  timeout 60 tail --pid="$pid" -f /dev/null || die "the till did not end after its window was closed"
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || die "the till ended with exit status $rc: $(tr -d '\r' <"$out/halvora.err" | tail -5)"
  log "the till ended with exit status 0"
  wineserver -w

  local db="$appdata/Selvane/selvane-pos/selvane.db"
  [ -f "$db" ] || die "no database at $db"
  e2e_read_back "$db"

  # Uninstalled silently: the program, its shortcut and its registry entry go, the user's data stays.
  timeout 120 wine "C:\\Program Files\\Selvane POS\\uninstall.exe" /S >/dev/null 2>&1 || die "the uninstaller failed"
  wineserver -w # the uninstaller goes on from a copy of itself
  [ ! -e "$installed/halvora.exe" ] || die "halvora.exe is still installed after uninstalling"
  [ ! -e "$menu" ] || die "the Start menu folder is still there after uninstalling"
  [ -f "$db" ] || die "uninstalling removed the database"
  [ -f "$appdata/Selvane/selvane-pos.ini" ] || die "uninstalling removed the INI file"
  log "uninstalled; the database and the INI file stay in $appdata/Selvane"
  echo "Screenshots: $out/screenshots"
}

case "$command" in
  smoke) smoke ;;
  build) build ;;
  package) package ;;
  e2e)
    need_wine
    command -v sqlite3 >/dev/null || die "sqlite3 is missing (scripts/install-deps.sh installs it)"
    exec xvfb-run -a -s "-screen 0 1920x1200x24" "$self" __e2e "$dir"
    ;;
  __e2e) e2e_run ;;
  startup)
    need_wine
    [ -d "$dir/e2e/wineprefix/drive_c" ] || die "run: $0 e2e $dir"
    deps
    configure_and_build "$root/tests/windows/qt_smoke" "$dir/build-smoke" qt_smoke
    rm -rf "$dir/smoke"
    mkdir -p "$dir/smoke"
    cp "$dir/build-smoke/qt_smoke.exe" "$dir/smoke/"
    deploy "$dir/smoke"
    # Stripped like the package, so that both load the same kind of files.
    find "$dir/smoke" \( -iname '*.exe' -o -iname '*.dll' \) -exec $triple-strip --strip-unneeded {} +
    exec xvfb-run -a -s "-screen 0 1920x1200x24" "$self" __startup "$dir"
    ;;
  __startup) startup_compare ;;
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
