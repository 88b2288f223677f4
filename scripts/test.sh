#!/usr/bin/env bash
# Sets everything up, builds the test tree (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors, libFuzzer targets) and runs
# every test, the fuzz smoke runs included, with assertions on. Ends with
# CTest's summary.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/deps.sh"
jobs="$(nproc)"
cmake -S "$here" -B "$here/build-test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
      -DCALVORA_SANITIZE=ON -DCALVORA_WERROR=ON -DCALVORA_FUZZ=ON \
      -DCALVORA_TESTS=ON -DCALVORA_BENCH=OFF
cmake --build "$here/build-test" -j "$jobs"
cd "$here/build-test"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --output-on-failure -j "$jobs" --timeout 900
