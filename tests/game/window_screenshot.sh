#!/usr/bin/env bash
# Starts the real program on the current X display, photographs the screen once
# the board is up and checks that it is the board: each seat's plate shows in
# its own colour at its corner. Usage: window_screenshot.sh PAWNFARE [SHOT.png]
set -euo pipefail

exe=$1
work=$(mktemp -d)
shot=${2:-$work/pawnfare-window.png}
trap 'rm -rf "$work"' EXIT

# A fresh home that has seen the first run, so no settings screen covers the board.
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
mkdir -p "$XDG_CONFIG_HOME/pawnfare"
cat >"$XDG_CONFIG_HOME/pawnfare/defaults.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>runAlready</key><true/></dict></plist>
PLIST

PAWNFARE_EXIT_AFTER=8 "$exe" &
pid=$!

geometry=""
for _ in $(seq 1 100); do
    if geometry=$(xwininfo -name Pawnfare 2>/dev/null); then
        break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "pawnfare ended before its window appeared" >&2
        wait "$pid" || true
        exit 1
    fi
    sleep 0.1
done
if [ -z "$geometry" ]; then
    echo "no Pawnfare window appeared" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
fi
sleep 2
geometry=$(xwininfo -name Pawnfare)
import -window root "$shot"

field() { printf '%s\n' "$geometry" | sed -n "s/^ *$1: *\\(-\\?[0-9]*\\).*/\\1/p"; }
wx=$(field "Absolute upper-left X")
wy=$(field "Absolute upper-left Y")
ww=$(field "Width")
wh=$(field "Height")

# The 768 x 1024 canvas is scaled to fit the window, centred.
read -r scale ox oy < <(awk -v w="$ww" -v h="$wh" -v x="$wx" -v y="$wy" 'BEGIN {
    s = w / 768; if (h / 1024 < s) s = h / 1024;
    printf "%f %f %f\n", s, x + (w - 768 * s) / 2, y + (h - 1024 * s) / 2 }')

# Shares of strongly coloured pixels of each seat hue inside a canvas box, in
# the order of `hues`.
hues=(0.135 0.0 0.40 0.55) # yellow, red, green, blue
hueShares() {
    local x=$1 y=$2 w=$3 h=$4 crop args=()
    crop=$(awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v x="$x" -v y="$y" -v w="$w" -v h="$h" \
        'BEGIN { printf "%dx%d+%d+%d", w * s, h * s, ox + x * s, oy + y * s }')
    for hue in "${hues[@]}"; do
        args+=("(" mpr:box -fx "d=abs(hue-$hue); d=min(d,1-d);
            (saturation>0.45 && lightness>0.25 && lightness<0.85 && d<0.035) ? 1 : 0" ")")
    done
    convert "$shot" -crop "$crop" +repage -sample 50% -write mpr:box +delete "${args[@]}" \
        -format '%[fx:mean] ' info:
}

# Seat boxes on the canvas, seats 1 to 4.
boxes=("639 0 129 209" "559 895 209 129" "0 815 129 209" "0 0 209 129")
failed=0
for seat in 0 1 2 3; do
    read -r x y w h <<<"${boxes[$seat]}"
    read -r -a shares <<<"$(hueShares "$x" "$y" "$w" "$h")"
    mine=${shares[$seat]}
    for other in 0 1 2 3; do
        [ "$other" = "$seat" ] && continue
        theirs=${shares[$other]}
        if ! awk -v a="$mine" -v b="$theirs" 'BEGIN { exit !(a > 0.05 && a > 2 * b) }'; then
            echo "seat $((seat + 1)): its colour covers $mine of the plate, seat $((other + 1))'s $theirs" >&2
            failed=1
        fi
    done
done

status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
    echo "pawnfare exited with status $status" >&2
    failed=1
fi
if [ "$failed" -ne 0 ]; then
    echo "screenshot: $shot" >&2
    [ -n "${2:-}" ] || cp "$shot" /tmp/pawnfare-window-failed.png
    exit 1
fi
echo "board shown: four plates in their seat colours ($shot)"
