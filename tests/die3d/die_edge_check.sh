#!/usr/bin/env bash
# Whether a screenshot shows the 3D die cut off by a straight edge at its view's frame
# (canvas points 169, 297, 430 x 430): along each side of the frame, the pixels just inside
# and just outside are compared; where the die is drawn inside but not outside, its picture
# ends on the frame. A die drawn whole ends there seldom: a few pixels at most, where its
# outline happens to end on the edge. Prints the count for the left, right, top and bottom
# sides and fails when one is above LIMIT (4 unless given). Meant for the window tests'
# screen, where the canvas shows at its own size; the die's default white body.
# Usage: die_edge_check.sh SHOT SCALE OX OY [LIMIT]  (SCALE, OX, OY: the canvas's place on
# the screenshot, as window_driver.sh's findCanvas sets them)
set -euo pipefail

shot=$1 scale=$2 ox=$3 oy=$4 limit=${5:-4}
# The die's paint: white to grey, without the tray's colour; the tray and its rim are
# strongly coloured or dark.
die="(saturation < 0.2 && lightness > 0.35) ? 1 : 0"

# A strip one screen pixel wide along canvas x (vertical) or y (horizontal), from A to B.
strip() {
    awk -v s="$scale" -v ox="$ox" -v oy="$oy" -v kind="$1" -v at="$2" -v a="$3" -v b="$4" 'BEGIN {
        if (kind == "column") printf "1x%d+%d+%d", (b - a) * s, ox + at * s, oy + a * s
        else printf "%dx1+%d+%d", (b - a) * s, ox + a * s, oy + at * s }'
}
# Pixels where the die shows on the inner strip and not on the outer one.
cutAlong() {
    local kind=$1 inner=$2 outer=$3 from=$4 to=$5 count
    count=$(convert "$shot" -write mpr:shot +delete \
        \( mpr:shot -crop "$(strip "$kind" "$inner" "$from" "$to")" +repage -fx "$die" \) \
        \( mpr:shot -crop "$(strip "$kind" "$outer" "$from" "$to")" +repage -fx "$die" -negate \) \
        -compose multiply -composite -format '%[fx:mean * w * h]' info:)
    printf '%.0f' "$count"
}

# The pixels either side of the frame's edge, and 40 points from the frame's corners, where
# the tray's rounded corners leave the board and its shadow showing. A straight cut leaves a
# run of die pixels on the last row or column inside; a corner of a whole die that happens to
# end on the edge leaves a few.
left=$(cutAlong column 169.5 168.5 337 687)
right=$(cutAlong column 598.5 599.5 337 687)
top=$(cutAlong row 297.5 296.5 209 559)
bottom=$(cutAlong row 726.5 727.5 209 559)
echo "die cut at the frame: left $left, right $right, top $top, bottom $bottom"
for n in "$left" "$right" "$top" "$bottom"; do
    [ "$n" -le "$limit" ] || exit 1
done
