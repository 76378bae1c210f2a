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

echo "== tests =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests under address and undefined-behaviour sanitizers =="
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPAWNFARE_SANITIZE=ON -DPAWNFARE_BENCH=OFF
