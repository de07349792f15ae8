#!/usr/bin/env bash
# Builds the fuzz targets of the store-server answer readers with clang's libFuzzer (with AddressSanitizer
# and UBSan) in a tree of its own (build-fuzz) and runs each for a bounded time from its corpus
# (tests/fuzz/corpus/<target>/, copied, so that the repository's corpus stays as it is). A crash, an input
# that takes over 5 seconds, or stored data changed by an answer the reader refused fails the run; the input
# is kept under build-fuzz/findings/. Prints the executions per target.
#   FUZZ_SECONDS   seconds per target (default 30)
# Without clang's libFuzzer (Debian: clang, libclang-rt-14-dev) it says so and does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
targets=(reference_lists menu day_transactions upload_answer sign_in_answer)

probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' >"$probe/p.cpp"
if ! command -v clang++ >/dev/null || ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "fuzz: clang's libFuzzer is not installed (clang, libclang-rt-14-dev); the fuzz run is skipped"
  exit 0
fi

# clang 14's function-type check cannot be emitted for inline functions in their own sections ("Cannot
# represent a difference across sections"); every other UBSan check stays.
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=all"
instrument+=" -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_CXX_FLAGS="$instrument" -DCMAKE_C_FLAGS="$instrument" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DSELVANE_BENCHMARKS=OFF -DSELVANE_LIBFUZZER=ON >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
mkdir -p "$build/findings"
failed=0
for t in "${targets[@]}"; do
  corpus="$probe/corpus-$t"
  mkdir -p "$corpus"
  cp tests/fuzz/corpus/"$t"/* "$corpus"/
  log="$build/findings/$t.log"
  set +e
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=4096 -close_fd_mask=1 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t-" "$corpus" >"$log" 2>&1
  status=$?
  set -e
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  if [ $status -ne 0 ]; then
    echo "fuzz_$t: FAILED after ${execs:-?} executions (see $log)"
    grep -E 'ERROR|answer fuzz|SUMMARY|Test unit written' "$log" | head -20
    failed=1
  else
    echo "fuzz_$t: ${execs:-?} executions in ${seconds} s, no finding"
  fi
done
exit $failed
