#!/usr/bin/env bash
# Kills the order-saving program, and the program that restores two backups in turn, with SIGKILL at random
# moments, any number of rounds, and prints the figures: rounds, orders confirmed, lost, partial, outside a
# shift; restore rounds and files missing or unsound. Usage: scripts/crash-test.sh [rounds] [seed] (default
# 200 rounds, the restore twice as many, and a random seed; the seed is printed so that a failing run can be
# repeated).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-200}"
build="${BUILD_DIR:-build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target test_crash selvane_crash_writer selvane_restore_looper >/dev/null
export SELVANE_CRASH_ROUNDS="$rounds"
if [ -n "${2:-}" ]; then export SELVANE_CRASH_SEED="$2"; fi
# The test prints the seed and the figures; its own verdict is the exit status.
set +e
out="$("$build/tests/reliability/test_crash" 2>&1)"
status=$?
set -e
grep -E '^(restore )?crash (test seed|rounds)|^restore kill rounds' <<<"$out" || true
if [ $status -ne 0 ]; then
  echo "$out" | grep -E 'FAIL|order|integrity|rows without' | head -40
  exit $status
fi
