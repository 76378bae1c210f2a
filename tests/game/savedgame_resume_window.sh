#!/usr/bin/env bash
# Starts the real program on the current X display with a saved game of four
# computer seats a throw or so from the end, answers "Yes" to the resume
# question with a real click, waits for the win dialog, photographs it, clicks
# OK and checks that the board is back in set-up.
# Usage: savedgame_resume_window.sh PAWNFARE [FOLDER-FOR-SCREENSHOTS]
set -euo pipefail

exe=$1
work=$(mktemp -d)
shots=${2:-$work}
mkdir -p "$shots"
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "resume window test: $*" >&2
    echo "screenshots in $shots" >&2
    if [ -z "${2:-}" ] && [ "$shots" = "$work" ]; then
        mkdir -p /tmp/pawnfare-resume-failed && cp "$work"/*.png /tmp/pawnfare-resume-failed/ 2>/dev/null || true
    fi
    exit 1
}

export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data HOME=$work
mkdir -p "$XDG_CONFIG_HOME/pawnfare"

# Each seat: three tokens on the far end of its home path, the fourth on the
# circle it turns in from, so a 1 wins. Seat 1 is to throw.
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">'
    echo '<plist version="1.0"><dict>'
    echo '<key>runAlready</key><true/>'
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
    echo '</dict></plist>'
} >"$XDG_CONFIG_HOME/pawnfare/defaults.plist"

PAWNFARE_EXIT_AFTER=240 "$exe" &
pid=$!

geometry=""
for _ in $(seq 1 100); do
    if geometry=$(xwininfo -name Pawnfare 2>/dev/null); then
        break
    fi
    kill -0 "$pid" 2>/dev/null || fail "pawnfare ended before its window appeared"
    sleep 0.1
done
[ -n "$geometry" ] || fail "no Pawnfare window appeared"
sleep 2
geometry=$(xwininfo -name Pawnfare)

field() { printf '%s\n' "$geometry" | sed -n "s/^ *$1: *\\(-\\?[0-9]*\\).*/\\1/p"; }
wx=$(field "Absolute upper-left X")
wy=$(field "Absolute upper-left Y")
ww=$(field "Width")
wh=$(field "Height")
# The 768 x 1024 canvas is scaled to fit the window, centred.
read -r scale ox oy < <(awk -v w="$ww" -v h="$wh" -v x="$wx" -v y="$wy" 'BEGIN {
    s = w / 768; if (h / 1024 < s) s = h / 1024;
    printf "%f %f %f\n", s, x + (w - 768 * s) / 2, y + (h - 1024 * s) / 2 }')
# Canvas point -> screen pixel.
screen() { awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v x="$1" -v y="$2" \
    'BEGIN { printf "%d %d\n", ox + x * s, oy + y * s }'; }
click() {
    local x y
    read -r x y < <(screen "$1" "$2")
    xdotool mousemove --sync "$x" "$y" click 1
}
# Mean red, green, blue (0 to 1) of a canvas box in a screenshot.
boxMean() {
    local shot=$1 crop
    crop=$(awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v x="$2" -v y="$3" -v w="$4" -v h="$5" \
        'BEGIN { printf "%dx%d+%d+%d", w * s, h * s, ox + x * s, oy + y * s }')
    convert "$shot" -crop "$crop" +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]\n' info:
}
# The share of a canvas box's pixels that pass an -fx test.
share() {
    local crop
    crop=$(awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v x="$2" -v y="$3" -v w="$4" -v h="$5" \
        'BEGIN { printf "%dx%d+%d+%d", w * s, h * s, ox + x * s, oy + y * s }')
    convert "$1" -crop "$crop" +repage -sample 50% -fx "($6) ? 1 : 0" -format '%[fx:mean]' info:
}
atLeast() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
shoot() { import -window root "$shots/$1.png"; echo "$shots/$1.png"; }

# The question's box: its three stacked buttons are pale rows in mid-screen.
question=$(shoot 1-question)
read -r r g b < <(boxMean "$question" 250 482 268 132)
awk -v r="$r" -v g="$g" -v b="$b" 'BEGIN { exit !(r > 0.8 && g > 0.8 && b > 0.8) }' ||
    fail "no resume question where its buttons belong (mean colour $r $g $b)"

click 384 504 # "Yes"
sleep 1
resumed=$(shoot 2-resumed)
# The question is gone: where its buttons were, the board shows again.
read -r r g b < <(boxMean "$resumed" 250 482 268 132)
awk -v r="$r" -v g="$g" -v b="$b" 'BEGIN { exit (r > 0.8 && g > 0.8 && b > 0.8) }' ||
    fail "the resume question is still there after the click"

# The win dialog: a box over the board's middle with the winner's line in warm
# colours, once a seat throws its 1.
warm="saturation>0.5 && abs(hue-0.08)<0.05 && lightness>0.3"
won=""
for _ in $(seq 1 180); do
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "pawnfare ended before the win dialog"
    shot=$(shoot waiting)
    if atLeast "$(share "$shot" 200 440 370 40 "$warm")" 0.7; then
        sleep 1.5 # its fade-in
        won=$(shoot 3-won)
        break
    fi
done
[ -n "$won" ] || fail "no win dialog within three minutes"
rm -f "$shots/waiting.png"
# Its screenshot: the winner's line, and OK as a pale button below it.
band=$(share "$won" 200 440 370 40 "$warm")
atLeast "$band" 0.7 || fail "no winner's line in the win dialog's screenshot (warm share $band)"
ok=$(share "$won" 235 502 300 24 "lightness>0.85 && saturation<0.3")
atLeast "$ok" 0.5 || fail "no OK button in the win dialog's screenshot (pale share $ok)"

click 385 508 # OK
sleep 2.5
board=$(shoot 4-set-up)
# Back in set-up: the dialog is gone and the green start button is in the middle.
band=$(share "$board" 200 440 370 40 "$warm")
atLeast "$band" 0.7 && fail "the win dialog is still there after OK"
start=$(share "$board" 318 441 132 132 \
    "saturation>0.3 && hue>0.22 && hue<0.45 && lightness>0.15 && lightness<0.85")
atLeast "$start" 0.09 || fail "no start button after OK (green share $start)"
echo "resumed with a click on Yes, the win dialog showed, OK brought back set-up ($shots)"
