# shellcheck shell=bash disable=SC2154 # exe comes from the sourcing script
# Drives the real program on the current X display for the window tests: a throwaway
# home, the program started and its canvas found on the screen, clicks and drags at
# canvas points, screenshots and measures of canvas boxes in them, polling, and a fail
# that keeps the screenshots. Sourced by a script that has set `exe`; before `fail` it
# may set `testName` (the start of its messages), `shots` (the screenshot folder) and
# `failedCopy` (where the screenshots go when they were only in the throwaway folder).

work=$(mktemp -d)
pid=""
testName=${testName:-window test}
failedCopy=${failedCopy:-}
# Scripts that start more than the program add a function `moreCleanup`.
driverCleanup() {
    if declare -F moreCleanup >/dev/null; then moreCleanup; fi
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap driverCleanup EXIT

# Ends the test with MESSAGE; screenshots taken into the throwaway folder are copied out.
fail() {
    echo "$testName: $*" >&2
    if [ -n "$failedCopy" ] && [ -n "${shots:-}" ] && [ "${shots#"$work"}" != "$shots" ]; then
        rm -rf "$failedCopy"
        cp -r "$shots" "$failedCopy"
        echo "screenshots copied to $failedCopy" >&2
    elif [ -n "${shots:-}" ]; then
        echo "screenshots in $shots" >&2
    fi
    exit 1
}

# The shots go to FOLDER, or to the throwaway folder when it is "".
shotsIn() {
    shots=${1:-$work/shots}
    mkdir -p "$shots"
}
# A throwaway home for the program (not in a pipe: it exports).
throwawayHome() {
    export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
}
# Writes the defaults file of config folder FOLDER, its dict entries read from stdin.
writeDefaults() {
    mkdir -p "$1/pawnfare"
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">'
        echo '<plist version="1.0"><dict>'
        cat
        echo '</dict></plist>'
    } >"$1/pawnfare/defaults.plist"
}
# The defaults of a home that has seen its first run.
seenFirstRun() { echo '<key>runAlready</key><true/>'; }

# Starts the program (PAWNFARE_EXIT_AFTER=EXIT_AFTER, stderr into `programStderr` when
# set), waits for its window, gives it SETTLE seconds to draw and finds its canvas.
startProgram() {
    local exitAfter=$1 settle=$2 geometry="" config=${XDG_CONFIG_HOME:-}
    # Never the user's own defaults.
    [ -n "$config" ] && [ "${config#"$work"/}" != "$config" ] ||
        fail "the program's config folder is not in the throwaway home"
    if [ -n "${programStderr:-}" ]; then
        PAWNFARE_EXIT_AFTER=$exitAfter "$exe" 2>"$programStderr" &
    else
        PAWNFARE_EXIT_AFTER=$exitAfter "$exe" &
    fi
    pid=$!
    for _ in $(seq 1 100); do
        if geometry=$(xwininfo -name Pawnfare 2>/dev/null); then
            break
        fi
        kill -0 "$pid" 2>/dev/null || fail "pawnfare ended before its window appeared"
        sleep 0.1
    done
    [ -n "$geometry" ] || fail "no Pawnfare window appeared"
    sleep "$settle"
    findCanvas
}
# The 768 x 1024 canvas is scaled to fit the window, centred: sets scale, ox and oy.
findCanvas() {
    local geometry
    geometry=$(xwininfo -name Pawnfare) || fail "the Pawnfare window went away"
    read -r scale ox oy < <(printf '%s\n' "$geometry" | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
        END { s = w / 768; if (h / 1024 < s) s = h / 1024;
              printf "%f %f %f\n", s, x + (w - 768 * s) / 2, y + (h - 1024 * s) / 2 }')
}
# Ends the program and waits for it.
stopProgram() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}
# Waits for the program to end by itself; says so unless it ended well.
programEndedWell() {
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || echo "pawnfare exited with status $status" >&2
    return "$status"
}

