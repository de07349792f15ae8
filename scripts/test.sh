#!/usr/bin/env bash
# Installs what the build needs, configures, builds and runs every test, then runs them again under the
# sanitizers (scripts/sanitize.sh) and fuzzes the readers of store-server answers (scripts/fuzz.sh).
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
