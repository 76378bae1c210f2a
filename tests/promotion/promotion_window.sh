#!/usr/bin/env bash
# The promotion page in the real program: a local promotion server answers with
# a highlighted button; the screenshot must show the glowing button, a click on
# it must open the page with its text drawn in the panel, and a click outside
# the panel must close it again.
# Usage: promotion_window.sh PAWNFARE PAGE_SERVER [SHOT_PREFIX]
set -euo pipefail

exe=$1
page_server=$2
work=$(mktemp -d)
prefix=${3:-$work/promotion}
server_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The server serves until its input closes (or a minute has passed).
mkfifo "$work/server-in"
"$page_server" <"$work/server-in" >"$work/server-port" &
server_pid=$!
exec 3>"$work/server-in"
for _ in $(seq 1 50); do
    [ -s "$work/server-port" ] && break
    sleep 0.1
done
port=$(head -n1 "$work/server-port")
[ -n "$port" ] || { echo "the page server did not start" >&2; exit 1; }

export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
mkdir -p "$XDG_CONFIG_HOME/pawnfare"
cat >"$XDG_CONFIG_HOME/pawnfare/defaults.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>runAlready</key><true/>
<key>PromoleafServerURL</key><string>http://127.0.0.1:$port</string>
<key>PromoleafDigestD3</key><string>123</string>
<key>PromoleafDigestL2</key><string>qx</string>
<key>PromoleafDigestL3</key><string>zzy</string>
<key>PromoleafDigestSep2</key><string>ab</string>
</dict></plist>
PLIST

PAWNFARE_EXIT_AFTER=25 "$exe" &
app_pid=$!

geometry=""
for _ in $(seq 1 100); do
    if geometry=$(xwininfo -name Pawnfare 2>/dev/null); then
        break
    fi
    if ! kill -0 "$app_pid" 2>/dev/null; then
        echo "pawnfare ended before its window appeared" >&2
        exit 1
    fi
    sleep 0.1
done
[ -n "$geometry" ] || { echo "no Pawnfare window appeared" >&2; exit 1; }
sleep 2
geometry=$(xwininfo -name Pawnfare)
field() { printf '%s\n' "$geometry" | sed -n "s/^ *$1: *\\(-\\?[0-9]*\\).*/\\1/p"; }
wx=$(field "Absolute upper-left X")
wy=$(field "Absolute upper-left Y")
ww=$(field "Width")
wh=$(field "Height")
read -r scale ox oy < <(awk -v w="$ww" -v h="$wh" -v x="$wx" -v y="$wy" 'BEGIN {
    s = w / 768; if (h / 1024 < s) s = h / 1024;
    printf "%f %f %f\n", s, x + (w - 768 * s) / 2, y + (h - 1024 * s) / 2 }')

# Screen pixel of a canvas point.
screenPoint() {
    awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v x="$1" -v y="$2" \
        'BEGIN { printf "%d %d\n", ox + x * s, oy + y * s }'
}
# Share of pixels inside a canvas box whose colour passes an -fx test.
share() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5 test=$6 crop
    crop=$(awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v x="$x" -v y="$y" -v w="$w" -v h="$h" \
        'BEGIN { printf "%dx%d+%d+%d", w * s, h * s, ox + x * s, oy + y * s }')
    convert "$shot" -crop "$crop" +repage -fx "$test ? 1 : 0" -format '%[fx:mean]' info:
}
click() {
    read -r sx sy < <(screenPoint "$1" "$2")
    xdotool mousemove "$sx" "$sy" click 1
}
failed=0
expect() { # description value comparison threshold
    if ! awk -v v="$2" -v t="$4" "BEGIN { exit !(v $3 t) }"; then
        echo "$1: $2 is not $3 $4" >&2
        failed=1
    fi
}
yellow='saturation>0.5 && lightness>0.35 && hue>0.10 && hue<0.18'
red='saturation>0.6 && lightness>0.3 && lightness<0.7 && (hue<0.03 || hue>0.97)'

import -window root "$prefix-button.png"
expect "glowing button ring" "$(share "$prefix-button.png" 359 20 50 50 "$yellow")" ">" 0.08

click 384 45
sleep 4
import -window root "$prefix-open.png"
# The page's red heading shows in the web area of the panel.
expect "page heading in the panel" "$(share "$prefix-open.png" 251 311 266 120 "$red")" ">" 0.01
expect "nothing red outside the panel" "$(share "$prefix-open.png" 0 311 200 120 "$red")" "<" 0.001

click 100 900
sleep 2.5
import -window root "$prefix-closed.png"
expect "page gone after a click outside" "$(share "$prefix-closed.png" 251 311 266 120 "$red")" "<" 0.001

exec 3>&-
status=0
wait "$app_pid" || status=$?
app_pid=""
if [ "$status" -ne 0 ]; then
    echo "pawnfare exited with status $status" >&2
    failed=1
fi
if [ "$failed" -ne 0 ]; then
    [ -n "${3:-}" ] || cp "$prefix-open.png" /tmp/promotion-window-failed.png
    exit 1
fi
echo "promotion page: glowing button, page opened with its text, closed by a click outside"
