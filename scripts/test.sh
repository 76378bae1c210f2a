#!/usr/bin/env bash
# Builds and starts the game as the play command does, then builds everything and
# runs every test, then the same tests again in an address + undefined-behaviour
# sanitizer build.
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

# The README's other command, as a new user runs it: its own build with the tests off,
# then the game, offscreen in a throwaway home, until its exit timer ends it.
echo "== the play command: its build, then the game offscreen until its exit timer =="
play_home=$(mktemp -d)
trap 'rm -rf "$play_home"' EXIT
if ! env -u DISPLAY -u WAYLAND_DISPLAY HOME="$play_home" XDG_CONFIG_HOME="$play_home/config" \
  XDG_STATE_HOME="$play_home/state" XDG_DATA_HOME="$play_home/data" \
  SDL_VIDEODRIVER=offscreen PAWNFARE_EXIT_AFTER=3 ./scripts/play.sh; then
  echo "test.sh: the play command failed" >&2
  exit 1
fi
echo "the play command: built and ran, exit status 0"

# Line tables are all a failing test or a sanitizer's stack needs; full debug
# information makes both builds about a quarter slower. -Og keeps the sanitizer
# build debuggable while its heavy tests run in a fraction of an -O0 run.
echo "== tests =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
echo "== tests under address and undefined-behaviour sanitizers =="
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPAWNFARE_SANITIZE=ON -DPAWNFARE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DCMAKE_C_FLAGS_DEBUG="-Og -g1"
