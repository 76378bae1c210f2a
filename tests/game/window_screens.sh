#!/usr/bin/env bash
# Drives the real program with mouse and keyboard on the current X display:
# the first run's settings screen (a theme change), the player editor turned
# towards each seat, and the start of a game; screenshots are checked as it
# goes. Usage: window_screens.sh PAWNFARE [SHOT_FOLDER]
set -euo pipefail

exe=$1
testName="window screens"
failedCopy=/tmp/pawnfare-window-screens-failed
# shellcheck source=SCRIPTDIR/../support/window_driver.sh
source "$(dirname "$0")/../support/window_driver.sh"
shotsIn "${2:-}"

# Throwaway homes: one that has seen a first run (the reference board), one that has not.
export XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data

start() { startProgram "${1:-150}" 1.5; }
stop() { stopProgram; }
# The value line that follows a key in the defaults file ("" when absent).
storedValue() {
    grep -A1 "<key>$1</key>" "$defaults" 2>/dev/null | sed -n '2s/^[[:space:]]*//p'
}

# Canvas boxes of the seats' plates, seats 1 to 4, and the seats' hues
# (yellow, red, green, blue, as both themes draw them).
plate=("" "639 0 129 209" "559 895 209 129" "0 815 129 209" "0 0 209 129")
hue=("" 0.135 0.0 0.40 0.55)

# The editor's panel as the seat's player reads it: the seat-coloured title band
# along its top edge, and a plain light strip at its far end, in canvas boxes.
#   seat 1 (right edge, turned a quarter counter-clockwise): band at x 95-140
#   seat 2 (bottom edge, upright): band at y 265-310
#   seat 3 (left edge, turned a quarter clockwise): band at x 628-673
#   seat 4 (top edge, upside down): band at y 714-759
band=("" "95 316 45 392" "188 265 392 45" "628 316 45 392" "188 714 392 45")
far=("" "285 316 25 392" "188 455 392 25" "458 316 25 392" "188 544 392 25")
# Canvas points of the editor's buttons for each seat: the human, computer,
# leave/cancel and confirm buttons.
humanAt=("" "190 416" "479 360" "577 607" "289 664")
compAt=("" "190 366" "529 360" "577 657" "239 664")
cancelAt=("" "257 600" "295 427" "511 423" "473 597")
joinAt=("" "257 425" "470 427" "511 598" "298 597")
editorSeat=0
editorShown() {
    local share farShare light test
    test=$(nearHue "${hue[$editorSeat]}")
    read -r share farShare light < <(measures "$1" "share ${band[$editorSeat]} 50% $test" \
        "share ${far[$editorSeat]} 50% $test" "brightness ${far[$editorSeat]}")
    atLeast "$share" 0.3 && greater "$share" "$farShare" 5 && atLeast "$light" 0.6
}
editorGone() { ! editorShown "$1"; }
openEditor() {
    local seat=$1 name=$2 x y w h
    editorSeat=$seat
    read -r x y w h <<<"${plate[$seat]}"
    click $((x + w / 2)) $((y + h / 2)) 0
    waitFor "$name" 6 editorShown || fail "seat $seat: no editor turned towards the seat ($name.png)"
    sleep 0.6 # past the fade-in, when the dialog takes taps
    shot "$name"
    editorShot=$name
}
# The open editor's computer button has changed its look since the editor opened.
editorShot=""
computerChosen() {
    local cx cy change
    read -r cx cy <<<"${compAt[$editorSeat]}"
    change=$(difference "$1" "$editorShot" $((cx - 18)) $((cy - 18)) 36 36)
    atLeast "$change" 0.03
}
# Clicks a button of the open editor and waits for the editor to close.
closeEditorWith() {
    local point=$1 name=$2
    # shellcheck disable=SC2086
    click $point 0
    waitFor "$name" 6 editorGone || fail "seat $editorSeat: the editor stayed open ($name.png)"
}

echo "reference: the first theme's board, on a later run"
export XDG_CONFIG_HOME=$work/seen
seenFirstRun | writeDefaults "$XDG_CONFIG_HOME"
start 20
shot 00-first-theme
stop

export XDG_CONFIG_HOME=$work/fresh
defaults=$XDG_CONFIG_HOME/pawnfare/defaults.plist
# The board's middle, clear of the plates and the settings button.
boardBox="150 150 468 700"

