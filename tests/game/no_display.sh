#!/usr/bin/env bash
# Without any screen the program must say so and fail, not run unseen; asked for
# the offscreen driver by name, it runs. Usage: no_display.sh PAWNFARE
set -uo pipefail

exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
# An empty runtime folder: no Wayland socket to find by its default name either.
export XDG_RUNTIME_DIR=$work/runtime
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
failed=0

PAWNFARE_EXIT_AFTER=5 timeout 60 "$exe" 2>"$work/err1"
status=$?
if [ "$status" -ne 1 ]; then
    echo "without a display: exit status $status, expected 1" >&2
    failed=1
fi
if ! grep -q "no display:" "$work/err1"; then
    echo "without a display: no 'no display:' on stderr; it said:" >&2
    cat "$work/err1" >&2
    failed=1
fi

SDL_VIDEODRIVER=offscreen PAWNFARE_EXIT_AFTER=1 timeout 60 "$exe" 2>"$work/err2"
status=$?
if [ "$status" -ne 0 ]; then
    echo "with SDL_VIDEODRIVER=offscreen: exit status $status, expected 0; it said:" >&2
    cat "$work/err2" >&2
    failed=1
fi
if grep -q "no display:" "$work/err2"; then
    echo "with SDL_VIDEODRIVER=offscreen: it still claimed no display" >&2
    failed=1
fi
exit $failed
