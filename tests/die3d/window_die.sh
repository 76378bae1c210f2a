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

# The script ends it when done; the exit timer only guards a hung run.
programStderr=$work/stderr
startProgram 600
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
# The tray shows with a die drawn on it (the die's pale faces cover about 4 % of the
# box), or the tray is gone and the board shows again.
dieShown() {
    local light die
    read -r light die < <(measures "$1" "brightness $tray" "pale $tray")
    below "$light" 0.5 && atLeast "$die" 0.01
}
trayGone() { atLeast "$(trayBrightness "$1")" 0.6; }

# The tray box alone, as the burst photographs it, in file TRAY: its brightness and the
# share of its die-pale pixels.
trayFrameMeasures() {
    local out
    # shellcheck disable=SC2046 # the mask is a list of convert options
    out=$(convert "$1" -write mpr:tray +delete \( mpr:tray -colorspace Gray \) \
        \( mpr:tray $(paleMask) \) -format '%[fx:mean] ' info:)
    echo "${out% }"
}
# The tray box of shot NAME as a file of its own, for comparing with burst frames.
trayOf() {
    # shellcheck disable=SC2086
    convert "$(image "$1")" -crop "$(crop $tray)" +repage "$shots/$1-tray.png"
    echo "$shots/$1-tray.png"
}
# Share of the tray where one tray file has die-pale pixels and the other not: the die
# moved or turned between them.
dieMoved() {
    # shellcheck disable=SC2046
    convert \( "$1" $(paleMask) \) \( "$2" $(paleMask) \) \
        -compose difference -composite -format '%[fx:mean]' info:
}

echo "seats: 1 the computer, 2 a human"
openEditor 1 01-editor-seat1
# shellcheck disable=SC2086
click ${editorComputer[1]}
computerChosen() {
    # shellcheck disable=SC2086
    boxChanged "$1" 01-editor-seat1 0.03 "$(buttonBox ${editorComputer[1]})"
}
waitUntil 02-seat1-computer computerChosen "seat 1's computer button taking the tap"
closeEditorWith "${editorConfirm[1]}" 03-seat1-joined
# shellcheck disable=SC2086
boxChanged 03-seat1-joined 01-editor-seat1-board 0.008 "${seatPlate[1]}" ||
    fail "seat 1's plate did not change on joining (03-seat1-joined.png)"
# Seat 2's editor opens on a human: its button only confirms the choice.
openEditor 2 04-editor-seat2
# shellcheck disable=SC2086
click ${editorHuman[2]}
closeEditorWith "${editorConfirm[2]}" 05-seats
boxChanged 05-seats 04-editor-seat2-board 0.008 "${seatPlate[2]}" ||
    fail "seat 2's plate did not change on joining (05-seats.png)"
trayGone 05-seats || fail "the tray shows before any throw (05-seats.png)"

echo "the computer's throw: the die shows in its tray and rolls to rest"
# The roll lasts about a second and a half: a background loop photographs the tray
# without pause while the frames are looked at, so none of the roll is missed however
# slowly they are looked at.
burstLoop() {
    local i=0 box
    # shellcheck disable=SC2086
    box=$(crop $tray)
    while [ ! -e "$shots/burst.stop" ]; do
        import -window root -crop "$box" +repage "$shots/.burst.miff" 2>/dev/null &&
            mv "$shots/.burst.miff" "$shots/burst$i.miff"
        i=$((i + 1))
    done
}
rm -f "$shots/burst.stop"
burstLoop &
burstPid=$!
moreCleanup() {
    [ -n "$burstPid" ] || return 0
    touch "$shots/burst.stop"
    wait "$burstPid" 2>/dev/null || true
    burstPid=""
}
click 384 507
first=""
rested=""
deadline=$(deadlineAfter "$waitLimit")
i=0
while [ -z "$rested" ]; do
    frame=$shots/burst$i.miff
    if [ ! -e "$frame" ]; then
        kill -0 "$pid" 2>/dev/null || fail "pawnfare ended during the computer's throw"
        if pastDeadline "$deadline"; then
            [ -n "$first" ] || fail "no die in the tray on the computer's throw within $waitLimit s (burst frames kept)"
            fail "the computer's die did not come to rest and hand over its value (burst$first.miff on)"
        fi
        sleep 0.05
        continue
    fi
    read -r light die < <(trayFrameMeasures "$frame")
    if [ -z "$first" ]; then
        below "$light" 0.5 && atLeast "$die" 0.01 && first=$i
    elif atLeast "$light" 0.6; then
        rested=$i
    fi
    # Frames before the throw and between its first and last look are not kept.
    if [ "$i" != "$first" ] && [ "$i" != "$rested" ]; then rm -f "$frame"; fi
    i=$((i + 1))
done
moreCleanup
echo "  shown (burst$first) and rested (burst$rested)"
convert "$shots/burst$first.miff" "$shots/06-computer-die.png"
convert "$shots/burst$rested.miff" "$shots/07-computer-rested.png"
rm -f "$shots"/burst*.miff "$shots/.burst.miff" "$shots/burst.stop"

echo "the human's throw: the die waits in the tray until a drag throws it"
# shellcheck disable=SC2086
waitSteady 08-human-waiting dieShown "the die in the tray for the human's throw" "$tray"
# Two more looks: it stays where it settled until the drag.
for look in 1 2; do
    shot "08-human-still-waiting$look"
    dieShown "08-human-still-waiting$look" ||
        fail "the die left the tray before the human threw (08-human-still-waiting$look.png)"
    still=$(dieMoved "$(trayOf 08-human-waiting)" "$(trayOf "08-human-still-waiting$look")")
    below "$still" 0.003 || fail "the die moves before the human threw (change $still)"
done
# The computer's die was caught rolling: it lay elsewhere than where it came to rest.
rolled=$(dieMoved "$shots/06-computer-die.png" "$(trayOf 08-human-waiting)")
atLeast "$rolled" 0.01 || fail "the computer's die was not seen rolling (change $rolled, 06-computer-die.png)"
echo "  the computer's die rolled (change $rolled); the human's waits (change $still)"
# The die is drawn whole, never cut by a straight edge at its view's frame. Only a die at
# rest is checked here: a rolling die's own edge can lie along the frame by chance (the
# die's tests check every rolling frame).
edgeCheck() {
    "$(dirname "$0")/die_edge_check.sh" "$(image "$1")" "$scale" "$ox" "$oy" ||
        fail "the die is cut off at its view's frame ($1.png)"
}
edgeCheck 08-human-waiting
drag 300 470 470 540
# A tumbling die shows its grey sides, which the die-share test may not count: the
# change from the still picture tells that it rolls. A short roll can end before the
# first look: the die lay still until the drag, so then the drag threw it and its value
# has been handed over.
thrownOrRested() {
    trayGone "$1" || atLeast "$(dieMoved "$shots/08-human-waiting-tray.png" "$(trayOf "$1")")" 0.01
}
waitUntil 09-human-rolling thrownOrRested "the die thrown by the drag"
if trayGone 09-human-rolling; then
    echo "  thrown by the drag and already at rest"
else
    # A die that spins on a corner ends at its 450-frame timeout; frames come slower on a busy machine.
    waitUntil 10-human-rested trayGone "the human's die at rest, its value handed over"
    echo "  thrown by the drag and rested"
fi

stopProgram
echo "window die: all steps passed (screenshots in $shots)"