echo "step 1: a first run opens the settings screen by itself"
start
panelShown() {
    # The panel, centred at (84, 82, 600, 860), dark over the dimmed board.
    local logo
    logo=$(difference "$1" 00-first-theme 214 92 341 146)
    atLeast "$logo" 0.15
}
waitFor 01-first-run 5 panelShown || fail "no settings screen on the first run (01-first-run.png)"
sleep 0.4 # past the slide-in
# The second theme's preview, then "Done".
click 314 732 0.8
shot 02-second-theme
click 584 896 0
settingsGone() {
    local change
    change=$(difference "$1" 02-second-theme 214 92 341 146)
    atLeast "$change" 0.15
}
waitFor 03-other-theme 5 settingsGone || fail "the settings screen did not close (03-other-theme.png)"
sleep 0.5
shot 03-other-theme
change=$(difference 03-other-theme 00-first-theme $boardBox)
atLeast "$change" 0.08 || fail "the board still shows the first theme (change $change, 03-other-theme.png)"
for _ in $(seq 1 20); do
    [ -f "$defaults" ] && grep -q '<key>runAlready</key>' "$defaults" && break
    sleep 0.25
done
[ "$(storedValue runAlready)" = "<true/>" ] ||
    fail "runAlready is not set in the defaults file"
echo "  the board shows the other theme (mean change $change); runAlready stored"

echo "step 2: seat 2 joins as a named human, seat 4 as the computer"
openEditor 2 04-editor-seat2
xdotool type --delay 60 "anna"
sleep 0.4
shot 05-name-typed
click ${humanAt[2]} 0.3
closeEditorWith "${joinAt[2]}" 06-seat2-joined
read -r x y w h <<<"${plate[2]}"
change=$(difference 06-seat2-joined 03-other-theme "$x" "$y" "$w" "$h")
atLeast "$change" 0.008 || fail "seat 2's plate did not change on joining (06-seat2-joined.png)"
# Typed in capitals the name must look the same: the field upper-cased "anna".
openEditor 2 06a-editor-seat2-again
click 428 360 0.3 # the field's clear button
xdotool type --delay 60 "ANNA"
sleep 0.4
closeEditorWith "${joinAt[2]}" 06b-seat2-capitals
change=$(difference 06b-seat2-capitals 06-seat2-joined "$x" "$y" "$w" "$h")
below "$change" 0.002 || fail "the name typed in small letters did not show in capitals (06-seat2-joined.png, 06b-seat2-capitals.png)"

openEditor 4 07-editor-seat4
click ${compAt[4]} 0
waitFor 08-seat4-computer 4 computerChosen ||
    fail "seat 4: the computer button did not take the tap (08-seat4-computer.png)"
closeEditorWith "${joinAt[4]}" 09-seat4-joined

echo "step 3: the editors of seats 1 and 3 are turned a quarter each way"
openEditor 1 10-editor-seat1
click ${compAt[1]} 0
waitFor 11-seat1-computer 4 computerChosen ||
    fail "seat 1: the computer button did not take the tap (11-seat1-computer.png)"
closeEditorWith "${joinAt[1]}" 12-seat1-joined
read -r x y w h <<<"${plate[1]}"
change=$(difference 12-seat1-joined 09-seat4-joined "$x" "$y" "$w" "$h")
atLeast "$change" 0.008 || fail "seat 1's plate did not change on joining (12-seat1-joined.png)"

openEditor 3 13-editor-seat3
closeEditorWith "${cancelAt[3]}" 14-seat3-cancelled
read -r x y w h <<<"${plate[3]}"
change=$(difference 14-seat3-cancelled 12-seat1-joined "$x" "$y" "$w" "$h")
below "$change" 0.004 || fail "seat 3's plate changed although the editor was cancelled"

echo "step 2 (end): the start button begins the contest"
contestShown() {
    local centre gone first
    # The start button gives way to the die, the empty seat's plate goes, and the
    # first seat's plate asks for its throw.
    read -r centre gone first < <(measures "$1" "difference 14-seat3-cancelled 318 441 132 132" \
        "difference 14-seat3-cancelled ${plate[3]}" "difference 14-seat3-cancelled ${plate[1]}")
    atLeast "$centre" 0.05 && atLeast "$gone" 0.03 && atLeast "$first" 0.005
}
click 384 507 0
waitFor 15-contest 5 contestShown || fail "no contest for the highest throw began (15-contest.png)"
echo "  the contest for the highest throw is under way"

stop
echo "window screens: all steps passed (screenshots in $shots)"
