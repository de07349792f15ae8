#!/usr/bin/env bash
# Installs what the build needs, builds, and starts the till.
# The settings below are DEMO values for a first look only; a real deployment supplies its own in the
# settings file or the environment (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

export SELVANE_ADMIN_PASSWORD="${SELVANE_ADMIN_PASSWORD:-admin123}"   # demo only
export SELVANE_RECOVERY_PIN="${SELVANE_RECOVERY_PIN:-123456}"          # demo only

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display found. Start the till under a virtual display instead:" >&2
  echo "  xvfb-run -a -s '-screen 0 1366x768x24' ./scripts/run.sh" >&2
  exit 1
fi
exec ./build/host/halvora "$@"
