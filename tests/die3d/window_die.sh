#!/usr/bin/env bash
# Drives the real program on the current X display in the 3D dice mode: seat 1 plays
# as the computer and seat 2 as a human; the start button begins the contest. The die
# must show in its tray and roll to rest on the computer's throw, then wait in the tray
# for the human, whose mouse drag across it throws it. Screenshots are checked as it
# goes. Usage: window_die.sh PAWNFARE [SHOT_FOLDER]
set -euo pipefail

exe=$1
work=$(mktemp -d)
shots=${2:-$work/shots}
mkdir -p "$shots"
rm -f "$shots"/burst*
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "window die: $*" >&2
    if [ "$shots" = "$work/shots" ]; then
        rm -rf /tmp/pawnfare-window-die-failed
        cp -r "$shots" /tmp/pawnfare-window-die-failed
        echo "screenshots copied to /tmp/pawnfare-window-die-failed" >&2
    else
        echo "screenshots in $shots" >&2
    fi
    exit 1
}

# A throwaway home that has seen its first run; no dice mode stored means the 3D die.
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
mkdir -p "$XDG_CONFIG_HOME/pawnfare"
cat >"$XDG_CONFIG_HOME/pawnfare/defaults.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>runAlready</key><true/></dict></plist>
PLIST

# The script kills it when done; the exit timer only guards a hung run (a busy machine runs it past two minutes).
PAWNFARE_EXIT_AFTER=280 "$exe" 2>"$work/stderr" &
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
sleep 1.5
if grep -q "3D die" "$work/stderr"; then
    fail "no 3D die: $(cat "$work/stderr")"
fi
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

toScreen() {
    awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v x="$1" -v y="$2" \
        'BEGIN { printf "%d %d\n", ox + x * s, oy + y * s }'
}
click() {
    local sx sy
    read -r sx sy < <(toScreen "$1" "$2")
    xdotool mousemove "$sx" "$sy"
    sleep 0.15
    xdotool mousedown 1
    sleep 0.08
    xdotool mouseup 1
    sleep "${3:-0.5}"
}
# A mouse drag between two canvas points in small steps.
drag() {
    local sx sy ex ey
    read -r sx sy < <(toScreen "$1" "$2")
    read -r ex ey < <(toScreen "$3" "$4")
    xdotool mousemove "$sx" "$sy"
    sleep 0.15
    xdotool mousedown 1
    for i in 1 2 3 4 5 6; do
        xdotool mousemove $((sx + (ex - sx) * i / 6)) $((sy + (ey - sy) * i / 6))
        sleep 0.03
    done
    xdotool mouseup 1
}
shot() {
    import -window root "$shots/$1.png"
}
# Uncompressed, so that shots follow each other quickly.
quickShot() {
    import -window root "$shots/$1.miff"
}
# The file of a shot by name.
image() {
    if [ -e "$shots/$1.miff" ]; then
        echo "$shots/$1.miff"
    else
        echo "$shots/$1.png"
    fi
}
crop() {
    awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v x="$1" -v y="$2" -v w="$3" -v h="$4" \
        'BEGIN { printf "%dx%d+%d+%d", w * s, h * s, ox + x * s, oy + y * s }'
}
# Inside the tray's rim, in canvas points.
tray="214 342 340 340"
# Mean brightness of the tray box: the dark tray image (about 0.3) or the light board.
trayBrightness() {
    convert "$(image "$1")" -crop "$(crop $tray)" +repage -colorspace Gray \
        -format '%[fx:mean]' info:
}
# Share of die-white pixels (bright, without colour) in the tray box.
dieShare() {
    convert "$(image "$1")" -crop "$(crop $tray)" +repage -fx \
        "(lightness > 0.8 && saturation < 0.2) ? 1 : 0" -format '%[fx:mean]' info:
}
# Share of the tray box where one screenshot has die-white and the other not: the die
# moved or turned between them.
dieMoved() {
    local box mask
    box=$(crop $tray)
    mask="(lightness > 0.8 && saturation < 0.2) ? 1 : 0"
    convert \( "$(image "$1")" -crop "$box" +repage -fx "$mask" \) \
        \( "$(image "$2")" -crop "$box" +repage -fx "$mask" \) \
        -compose difference -composite -format '%[fx:mean]' info:
}
atLeast() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

waitFor() {
    local name=$1 limit=$2 check=$3 tries
    tries=$(awk -v l="$limit" 'BEGIN { printf "%d", l / 0.25 }')
    for _ in $(seq 1 "$tries"); do
        shot "$name"
        if "$check" "$name"; then
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || fail "pawnfare ended early"
        sleep 0.25
    done
    return 1
}
# The tray shows with a die drawn on it (the die covers about 4 % of the box), or the
# tray is gone and the board shows again.
dieShown() { below "$(trayBrightness "$1")" 0.5 && atLeast "$(dieShare "$1")" 0.01; }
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
still=$(dieMoved 04-human-armed 05-human-waiting)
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

kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
echo "window die: all steps passed (screenshots in $shots)"
