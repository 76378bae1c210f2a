#!/usr/bin/env bash
# Starts the real program on the current X display with a saved game of four
# computer seats a throw or so from the end, answers "Yes" to the resume
# question with a real click, waits for the win dialog, photographs it, clicks
# OK and checks that the board is back in set-up.
# Usage: savedgame_resume_window.sh PAWNFARE [FOLDER-FOR-SCREENSHOTS]
set -euo pipefail

exe=$1
testName="resume window test"
failedCopy=/tmp/pawnfare-resume-failed
# shellcheck source=SCRIPTDIR/../support/window_driver.sh
source "$(dirname "$0")/../support/window_driver.sh"
shotsIn "${2:-}"

export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data HOME=$work

# Each seat: three tokens on the far end of its home path, the fourth on the
# circle it turns in from, so a 1 wins. Seat 1 is to throw.
{
    seenFirstRun
    echo '<key>pawnfare3diceMode</key><integer>1</integer>'
    echo '<key>gameState</key><integer>2</integer>'
    echo '<key>selectedThemeIndex</key><integer>0</integer>'
    for seat in 1 2 3 4; do
        echo "<key>p$seat.name</key><string>Computer $seat</string>"
        echo "<key>p$seat.isHuman</key><false/>"
        echo "<key>p$seat.isActive</key><true/>"
        echo "<key>p$seat.lastDice</key><integer>0</integer>"
        echo "<key>p$seat.kickOffCounter</key><integer>0</integer>"
        turn=$(((12 * (seat - 1) + 47) % 48))
        home=$((48 + 4 * (seat - 1)))
        for token in 0 1 2 3; do
            if [ "$token" = 0 ]; then index=$turn; else index=$((home + token)); fi
            echo "<key>p$seat.f$token.startPosition</key><integer>0</integer>"
            echo "<key>p$seat.f$token.krogecIndex</key><integer>$index</integer>"
            echo "<key>p$seat.f$token.isGlowing</key><false/>"
        done
    done
    echo '<key>currentPlayer</key><integer>1</integer>'
    echo '<key>dice</key><integer>1</integer>'
} | writeDefaults "$XDG_CONFIG_HOME"

# The script ends it when done; the exit timer only guards a hung run.
startProgram 600

# The question's box: its three stacked buttons are pale rows in mid-screen.
questionColour() { boxMean "$1" 250 482 268 132; }
questionShown() {
    local r g b
    read -r r g b < <(questionColour "$1")
    awk -v r="$r" -v g="$g" -v b="$b" 'BEGIN { exit !(r > 0.8 && g > 0.8 && b > 0.8) }'
}
questionGone() { ! questionShown "$1"; }
waitSteady 1-question questionShown "the resume question (its buttons are pale rows in mid-screen)"

click 384 504 0 # "Yes"
# The question is gone: where its buttons were, the board shows again.
waitUntil 2-resumed questionGone "the board without the resume question after the click"

# The win dialog: a box over the board's middle with the winner's line in warm
# colours, once a seat throws its 1.
warm="saturation>0.5 && abs(hue-0.08)<0.05 && lightness>0.3"
warmShare() { share "$1" 200 440 370 40 "$warm" 50%; }
winnerShown() { atLeast "$(warmShare "$1")" 0.7; }
# Four computer seats play their turns first; a loaded machine plays them slowly.
waitFor waiting $((2 * waitLimit)) winnerShown 0.5 || fail "no win dialog within $((2 * waitLimit)) s (waiting.png)"
rm -f "$shots/waiting.png"
waitSteady 3-won winnerShown "the win dialog"
# Its screenshot: the winner's line, and OK as a pale button below it.
band=$(warmShare 3-won)
atLeast "$band" 0.7 || fail "no winner's line in the win dialog's screenshot (warm share $band)"
ok=$(share 3-won 235 502 300 24 "lightness>0.85 && saturation<0.3" 50%)
atLeast "$ok" 0.5 || fail "no OK button in the win dialog's screenshot (pale share $ok)"

click 385 508 0 # OK
# Back in set-up: the dialog is gone and the green start button is in the middle.
startShare() {
    share "$1" 318 441 132 132 \
        "saturation>0.3 && hue>0.22 && hue<0.45 && lightness>0.15 && lightness<0.85" 50%
}
setUpShown() { ! winnerShown "$1" && atLeast "$(startShare "$1")" 0.09; }
waitFor 4-set-up "$waitLimit" setUpShown || true
winnerShown 4-set-up && fail "the win dialog is still there after OK"
start=$(startShare 4-set-up)
atLeast "$start" 0.09 || fail "no start button after OK (green share $start)"
stopProgram
echo "resumed with a click on Yes, the win dialog showed, OK brought back set-up ($shots)"