# Screen pixel of a canvas point.
toScreen() {
    awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v x="$1" -v y="$2" \
        'BEGIN { printf "%d %d\n", ox + x * s, oy + y * s }'
}
# A convert -crop geometry for a canvas box.
crop() {
    awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v x="$1" -v y="$2" -v w="$3" -v h="$4" \
        'BEGIN { printf "%dx%d+%d+%d", w * s, h * s, ox + x * s, oy + y * s }'
}
# A mouse click at a canvas point, then PAUSE seconds (0.5 unless given) for the game.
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
    local sx sy ex ey i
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

# Screenshot NAME into the shots folder (zlib's fastest level: the same pixels, sooner).
shot() {
    import -window root -quality 10 "$shots/$1.png"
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
# Measures of canvas boxes in shot NAME, from one convert call (each call costs more
# than the measures), printed on one line in the order asked. Each argument is one of
#   "brightness X Y W H": mean brightness, 0 to 1;
#   "share X Y W H SAMPLE TEST": the share of the box's pixels that pass an -fx TEST,
#       looking at a SAMPLE of them (a percentage, or "all");
#   "difference OTHER X Y W H": mean difference from the same box in shot OTHER.
measures() {
    local name=$1 spec kind x y w h more box sample test other args=() out
    shift
    for spec in "$@"; do
        read -r kind x y w h more <<<"$spec"
        case $kind in
            brightness)
                args+=("(" mpr:shot -crop "$(crop "$x" "$y" "$w" "$h")" +repage -colorspace Gray ")")
                ;;
            share)
                read -r sample test <<<"$more"
                box=$(crop "$x" "$y" "$w" "$h")
                if [ "$sample" = all ]; then
                    args+=("(" mpr:shot -crop "$box" +repage -fx "$test ? 1 : 0" ")")
                else
                    args+=("(" mpr:shot -crop "$box" +repage -sample "$sample" -fx "$test ? 1 : 0" ")")
                fi
                ;;
            difference)
                # The other shot's name comes first: the box is the rest.
                other=$x
                read -r x y w h <<<"$y $w $h $more"
                box=$(crop "$x" "$y" "$w" "$h")
                args+=("(" "(" mpr:shot -crop "$box" +repage ")"
                    "(" "$(image "$other")" -crop "$box" +repage ")"
                    -compose difference -composite -colorspace Gray ")")
                ;;
            *) fail "unknown measure: $spec" ;;
        esac
    done
    out=$(convert "$(image "$name")" -write mpr:shot +delete "${args[@]}" -format '%[fx:mean] ' info:)
    echo "${out% }"
}
brightness() { measures "$1" "brightness $2 $3 $4 $5"; }
# Share of a canvas box's pixels that pass an -fx TEST; SAMPLE (a percentage) looks at
# fewer of them.
share() { measures "$1" "share $2 $3 $4 $5 ${7:-all} $6"; }
# The -fx test of strongly coloured pixels near a hue.
nearHue() {
    echo "d=abs(hue-$1); d=min(d,1-d); saturation>0.45 && lightness>0.25 && lightness<0.85 && d<0.035"
}
# Mean difference (0 to 1) of a canvas box between two shots.
difference() { measures "$1" "difference $2 $3 $4 $5 $6"; }
# Mean red, green and blue (0 to 1) of a canvas box in a shot.
boxMean() {
    convert "$(image "$1")" -crop "$(crop "$2" "$3" "$4" "$5")" +repage \
        -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]\n' info:
}
atLeast() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
greater() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { exit !(a > b * f) }'; }

# Takes shot NAME until CHECK NAME passes, every INTERVAL seconds (0.25 unless given)
# for at most LIMIT seconds.
waitFor() {
    local name=$1 limit=$2 check=$3 interval=${4:-0.25} tries
    tries=$(awk -v l="$limit" -v i="$interval" 'BEGIN { printf "%d", l / i }')
    for _ in $(seq 1 "$tries"); do
        shot "$name"
        if "$check" "$name"; then
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || fail "pawnfare ended early"
        sleep "$interval"
    done
    return 1
}
