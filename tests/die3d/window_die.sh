#!/usr/bin/env bash
# Drives the real program on the current X display in the 3D dice mode: seat 1 plays
# as the computer and seat 2 as a human; the start button begins the contest. The die
# must show in its tray and roll to rest on the computer's throw, then wait in the tray
# for the human, whose mouse drag across it throws it. Screenshots are checked as it
# goes. Usage: window_die.sh PAWNFARE [SHOT_FOLDER]
set -euo pipefail

exe=$1
testName="window die"
failedCopy=/tmp/pawnfare-window-die-failed
# shellcheck source=SCRIPTDIR/../support/window_driver.sh
source "$(dirname "$0")/../support/window_driver.sh"
shotsIn "${2:-}"
rm -f "$shots"/burst*

# A throwaway home that has seen its first run; no dice mode stored means the 3D die.
throwawayHome
seenFirstRun | writeDefaults "$XDG_CONFIG_HOME"

# The script kills it when done; the exit timer only guards a hung run (a busy machine runs it past two minutes).
programStderr=$work/stderr
startProgram 280 1.5
if grep -q "3D die" "$work/stderr"; then
    fail "no 3D die: $(cat "$work/stderr")"
fi

# Inside the tray's rim, in canvas points.
tray="214 342 340 340"
# Mean brightness of the tray box: the dark tray image (about 0.3) or the light board.
trayBrightness() {
    # shellcheck disable=SC2086
    brightness "$1" $tray
}
# Die-white pixels: bright, without colour.
dieWhite="(lightness > 0.8 && saturation < 0.2)"
# Share of the tray box where one screenshot has die-white and the other not: the die
# moved or turned between them.
dieMoved() {
    local box mask
    # shellcheck disable=SC2086
    box=$(crop $tray)
    mask="$dieWhite ? 1 : 0"
    convert \( "$(image "$1")" -crop "$box" +repage -fx "$mask" \) \
        \( "$(image "$2")" -crop "$box" +repage -fx "$mask" \) \
        -compose difference -composite -format '%[fx:mean]' info:
}
# The tray shows with a die drawn on it (the die covers about 4 % of the box), or the
# tray is gone and the board shows again.
dieShown() {
    local light die
    read -r light die < <(measures "$1" "brightness $tray" "share $tray all $dieWhite")
    below "$light" 0.5 && atLeast "$die" 0.01
}
trayGone() { atLeast "$(trayBrightness "$1")" 0.6; }

# The player editor's points for seats 1 and 2: the plate, the computer and human
# buttons, and the button that joins the seat.
editSeat() {
    local plateX=$1 plateY=$2 kindX=$3 kindY=$4 joinX=$5 joinY=$6
    click "$plateX" "$plateY" 1.2
    click "$kindX" "$kindY" 0.4
    click "$joinX" "$joinY" 1.0
}

echo "seats: 1 the computer, 2 a human"
editSeat 703 104 190 366 257 425
editSeat 663 959 479 360 470 427
shot 01-seats
trayGone 01-seats || fail "the tray shows before any throw (01-seats.png)"

echo "the computer's throw: the die shows in its tray and rolls to rest"
click 384 507 0.1
# The roll lasts about a second and a half: photograph first, look afterwards.
for i in $(seq 10 59); do
    quickShot "burst$i"
done
first=""
rested=""
armed=""
for i in $(seq 10 59); do
    if [ -z "$first" ]; then
        dieShown "burst$i" && first=$i
    elif [ -z "$rested" ]; then
        trayGone "burst$i" && rested=$i
    elif [ -z "$armed" ]; then
        dieShown "burst$i" && armed=$i
    fi
done
[ -n "$first" ] || fail "no die in the tray on the computer's throw (burst*.miff)"
[ -n "$rested" ] || fail "the computer's die did not come to rest and hand over its value (burst$first on)"
echo "  shown (burst$first) and rested (burst$rested)"
convert "$shots/burst$first.miff" "$shots/02-computer-die.png"
convert "$shots/burst$rested.miff" "$shots/03-computer-rested.png"

echo "the human's throw: the die waits in the tray until a drag throws it"
if [ -z "$armed" ]; then
    waitFor 04-human-armed 8 dieShown || fail "no die in the tray for the human's throw (04-human-armed.png)"
else
    convert "$shots/burst$armed.miff" "$shots/04-human-armed.png"
fi
rm -f "$shots"/burst*.miff
sleep 0.6
shot 05-human-waiting
dieShown 05-human-waiting || fail "the die left the tray before the human threw (05-human-waiting.png)"
# Two looks after it settled: the armed picture can catch the die still arriving on a slow run.
sleep 0.6
shot 05-human-still-waiting
still=$(dieMoved 05-human-waiting 05-human-still-waiting)
below "$still" 0.003 || fail "the die moves before the human threw (change $still)"
# The computer's die was caught rolling: it lay elsewhere than where it came to rest.
rolled=$(dieMoved 02-computer-die 05-human-waiting)
atLeast "$rolled" 0.01 || fail "the computer's die was not seen rolling (change $rolled, 02-computer-die.png)"
echo "  the computer's die rolled (change $rolled); the human's waits (change $still)"
drag 300 470 470 540
sleep 0.2
shot 06-human-rolling
if trayGone 06-human-rolling; then
    # A short roll can end before the first look: the die lay still until the drag, so
    # the drag threw it, and its value has been handed over.
    echo "  thrown by the drag and already at rest"
else
    # A tumbling die shows its grey sides, which the die-share test may not count: the
    # change from the still picture tells that it rolls.
    moved=$(dieMoved 05-human-waiting 06-human-rolling)
    atLeast "$moved" 0.01 || fail "the drag did not throw the die (change $moved, 06-human-rolling.png)"
    # A die that spins on a corner ends at its 450-frame timeout; frames come slower on a busy machine.
    waitFor 07-human-rested 45 trayGone ||
        fail "the human's die did not come to rest and hand over its value (07-human-rested.png)"
    echo "  thrown by the drag (change $moved) and rested"
fi

stopProgram
echo "window die: all steps passed (screenshots in $shots)"
