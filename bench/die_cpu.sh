#!/usr/bin/env bash
# CPU use of the real program around the 3D die, on the current X display: in set-up
# (the die hidden, its timer running), with a human's die waiting in its tray, and while
# it rolls after a drag. Usage: xvfb-run -a -s "-screen 0 1024x1280x24" bench/die_cpu.sh PAWNFARE
set -euo pipefail

exe=$1
work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$XDG_CONFIG_HOME/pawnfare"
cat >"$XDG_CONFIG_HOME/pawnfare/defaults.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>runAlready</key><true/></dict></plist>
PLIST

PAWNFARE_EXIT_AFTER=120 "$exe" &
pid=$!
for _ in $(seq 1 100); do
    xwininfo -name Pawnfare >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1.5
geometry=$(xwininfo -name Pawnfare)
field() { printf '%s\n' "$geometry" | sed -n "s/^ *$1: *\\(-\\?[0-9]*\\).*/\\1/p"; }
read -r scale ox oy < <(awk -v w="$(field Width)" -v h="$(field Height)" \
    -v x="$(field "Absolute upper-left X")" -v y="$(field "Absolute upper-left Y")" 'BEGIN {
    s = w / 768; if (h / 1024 < s) s = h / 1024;
    printf "%f %f %f\n", s, x + (w - 768 * s) / 2, y + (h - 1024 * s) / 2 }')
toScreen() {
    awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v x="$1" -v y="$2" \
        'BEGIN { printf "%d %d\n", ox + x * s, oy + y * s }'
}
click() {
    local sx sy
    read -r sx sy < <(toScreen "$1" "$2")
    xdotool mousemove "$sx" "$sy" mousedown 1
    sleep 0.08
    xdotool mouseup 1
    sleep "${3:-0.5}"
}
drag() {
    local sx sy ex ey
    read -r sx sy < <(toScreen 300 470)
    read -r ex ey < <(toScreen 470 540)
    xdotool mousemove "$sx" "$sy" mousedown 1
    for i in 1 2 3 4 5 6; do
        xdotool mousemove $((sx + (ex - sx) * i / 6)) $((sy + (ey - sy) * i / 6))
        sleep 0.03
    done
    xdotool mouseup 1
}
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
drag
echo "the die rolling after a drag (1.2 s):  $(cpuOver 1.2)"
sleep 3.5
drag
echo "the die rolling after a drag (1.2 s):  $(cpuOver 1.2)"
