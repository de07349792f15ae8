#!/usr/bin/env bash
# Installs what the build needs, configures, builds and runs every test, then runs them again under the
# sanitizers (scripts/sanitize.sh) and fuzzes the readers of store-server answers (scripts/fuzz.sh), and
# packs and checks the till for Windows under Wine when its Windows libraries are built already.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# No file may include a layer above its own; cheap, so it runs before the build.
./scripts/check-layers.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
# The same suite again under AddressSanitizer, UBSan and LeakSanitizer (a second build tree, build-asan).
./scripts/sanitize.sh
# Each reader of store-server answers under libFuzzer for a bounded time (a third build tree, build-fuzz).
./scripts/fuzz.sh

# The till for Windows (scripts/windows-build.sh): the package (portable folder, zip, installer), the test
# suite cross-built and run under Wine, and the end-to-end check under Wine (install, sign in, one cash
# sale, the sale read back). They need the Windows libraries of scripts/windows-deps.sh, cached under the
# hash of that script; their first build takes about an hour on two cores, which beside the rest of this
# run would not stay well inside CI's time.
windows_deps="${SELVANE_WINDOWS_DEPS_CACHE:-$HOME/.cache/selvane/windows-deps}/$(sha256sum scripts/windows-deps.sh | cut -c1-16)"
if [ -f "$windows_deps/.complete" ]; then
  ./scripts/windows-build.sh package build-windows
  ./scripts/windows-build.sh test build-windows
  ./scripts/windows-build.sh e2e build-windows
else
  echo "test.sh: Windows package, Wine test suite and end-to-end check skipped: no Windows libraries in $windows_deps; build them once with scripts/windows-deps.sh (about an hour on two cores)"
fi
