#!/usr/bin/env bash
# The README's tools refuse what they cannot use: exit status 2 and the reason on stderr,
# before any work; --help prints the usage on stdout and exits 0.
# Usage: bad_arguments.sh RESOURCES BOARDRENDER DICESIM GAMESIM FUZZ PAGE_SERVER KILL_TESTS
#        PAWNFARE [WEB_PAGE_BENCH]
set -uo pipefail

resources=$1 boardrender=$2 dicesim=$3 gamesim=$4 fuzz=$5 server=$6 kills=$7 game=$8
bench=${9:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect STATUS TEXT COMMAND...: the command ends with STATUS and TEXT is in what it said
# (stderr for a refusal, stdout for the usage and a test's failure).
expect() {
    local status=$1 text=$2
    shift 2
    timeout 60 "$@" </dev/null >"$work/out" 2>"$work/err"
    local got=$?
    local said=$work/out
    [ "$status" -eq 2 ] && said=$work/err
    if [ "$got" -ne "$status" ] || ! grep -qF -- "$text" "$said"; then
        echo "FAILED: ${*##*/}" >&2
        echo "  expected status $status and: $text" >&2
        echo "  got status $got; stdout: $(head -c 300 "$work/out")" >&2
        echo "  stderr: $(head -c 300 "$work/err")" >&2
        failed=1
    fi
}

out=$work/board.png
expect 2 'no theme "bogus" in '"$resources"'; the themes there are classic, night' \
    "$boardrender" --resources "$resources" --theme bogus --out "$out"
expect 2 'boardrender: --scale must be 1 or 2, not "3"' \
    "$boardrender" --resources "$resources" --out "$out" --scale 3
expect 2 'boardrender: --out is needed' "$boardrender" --resources "$resources"
expect 2 'boardrender: unknown option --them' "$boardrender" --resources "$resources" --them night
expect 0 'usage: boardrender' "$boardrender" --help
[ -e "$out" ] && { echo "FAILED: a refused boardrender wrote $out" >&2; failed=1; }

expect 2 'dicesim: --throws must be a whole number of at least 0, not "many"' \
    "$dicesim" --throws many --seed 1
expect 2 'dicesim: --throws is needed' "$dicesim" --seed 1
expect 0 'usage: dicesim' "$dicesim" --help

expect 2 'gamesim: --seats must be 2, 3 or 4, not "5"' "$gamesim" --games 1 --seats 5
expect 0 'usage: gamesim' "$gamesim" --help

expect 2 'promoleaf_fuzz: --cases must be a whole number of at least 1, not "lots"' \
    "$fuzz" --cases lots
expect 2 'promoleaf_fuzz: --seed needs a value' "$fuzz" --cases 10 --seed
expect 0 'usage: promoleaf_fuzz' "$fuzz" --help
grep -q "passed" "$work/out" && { echo "FAILED: promoleaf_fuzz --help ran cases" >&2; failed=1; }

expect 2 'promoleaf_page_server: unknown option --port' "$server" --port 8080
expect 0 'usage: promoleaf_page_server' "$server" --help

expect 2 'pawnfare_savedgame_kill_tests: --kills must be a whole number from 1 to' \
    "$kills" --kills=lots
expect 0 'usage: pawnfare_savedgame_kill_tests [--kills=N]' "$kills" --help
# The README's command sets the resource folder; without it the test says to.
expect 1 'set PAWNFARE_RESOURCES to the built resource folder' \
    env -u PAWNFARE_RESOURCES "$kills" --kills=1

# The game itself: a mistyped option starts no game (no display is needed to refuse it).
expect 2 'pawnfare: unknown option --exit-after' env -u DISPLAY "$game" --exit-after 3
expect 0 'usage: pawnfare [URL]' env -u DISPLAY "$game" --help

if [ -n "$bench" ]; then
    expect 2 'web_page_bench: unknown option --onyl' "$bench" --onyl "deep"
    expect 2 'web_page_bench: unknown option --cycle' "$bench" --cycle 3
    expect 2 'web_page_bench: --only needs a value' "$bench" --cycles 1 --only
    expect 2 'web_page_bench: no page'"'"'s name holds "no such page"; the pages are deep tables' \
        "$bench" --only "no such page"
    expect 0 'usage: web_page_bench' "$bench" --help
fi
exit $failed
