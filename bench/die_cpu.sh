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

startProgram 120 1.5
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

# Seats 1 and 2 human, through the player editor.
click 703 104 1.2
click 190 416 0.4
click 257 425 1.0
click 663 959 1.2
click 479 360 0.4
click 470 427 1.5
echo "set-up, die hidden, its timer running: $(cpuOver 5)"
click 384 507 0.1
sleep 1.5
echo "a human's die waiting in its tray:     $(cpuOver 3)"
drag 300 470 470 540
echo "the die rolling after a drag (1.2 s):  $(cpuOver 1.2)"
sleep 3.5
drag 300 470 470 540
echo "the die rolling after a drag (1.2 s):  $(cpuOver 1.2)"
