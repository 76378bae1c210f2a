#!/usr/bin/env bash
# CPU use of the real program around the 3D die, on the current X display: in set-up
# (the die hidden, its timer running), with a human's die waiting in its tray, and while
# it rolls after a drag. Usage: xvfb-run -a -s "-screen 0 1024x1280x24 -noreset" bench/die_cpu.sh PAWNFARE
set -euo pipefail

exe=$1
testName="die cpu"
# shellcheck source=SCRIPTDIR/../tests/support/window_driver.sh
source "$(dirname "$0")/../tests/support/window_driver.sh"

export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
throwawayHome
seenFirstRun | writeDefaults "$XDG_CONFIG_HOME"

startProgram 600
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# CPU share of one core over the next $1 seconds.
cpuOver() {
    local t0 t1
    t0=$(ticks)
    sleep "$1"
    t1=$(ticks)
    awk -v a="$t0" -v b="$t1" -v hz="$(getconf CLK_TCK)" -v s="$1" \
        'BEGIN { printf "%.1f%%", (b - a) / hz / s * 100 }'
}
# Inside the tray's rim, in canvas points: the dark tray with the pale die on it, or
# the light board.
tray="214 342 340 340"
dieWaiting() {
    local light die
    read -r light die < <(measures "$1" "brightness $tray" "pale $tray")
    below "$light" 0.5 && atLeast "$die" 0.01
}
# shellcheck disable=SC2086
trayGone() { atLeast "$(brightness "$1" $tray)" 0.6; }

# Seats 1 and 2 human, through the player editor (it opens on a human).
for seat in 1 2; do
    openEditor "$seat" "editor$seat"
    # shellcheck disable=SC2086
    click ${editorHuman[$seat]}
    closeEditorWith "${editorConfirm[$seat]}" "joined$seat"
done
echo "set-up, die hidden, its timer running: $(cpuOver 5)"
click 384 507
waitSteady waiting dieWaiting "the die waiting in its tray" "$tray"
echo "a human's die waiting in its tray:     $(cpuOver 3)"
drag 300 470 470 540
echo "the die rolling after a drag (1.2 s):  $(cpuOver 1.2)"
waitUntil rested trayGone "the die at rest"
waitSteady waiting2 dieWaiting "the die waiting for the second human" "$tray"
drag 300 470 470 540
echo "the die rolling after a drag (1.2 s):  $(cpuOver 1.2)"
