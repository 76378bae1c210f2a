# shellcheck shell=bash disable=SC2154 # exe comes from the sourcing script
# Drives the real program on the current X display for the window tests: a throwaway
# home, the program started and its canvas found on the screen, clicks and drags at
# canvas points, screenshots and measures of canvas boxes in them, waits for what the
# screen must show, and a fail that keeps the screenshots. Nothing waits a fixed time for
# the program: every step waits, up to a generous deadline, for pixels that prove its
# target is on the screen, so a slow or loaded machine only makes a test slower. Sourced by a script that has set `exe`; before `fail` it
# may set `testName` (the start of its messages), `shots` (the screenshot folder) and
# `failedCopy` (where the screenshots go when they were only in the throwaway folder).

work=$(mktemp -d)
pid=""
# The longest wait for anything the program is to show, in seconds.
waitLimit=${PAWNFARE_WINDOW_WAIT:-120}
# ImageMagick's worker threads only spin against whatever else loads the machine.
export MAGICK_THREAD_LIMIT=${MAGICK_THREAD_LIMIT:-1}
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
    # A failed try of withExitTimer must not leave the program running for the next.
    [ -z "$pid" ] || stopProgram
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
# set), waits for its window and its first picture and finds its canvas. The exit timer
# only guards a hung run: the script ends the program itself.
startProgram() {
    local exitAfter=$1 geometry="" config=${XDG_CONFIG_HOME:-} deadline
    # Never the user's own defaults.
    [ -n "$config" ] && [ "${config#"$work"/}" != "$config" ] ||
        fail "the program's config folder is not in the throwaway home"
    if [ -n "${programStderr:-}" ]; then
        PAWNFARE_EXIT_AFTER=$exitAfter "$exe" 2>"$programStderr" &
    else
        PAWNFARE_EXIT_AFTER=$exitAfter "$exe" &
    fi
    pid=$!
    startedAt=$(now)
    deadline=$(deadlineAfter "$waitLimit")
    until geometry=$(xwininfo -name Pawnfare 2>/dev/null); do
        kill -0 "$pid" 2>/dev/null || programGone "before its window appeared"
        pastDeadline "$deadline" && fail "no Pawnfare window appeared within $waitLimit s"
        sleep 0.1
    done
    findCanvas
    mkdir -p "${shots:=$work/shots}"
    waitUntil .first-picture canvasDrawn "the program's first picture"
    rm -f "$shots/.first-picture.png"
    echo "  (its first picture $(secondsSince "$startedAt") s after the start)"
}
startedAt=""
# Seconds, to a tenth, since a time taken with `now`.
secondsSince() { awk -v t="$1" -v n="$(now)" 'BEGIN { printf "%.1f\n", n - t }'; }
# Something is drawn on the canvas: the board, never all black.
canvasDrawn() { atLeast "$(measures "$1" "brightness 0 0 768 1024")" 0.05; }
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
# Ends the program and waits until it has gone (one copy of the game runs at a time, so
# the next start must not find this one still quitting); a program that does not quit
# within the deadline is killed.
stopProgram() {
    local deadline
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    deadline=$(deadlineAfter "$waitLimit")
    while kill -0 "$pid" 2>/dev/null && ! pastDeadline "$deadline"; do
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}
# Fails because the program has ended WHEN; notes an end by its exit timer for withExitTimer.
programGone() {
    local status=0
    wait "$pid" 2>/dev/null || status=$?
    pid=""
    if [ "$status" -eq 0 ]; then
        touch "$work/ended-by-timer"
        fail "pawnfare ended $1, by its exit timer"
    fi
    fail "pawnfare ended $1 with status $status"
}
# For tests whose program is ended by its exit timer: runs FUNCTION EXIT_AFTER in a
# subshell; when the timer ended the program before FUNCTION was done (a loaded machine
# is slow), runs it again with twice the time, up to a quarter of an hour.
withExitTimer() {
    local function=$1 exitAfter=$2
    while :; do
        rm -f "$work/ended-by-timer"
        if ("$function" "$exitAfter"); then
            return 0
        fi
        [ -e "$work/ended-by-timer" ] && [ $((2 * exitAfter)) -le 900 ] || exit 1
        exitAfter=$((2 * exitAfter))
        echo "  again, with the exit timer at $exitAfter s"
    done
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
# A mouse click at a canvas point. What it brings on screen is waited for by the caller;
# a PAUSE (seconds, none unless given) is only for gestures timed on purpose.
click() {
    local sx sy
    read -r sx sy < <(toScreen "$1" "$2")
    xdotool mousemove "$sx" "$sy"
    # The pointer's arrival and the press are separate events, as with a hand.
    sleep 0.15
    xdotool mousedown 1
    sleep 0.08
    xdotool mouseup 1
    if [ -n "${3:-}" ]; then sleep "$3"; fi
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
#   "difference OTHER X Y W H": mean difference from the same box in shot OTHER;
#   "pale X Y W H": the share of pale pixels (lightness above 0.8, saturation below
#       0.2), counted without -fx, which is many times slower.
measures() {
    local name=$1 spec kind x y w h more box sample test other args=() out mask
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
            pale)
                read -r -a mask <<<"$(paleMask)"
                args+=("(" mpr:shot -crop "$(crop "$x" "$y" "$w" "$h")" +repage "${mask[@]}" ")")
                ;;
            *) fail "unknown measure: $spec" ;;
        esac
    done
    out=$(convert "$(image "$name")" -write mpr:shot +delete "${args[@]}" -format '%[fx:mean] ' info:)
    echo "${out% }"
}
# convert options that turn an image into a mask of its pale pixels: white where the
# lightness is above 0.8 and the saturation below 0.2.
paleMask() {
    echo "-colorspace HSL -separate -delete 0 ( -clone 0 -negate -threshold 80% ) -delete 0" \
        "( -clone 0 -threshold 80% ) -delete 0 -compose multiply -composite"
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

# Real-time deadlines, in seconds since the epoch.
now() { printf '%s\n' "${EPOCHREALTIME/,/.}"; }
deadlineAfter() { awk -v t="$(now)" -v d="$1" 'BEGIN { printf "%.3f\n", t + d }'; }
pastDeadline() { atLeast "$(now)" "$1"; }

# Takes shot NAME until CHECK NAME passes, every INTERVAL seconds (0.25 unless given)
# for at most LIMIT seconds of real time; returns 1 when it never passed.
waitFor() {
    local name=$1 limit=$2 check=$3 interval=${4:-0.25} deadline
    deadline=$(deadlineAfter "$limit")
    while :; do
        shot "$name"
        if "$check" "$name"; then
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || programGone "early ($name.png)"
        pastDeadline "$deadline" && return 1
        sleep "$interval"
    done
}
# Waits for CHECK NAME to pass as waitFor does, for up to `waitLimit` seconds; if it
# never does, fails saying that WHAT did not show, its last shot kept as NAME.png.
waitUntil() {
    waitFor "$1" "$waitLimit" "$2" || fail "$3 did not show within $waitLimit s ($1.png)"
}
# As waitFor with LIMIT seconds, and also until the canvas box BOX (the whole canvas
# unless given) looks the same in two shots in a row: what opened has ended its
# animation (a fade, a slide).
waitForSteady() {
    local passed=0
    steadyCheck=$3
    steadyBox=${4:-0 0 768 1024}
    rm -f "$shots/.previous-$1.png"
    waitFor "$1" "$2" steadyAndPassing || passed=1
    rm -f "$shots/.previous-$1.png"
    return "$passed"
}
# As waitUntil, with the box at rest as waitForSteady has it.
waitSteady() {
    waitForSteady "$1" "$waitLimit" "$2" "${4:-}" ||
        fail "$3 at rest did not show within $waitLimit s ($1.png)"
}
steadyCheck=""
steadyBox=""
steadyAndPassing() {
    local previous=".previous-$1" passed=1 change
    if "$steadyCheck" "$1" && [ -e "$shots/$previous.png" ]; then
        # shellcheck disable=SC2086
        change=$(difference "$1" "$previous" $steadyBox)
        below "$change" 0.001 && passed=0
    fi
    cp "$(image "$1")" "$shots/$previous.png"
    return "$passed"
}

# The player editor, in canvas points for seats 1 to 4: the seat's plate that opens it,
# the editor's panel (turned towards the seat), and its human, computer, leave/cancel and
# confirm buttons.
# shellcheck disable=SC2034 # the buttons are for the sourcing scripts
seatPlate=("" "639 0 129 209" "559 895 209 129" "0 815 129 209" "0 0 209 129")
editorPanel=("" "90 295 233 432" "168 260 432 233" "445 295 233 432" "168 531 432 233")
# shellcheck disable=SC2034
editorHuman=("" "190 416" "479 360" "577 607" "289 664")
# shellcheck disable=SC2034
editorComputer=("" "190 366" "529 360" "577 657" "239 664")
# shellcheck disable=SC2034
editorCancel=("" "257 600" "295 427" "511 423" "473 597")
# shellcheck disable=SC2034
editorConfirm=("" "257 425" "470 427" "511 598" "298 597")
# A strip by the left edge that neither a panel nor a plate covers: the editor darkens
# the board behind it, whatever the theme's colours.
editorStrip="0 220 80 580"
editorSeat=0
editorStripBefore=""
# Shot NAME shows the open editor: the strip is darkened and the panel stands out.
editorOpen() {
    local strip panel
    read -r strip panel < <(measures "$1" "brightness $editorStrip" "brightness ${editorPanel[$editorSeat]}")
    greater "$editorStripBefore" "$strip" 1.4 && greater "$panel" "$strip" 1.3
}
# The board is back: the strip as light as before the editor opened.
editorClosed() { ! greater "$editorStripBefore" "$(measures "$1" "brightness $editorStrip")" 1.1; }
# Taps SEAT's plate and waits for its editor to open and end its fade-in (shot NAME).
openEditor() {
    editorSeat=$1
    shot "$2-board"
    # shellcheck disable=SC2086
    editorStripBefore=$(brightness "$2-board" $editorStrip)
    # shellcheck disable=SC2046,SC2086
    click $(boxCentre ${seatPlate[$editorSeat]})
    waitSteady "$2" editorOpen "seat $editorSeat's player editor" "${editorPanel[$editorSeat]}"
}
# Clicks the open editor's button at POINT ("x y") and waits for the board to be back
# and at rest (shot NAME).
closeEditorWith() {
    # shellcheck disable=SC2086
    click $1
    waitSteady "$2" editorClosed "the board after seat $editorSeat's editor closed"
}
# The box of an editor button around its point.
buttonBox() { echo $(($1 - 18)) $(($2 - 18)) 36 36; }
# The centre of a canvas box.
boxCentre() { echo $(($1 + $3 / 2)) $(($2 + $4 / 2)); }
# Shot NAME's box BOX ("x y w h") differs from shot OTHER's by at least CHANGE: a plate
# or button changed its look.
boxChanged() {
    local name=$1 other=$2 change=$3 box=$4
    # shellcheck disable=SC2086
    atLeast "$(difference "$name" "$other" $box)" "$change"
}
