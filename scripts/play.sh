#!/usr/bin/env bash
# Builds the game in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPAWNFARE_BENCH=OFF
cmake --build build-release -j "$(nproc)" --target pawnfare
exec ./build-release/bin/pawnfare "$@"
