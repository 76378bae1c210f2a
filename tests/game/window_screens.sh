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

start() { startProgram 600; }
stop() { stopProgram; }
# The value line that follows a key in the defaults file ("" when absent).
storedValue() {
    grep -A1 "<key>$1</key>" "$defaults" 2>/dev/null | sed -n '2s/^[[:space:]]*//p'
}
# The whole canvas is drawn and at rest.
boardAtRest() { canvasDrawn "$1"; }

# The seats' hues (yellow, red, green, blue, as both themes draw them); the seats'
# plates and the editor's buttons are the driver's.
hue=("" 0.135 0.0 0.40 0.55)

# The editor's panel as the seat's player reads it: the seat-coloured title band
# along its top edge, and a plain light strip at its far end, in canvas boxes.
#   seat 1 (right edge, turned a quarter counter-clockwise): band at x 95-140
#   seat 2 (bottom edge, upright): band at y 265-310
#   seat 3 (left edge, turned a quarter clockwise): band at x 628-673
#   seat 4 (top edge, upside down): band at y 714-759
band=("" "95 316 45 392" "188 265 392 45" "628 316 45 392" "188 714 392 45")
far=("" "285 316 25 392" "188 455 392 25" "458 316 25 392" "188 544 392 25")
editorTurned() {
    local share farShare light test
    test=$(nearHue "${hue[$editorSeat]}")
    read -r share farShare light < <(measures "$1" "share ${band[$editorSeat]} 50% $test" \
        "share ${far[$editorSeat]} 50% $test" "brightness ${far[$editorSeat]}")
    atLeast "$share" 0.3 && greater "$share" "$farShare" 5 && atLeast "$light" 0.6
}
# Opens SEAT's editor (shot NAME) and checks that it is turned towards the seat.
openSeatEditor() {
    openEditor "$1" "$2"
    editorTurned "$2" || fail "seat $1: no editor turned towards the seat ($2.png)"
    editorShot=$2
}
# The open editor's computer button has changed its look since the editor opened.
editorShot=""
computerChosen() {
    # shellcheck disable=SC2086
    boxChanged "$1" "$editorShot" 0.03 "$(buttonBox ${editorComputer[$editorSeat]})"
}
# The open editor's name field (seat 2's) has changed since the editor opened.
nameTyped() { boxChanged "$1" "$editorShot" 0.01 "218 340 226 41"; }

echo "reference: the first theme's board, on a later run"
export XDG_CONFIG_HOME=$work/seen
seenFirstRun | writeDefaults "$XDG_CONFIG_HOME"
start
waitSteady 00-first-theme boardAtRest "the first theme's board"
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
waitSteady 01-first-run panelShown "the settings screen of a first run"
# The second theme's preview: the dimmed board beside the panel takes its look.
click 314 732
otherThemeBehind() { boxChanged "$1" 01-first-run 0.05 "$editorStrip"; }
waitSteady 02-second-theme otherThemeBehind "the second theme behind the settings screen"
# "Done".
click 584 896
settingsGone() {
    local change
    change=$(difference "$1" 02-second-theme 214 92 341 146)
    atLeast "$change" 0.15
}
waitSteady 03-other-theme settingsGone "the board after the settings screen closed"
# shellcheck disable=SC2086
change=$(difference 03-other-theme 00-first-theme $boardBox)
atLeast "$change" 0.08 || fail "the board still shows the first theme (change $change, 03-other-theme.png)"
deadline=$(deadlineAfter "$waitLimit")
until [ -f "$defaults" ] && grep -q '<key>runAlready</key>' "$defaults"; do
    pastDeadline "$deadline" && break
    sleep 0.25
done
[ "$(storedValue runAlready)" = "<true/>" ] ||
    fail "runAlready is not set in the defaults file"
echo "  the board shows the other theme (mean change $change); runAlready stored"

echo "step 2: seat 2 joins as a named human, seat 4 as the computer"
openSeatEditor 2 04-editor-seat2
xdotool type --delay 60 "anna"
waitSteady 05-name-typed nameTyped "the typed name in seat 2's editor"
# shellcheck disable=SC2086
click ${editorHuman[2]}
closeEditorWith "${editorConfirm[2]}" 06-seat2-joined
read -r x y w h <<<"${seatPlate[2]}"
change=$(difference 06-seat2-joined 03-other-theme "$x" "$y" "$w" "$h")
atLeast "$change" 0.008 || fail "seat 2's plate did not change on joining (06-seat2-joined.png)"
# Typed in capitals the name must look the same: the field upper-cased "anna". Keys and
# clicks reach the editor in the order sent.
openSeatEditor 2 06a-editor-seat2-again
click 428 360 # the field's clear button
xdotool type --delay 60 "ANNA"
closeEditorWith "${editorConfirm[2]}" 06b-seat2-capitals
change=$(difference 06b-seat2-capitals 06-seat2-joined "$x" "$y" "$w" "$h")
below "$change" 0.002 || fail "the name typed in small letters did not show in capitals (06-seat2-joined.png, 06b-seat2-capitals.png)"

openSeatEditor 4 07-editor-seat4
# shellcheck disable=SC2086
click ${editorComputer[4]}
waitUntil 08-seat4-computer computerChosen "seat 4's computer button taking the tap"
closeEditorWith "${editorConfirm[4]}" 09-seat4-joined

echo "step 3: the editors of seats 1 and 3 are turned a quarter each way"
openSeatEditor 1 10-editor-seat1
# shellcheck disable=SC2086
click ${editorComputer[1]}
waitUntil 11-seat1-computer computerChosen "seat 1's computer button taking the tap"
closeEditorWith "${editorConfirm[1]}" 12-seat1-joined
read -r x y w h <<<"${seatPlate[1]}"
change=$(difference 12-seat1-joined 09-seat4-joined "$x" "$y" "$w" "$h")
atLeast "$change" 0.008 || fail "seat 1's plate did not change on joining (12-seat1-joined.png)"

openSeatEditor 3 13-editor-seat3
closeEditorWith "${editorCancel[3]}" 14-seat3-cancelled
read -r x y w h <<<"${seatPlate[3]}"
change=$(difference 14-seat3-cancelled 12-seat1-joined "$x" "$y" "$w" "$h")
below "$change" 0.004 || fail "seat 3's plate changed although the editor was cancelled"

echo "step 2 (end): the start button begins the contest"
contestShown() {
    local centre gone first
    # The start button gives way to the die, the empty seat's plate goes, and the
    # first seat's plate asks for its throw.
    read -r centre gone first < <(measures "$1" "difference 14-seat3-cancelled 318 441 132 132" \
        "difference 14-seat3-cancelled ${seatPlate[3]}" "difference 14-seat3-cancelled ${seatPlate[1]}")
    atLeast "$centre" 0.05 && atLeast "$gone" 0.03 && atLeast "$first" 0.005
}
click 384 507
waitUntil 15-contest contestShown "the contest for the highest throw"
echo "  the contest for the highest throw is under way"

stop
echo "window screens: all steps passed (screenshots in $shots)"
