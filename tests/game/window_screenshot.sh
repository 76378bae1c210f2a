#!/usr/bin/env bash
# Starts the real program on the current X display, photographs the screen once
# the board is up and checks that it is the board: each seat's plate shows in
# its own colour at its corner; then the program ends by its exit timer, cleanly.
# Usage: window_screenshot.sh PAWNFARE [SHOT.png]
set -euo pipefail

exe=$1
testName="window screenshot"
# shellcheck source=SCRIPTDIR/../support/window_driver.sh
source "$(dirname "$0")/../support/window_driver.sh"
shotArgument=${2:-}
shot=${shotArgument:-$work/pawnfare-window.png}
shotsIn "$(dirname "$shot")"
name=$(basename "$shot" .png)
[ "$shots/$name.png" = "$shot" ] || fail "the screenshot must be a .png file: $shot"

# A fresh home that has seen the first run, so no settings screen covers the board.
throwawayHome
seenFirstRun | writeDefaults "$XDG_CONFIG_HOME"

# Shares of strongly coloured pixels of each seat hue inside a canvas box, in
# the order of `hues`.
hues=(0.135 0.0 0.40 0.55) # yellow, red, green, blue
hueShares() {
    local hue args=()
    for hue in "${hues[@]}"; do
        args+=("(" mpr:box -fx "$(nearHue "$hue") ? 1 : 0" ")")
    done
    convert "$shot" -crop "$(crop "$@")" +repage -sample 50% -write mpr:box +delete "${args[@]}" \
        -format '%[fx:mean] ' info:
}

# Seat boxes on the canvas, seats 1 to 4.
boxes=("639 0 129 209" "559 895 209 129" "0 815 129 209" "0 0 209 129")
# Every seat's colour covers its own plate, well ahead of the others'; says which does
# not when SAY is given.
platesShown() {
    local seat other x y w h mine theirs shares say=${2:-} passed=0
    for seat in 0 1 2 3; do
        read -r x y w h <<<"${boxes[$seat]}"
        read -r -a shares <<<"$(hueShares "$x" "$y" "$w" "$h")"
        mine=${shares[$seat]}
        for other in 0 1 2 3; do
            [ "$other" = "$seat" ] && continue
            theirs=${shares[$other]}
            if ! awk -v a="$mine" -v b="$theirs" 'BEGIN { exit !(a > 0.05 && a > 2 * b) }'; then
                [ -z "$say" ] || echo "seat $((seat + 1)): its colour covers $mine of the plate, seat $((other + 1))'s $theirs" >&2
                passed=1
            fi
        done
    done
    return "$passed"
}
# The exit timer ends the program: its end is part of the test. A try with EXIT_AFTER
# seconds on the timer; withExitTimer gives a loaded machine more.
attempt() {
    local exitAfter=$1
    startProgram "$exitAfter"
    failed=0
    waitForSteady "$name" "$waitLimit" platesShown || platesShown "$name" say || failed=1
    echo "  (checked $(secondsSince "$startedAt") s after the start; the exit timer is at $exitAfter s)"

    programEndedWell || failed=1
    if [ "$failed" -ne 0 ]; then
        echo "screenshot: $shot" >&2
        [ -n "$shotArgument" ] || cp "$shot" /tmp/pawnfare-window-failed.png
        exit 1
    fi
}
withExitTimer attempt 20
echo "board shown: four plates in their seat colours ($shot), then the exit timer ended the program"
