#!/usr/bin/env bash
# Builds the game in Release, with the tools the README lists, and starts it.
# Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPAWNFARE_BENCH=ON
cmake --build build-release -j "$(nproc)" \
  --target pawnfare boardrender gamesim dicesim compositor_bench save_bench dice3d_bench
exec ./build-release/bin/pawnfare "$@"
