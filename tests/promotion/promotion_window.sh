#!/usr/bin/env bash
# The promotion page in the real program: a local promotion server answers with
# a highlighted button; the screenshot must show the glowing button, a click on
# it must open the page with its text drawn in the panel, and a click outside
# the panel must close it again.
# Usage: promotion_window.sh PAWNFARE PAGE_SERVER [SHOT_PREFIX]
set -euo pipefail

exe=$1
page_server=$2
testName="promotion window"
# shellcheck source=SCRIPTDIR/../support/window_driver.sh
source "$(dirname "$0")/../support/window_driver.sh"
prefix=${3:-$work/promotion}
shots=$(dirname "$prefix")
mkdir -p "$shots"
name=$(basename "$prefix")
server_pid=""
moreCleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
}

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

throwawayHome
writeDefaults "$XDG_CONFIG_HOME" <<PLIST
$(seenFirstRun)
<key>PromoleafServerURL</key><string>http://127.0.0.1:$port</string>
<key>PromoleafDigestD3</key><string>123</string>
<key>PromoleafDigestL2</key><string>qx</string>
<key>PromoleafDigestL3</key><string>zzy</string>
<key>PromoleafDigestSep2</key><string>ab</string>
PLIST

startProgram 25 2

failed=0
expect() { # description value comparison threshold
    if ! awk -v v="$2" -v t="$4" "BEGIN { exit !(v $3 t) }"; then
        echo "$1: $2 is not $3 $4" >&2
        failed=1
    fi
}
yellow='saturation>0.5 && lightness>0.35 && hue>0.10 && hue<0.18'
red='saturation>0.6 && lightness>0.3 && lightness<0.7 && (hue<0.03 || hue>0.97)'

shot "$name-button"
expect "glowing button ring" "$(share "$name-button" 359 20 50 50 "$yellow")" ">" 0.08

click 384 45 4
shot "$name-open"
# The page's red heading shows in the web area of the panel.
expect "page heading in the panel" "$(share "$name-open" 251 311 266 120 "$red")" ">" 0.01
expect "nothing red outside the panel" "$(share "$name-open" 0 311 200 120 "$red")" "<" 0.001

click 100 900 2.5
shot "$name-closed"
expect "page gone after a click outside" "$(share "$name-closed" 251 311 266 120 "$red")" "<" 0.001

exec 3>&-
programEndedWell || failed=1
if [ "$failed" -ne 0 ]; then
    [ -n "${3:-}" ] || cp "$prefix-open.png" /tmp/promotion-window-failed.png
    exit 1
fi
echo "promotion page: glowing button, page opened with its text, closed by a click outside"
