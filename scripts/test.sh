#!/usr/bin/env bash
# Builds everything and runs every test, then the same tests again in an
# address + undefined-behaviour sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc)
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error
}

# Line tables are all a failing test or a sanitizer's stack needs; full debug
# information makes both builds about a quarter slower. -Og keeps the sanitizer
# build debuggable while its heavy tests run in a fraction of an -O0 run.
echo "== tests =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
echo "== tests under address and undefined-behaviour sanitizers =="
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPAWNFARE_SANITIZE=ON -DPAWNFARE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DCMAKE_C_FLAGS_DEBUG="-Og -g1"
