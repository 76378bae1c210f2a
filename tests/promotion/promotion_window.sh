#!/usr/bin/env bash
# The promotion page in the real program: a local promotion server answers with
# a highlighted button; the screenshot must show the glowing button, a click on
# it must open the page with its text drawn in the panel, and a click outside
# the panel must close it again.
# Usage: promotion_window.sh PAWNFARE PAGE_SERVER [SHOTS_FOLDER]
set -euo pipefail

exe=$1
page_server=$2
testName="promotion window"
# shellcheck source=SCRIPTDIR/../support/window_driver.sh
source "$(dirname "$0")/../support/window_driver.sh"
shotsIn "${3:-}"
name=promotion
server_pid=""
moreCleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
}

# The server serves until its input closes (or a minute has passed).
mkfifo "$work/server-in"
"$page_server" <"$work/server-in" >"$work/server-port" &
server_pid=$!
exec 3>"$work/server-in"
deadline=$(deadlineAfter "$waitLimit")
until [ -s "$work/server-port" ] || pastDeadline "$deadline"; do
    sleep 0.1
done
port=$(head -n1 "$work/server-port")
[ -n "$port" ] || { echo "the page server did not start" >&2; exit 1; }

expect() { # description value comparison threshold
    if ! awk -v v="$2" -v t="$4" "BEGIN { exit !(v $3 t) }"; then
        echo "$1: $2 is not $3 $4" >&2
        failed=1
    fi
}
yellow='saturation>0.5 && lightness>0.35 && hue>0.10 && hue<0.18'
red='saturation>0.6 && lightness>0.3 && lightness<0.7 && (hue<0.03 || hue>0.97)'

# The answer from the server lights the button: its ring glows.
ringShare() { share "$1" 359 20 50 50 "$yellow"; }
ringGlows() { atLeast "$(ringShare "$1")" 0.08; }
# The page's red heading shows in the web area of the panel once the page has loaded.
headingShare() { share "$1" 251 311 266 120 "$red"; }
headingShown() { atLeast "$(headingShare "$1")" 0.01; }
headingGone() { below "$(headingShare "$1")" 0.001; }

shotArgument=${3:-}
# The exit timer ends the program: its end is part of the test. A try on a fresh home
# with EXIT_AFTER seconds on the timer; withExitTimer gives a loaded machine more.
attempt() {
    local exitAfter=$1
    throwawayHome
    writeDefaults "$XDG_CONFIG_HOME" <<PLIST
$(seenFirstRun)
<key>PromoleafServerURL</key><string>http://127.0.0.1:$port</string>
<key>PromoleafDigestD3</key><string>123</string>
<key>PromoleafDigestL2</key><string>qx</string>
<key>PromoleafDigestL3</key><string>zzy</string>
<key>PromoleafDigestSep2</key><string>ab</string>
PLIST

    startProgram "$exitAfter"

    failed=0
    waitFor "$name-button" "$waitLimit" ringGlows || true
    expect "glowing button ring" "$(ringShare "$name-button")" ">" 0.08

    click 384 45
    waitForSteady "$name-open" "$waitLimit" headingShown || true
    expect "page heading in the panel" "$(headingShare "$name-open")" ">" 0.01
    expect "nothing red outside the panel" "$(share "$name-open" 0 311 200 120 "$red")" "<" 0.001

    click 100 900
    waitForSteady "$name-closed" "$waitLimit" headingGone || true
    expect "page gone after a click outside" "$(headingShare "$name-closed")" "<" 0.001

    echo "  (checked $(secondsSince "$startedAt") s after the start; the exit timer is at $exitAfter s)"
    programEndedWell || failed=1
    if [ "$failed" -ne 0 ]; then
        [ -n "${shotArgument:-}" ] || cp "$(image "$name-open")" /tmp/promotion-window-failed.png
        exit 1
    fi
}
withExitTimer attempt 30
exec 3>&-
echo "promotion page: glowing button, page opened with its text, closed by a click outside"
